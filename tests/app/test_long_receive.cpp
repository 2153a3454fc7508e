// SPDX-License-Identifier: MIT
// A long receive with the capture and the receive log on, under a memory
// limit set small: the older parts of both move out to the spill file, and
// the user still sees, copies and saves every line, spilled or not.

#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <poll.h>
#include <unistd.h>

#include "FileContent.h"
#include "FormFixture.h"
#include "filexfer/HexListView.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/DebugTab.h"
#include "store/ChunkStore.h"
#include "store/SpillPool.h"
#include "serial/TComPortN.h"
#include "widgets/TLogView.h"

namespace {

// Capture and log draw on one pool, so this bound covers both together. It is counted in chunks so
// that the test keeps its proportions if the chunk size changes.
constexpr qint64 kLimit = 6 * ChunkStore::kChunkSize;
constexpr int kLines = 200000;

// The number is padded to six digits, which holds every i below kLines, so all lines have the same
// length: lineNo(7) gives "L000007 the board says hello", 28 bytes.
QByteArray lineNo(int i) { return "L" + QByteArray::number(i).rightJustified(6, '0') + " the board says hello"; }

// The user clicks on the row of a view and copies it with Ctrl+C.
QString copyRow(TLineView *view, int rowOnScreen)
{
    // The row counts from the top of the visible area, not from the start of the log. Half a row
    // height is added so that the click lands in the middle of the row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(10, rowOnScreen * view->rowHeight() + view->rowHeight() / 2));
    QTest::keySequence(view, QKeySequence::Copy);
    return QApplication::clipboard()->text();
}

} // namespace

class LongReceiveTest : public QObject {
    Q_OBJECT
private slots:
    // One receive feeds all the steps, so their order matters: the views and saved files are
    // checked while the data is still held, and clearing comes last.
    void spilledLinesAreShownCopiedAndSaved()
    {
        FormFixture f;
        SpillPool &pool = f.context.store.spillPool();
        pool.setLimit(kLimit);
        QTemporaryDir dir;
        QVERIFY(f.openPort());
        DebugTab *debug = f.form->debug;
        ReceiveFileTab *receive = f.form->receiveFile;
        receive->CB_RF_en->setChecked(true);
        debug->CB_RX_en->setChecked(true);
        // With stamps on, each received line takes two rows: line i has its stamp at row 2 * i and
        // its text at row 2 * i + 1. The row numbers below rest on this.
        debug->CB_RX_TS->setChecked(true);
        QByteArray sent;
        // Each line is 29 bytes with its '\r', so 200000 lines make 5,800,000 bytes.
        for (int i = 0; i < kLines; ++i)
            sent += lineNo(i) + '\r';
        f.boardStreams(sent);
        QTRY_COMPARE_WITH_TIMEOUT(receive->rfCapture().size(), qint64(sent.size()), 30000);
        // Both waits must end before the pool is measured, since its figures still move while data
        // arrives.
        QTRY_COMPARE_WITH_TIMEOUT(debug->Memo_RX->count(), 2 * kLines, 30000);

        QVERIFY2(pool.bytesSpilled() >= 2 * ChunkStore::kChunkSize, qPrintable(QString::number(pool.bytesSpilled())));
        QVERIFY2(pool.bytesInMemory() <= kLimit, qPrintable(QString::number(pool.bytesInMemory())));
        QVERIFY(debug->Memo_RX->store().chunks().spilledChunkCount() > 0);
        QVERIFY(receive->rfCapture().size() == sent.size());

        // The receive log from its first line: shown, copied.
        f.form->PC_Main->setCurrentWidget(debug);
        debug->Memo_RX->setFocus();
        QTest::keyClick(debug->Memo_RX, Qt::Key_Home);
        QCOMPARE(debug->Memo_RX->firstVisibleRow(), 0);
        debug->Memo_RX->repaint();
        QCOMPARE(copyRow(debug->Memo_RX, 1), QString::fromLatin1(lineNo(0)));
        // The previous copy left a text line on the clipboard, so a copy that did nothing would
        // fail here.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")).match(copyRow(debug->Memo_RX, 0)).hasMatch());
        QTest::keyClick(debug->Memo_RX, Qt::Key_PageDown);
        const int first = debug->Memo_RX->firstVisibleRow();
        QVERIFY(first > 0);
        QCOMPARE(copyRow(debug->Memo_RX, first % 2 ? 0 : 1), QString::fromLatin1(lineNo(first / 2)));

        // Saved whole: every line and its stamp.
        const QString logPath = dir.filePath(QStringLiteral("rx.txt"));
        // The answer is queued before the click, because saving asks for the file name.
        f.ui.fileAnswers << logPath;
        debug->Btn_RX_Save->click();
        f.waitForSaves();
        const QList<QByteArray> saved = contentOf(logPath).split('\n');
        // The file ends with '\n', so the split yields one empty piece after the last row.
        QCOMPARE(saved.size(), 2 * kLines + 1);
        for (int i = 0; i < kLines; ++i) {
            // Splitting at '\n' leaves the '\r' of each line end in place.
            if (saved[2 * i + 1] != lineNo(i) + '\r')
                QFAIL(qPrintable(QStringLiteral("line %1 saved as %2").arg(i).arg(QString::fromLatin1(saved[2 * i + 1]))));
            // A stamp such as 12:34:56.789 has 12 characters, and the '\r' makes 13.
            if (saved[2 * i].size() != 13)
                QFAIL(qPrintable(QStringLiteral("stamp %1 saved as %2").arg(i).arg(QString::fromLatin1(saved[2 * i]))));
        }

        // The capture from its first line: shown, copied, saved as text and binary.
        f.form->PC_Main->setCurrentWidget(receive);
        receive->RFile->flush();
        receive->RFile->setFocus();
        QTest::keyClick(receive->RFile, Qt::Key_Home);
        receive->RFile->repaint();
        // A row shows eight bytes, here "L000000 ": 0x4C is the L, 0x30 each zero and 0x20 the
        // space.
        QCOMPARE(copyRow(receive->RFile, 0), QStringLiteral("0x4C,0x30,0x30,0x30,0x30,0x30,0x30,0x20,"));
        const QString binPath = dir.filePath(QStringLiteral("capture.bin"));
        f.ui.fileAnswers << binPath;
        receive->RB_FB->click();
        receive->BtnSave->click();
        f.waitForSaves();
        QVERIFY(contentOf(binPath) == sent);
        const QString textPath = dir.filePath(QStringLiteral("capture.txt"));
        f.ui.fileAnswers << textPath;
        receive->RB_FT->click();
        receive->BtnSave->click();
        f.waitForSaves();
        const QByteArray text = contentOf(textPath);
        QVERIFY(text.startsWith("0x4C,0x30,0x30,0x30,0x30,0x30,0x30,0x20,\r\n"));
        // Every row ends in one '\n', the last included, so the two counts agree.
        QCOMPARE(text.count('\n'), receive->RFile->count());
        QVERIFY(f.errors().isEmpty());

        // Clearing both gives the file back.
        debug->Btn_RX_CLR->click();
        receive->Btn_CF_CLR->click();
        QCOMPARE(pool.bytesSpilled(), 0);
    }
};

QTEST_MAIN(LongReceiveTest)
#include "test_long_receive.moc"
