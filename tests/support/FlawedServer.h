// SPDX-License-Identifier: MIT
#pragma once

#include <QTcpServer>
#include <QTcpSocket>

// A com-port server on loopback with a flaw of its choosing: it agrees to
// the option (or refuses it) and answers each command with its value, except
// the one it changes.
class FlawedServer : public QObject {
public:
    enum Flaw { RefusesOption, OtherRate, SevenBits, EvenParity, NoFraming, TalksFirst, None };
    explicit FlawedServer(Flaw flaw) : flaw_(flaw)
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *client = server_.nextPendingConnection();
            client->setParent(this);
            client->setReadBufferSize(65536); // so that a held server holds the line
            client_ = client;
            client->write(QByteArray::fromHex(flaw_ == RefusesOption ? "fffe2c" : "fffd2c"));
            if (flaw_ == TalksFirst)
                client->write("BOOT\r\n"); // before any answer: read while the line is set up
            connect(client, &QTcpSocket::readyRead, this, [this, client] { answer(*client); });
        });
    }
    quint16 port() const { return server_.serverPort(); }
    // While held, nothing more is read: the connection fills up to the client.
    void hold(bool on)
    {
        held_ = on;
        if (!on && client_)
            answer(*client_);
    }
    // Everything received, the com-port commands included.
    const QByteArray &received() const { return all_; }

private:
    void answer(QTcpSocket &client)
    {
        if (held_)
            return;
        const QByteArray bytes = client.readAll();
        all_ += bytes;
        in_ += bytes;
        // Each IAC SB COM-PORT command value IAC SE, the value unescaped.
        for (;;) {
            const int start = int(in_.indexOf(QByteArray::fromHex("fffa2c")));
            const int end = int(in_.indexOf(QByteArray::fromHex("fff0"), start + 3));
            if (start < 0 || end < 0)
                return;
            const int command = quint8(in_[start + 3]);
            QByteArray value = in_.mid(start + 4, end - start - 4).replace(QByteArray(2, '\xff'), QByteArray(1, '\xff'));
            in_.remove(0, end + 2);
            if (command == 1 && flaw_ == OtherRate)
                value = QByteArray::fromHex("00002580"); // 9600
            if ((command == 2 && flaw_ == SevenBits))
                value = QByteArray(1, 7);
            if ((command == 3 && flaw_ == EvenParity))
                value = QByteArray(1, 3);
            if (command >= 2 && command <= 4 && flaw_ == NoFraming)
                continue;
            QByteArray reply = QByteArray::fromHex("fffa2c") + char(command + 100);
            reply += QByteArray(value).replace(QByteArray(1, '\xff'), QByteArray(2, '\xff'));
            client.write(reply + QByteArray::fromHex("fff0"));
        }
    }
    Flaw flaw_;
    QTcpServer server_;
    QByteArray in_;
    QByteArray all_;
    bool held_ = false;
    QTcpSocket *client_ = nullptr;
};
