// SPDX-License-Identifier: MIT
// A spill folder that takes nothing (missing, or a disk that is full): the
// received lines stay in memory, but past the pool's hard limit the oldest of
// them go. The logs then start at a later line and hold every line after it,
// memory stays under the hard limit, and one box says how much went.

#include <QtTest>

#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "TempDirEnv.h"
#include "FileSizeLimit.h"
#include "GroundContext.h"
#include "base/ErrorReporter.h"
#include "store/SharedLines.h"
#include "store/SpillPool.h"
#include "widgets/TLogView.h"

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

struct RecordingBox : FailureBox {
    QStringList shown;
    void show(const QString &message, const QString &) override { shown << message; }
    QStringList dropped() const { return shown.filter(QString::fromUtf8("der ältesten empfangenen Daten verworfen")); }
};

QByteArray lineNumber(qint64 i) { return "ADC_RD_A07:" + QByteArray::number(i); }

qint64 numberOf(const QString &line)
{
    bool ok = false;
    const qint64 n = line.section(QLatin1Char(':'), 1).toLongLong(&ok);
    return ok && line.startsWith(QLatin1String("ADC_RD_A07:")) ? n : -1;
}

// The receive log (a time stamp per notification) and the console's log,
// showing the same received lines, as the main window has them, and the log
// of what was sent, which keeps all.
struct Logs {
    TLogView rx{QStringLiteral("Memo_RX")};
    TLogView console{QStringLiteral("SPS_RX")};
    TLogView tx{QStringLiteral("Memo_TX")};
    std::shared_ptr<SharedLines> lines = std::make_shared<SharedLines>(StoreContext::current().spillPool());
    qint64 next = 0;
    static constexpr int kSent = 150000; // lines, about 3 MiB
    Logs()
    {
        lines->letOldestGo();
        rx.showLinesOf(lines);
        console.showLinesOf(lines);
        for (int i = 0; i < kSent; ++i)
            tx.appendLatin1("ADC_RD_A" + QByteArray::number(i));
    }
    // About a MiB of lines in notifications of `each` lines, then a turn of
    // the event loop.
    void receiveMiB(int each)
    {
        for (int n = 0; n < 60000 / each; ++n) {
            rx.appendTimeStamp(int(next % 86400000));
            for (int i = 0; i < each; ++i, ++next) {
                const QByteArray line = lineNumber(next);
                const qint64 kept = lines->store().append(line);
                rx.appendStored(kept, line);
                console.appendStored(kept, line);
            }
        }
        QCoreApplication::processEvents();
    }
};

} // namespace

class OldestReceivedDroppedTest : public QObject {
    Q_OBJECT
private slots:
    void pastTheHardLimitTheOldestLinesGo_data()
    {
        QTest::addColumn<bool>("full"); // else missing
        QTest::addColumn<int>("each");  // lines a notification
        QTest::newRow("missing folder") << false << 100;
        QTest::newRow("full disk") << true << 100;
        // (the first line kept starts a group of 64 lines: here a notification too)
        QTest::newRow("the stamp before the first line kept") << false << 64;
    }
    void pastTheHardLimitTheOldestLinesGo()
    {
        QFETCH(bool, full);
        QFETCH(int, each);
        QTemporaryDir dir;
        const TempDirEnv env(full ? dir.path() : dir.filePath(QStringLiteral("spill")));
        std::optional<FileSizeLimit> noRoom;
        if (full)
            noRoom.emplace(4096);
        GroundContext context;
        RecordingBox box;
        context.base.errors().setBox(&box);
        SpillPool &pool = context.store.spillPool();
        pool.setLimit(4 * kMiB);
        Logs logs;
        const ChunkStore &chunks = logs.lines->store().chunks();

        qint64 most = 0;
        int firstDrop = 0; // chunks that went at the first drop
        for (int mb = 0; mb < 30; ++mb) {
            logs.receiveMiB(each);
            most = qMax(most, pool.bytesInMemory());
            if (firstDrop == 0)
                firstDrop = chunks.droppedChunkCount();
        }
        QVERIFY2(most <= pool.hardLimit(), qPrintable(QStringLiteral("%1 bytes in memory").arg(most)));
        QVERIFY(firstDrop > 0);
        QVERIFY(chunks.droppedChunkCount() > firstDrop); // it went on dropping
        QCOMPARE(chunks.spilledChunkCount(), 0);

        // Each log starts at a later line and holds every line after it.
        const qint64 last = logs.next - 1;
        // (a notification's stamp is the row before its first line)
        const bool stampFirst = numberOf(logs.rx.line(0)) < 0;
        const qint64 rxFirst = numberOf(logs.rx.line(stampFirst ? 1 : 0));
        QVERIFY2(rxFirst > 0, qPrintable(logs.rx.line(0)));
        QCOMPARE(stampFirst, rxFirst % each == 0);
        const qint64 stamps = last / each - (rxFirst + each - 1) / each + 1;
        QCOMPARE(logs.rx.count(), last - rxFirst + 1 + stamps);
        const qint64 firstStamped = (rxFirst + each - 1) / each * each; // its stamp, then it
        const qint64 row = firstStamped - rxFirst;
        QCOMPARE(logs.rx.line(row), QString::fromLatin1(LineStore::formatTimeStamp(int(firstStamped))));
        QCOMPARE(numberOf(logs.rx.line(row + 1)), firstStamped);
        const qint64 consoleFirst = numberOf(logs.console.line(0));
        QVERIFY2(consoleFirst > 0, qPrintable(logs.console.line(0)));
        QCOMPARE(logs.console.count(), last - consoleFirst + 1);
        for (qint64 row = 0; row < logs.console.count(); row += 997)
            QCOMPARE(numberOf(logs.console.line(row)), consoleFirst + row);
        QCOMPARE(numberOf(logs.rx.line(logs.rx.count() - 1)), last);
        QCOMPARE(numberOf(logs.console.line(logs.console.count() - 1)), last);
        // Nothing else went.
        QCOMPARE(logs.tx.count(), Logs::kSent);
        for (int row = 0; row < Logs::kSent; row += 997)
            QCOMPARE(logs.tx.line(row), QStringLiteral("ADC_RD_A%1").arg(row));

        // One box for the episode, with what went at its first drop.
        QTRY_VERIFY(!box.dropped().isEmpty());
        QTest::qWait(20);
        QCOMPARE(box.dropped(), QStringList{QString::fromUtf8("Speicher voll: %1 MB der ältesten empfangenen Daten verworfen.")
                                                .arg(firstDrop)});
    }
};

QTEST_MAIN(OldestReceivedDroppedTest)
#include "test_oldest_received_dropped.moc"
