// The port component on a real pseudo-terminal: a write hands every byte to
// the line, in order, however often the driver takes only part of it; a
// device that goes away is noticed at once, reported once and closed, and
// costs nothing afterwards.

#include <QtTest>

#include <optional>

#include <thread>

#include "FakeUi.h"
#include "GroundContext.h"
#include "ProcessCpu.h"
#include "PtyPair.h"
#include "platform/ErrorBox.h"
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
    std::optional<GroundContext> context_; // anew for each test
private slots:
    void init() { context_.emplace(); }
    void cleanup() { context_.reset(); } // what a test installed goes with it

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

    // The other end hangs up while nothing is sent: with loss reports on, the
    // read failure's one box; off (someone waits to reopen), none. Either way
    // the port closes itself, says so once, and idles.
    void hangUpWithoutSendingClosesThePort_data()
    {
        QTest::addColumn<bool>("reportLoss");
        QTest::newRow("reported") << true;
        QTest::newRow("waited for") << false;
    }
    void hangUpWithoutSendingClosesThePort()
    {
        QFETCH(bool, reportLoss);
        FakeUi fake;
        setUi(&fake);
        PtyPair board;
        TComPortN port(QStringLiteral("ComPort"));
        port.setReportLoss(reportLoss);
        port.setPort(board.slavePath());
        port.Open();
        QSignalSpy lost(&port, &TComPortN::Lost);
        board.closeMaster();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!port.Connected());
        const qint64 cpuMs = cpuMsWhileIdling(1000);
        QVERIFY2(cpuMs < 200, qPrintable(QStringLiteral("%1 ms CPU in 1 s").arg(cpuMs)));
        QCOMPARE(lost.count(), 1);
        if (!reportLoss) {
            QCOMPARE(fake.errorTexts(), QStringList());
            return;
        }
        QCOMPARE(fake.errors.size(), 1);
        const QString text = fake.errors[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("ReadFile function failed (win error code: 5)\n%1: ").arg(board.slavePath())),
                 qPrintable(text));
    }

    // A write to a device that is gone: the failure goes to the caller, or,
    // while someone waits to reopen it, ends the handler without a message.
    void writeToLostDevice()
    {
        PtyPair board;
        TComPortN port(QStringLiteral("ComPort"));
        port.setPort(board.slavePath());
        port.Open();
        QSignalSpy lost(&port, &TComPortN::Lost);
        board.closeMaster();
        try {
            port.Write("HELP\r", 5);
            QFAIL("the write did not fail");
        } catch (const KError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("WriteFile function failed (win error code: 5)\n%1: ")
                                                .arg(board.slavePath())),
                     qPrintable(e.message()));
        }
        QCOMPARE(lost.count(), 1);
        QVERIFY(!port.Connected());

        PtyPair next;
        port.setPort(next.slavePath());
        port.Open();
        port.setReportLoss(false);
        next.closeMaster();
        QVERIFY_THROWS_EXCEPTION(KAbort, port.Write("HELP\r", 5));
        QCOMPARE(lost.count(), 2);
    }
};

QTEST_MAIN(ComPortTest)
#include "test_com_port.moc"
