// SPDX-License-Identifier: MIT
// The "Receive-File" tab: capture of the bytes a real pseudo-terminal board
// sends, blocks by end byte and by pause, clearing and saving.

#include <QtTest>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include "FailingArrays.h"
#include "FormFixture.h"
#include "filexfer/HexListView.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/DebugTab.h"
#include "link/RxDispatcher.h"
#include "store/ChunkStore.h"
#include "widgets/ErrorBox.h"
#include "base/Files.h"
#include "serial/TComPortN.h"
#include "widgets/TLogView.h"

namespace {

// Runs the receive tab of a real form against a board on a pseudo-terminal and checks the captured
// bytes, the hex lines, the list's visibility and the saved files. Bytes normally travel from
// boardSends() through the port into the tab, which cuts them into lines of eight entries and
// closes a short line when a block ends. A few tests call captureByte() directly, to control what
// happens between two bytes. The list is hidden while a block is open, and its widget follows the
// program's state only at the next frame or flush. Pauses are made by advancing the fixture's
// clock by hand.
QByteArray counting(int from, int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(char(from + i));
    return out;
}

// A form with the port open and capture enabled.
struct CaptureFixture {
    // Holds the form that the tab pointer below leads into, so the pointer is good only as long as
    // this member lives.
    FormFixture f;
    QTemporaryDir dir;
    ReceiveFileTab *tab = nullptr;

    CaptureFixture()
    {
        tab = f.form->receiveFile;
        // A test macro here would only leave the constructor and let the test run on without a
        // port, so the whole program is stopped instead.
        if (!f.openPort())
            qFatal("cannot open the board's port");
        tab->CB_RF_en->setChecked(true);
    }
    QStringList lines() const { return tab->RFile->lines(); }
    // The program's state and, once the frame has come (flush), the widget's.
    bool listShown() const
    {
        tab->RFile->flush();
        return tab->RFile->listShown() && !tab->RFile->isHidden();
    }
    // This is not the negation of listShown(): state and widget must both say hidden. If the two
    // disagree, both functions return false and either check fails.
    bool listHidden() const
    {
        tab->RFile->flush();
        return !tab->RFile->listShown() && tab->RFile->isHidden();
    }
    // Saves through the dialog; returns what the file holds.
    QByteArray save(bool text, const QString &name = QStringLiteral("capture"))
    {
        (text ? tab->RB_FT : tab->RB_FB)->setChecked(true);
        const QString path = dir.filePath(name);
        // The answer is queued before the click, because the click is what asks for a file name.
        // With an empty queue the dialog counts as cancelled.
        f.ui.fileAnswers << path;
        tab->BtnSave->click();
        // The file is complete only once the pending saves have finished, so reading it earlier
        // could give a part of it.
        f.waitForSaves();
        QFile in(path);
        // The marker text keeps a file that was never written apart from an empty one, which is a
        // valid result for an empty capture.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<no file>");
    }
};

} // namespace

class ReceiveFileTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAtStart()
    {
        FormFixture f;
        ReceiveFileTab *t = f.form->receiveFile;
        QCOMPARE(t->GroupBox15->title(), "File");
        QCOMPARE(t->GroupBox16->title(), "Receive");
        QCOMPARE(t->GroupBox18->title(), "Save");
        QCOMPARE(t->GroupBox17->title(), "Endekennung");
        QCOMPARE(t->RFile->count(), 0);
        QVERIFY(t->RFile->listShown() && !t->RFile->isHidden());
        QCOMPARE(t->CB_RF_en->text(), "enable");
        QVERIFY(!t->CB_RF_en->isChecked());
        QCOMPARE(t->Btn_CF_CLR->text(), "CLR");
        QCOMPARE(t->RB_FT->text(), "Textfile");
        QVERIFY(t->RB_FT->isChecked());
        QCOMPARE(t->BtnSave->text(), "Save");
        QCOMPARE(t->RB_FB->text(), QString::fromUtf8("Binärfile"));
        QVERIFY(!t->RB_FB->isChecked());
        QCOMPARE(t->RB_End_B->text(), "Endbyte");
        QVERIFY(t->RB_End_B->isChecked());
        QCOMPARE(t->EndbyteR->text(), "13");
        QCOMPARE(t->Label14->text(), "[dec]");
        QCOMPARE(t->RB_End_T->text(), "Timeout [100ms]");
        QVERIFY(!t->RB_End_T->isChecked());
        QCOMPARE(t->rfByteCount(), 0);
        QCOMPARE(t->rfHexLine(), QString());
        QCOMPARE(t->rfCapture().size(), 0);
        // Looks the controls up by object name, a separate check from the member pointers used
        // above. On a failure the name is printed.
        for (const char *name : {"GroupBox15", "RFile", "CB_RF_en", "Btn_CF_CLR", "GroupBox16", "GroupBox18", "RB_FT",
                                 "BtnSave", "RB_FB", "GroupBox17", "RB_End_B", "EndbyteR", "Label14", "RB_End_T"})
            QVERIFY2(f.find<QWidget>(QLatin1String(name)), name);
    }

    // The file format and the block end are two independent choices in the same tab. Choosing in
    // one pair must leave the other as it was, and the end byte field stays editable even while
    // the pause mode is chosen.
    void radioPairsAreSeparate()
    {
        FormFixture f;
        ReceiveFileTab *t = f.form->receiveFile;
        t->RB_FB->click();
        QVERIFY(!t->RB_FT->isChecked());
        QVERIFY(t->RB_End_B->isChecked());
        t->RB_End_T->click();
        QVERIFY(!t->RB_End_B->isChecked());
        QVERIFY(t->RB_FB->isChecked());
        QVERIFY(t->EndbyteR->isEnabled());
    }

    void endByteEndsTheBlock()
    {
        CaptureFixture c;
        c.f.boardSends(QByteArray::fromHex("41420D"));
        QCOMPARE(c.lines(), QStringList{"0x41,0x42,0x0D,"});
        QVERIFY(c.listShown());
        QCOMPARE(c.tab->rfCapture().bytes(), QByteArray::fromHex("41420D"));
        QCOMPARE(c.tab->rfByteCount(), 0);
    }

    // The eighth byte completes the line by itself. The end byte that arrives as this eighth byte
    // still ends the block and shows the list, but must not add an empty second line.
    void endByteAsEighthEntryGivesOneLine()
    {
        CaptureFixture c;
        c.f.boardSends(QByteArray::fromHex("01020304050607") + "\r");
        QCOMPARE(c.lines(), QStringList{"0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x0D,"});
        QVERIFY(c.listShown());
    }

    void openBlockKeepsTheListHidden()
    {
        CaptureFixture c;
        // 17 bytes from 0x20 to 0x30 make two full lines and leave 0x30 alone in the open line.
        c.f.boardSends(counting(0x20, 17));
        QCOMPARE(c.lines(), (QStringList{"0x20,0x21,0x22,0x23,0x24,0x25,0x26,0x27,",
                                         "0x28,0x29,0x2A,0x2B,0x2C,0x2D,0x2E,0x2F,"}));
        QCOMPARE(c.tab->rfHexLine(), "0x30,");
        QCOMPARE(c.tab->rfByteCount(), 1);
        QVERIFY(c.listHidden());
        // The text file holds finished lines only, so 0x30 is missing from it. The binary file
        // below comes from the raw bytes and has all 17.
        QCOMPARE(c.save(true, QStringLiteral("a.txt")),
                 QByteArray("0x20,0x21,0x22,0x23,0x24,0x25,0x26,0x27,\r\n0x28,0x29,0x2A,0x2B,0x2C,0x2D,0x2E,0x2F,\r\n"));
        QCOMPARE(c.save(false, QStringLiteral("a.bin")), counting(0x20, 17));
        QVERIFY(c.f.errors().isEmpty());
    }

    // While the list is hidden its place tells how many bytes the open block
    // holds; the end of the block brings the list back.
    void openBlockIsAnnouncedInTheListsPlace()
    {
        CaptureFixture c;
        c.f.form->PC_Main->setCurrentIndex(3); // "Receive-File" in front
        QLabel *note = c.tab->Label_RFBlock;
        QVERIFY(note->isHidden());
        // The first eleven bytes form a block that the CR ends, so the note must count only the
        // two bytes after it.
        c.f.boardSends(QByteArray("0123456789\r") + "ab");
        QVERIFY(c.listHidden());
        QTRY_COMPARE(note->text(), QStringLiteral("Block wird empfangen: 2 Bytes"));
        QVERIFY(note->isVisible());
        QCOMPARE(note->geometry(), c.tab->RFile->geometry());
        c.f.boardSends(QByteArray(1500, 'x'));
        // 2 + 1500 bytes without an end byte are still one block, although most of them are
        // already in finished lines. The point is the thousands separator.
        QTRY_COMPARE(note->text(), QStringLiteral("Block wird empfangen: 1.502 Bytes"));
        c.tab->Btn_CF_CLR->click();
        // Clearing resets the count at once but leaves the list hidden, so the note stays in its
        // place with zero.
        QCOMPARE(note->text(), QStringLiteral("Block wird empfangen: 0 Bytes"));
        c.f.boardSends("y");
        QTRY_COMPARE(note->text(), QStringLiteral("Block wird empfangen: 1 Byte"));
        c.f.boardSends("\r");
        QVERIFY(c.listShown());
        QVERIFY(note->isHidden());
        QCOMPARE(c.lines(), QStringList{"0x79,0x0D,"});
    }

    // On screen the list's scroll range follows the lines as blocks arrive,
    // many of them in one notification.
    void listOnScreenFollowsTheLines()
    {
        CaptureFixture c;
        c.f.form->PC_Main->setCurrentWidget(c.tab);
        QScrollBar *bar = c.tab->RFile->verticalScrollBar();
        QByteArray blocks;
        for (int i = 0; i < 60; ++i)
            blocks += "ABCDEFG\r"; // a line of 8 entries each
        c.f.boardSends(blocks);
        QCOMPARE(c.tab->RFile->count(), 60);
        // A maximum above zero means the lines no longer fit the visible area. Only from then on
        // does each further line add exactly one step, which the comparison with 60 more lines
        // relies on.
        QTRY_VERIFY(bar->maximum() > 0);
        const int before = bar->maximum();
        c.f.boardSends(blocks);
        QTRY_COMPARE(bar->maximum(), before + 60);
    }

    void endByteText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ends");
        QTest::newRow("13") << "13" << true;
        QTest::newRow("$0D") << "$0D" << true;
        QTest::newRow("0x0D") << "0x0D" << true;
        // 269 and -243 both have 13 as their low byte (269 - 256 and -243 + 256). They must not
        // match, because the whole number is compared with the byte.
        QTest::newRow("269") << "269" << false;
        QTest::newRow("-243") << "-243" << false;
    }
    void endByteText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ends);
        CaptureFixture c;
        c.tab->EndbyteR->setText(text);
        c.f.boardSends(QByteArray::fromHex("410D42"));
        if (ends) {
            QCOMPARE(c.lines(), QStringList{"0x41,0x0D,"});
            QCOMPARE(c.tab->rfHexLine(), "0x42,");
        } else {
            QCOMPARE(c.lines(), QStringList{});
            QCOMPARE(c.tab->rfHexLine(), "0x41,0x0D,0x42,");
        }
        // The list is hidden in both cases: either 0x42 has opened a new block after the CR, or
        // the first block never ended.
        QVERIFY(c.listHidden());
    }

    void changedEndByteAppliesFromTheNextByte()
    {
        CaptureFixture c;
        c.tab->EndbyteR->setText(QStringLiteral("65"));
        c.f.boardSends("xA");
        c.tab->EndbyteR->setText(QStringLiteral("66"));
        // 65 is 'A' and 66 is 'B'. The 'A' that ended the block before is now an ordinary entry,
        // and the block ends at 'B'.
        c.f.boardSends("AB");
        QCOMPARE(c.lines(), (QStringList{"0x78,0x41,", "0x41,0x42,"}));
    }

    void badEndByteFailsAtEveryByteWithoutStacking()
    {
        CaptureFixture c;
        c.f.form->debug->CB_RX_en->setChecked(true);
        c.tab->EndbyteR->setText(QStringLiteral("abc"));
        const QString message = errorBoxText(QString::fromUtf8("'abc' ist kein gültiger Integerwert"));
        // A failure ends the handling of its notification: the failing byte
        // is captured and goes no further, the bytes after it wait for the
        // next notification.
        // (The board writes without waiting for an empty input queue, which
        // stays non-empty here.)
        c.f.board.write("OK\r");
        // 'O' is stored before the end byte text is converted, so it is in the capture although
        // its handling failed. "K" and the CR are still in the input queue.
        QTRY_COMPARE(c.tab->rfCapture().bytes(), QByteArray("O"));
        c.f.board.write("x");
        // The new byte only triggers the next notification. That one takes 'K', the oldest waiting
        // byte, and fails again, which leaves the CR and 'x' queued.
        QTRY_COMPARE(c.tab->rfCapture().bytes(), QByteArray("OK"));
        // Gives the event loop time to show that the queue is not drained without a further
        // notification.
        FormFixture::pump(30);
        QCOMPARE(c.tab->rfCapture().bytes(), QByteArray("OK"));
        QCOMPARE(c.tab->rfHexLine(), "0x4F,0x4B,");
        const QStringList shown = c.f.errors();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.first(), message);
        QCOMPARE(int(shown.count(message)), int(shown.size()));
        // With the pause mode chosen the text is not converted: the waiting
        // bytes are captured and reach line assembly.
        c.tab->RB_End_T->setChecked(true);
        const int before = int(c.f.errors().size());
        c.f.boardSends("X");
        QCOMPARE(c.f.errors().size(), before);
        QCOMPARE(c.tab->rfCapture().bytes(), QByteArray("OK\rxX"));
        QCOMPARE(c.f.form->debug->Memo_RX->count(), 0); // O and K never reached the line
        // The waiting CR reached line assembly with nothing in front of it and added no entry to
        // the log. What follows it, 'x' and 'X', is the line still being built.
        QCOMPARE(c.f.form->rx().rxLine(), QByteArray("xX"));
    }

    // Memory runs out in the middle of a notification: the bytes that fit
    // into the buffer are captured and reach line assembly, the byte that
    // found no room goes nowhere, and the rest waits for the next
    // notification.
    void memoryRunsOutInTheMiddleOfANotification()
    {
        CaptureFixture c;
        c.f.form->debug->CB_RX_en->setChecked(true);
        c.tab->EndbyteR->setText(QStringLiteral("300")); // no block ends
        const qint64 chunk = ChunkStore::kChunkSize;
        QByteArray lines;
        // Leaves the loop 19 to 34 bytes short of a full chunk, so the padding below is a run of
        // 16 to 31 'y' and its CR ends exactly two bytes before the chunk does.
        while (lines.size() < chunk - 2 - 32)
            lines += "0123456789abcde\r";
        lines += QByteArray(chunk - 3 - lines.size(), 'y') + '\r';
        c.f.boardSends(lines);
        QCOMPARE(c.tab->rfCapture().size(), chunk - 2);
        const int logged = c.f.form->debug->Memo_RX->count();

        failArraysFrom(size_t(chunk));
        // 'A' and 'B' take the last two places. The CR needs a new chunk and fails, and the three
        // bytes "CD\r" stay in the input queue.
        c.f.board.write("AB\rCD\r");
        // The result is kept in a variable instead of being checked here, because a failing check
        // would leave the test with allocations still set to fail.
        const bool told = QTest::qWaitFor([&] { return !c.f.errors().isEmpty(); }, 5000);
        failArraysFrom(0);
        QVERIFY(told);
        QCOMPARE(c.f.errors().first(),
                 errorBoxText(QStringLiteral("Expandieren des Speicher-Stream wegen Speichermangel nicht möglich")));
        QCOMPARE(c.tab->rfCapture().size(), chunk);
        QCOMPARE(c.f.form->rx().rxLine(), QByteArray("AB"));
        QCOMPARE(c.f.form->ComPort->InputCount(), 3);

        // This notification first takes the waiting "CD\r" and then its own two bytes, which gives
        // two log lines.
        c.f.board.write("E\r");
        QTRY_COMPARE(c.f.form->debug->Memo_RX->count(), logged + 2);
        QCOMPARE(c.f.form->debug->Memo_RX->line(logged), "ABCD"); // its CR went nowhere
        QCOMPARE(c.f.form->debug->Memo_RX->line(logged + 1), "E");
        // There is no CR between "AB" and "CD": the byte that found no room is absent from the
        // capture as well as from the log.
        QVERIFY(c.tab->rfCapture().bytes().endsWith("yy\rABCD\rE\r"));
    }

    void pauseEndsTheBlockAtTheSecondQuietTick()
    {
        CaptureFixture c;
        c.tab->RB_End_T->setChecked(true);
        // The end byte field still says 13, so in end byte mode these five bytes would be five
        // blocks.
        c.f.boardSends(QByteArray::fromHex("0D0D0D0D0D"));
        QCOMPARE(c.lines(), QStringList{}); // end bytes do not count here
        QVERIFY(c.listHidden());
        c.f.clock.advance(100); // activity since the last tick: the mark is cleared
        QVERIFY(c.listHidden());
        QCOMPARE(c.lines(), QStringList{});
        c.f.clock.advance(100); // quiet: the block ends
        QCOMPARE(c.lines(), QStringList{"0x0D,0x0D,0x0D,0x0D,0x0D,"});
        QVERIFY(c.listShown());
        // Bytes that keep coming between ticks stay in one block.
        c.f.boardSends("ab");
        c.f.clock.advance(100);
        c.f.boardSends("cd");
        // "cd" came after the previous tick and set the activity mark again, so this tick only
        // clears it. The block ends at the tick after it, with the four bytes on one line.
        c.f.clock.advance(100);
        QCOMPARE(c.lines().size(), 1);
        QCOMPARE(c.tab->rfHexLine(), "0x61,0x62,0x63,0x64,");
        c.f.clock.advance(100);
        QCOMPARE(c.lines().last(), "0x61,0x62,0x63,0x64,");
    }

    void endByteModeNeverEndsBlocksAtAPause()
    {
        CaptureFixture c;
        c.f.boardSends("abc");
        c.f.clock.advance(100);
        c.f.clock.advance(100);
        // Two quiet ticks would have ended the block in pause mode. In end byte mode they leave it
        // open.
        QVERIFY(c.listHidden());
        // Switching to the pause mode after the data stopped: the block stays
        // open until more data comes and pauses again.
        c.tab->RB_End_T->setChecked(true);
        c.f.clock.advance(100);
        QCOMPARE(c.tab->rfHexLine(), "0x61,0x62,0x63,");
        c.f.boardSends("d");
        // The new byte starts the count afresh: the first tick sees activity, the second is quiet
        // and ends the block. The earlier three bytes are still in it, so all four share one line.
        c.f.clock.advance(100);
        c.f.clock.advance(100);
        QCOMPARE(c.lines(), QStringList{"0x61,0x62,0x63,0x64,"});
    }

    void disabledCaptureLeavesTheBlockWaiting()
    {
        CaptureFixture c;
        c.f.boardSends("ab");
        c.tab->CB_RF_en->setChecked(false);
        // With capture off, even the end byte has no effect: the three bytes are dropped and the
        // open block keeps its two entries until capture is on again.
        c.f.boardSends("XY\r");
        QCOMPARE(c.tab->rfHexLine(), "0x61,0x62,");
        QVERIFY(c.listHidden());
        c.tab->CB_RF_en->setChecked(true);
        c.f.boardSends("c\r");
        QCOMPARE(c.lines(), QStringList{"0x61,0x62,0x63,0x0D,"});
        QCOMPARE(c.tab->rfCapture().bytes(), QByteArray("abc\r"));
    }

    void clearInTheMiddleOfABlock()
    {
        CaptureFixture c;
        c.f.boardSends(QByteArray("0123456789\r") + "ab");
        // The block of eleven bytes takes two lines, eight entries and then three. "ab" is open
        // and not counted.
        QCOMPARE(c.lines().size(), 2);
        c.tab->Btn_CF_CLR->click();
        QCOMPARE(c.lines(), QStringList{});
        QCOMPARE(c.tab->rfByteCount(), 0);
        QCOMPARE(c.tab->rfCapture().size(), 0);
        QVERIFY(c.listHidden()); // visibility unchanged
        c.f.boardSends("z\r");
        // 'a' and 'b' must not reappear in front of 'z', so clearing has to empty the open line as
        // well as the list.
        QCOMPARE(c.lines(), QStringList{"0x7A,0x0D,"});
        QVERIFY(c.listShown());
    }

    void savingTwiceGivesTheSameFileAndCaptureGoesOn()
    {
        CaptureFixture c;
        c.f.boardSends("a\rb\r");
        const QByteArray text = "0x61,0x0D,\r\n0x62,0x0D,\r\n";
        QCOMPARE(c.save(true), text);
        // Saving reads the capture without using it up, so a second save to the same path replaces
        // the file with equal content.
        QCOMPARE(c.save(true), text);
        QCOMPARE(c.f.ui.dialogs.last().kind, TFileDialog::Kind::Save);
        QCOMPARE(c.f.ui.dialogs.last().defaultExt, ".txt");
        QCOMPARE(c.f.ui.dialogs.last().filter, "Text-Files (*.txt)|*.txt");
        QCOMPARE(c.save(false), QByteArray("a\rb\r"));
        QCOMPARE(c.f.ui.dialogs.last().defaultExt, ".*");
        QCOMPARE(c.f.ui.dialogs.last().filter, "All-Files (*.*)|*.*");
        c.f.boardSends("c");
        // The open block is part of a binary save, although 'c' has no finished line yet.
        QCOMPARE(c.save(false), QByteArray("a\rb\rc"));
        QVERIFY(c.f.errors().isEmpty());
    }

    void emptyCaptureSavesEmptyFiles()
    {
        CaptureFixture c;
        QCOMPARE(c.save(true, QStringLiteral("e.txt")), QByteArray());
        QCOMPARE(c.save(false, QStringLiteral("e.bin")), QByteArray());
    }

    void cancelledSaveWritesNothing()
    {
        CaptureFixture c;
        c.f.boardSends("a\r");
        c.tab->BtnSave->click(); // no answer: cancelled
        QCOMPARE(QDir(c.dir.path()).entryList(QDir::Files), QStringList{});
        QVERIFY(c.f.errors().isEmpty());
    }

    void saveFailures_data()
    {
        QTest::addColumn<bool>("text");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        const QString uncreatable = QStringLiteral("/nonexistent-kestrel-folder/capture.txt");
        // Built from the system's own error text, so the comparison does not depend on the
        // language of the messages.
        const QString cannotCreate = FileMessages::cannotCreate(uncreatable, QString::fromLocal8Bit(std::strerror(ENOENT)));
        // This device can be opened, but writing to it fails for lack of space. It covers errors
        // after the file was opened, while the missing folder covers errors in creating it.
        QTest::newRow("text, full device") << true << "/dev/full" << FileMessages::writeError();
        QTest::newRow("binary, full device") << false << "/dev/full" << FileMessages::writeError();
        QTest::newRow("text, no such folder") << true << uncreatable << cannotCreate;
        QTest::newRow("binary, no such folder") << false << uncreatable << cannotCreate;
    }
    void saveFailures()
    {
        QFETCH(bool, text);
        QFETCH(QString, path);
        QFETCH(QString, message);
        CaptureFixture c;
        c.f.boardSends("abc\r");
        (text ? c.tab->RB_FT : c.tab->RB_FB)->setChecked(true);
        c.f.ui.fileAnswers << path;
        c.tab->BtnSave->click();
        c.f.waitForSaves();
        // Exactly one box is expected per failed save. The capture and its lines have to survive,
        // so that the user can save again elsewhere.
        QCOMPARE(c.f.errors(), QStringList{errorBoxText(message)});
        QCOMPARE(c.tab->rfCapture().bytes(), QByteArray("abc\r"));
        QCOMPARE(c.lines(), QStringList{"0x61,0x62,0x63,0x0D,"});
    }

    // In a flood of blocks the program's state follows every block at once,
    // the widget only the last state, at the next frame.
    void visibilityInAFloodOfBlocks()
    {
        CaptureFixture c;
        // Lets frames left over from building the form pass, so that they cannot update the widget
        // in the middle of the loop.
        FormFixture::pump(5);
        const int blocks = 50;
        for (int i = 0; i < blocks; ++i) {
            // Called directly, so the event loop does not run between the bytes and no frame can
            // come in between.
            c.tab->captureByte('a');
            QVERIFY(!c.tab->RFile->listShown());
            c.tab->captureByte('\r');
            QVERIFY(c.tab->RFile->listShown());
        }
        c.tab->captureByte('b');
        QVERIFY(!c.tab->RFile->listShown());
        QVERIFY(!c.tab->RFile->isHidden()); // not yet: one frame for all of it
        QTRY_VERIFY(c.tab->RFile->isHidden());
        c.tab->captureByte('\r');
        // listShown() flushes first, so the widget is up to date here without waiting for a frame.
        QVERIFY(c.listShown());
        QCOMPARE(c.lines().size(), blocks + 1);
    }

    // On screen the widget follows within a frame.
    void visibilityOnScreenFollowsWithinAFrame()
    {
        CaptureFixture c;
        c.f.form->PC_Main->setCurrentWidget(c.tab);
        FormFixture::pump(5);
        QVERIFY(c.tab->RFile->isVisible());
        c.tab->captureByte('a');
        QVERIFY(!c.tab->RFile->listShown());
        QTRY_VERIFY(!c.tab->RFile->isVisible());
        // Ends the open block without an end byte. The single 'a' becomes a line of its own and
        // the list is shown again.
        c.tab->flushCapture();
        QVERIFY(c.tab->RFile->listShown());
        QTRY_VERIFY(c.tab->RFile->isVisible());
        c.tab->captureByte('b');
        c.tab->RFile->flush(); // at once
        QVERIFY(!c.tab->RFile->isVisible());
        // 'b' is in a block that is still open, so it is not among the lines.
        QCOMPARE(c.lines(), QStringList{"0x61,"});
    }

    // Not timed: a capture of megabytes with many blocks lists and saves
    // every line.
    void captureOfMegabytes()
    {
        CaptureFixture c;
        QByteArray data;
        for (int i = 0; i < 200000; ++i)
            data += "GPIO_RD_C13:1\r"; // 8 + 6 entries a block
        for (char b : data)
            c.tab->captureByte(static_cast<unsigned char>(b));
        // 200000 blocks of 14 bytes give two lines each, so the last block is on rows 399998 and
        // 399999.
        QCOMPARE(c.tab->RFile->count(), 400000);
        QCOMPARE(c.tab->RFile->line(399998), "0x47,0x50,0x49,0x4F,0x5F,0x52,0x44,0x5F,");
        QCOMPARE(c.tab->RFile->line(399999), "0x43,0x31,0x33,0x3A,0x31,0x0D,");
        const QByteArray text = c.save(true);
        // An entry takes 5 characters and a line break 2, so a block's lines take 8 * 5 + 2 = 42
        // and 6 * 5 + 2 = 32.
        QCOMPARE(text.size(), qsizetype(200000) * (42 + 32));
        QVERIFY(text.endsWith("0x47,0x50,0x49,0x4F,0x5F,0x52,0x44,0x5F,\r\n0x43,0x31,0x33,0x3A,0x31,0x0D,\r\n"));
        QCOMPARE(c.save(false), data);
    }
};

QTEST_MAIN(ReceiveFileTest)
#include "test_receive_file.moc"
