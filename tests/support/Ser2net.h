// SPDX-License-Identifier: MIT
#pragma once
// ser2net serving a device (a pseudo-terminal the board holds) on two
// loopback ports: one with Telnet and the com-port option (RFC 2217), one
// plain TCP. Its configuration lives in a folder of the fixture's own; the
// ports are free ones the fixture picks. Where ser2net is not installed,
// unavailable() says so and the tests skip with that reason.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class Ser2net {
public:
    // Why ser2net cannot run here, or an empty string.
    static QString unavailable();
    // A free TCP port on 127.0.0.1.
    static quint16 freePort();

    // deviceSettings: the rate and framing ser2net sets when it opens the device.
    explicit Ser2net(const QString &devicePath, const QString &deviceSettings = QStringLiteral("115200n81"));
    ~Ser2net();
    Ser2net(const Ser2net &) = delete;
    Ser2net &operator=(const Ser2net &) = delete;

    // Starts it and waits until both ports listen; false when they do not in time.
    bool start();
    // Ends it (the connections to it drop).
    void stop();

    QString rfc2217Url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(rfc2217Port_); }
    QString rawUrl() const { return QStringLiteral("socket://127.0.0.1:%1").arg(rawPort_); }
    quint16 rfc2217Port() const { return rfc2217Port_; }

private:
    QString device_;
    QString settings_;
    QTemporaryDir dir_;
    QProcess process_;
    quint16 rfc2217Port_;
    quint16 rawPort_;
};
