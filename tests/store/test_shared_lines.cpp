// SPDX-License-Identifier: MIT
// The lines that several readers show are kept once and go only when no
// registered reader shows them any more: a reader that comes later (a save,
// a search, an export) is counted as the logs are, instead of changing by its
// presence what a log's clearing frees.

#include <QtTest>

#include <QScopeGuard>
#include <QTemporaryDir>

#include "GroundContext.h"
#include "base/ErrorReporter.h"
#include "store/SharedLines.h"
#include "store/SpillPool.h"

namespace {
// A reader's rows: the store lines it shows.
struct Rows {
    std::vector<LineStore::Range> shown;
    SharedLines::Shown reader()
    {
        return [this](std::vector<LineStore::Range> &keep) { keep.insert(keep.end(), shown.begin(), shown.end()); };
    }
};

// Enough lines for several full chunks.
qint64 fill(SharedLines &lines, int n)
{
    qint64 last = -1;
    for (int i = 0; i < n; ++i)
        last = lines.store().append("ADC_RD_A07:" + QByteArray::number(i));
    return last;
}
} // namespace

class SharedLinesTest : public QObject {
    Q_OBJECT
private slots:
    // A third reader keeps what it shows when both logs let go, and those
    // lines go with its handle.
    void aLaterReaderIsCounted()
    {
        GroundContext context;
        SpillPool &pool = context.store.spillPool();
        const qint64 before = pool.bytesInMemory() + pool.bytesSpilled();
        {
            SharedLines lines(pool);
            Rows log, console, reader;
            SharedLines::Handle a = lines.hold(log.reader());
            SharedLines::Handle b = lines.hold(console.reader());
            const qint64 last = fill(lines, 400000);
            log.shown = {{0, last}};
            console.shown = {{last - 9, last}};
            auto late = std::make_unique<SharedLines::Handle>(lines.hold(reader.reader()));
            reader.shown = {{0, last}};
            const qint64 full = pool.bytesInMemory() + pool.bytesSpilled() - before;

            log.shown.clear(); // the log is cleared while the reader reads
            lines.release();
            QCOMPARE(pool.bytesInMemory() + pool.bytesSpilled() - before, full);
            QCOMPARE(lines.store().text(0), QStringLiteral("ADC_RD_A07:0"));

            late.reset(); // the reader is done: what only it showed goes
            const qint64 kept = pool.bytesInMemory() + pool.bytesSpilled() - before;
            QVERIFY2(kept <= full / 3, qPrintable(QStringLiteral("%1 of %2").arg(kept).arg(full)));
            QCOMPARE(lines.store().text(last), QStringLiteral("ADC_RD_A07:399999"));

            console.shown.clear();
            lines.release();
            QCOMPARE(lines.store().count(), lines.store().origin());
        }
        QCOMPARE(pool.bytesInMemory() + pool.bytesSpilled(), before);
    }

    // Past the hard limit (a spill folder that is missing) the log lets its
    // oldest lines go, but a running save keeps what it writes: its lines
    // read as they were until its handle goes, and go then.
    void aRunningSaveKeepsItsLinesPastTheHardLimit()
    {
        QTemporaryDir dir;
        const QByteArray tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir.filePath(QStringLiteral("spill")).toLocal8Bit());
        const auto restore = qScopeGuard([&] { tmp.isEmpty() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp); });
        GroundContext context;
        struct : FailureBox {
            void show(const QString &, const QString &) override {}
        } box; // (what the boxes say is tested with the logs)
        context.base.errors().setBox(&box);
        SpillPool &pool = context.store.spillPool();
        pool.setLimit(2 * ChunkStore::kChunkSize);
        SharedLines lines(pool);
        lines.letOldestGo();
        Rows log;
        SharedLines::Handle logHeld = lines.hold(log.reader(), [&log](qint64 first) {
            log.shown = {{first, log.shown.back().last}};
        });
        Rows save;
        auto saveHeld = std::make_unique<SharedLines::Handle>(lines.hold(save.reader()));
        const qint64 saved = fill(lines, 100000); // about 2 MiB: the save's
        log.shown = {{0, saved}};
        save.shown = {{0, saved}};
        qint64 last = saved;
        for (int mb = 0; mb < 12; ++mb) {
            for (int i = 0; i < 60000; ++i) {
                last = lines.store().append("ADC_RD_A07:" + QByteArray::number(last + 1));
                log.shown.back().last = last;
            }
            QCoreApplication::processEvents();
        }
        QVERIFY(log.shown.front().first > saved); // the log starts later
        QVERIFY(lines.store().chunks().droppedChunkCount() > 0);
        for (qint64 i = 0; i <= saved; i += 997)
            QCOMPARE(lines.store().text(i), QStringLiteral("ADC_RD_A07:%1").arg(i));
        const qint64 withSave = pool.bytesInMemory();

        saveHeld.reset(); // the save ends: its lines go
        QVERIFY2(pool.bytesInMemory() <= withSave - ChunkStore::kChunkSize,
                 qPrintable(QStringLiteral("%1 of %2").arg(pool.bytesInMemory()).arg(withSave)));
        QCOMPARE(lines.store().text(last), QStringLiteral("ADC_RD_A07:%1").arg(last));
    }

    // A routed line is stored once for all the consumers of its pass; a
    // release between two consumers never hands out a line that went.
    void aRoutedLineIsKeptOnce()
    {
        GroundContext context;
        SharedLines lines(context.store.spillPool());
        Rows log;
        SharedLines::Handle held = lines.hold(log.reader());
        const qint64 first = lines.keepRouted(1, "OK");
        QCOMPARE(lines.keepRouted(1, "OK"), first);
        const qint64 second = lines.keepRouted(2, "SPS_AKTIV");
        QVERIFY(second != first);
        QCOMPARE(lines.store().count(), lines.store().origin() + 2);
        lines.release(); // nothing shown: the store empties
        const qint64 again = lines.keepRouted(2, "SPS_AKTIV");
        QCOMPARE(lines.store().text(again), QStringLiteral("SPS_AKTIV"));
    }
};

QTEST_GUILESS_MAIN(SharedLinesTest)
#include "test_shared_lines.moc"
