// SPDX-License-Identifier: MIT
// Data moved out to the spill file that cannot be read back (a disk error):
// a save says so once, with the file and how far it got, and leaves the
// previous file; a log drawn over unreadable rows shows placeholders and
// reports it once, not at every paint.

#include <QtTest>

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

#include "FileContent.h"
#include "FailingReads.h"
#include "FormFixture.h"
#include "SaveButtons.h"
#include "filexfer/HexListView.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/DebugTab.h"
#include "store/ChunkStore.h"
#include "store/SpillPool.h"
#include "widgets/TLogView.h"
#include "plc/PlcConsoleTab.h"
#include "base/KError.h"

namespace {

constexpr qint64 kLimit = 4 * ChunkStore::kChunkSize;

// Every log and the capture with some megabytes received, most of them in
// the spill file.
struct Spilled : FormFixture {
    QTemporaryDir dir;
    DebugTab &debug = *form->debug;
    ReceiveFileTab &receive = *form->receiveFile;
    PlcConsoleTab &plc = *form->plc;
    Spilled()
    {
        context.store.spillPool().setLimit(kLimit);
        if (!openPort())
            QTest::qFail("the port did not open", __FILE__, __LINE__);
        debug.CB_RX_en->click();
        receive.CB_RF_en->click();
        plc.SPS_enable->click();
        QByteArray data;
        for (int i = 0; data.size() < 6 * 1000 * 1000; ++i)
            data += "line " + QByteArray::number(i).rightJustified(7, '0') + " of the board\r";
        boardSends(data);
    }
    ~Spilled() { stopFailingReads(); }
    void clickSave(Which which, const QString &path) { ::clickSave(*this, which, path); }
    qint64 total(Which which) const
    {
        switch (which) {
        case Which::ReceiveLog: return debug.Memo_RX->count();
        case Which::CaptureText: return receive.RFile->count();
        case Which::CaptureBinary: return receive.rfCapture().size();
        case Which::ConsoleLog: return plc.SPS_RX->count();
        case Which::Program: break;
        }
        return 0;
    }
};

} // namespace

class ReadBackTest : public QObject {
    Q_OBJECT
private slots:
    void aSaveThatCannotReadBack_data()
    {
        QTest::addColumn<Which>("which");
        QTest::newRow("receive log") << Which::ReceiveLog;
        QTest::newRow("capture as text") << Which::CaptureText;
        QTest::newRow("capture as binary") << Which::CaptureBinary;
        QTest::newRow("console log") << Which::ConsoleLog;
    }
    void aSaveThatCannotReadBack()
    {
        QFETCH(Which, which);
        Spilled f;
        QVERIFY(f.context.store.spillPool().bytesSpilled() >= 4 * ChunkStore::kChunkSize);
        const QString path = f.dir.filePath(QStringLiteral("saved.txt"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the previous file\r\n");
        old.close();
        const qint64 total = f.total(which);

        failUnnamedReads(1); // from the second frame of each file on (the chunks lie compressed, in frames)
        f.clickSave(which, path);
        f.waitForSaves();
        QCOMPARE(f.errors().size(), 1);
        const FakeUi::Box box = f.ui.errors[0];
        const QString unit = which == Which::CaptureBinary ? QStringLiteral("Bytes") : QStringLiteral("Zeilen");
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^Datei \"%1\" nicht gespeichert, unvollständig: (\\d+) von %2 %3\\.$")
                                   .arg(QRegularExpression::escape(path))
                                   .arg(total)
                                   .arg(unit))
                .match(box.text);
        QVERIFY2(m.hasMatch(), qPrintable(box.text));
        QVERIFY(m.captured(1).toLongLong() > 0 && m.captured(1).toLongLong() < total);
        QCOMPARE(box.detail, QStringLiteral("Stream-Lesefehler: ") + systemReason(EIO) + QString::fromUtf8(". Die vorige Datei bleibt, wie sie war."));
        QCOMPARE(contentOf(path), QByteArray("the previous file\r\n"));
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"saved.txt"});

        // The disk recovers: the same save now writes everything.
        stopFailingReads();
        f.clickSave(which, path);
        f.waitForSaves();
        QVERIFY(f.errors().size() == 1);
        QVERIFY(contentOf(path).startsWith(which == Which::CaptureBinary ? "line 0000000 of the board\r"
                                           : which == Which::CaptureText ? "0x6C,0x69,0x6E,0x65,0x20,0x30,0x30,0x30,\r\n"
                                                                         : "line 0000000 of the board\r\n"));
    }

    // A device as target (written in place, nothing of it could stay): the
    // box of a save that cannot read back does not claim a previous file.
    void aSaveToADeviceClaimsNoPreviousFile()
    {
        Spilled f;
        QVERIFY(f.context.store.spillPool().bytesSpilled() >= 4 * ChunkStore::kChunkSize);
        failUnnamedReads(1);
        f.clickSave(Which::ReceiveLog, QStringLiteral("/dev/null"));
        f.waitForSaves();
        stopFailingReads();
        QCOMPARE(f.errors().size(), 1);
        QCOMPARE(f.ui.errors[0].detail, QStringLiteral("Stream-Lesefehler: ") + systemReason(EIO) + QLatin1Char('.'));
    }

    // The user scrolls through rows that cannot be read back: each paint
    // draws them as placeholders, and one box tells of it.
    void unreadableRowsAreToldOnce()
    {
        Spilled f;
        DebugTab &debug = f.debug;
        f.form->PC_Main->setCurrentWidget(&debug);
        debug.Memo_RX->setFocus();
        f.pump(50);
        failUnnamedReads(0);
        const int failedBefore = failedReads();
        const Qt::Key keys[] = {Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Up};
        for (Qt::Key key : keys) {
            QTest::keyClick(debug.Memo_RX, key);
            debug.Memo_RX->viewport()->repaint();
            f.pump(20);
        }
        QVERIFY(failedReads() - failedBefore >= 6); // each paint met them
        QCOMPARE(f.errors(), QStringList{"Stream-Lesefehler."});
        QCOMPARE(f.ui.errors[0].detail, systemReason(EIO));

        // Readable again: the rows are themselves.
        stopFailingReads();
        QTest::keyClick(debug.Memo_RX, Qt::Key_Home);
        debug.Memo_RX->viewport()->repaint();
        QCOMPARE(debug.Memo_RX->firstVisibleRow(), 0);
        QTest::mouseClick(debug.Memo_RX->viewport(), Qt::LeftButton, {}, QPoint(10, debug.Memo_RX->rowHeight() / 2));
        QCOMPARE(debug.Memo_RX->selectedText(), QStringLiteral("line 0000000 of the board"));
        QCOMPARE(f.errors().size(), 1);
    }
};

QTEST_MAIN(ReadBackTest)
#include "test_read_back.moc"
