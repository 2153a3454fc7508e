// The serial port component against a real pseudo-terminal: a write hands
// every byte to the line, in order, however often the driver takes only part
// of it.

#include <QtTest>

#include <thread>

#include "PtyPair.h"
#include "platform/TComPortN.h"

namespace {
// Bytes that are neither blank nor repeating in a short period, so that a
// lost, doubled or reordered piece shows as a difference.
QByteArray payload(int size)
{
    QByteArray out(size, Qt::Uninitialized);
    quint32 state = 0x12345678;
    for (int i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        out[i] = char(0x21 + (state >> 24) % 94); // '!' to '~'
    }
    return out;
}
} // namespace

class ComPortTest : public QObject {
    Q_OBJECT
private slots:
    // Many times what the pseudo-terminal buffers: the driver takes it in
    // short writes while the board reads.
    void largeWriteArrivesWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("256 KiB") << 256 * 1024;
        QTest::newRow("1 MiB and a bit") << (1 << 20) + 17;
    }
    void largeWriteArrivesWhole()
    {
        QFETCH(int, size);
        PtyPair board;
        TComPortN port(QStringLiteral("ComPort"));
        port.setPort(board.slavePath());
        port.Open();
        QVERIFY(port.Connected());
        const QByteArray sent = payload(size);
        QByteArray received;
        std::thread reader([&] { received = board.readExactly(size + 1, 20000); });
        port.Write(sent.constData(), int(sent.size()));
        port.Write("\r", 1); // a last byte after the big one: nothing is left behind
        reader.join();
        QCOMPARE(received.size(), sent.size() + 1);
        QCOMPARE(received.back(), '\r');
        received.chop(1);
        if (received != sent) {
            qsizetype at = 0;
            while (received[at] == sent[at])
                ++at;
            QFAIL(qPrintable(QStringLiteral("the bytes differ from byte %1 on").arg(at)));
        }
    }
};

QTEST_MAIN(ComPortTest)
#include "test_com_port.moc"
