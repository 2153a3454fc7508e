// SPDX-License-Identifier: MIT
// A board that talks on while the spill folder takes nothing: the received
// data stays in memory up to the pool's hard limit; past it the oldest goes
// from the receive log and the capture alike, each of them then starting at
// a later line with everything after it, and one box says how much went.

#include <QtTest>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "TempDirEnv.h"
#include "FormFixture.h"
#include "filexfer/HexListView.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/DebugTab.h"
#include "store/SpillPool.h"
#include "widgets/TLogView.h"

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// Board answers "ADC_RD_A07:<n>" from line `first` on, about a MiB of them.
QByteArray answers(qint64 first, qint64 *next)
{
    QByteArray out;
    out.reserve(int(kMiB) + 64);
    for (*next = first; out.size() < kMiB; ++*next)
        out += "ADC_RD_A07:" + QByteArray::number(*next) + "\r\n";
    return out;
}

qint64 numberOf(const QString &line)
{
    bool ok = false;
    const qint64 n = line.section(QLatin1Char(':'), 1).toLongLong(&ok);
    return ok && line.startsWith(QLatin1String("ADC_RD_A07:")) ? n : -1;
}

// The bytes a listed line shows ("0x41,0x44,").
QByteArray bytesOf(const QString &listed)
{
    QByteArray bytes;
    for (const QString &entry : listed.split(QLatin1Char(','), Qt::SkipEmptyParts))
        bytes += char(entry.trimmed().toInt(nullptr, 16));
    return bytes;
}

} // namespace

class FullSpillFolderTest : public QObject {
    Q_OBJECT
private slots:
    void theOldestReceivedDataGoesPastTheHardLimit()
    {
        QTemporaryDir dir;
        const TempDirEnv env(dir.filePath(QStringLiteral("spill"))); // missing
        FormFixture f;
        SpillPool &pool = f.context.store.spillPool();
        pool.setLimit(8 * kMiB);
        ReceiveFileTab *tab = f.form->receiveFile;
        TLogView *log = f.form->debug->Memo_RX;
        QVERIFY(f.openPort());
        tab->CB_RF_en->setChecked(true);
        f.form->debug->CB_RX_en->setChecked(true);
        f.form->debug->CB_RX_TS->setChecked(false);

        QByteArray sent;
        qint64 next = 0;
        qint64 most = 0;
        for (int mb = 0; mb < 40; ++mb) {
            const QByteArray part = answers(next, &next);
            f.boardStreams(part);
            sent += part;
            QTRY_COMPARE_WITH_TIMEOUT(tab->rfCapture().size(), qint64(sent.size()), 30000);
            QCoreApplication::processEvents();
            most = qMax(most, pool.bytesInMemory());
        }
        QVERIFY2(most <= pool.hardLimit(), qPrintable(QStringLiteral("%1 bytes in memory").arg(most)));

        // The receive log: a later first line, every line after it.
        const qint64 first = numberOf(log->line(0));
        QVERIFY2(first > 0, qPrintable(log->line(0)));
        QCOMPARE(log->count(), next - first);
        QCOMPARE(numberOf(log->line(log->count() - 1)), next - 1);
        for (qint64 row = 0; row < log->count(); row += 1009)
            QCOMPARE(numberOf(log->line(row)), first + row);

        // The capture: it starts at a later line, its bytes are the last ones
        // received, and its listing shows them.
        const HexCapture &capture = tab->rfCapture();
        QVERIFY(capture.firstByte() > 0);
        QCOMPARE(capture.bytes(), sent.mid(capture.firstByte()));
        QCOMPARE(tab->RFile->count(), capture.lineCount() - capture.firstLine());
        const QByteArray firstListed = bytesOf(tab->RFile->line(0));
        QVERIFY(!firstListed.isEmpty());
        QCOMPARE(firstListed, sent.mid(capture.firstByte(), firstListed.size()));
        const QByteArray last = bytesOf(tab->RFile->line(tab->RFile->count() - 1)) +
                                bytesOf(QString::fromLatin1(capture.pendingLine()));
        QVERIFY(!last.isEmpty());
        QVERIFY(sent.endsWith(last));
        // Its saves hold what it holds.
        const auto save = [&](QRadioButton *as, const QString &name) {
            as->setChecked(true);
            f.ui.fileAnswers << dir.filePath(name);
            tab->BtnSave->click();
            f.waitForSaves();
            QFile in(dir.filePath(name));
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<no file>");
        };
        QCOMPARE(save(tab->RB_FB, QStringLiteral("capture.bin")), sent.mid(capture.firstByte()));
        const QList<QByteArray> listing = save(tab->RB_FT, QStringLiteral("capture.txt")).split('\n');
        QCOMPARE(listing.size() - 1, tab->RFile->count());
        QCOMPARE(listing.front(), tab->RFile->line(0).toLatin1() + '\r');
        QCOMPARE(listing[listing.size() - 2], tab->RFile->line(tab->RFile->count() - 1).toLatin1() + '\r');

        // One box says how much went, besides the one that says that the
        // data cannot move out.
        QTRY_VERIFY(f.ui.errors.size() >= 2);
        QTest::qWait(20);
        const QRegularExpression dropped(QString::fromUtf8("^Speicher voll: (\\d+) MB der ältesten empfangenen Daten verworfen\\.$"));
        QStringList drops;
        for (const FakeUi::Box &box : f.ui.errors)
            if (dropped.match(box.text).hasMatch())
                drops << box.text;
        QCOMPARE(drops.size(), 1);
        const qint64 mb = dropped.match(drops[0]).captured(1).toLongLong();
        QVERIFY2(mb > 0 && mb <= 2 * sent.size() / kMiB, qPrintable(drops[0]));
    }
};

QTEST_MAIN(FullSpillFolderTest)
#include "test_full_spill_folder.moc"
