// SPDX-License-Identifier: MIT
#pragma once
// The port of a script run without a window: a port component of its own,
// line assembly of what it receives (CR ends a line, as at start in the
// window), command lines with CR, and the running send for uploads and
// files. Each line received goes to the engine; a lost device ends the run.

#include <QObject>
#include <memory>

#include "script/ScriptPort.h"
#include "serial/TComPortN.h"
#include "wire/LineAssembler.h"

class ScriptEngine;
class SendJob;
class SendSource;

class HeadlessPort : public QObject, public ScriptPort {
    Q_OBJECT
public:
    HeadlessPort();
    ~HeadlessPort() override;
    void setEngine(ScriptEngine *engine) { engine_ = engine; }
    bool isOpen() const { return port_.Connected(); }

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
    void received();
    void start(std::unique_ptr<SendSource> source, Done done);
    void applyBaud(int baud);

    TComPortN port_{QStringLiteral("ScriptPort")};
    LineAssembler lines_;
    ScriptEngine *engine_ = nullptr;
    std::unique_ptr<SendJob> job_;
    QByteArray buffer_;
};
