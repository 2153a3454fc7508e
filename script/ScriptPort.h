// SPDX-License-Identifier: MIT
#pragma once
// What a script reaches of the port, the same in the window and without one.
// The window's side sends a command line the way the command field does; the
// session without a window writes to its own port component. Received lines
// go the other way: whoever assembles them hands each to the engine
// (ScriptEngine::takeLine), and a port that is lost says so
// (ScriptEngine::portLost).
//
// Every call returns at once. A failure is a result: an empty string is
// success, anything else is the reason, which fails the script's step.

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <functional>

class ScriptPort {
public:
    virtual ~ScriptPort() = default;

    // One command line with the chosen line end.
    virtual QString sendLine(const QByteArray &text) = 0;
    // Bytes as they are.
    virtual QString write(const QByteArray &bytes) = 0;

    // port: a device path or a name of the port list; baud 0 keeps the rate.
    virtual QString open(const QString &port, int baud) = 0;
    virtual QString close() = 0;
    virtual QString setBaud(int baud) = 0;
    virtual QString setDtr(bool on) = 0;
    virtual QString setRts(bool on) = 0;
    virtual QString setBreak(bool on) = 0;

    // The running send: a program upload (each line with CR LF) or a file's
    // bytes. done runs once with an empty string when every byte went out,
    // else with the reason (cancelled, cut, timed out, refused while another
    // send runs); it may run before the call returns.
    using Done = std::function<void(const QString &failure)>;
    virtual void upload(const QByteArrayList &lines, const QString &name, Done done) = 0;
    virtual void sendBytes(const QByteArray &bytes, const QString &name, Done done) = 0;
    // Stops the running send of the script, if any; its done does not run.
    // Returns how far it got ("cancelled after 5 of 20 bytes"), or an empty
    // string when none ran.
    virtual QString cancelSend() = 0;
};
