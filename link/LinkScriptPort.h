// SPDX-License-Identifier: MIT
#pragma once
// The port of a script run in the window: command lines go the command
// field's way (SerialLink::sendV24, with its line end, transmit log and
// "> " line in the receive log), uploads and files through the link's one
// running send with its progress and cancel; the port itself is the one
// "COM-Settings" opened. Received lines come from the receive dispatcher
// (this is one of its line consumers) while a script runs.

#include <QObject>

#include "link/RxSink.h"
#include "script/ScriptPort.h"

class ScriptEngine;
class SerialLink;

class LinkScriptPort : public QObject, public ScriptPort, public RxLineSink {
    Q_OBJECT
public:
    explicit LinkScriptPort(SerialLink &link);
    // The engine of the script that runs (nullptr: none; no lines wanted).
    void setEngine(ScriptEngine *engine);

    void takeLine(const QByteArray &line, const RxArrival &arrival) override;

    QString sendLine(const QByteArray &text) override;
    QString write(const QByteArray &bytes) override;
    QString open(const QString &port, int baud) override;
    QString close() override;
    QString setBaud(int baud) override;
    QString setDtr(bool on) override;
    QString setRts(bool on) override;
    QString setBreak(bool on) override;
    void upload(const QByteArrayList &lines, const QString &name, Done done) override;
    void sendBytes(const QByteArray &bytes, const QString &name, Done done) override;
    QString cancelSend() override;

private:
    QString ready() const;
    void start(const QString &what, std::unique_ptr<class SendSource> source, Done done);

    SerialLink &link_;
    ScriptEngine *engine_ = nullptr;
    bool sending_ = false; // the running send is the script's
    int sendId_ = 0;       // which of the script's sends may still report
};
