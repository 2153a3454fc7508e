// SPDX-License-Identifier: MIT
#pragma once
// A port for the script engine that answers command lines from a table:
// "CMD=>line|line" answers CMD with those lines, one event-loop pass later
// (as a board does), or at once inside the send for "CMD=>>line|line" (lines
// that come while the script runs). "CMD=>!lost" loses the port. Uploads end
// when the test says so.

#include <QByteArrayList>
#include <QMap>
#include <QMetaObject>
#include <QStringList>

#include "script/ScriptEngine.h"
#include "script/ScriptPort.h"

class ScriptFakePort : public ScriptPort {
public:
    explicit ScriptFakePort(const QStringList &answers = {})
    {
        for (const QString &a : answers) {
            const qsizetype at = a.indexOf(QStringLiteral("=>"));
            answers_.insert(a.left(at).toLatin1(), a.mid(at + 2));
        }
    }
    void setEngine(ScriptEngine *engine) { engine_ = engine; }

    QString sendLine(const QByteArray &text) override
    {
        if (refuse_)
            return QStringLiteral("refused");
        sent << text;
        if (!answers_.contains(text))
            return {};
        QString answer = answers_.value(text);
        if (answer == QLatin1String("!lost")) {
            QMetaObject::invokeMethod(
                &context_, [this] { engine_->portLost(QStringLiteral("unplugged")); }, Qt::QueuedConnection);
            return {};
        }
        const bool now = answer.startsWith(QLatin1Char('>'));
        const QStringList lines = answer.mid(now ? 1 : 0).split(QLatin1Char('|'));
        if (now) {
            for (const QString &line : lines)
                engine_->takeLine(line.toLatin1());
        } else {
            QMetaObject::invokeMethod(
                &context_,
                [this, lines] {
                    for (const QString &line : lines)
                        engine_->takeLine(line.toLatin1());
                },
                Qt::QueuedConnection);
        }
        return {};
    }
    QString write(const QByteArray &bytes) override
    {
        written += bytes;
        return {};
    }
    QString open(const QString &port, int) override
    {
        opened << port;
        return port == QLatin1String("missing") ? QStringLiteral("no such port") : QString();
    }
    QString close() override { return {}; }
    QString setBaud(int) override { return {}; }
    QString setDtr(bool) override { return {}; }
    QString setRts(bool) override { return {}; }
    QString setBreak(bool on) override
    {
        breaks << on;
        return {};
    }
    void upload(const QByteArrayList &lines, const QString &, Done done) override
    {
        uploaded = lines;
        done_ = std::move(done);
    }
    void sendBytes(const QByteArray &bytes, const QString &, Done done) override
    {
        written += bytes;
        done_ = std::move(done);
    }
    QString cancelSend() override
    {
        if (!done_)
            return {};
        ++cancels;
        done_ = {};
        return QStringLiteral("cancelled after 1 of 3 bytes");
    }
    // Ends the running upload as the send would.
    void endSend(const QString &failure = {})
    {
        if (auto done = std::move(done_))
            done(failure);
    }
    bool sendRunning() const { return bool(done_); }

    QByteArrayList sent;
    QByteArray written;
    QByteArrayList uploaded;
    QStringList opened;
    QList<bool> breaks;
    int cancels = 0;
    bool refuse_ = false;

private:
    QMap<QByteArray, QString> answers_;
    ScriptEngine *engine_ = nullptr;
    QObject context_;
    Done done_;
};
