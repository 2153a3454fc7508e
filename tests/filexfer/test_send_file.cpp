// SPDX-License-Identifier: MIT
// The "Send-File" tab: loading with exclusive access, the hex listing, sends
// through a real pseudo-terminal board, cyclic sending (its interlock with
// the Terminal tab is a test of the main window's wiring).

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "FormFixture.h"
#include "filexfer/HexListView.h"
#include "filexfer/SendFileTab.h"
#include "widgets/ErrorBox.h"
#include "base/Files.h"
#include "widgets/TLedCheck.h"
#include "base/TPrecTimer.h"
#include "base/KError.h"

namespace {

// Expected box texts are built from errno constants through this, so the comparisons below don't
// spell out the system's wording.
QString reasonOf(int err) { return systemReason(err); }

// A form with the board's port open and a folder for the files to load. Its
// timers run on the held clock: only the ticks the test lets come count.
struct SendFixture {
    // Members go in reverse order, so the folder is removed while the form still exists and may
    // still hold its loaded file open. Linux allows removing an open file.
    FormFixture f;
    QTemporaryDir dir;
    SendFileTab *tab = nullptr;

    SendFixture() { tab = f.form->sendFile; }
    // Stops the whole run if the content can't be written, so a test never goes on with a damaged
    // input. The local file object closes, and so flushes, before the caller gets to use the path.
    QString file(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // The answer has to be queued before the click, because the click is what opens the dialog. An
    // empty path stands for a cancelled dialog. On return the load has ended, so callers can check
    // its result at once.
    void load(const QString &path)
    {
        f.ui.fileAnswers << path;
        tab->BtnLoad->click();
        f.waitForLoad();
    }
    // The time of one period of "Cyclic" passes: its timer ticks once, if it runs.
    void tick() { f.clock.advance(f.form->Timer_Repeat->Interval()); }
};

// Tells whether somebody holds the file. A flock lock belongs to one opening of the file, not to
// the process, so this fresh opening collides with the form's lock although both are in the same
// program. A file that can't be opened also gives false, so false alone doesn't prove a lock.
bool canLock(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    // LOCK_NB makes a held lock an immediate failure; without it the test would wait for the form
    // to let go. If the lock is gained, closing the descriptor gives it back.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

// For its lifetime this thread reads and writes files as a user does, also
// when it runs as root: without the capabilities that override permissions.
class AsAUser {
public:
    AsAUser()
    {
        // Version 3 splits the 64 capability bits over two 32-bit structures, which is why the
        // arrays here have two elements.
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, before_) != 0)
            qFatal("capget failed");
        __user_cap_data_struct lowered[2] = {before_[0], before_[1]};
        // Both capabilities have numbers below 32, so their bits are in the first structure. Only
        // the effective set is lowered: the permitted set keeps them, and that is what lets the
        // destructor raise them again.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        if (::syscall(SYS_capset, &header_, lowered) != 0)
            qFatal("capset failed");
    }
    // Puts back the sets read in the constructor, so later tests run with the rights they would
    // have had anyway.
    ~AsAUser() { ::syscall(SYS_capset, &header_, before_); }
    // A copy would restore the old rights when the first of the two ends, while the other is still
    // meant to hold them down.
    AsAUser(const AsAUser &) = delete;
    AsAUser &operator=(const AsAUser &) = delete;

private:
    // The zeroed pid addresses the calling thread, so other threads keep their capabilities.
    __user_cap_header_struct header_{};
    __user_cap_data_struct before_[2]{};
};

// An odd file to load: how it is made, what happens to it once it is loaded,
// and how loading and sending it must end.
struct OddFile {
    // Makes the file at path; returns why it could not be made, or an empty text.
    std::function<QString(const QString &path)> make;
    // Done to the file after loading it and before sending it.
    std::function<void(const QString &path)> change;
    int openError = 0;      // the system's error of a failed load; 0 when it loads
    qint64 loadedSize = 0;  // QLen and the listing's bytes after loading
    qint64 sentBytes = 0;   // bytes of the file that reach the line at a send
    bool endsEarly = false; // the send ends with the read failure, without end bytes
};

// 2500 bytes, which end inside a send's third chunk, that are not the same in
// any two chunks.
QByteArray oddContent()
{
    // The period of 253 doesn't divide the chunk size of 1000: the three chunks start with the
    // values 0, 241 (1000 % 253) and 229 (2000 % 253). A chunk sent twice or out of order
    // therefore shows up in a comparison.
    QByteArray content;
    for (int i = 0; i < 2500; ++i)
        content.append(char(i % 253));
    return content;
}

// Has the shape OddFile::make asks for: an empty text means the file was made, anything else is
// the reason it was not.
QString writeOddContent(const QString &path)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(oddContent()) == 2500 ? QString() : out.errorString();
}

} // namespace

// Lets OddFile travel through QTest's data columns, which store values as QVariant. It must stand
// outside the namespace and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(OddFile)

class SendFileTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAtStart()
    {
        FormFixture f;
        SendFileTab *t = f.form->sendFile;
        QCOMPARE(t->GroupBox4->title(), "File");
        QCOMPARE(t->GroupBox5->title(), "Send");
        QCOMPARE(t->BtnLoad->text(), "Load");
        QCOMPARE(t->Name->text(), "Name");
        QCOMPARE(t->Bytes->text(), "Bytes");
        QCOMPARE(t->QName->text(), "- / -");
        QCOMPARE(t->QLen->text(), "- / -");
        QVERIFY(t->QName->isReadOnly() && t->QLen->isReadOnly());
        QCOMPARE(t->QFile->count(), 0);
        QVERIFY(t->QFile->listShown());
        QCOMPARE(t->BtnSend->text(), "Send");
        QCOMPARE(t->CBRepeat->text(), "Cyclic");
        QVERIFY(!t->CBRepeat->isChecked() && t->CBRepeat->isEnabled());
        QCOMPARE(t->CBTime->currentText(), "50ms");
        // The text "50ms" is shown without any item being selected. It agrees with the timer's
        // starting interval of 50 checked below, but a test that needs a selected item has to pick
        // one first.
        QCOMPARE(t->CBTime->currentIndex(), -1);
        QStringList items;
        for (int i = 0; i < t->CBTime->count(); ++i)
            items << t->CBTime->itemText(i);
        QCOMPARE(items, (QStringList{"10ms", "20ms", "25ms", "50ms", "100ms", "200ms", "250ms", "500ms", "1s"}));
        QCOMPARE(t->CBLast->text(), "Endbyte-1");
        QVERIFY(t->CBLast->isChecked());
        QCOMPARE(t->Endbyte->text(), "13");
        // The two end byte fields start out differently because each follows its own box: the
        // first is checked, the second is not.
        QVERIFY(t->Endbyte->isEnabled());
        QCOMPARE(t->CBLast2->text(), "Endbyte-2");
        QVERIFY(!t->CBLast2->isChecked());
        QCOMPARE(t->Endbyte2->text(), "10");
        QVERIFY(!t->Endbyte2->isEnabled());
        QCOMPARE(t->Label8->text(), "[dec]");
        QCOMPARE(t->Label13->text(), "[dec]");
        QCOMPARE(t->txChunkSize(), 1000);
        QCOMPARE(t->txFileSize(), 0);
        QVERIFY(!t->txFileStream());
        QCOMPARE(f.form->Timer_Repeat->Interval(), 50);
        QVERIFY(!f.form->Timer_Repeat->Enabled());
        // The controls are looked up by name as well, so renaming one breaks this check even where
        // the member pointer still works.
        for (const char *name : {"GroupBox4", "BtnLoad", "Name", "QName", "Bytes", "QLen", "QFile", "GroupBox5",
                                 "BtnSend", "CBRepeat", "CBTime", "CBLast", "Endbyte", "Label8", "CBLast2",
                                 "Endbyte2", "Label13"})
            QVERIFY2(f.find<QWidget>(QLatin1String(name)), name);
    }

    // Nine bytes are the smallest content that needs a second row: eight values fill the first,
    // the ninth stands alone in the next. Each value carries a comma, the last one too.
    void loadShowsNameSizeAndListing()
    {
        SendFixture s;
        const QString path = s.file(QStringLiteral("nine.bin"), QByteArray::fromHex("000102030405060708"));
        s.load(path);
        QCOMPARE(s.f.ui.dialogs.size(), 1);
        QCOMPARE(s.f.ui.dialogs[0].kind, TFileDialog::Kind::Open);
        QCOMPARE(s.f.ui.dialogs[0].defaultExt, ".*");
        QCOMPARE(s.f.ui.dialogs[0].filter, "All-Files (*.*)|*.*");
        QCOMPARE(s.tab->QName->text(), "nine.bin");
        QCOMPARE(s.tab->QLen->text(), "9");
        QCOMPARE(s.tab->txFileSize(), 9);
        QCOMPARE(s.tab->QFile->lines(), (QStringList{"0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,", "0x08,"}));
        QVERIFY(s.tab->QFile->listShown());
        QVERIFY(s.f.errors().isEmpty());
    }

    // The file loaded first must survive the cancel with its name and its single listing row, and
    // a cancel is no error to report.
    void cancelledDialogChangesNothing()
    {
        SendFixture s;
        s.load(s.file(QStringLiteral("a.bin"), "ABC"));
        s.load(QString()); // cancel
        QCOMPARE(s.tab->QName->text(), "a.bin");
        QCOMPARE(s.tab->QFile->count(), 1);
        QVERIFY(s.f.errors().isEmpty());
    }

    void sendWritesFileThenEndBytes_data()
    {
        QTest::addColumn<bool>("last");
        QTest::addColumn<QString>("end1");
        QTest::addColumn<bool>("last2");
        QTest::addColumn<QString>("end2");
        QTest::addColumn<QByteArray>("line");
        // "ABC" is 41 42 43; the decimal texts 13 and 10 become 0D and 0A, and end byte 1 goes out
        // before end byte 2.
        QTest::newRow("both defaults") << true << "13" << true << "10" << QByteArray::fromHex("4142430D0A");
        QTest::newRow("start state: end byte 1 only") << true << "13" << false << "10" << QByteArray::fromHex("4142430D");
        // The fields still hold 13 and 10 here: with its box off, a field's text has no effect on
        // the line.
        QTest::newRow("none") << false << "13" << false << "10" << QByteArray::fromHex("414243");
        QTest::newRow("end byte 2 only") << false << "13" << true << "10" << QByteArray::fromHex("4142430A");
        // Only the low eight bits of a number are sent: 256 is 0x100 and gives 00, 300 is 0x12C
        // and gives 2C.
        QTest::newRow("256 300") << true << "256" << true << "300" << QByteArray::fromHex("414243002C");
        // A negative number is cut to its low byte as well, so -1 gives FF. The dollar sign marks
        // a hexadecimal number.
        QTest::newRow("-1, $7F") << true << "-1" << true << "$7F" << QByteArray::fromHex("414243FF7F");
    }
    void sendWritesFileThenEndBytes()
    {
        QFETCH(bool, last);
        QFETCH(QString, end1);
        QFETCH(bool, last2);
        QFETCH(QString, end2);
        QFETCH(QByteArray, line);
        SendFixture s;
        QVERIFY(s.f.openPort());
        s.load(s.file(QStringLiteral("abc.bin"), "ABC"));
        s.tab->CBLast->setChecked(last);
        s.tab->Endbyte->setText(end1);
        s.tab->CBLast2->setChecked(last2);
        s.tab->Endbyte2->setText(end2);
        // Whatever opening the port and loading may have left on the line is taken off first, so
        // the read below sees this send alone.
        s.f.board.drain();
        s.tab->BtnSend->click();
        QCOMPARE(s.f.board.read(), line);
        QVERIFY(s.f.form->LED_TxD->Checked());
        QVERIFY(s.f.form->Timer_Tx->Enabled());
        QVERIFY(s.f.errors().isEmpty());
    }

    void sendReadsTheWholeFileEachTime()
    {
        SendFixture s;
        QVERIFY(s.f.openPort());
        QByteArray content;
        // The pattern repeats every 256 bytes, which doesn't divide 1000: the chunks start with 0,
        // 88 and 176, so a misplaced chunk would be noticed.
        for (int i = 0; i < 2500; ++i)
            content.append(char(i * 7));
        s.load(s.file(QStringLiteral("long.bin"), content));
        // Without end bytes the line carries exactly the file's 2500 bytes, which is the count
        // read below.
        s.tab->CBLast->setChecked(false);
        s.f.board.drain();
        s.tab->BtnSend->click();
        QCOMPARE(s.f.board.readExactly(2500), content);
        // The file isn't loaded again between the clicks, so the second send must start at the
        // first byte and not where the first one stopped. The last read shows that nothing extra
        // followed.
        s.tab->BtnSend->click();
        QCOMPARE(s.f.board.readExactly(2500), content);
        QCOMPARE(s.f.board.read(50), QByteArray());
    }

    void emptyFileSendsNothing()
    {
        SendFixture s;
        QVERIFY(s.f.openPort());
        // Both end bytes are switched on, the first by default, and still neither is sent: an
        // empty file sends nothing at all, so the transmit lamp stays dark too.
        s.tab->CBLast2->setChecked(true);
        s.load(s.file(QStringLiteral("empty.bin"), QByteArray()));
        QCOMPARE(s.tab->QName->text(), "empty.bin");
        QCOMPARE(s.tab->QLen->text(), "0");
        QCOMPARE(s.tab->QFile->count(), 0);
        s.f.board.drain();
        s.tab->BtnSend->click();
        QCOMPARE(s.f.board.read(100), QByteArray());
        QVERIFY(!s.f.form->LED_TxD->Checked());
        QVERIFY(s.f.errors().isEmpty());
    }

    // The two conditions are tested one at a time: first an open port without a file, then a
    // loaded file with the port's lamp off. Either one stops the send without an error box.
    void nothingIsSentWithoutFileOrPort()
    {
        SendFixture s;
        QVERIFY(s.f.openPort());
        s.tab->BtnSend->click(); // no file
        QCOMPARE(s.f.board.read(100), QByteArray());
        s.load(s.file(QStringLiteral("a.bin"), "A"));
        s.f.form->LED_Comport->setChecked(false); // the lamp is the record that the port is open
        s.tab->BtnSend->click();
        QCOMPARE(s.f.board.read(100), QByteArray());
        QVERIFY(!s.f.form->LED_TxD->Checked());
        QVERIFY(s.f.errors().isEmpty());
    }

    void badEndByteEndsTheSendAfterWhatWasWritten()
    {
        SendFixture s;
        QVERIFY(s.f.openPort());
        s.load(s.file(QStringLiteral("abc.bin"), "ABC"));
        s.tab->CBLast2->setChecked(true);
        // The blank after the digit makes the text invalid. End byte 1 has left by the time end
        // byte 2 is converted, so the line shows 41 42 43 0D before the error is reported.
        s.tab->Endbyte2->setText(QStringLiteral("1 "));
        s.f.board.drain();
        s.tab->BtnSend->click();
        QCOMPARE(s.f.board.read(), QByteArray::fromHex("4142430D"));
        QCOMPARE(s.f.errors(), QStringList{errorBoxText(QString::fromUtf8("'1 ' ist kein gültiger Integerwert"))});
    }

    void endBytesAreReadWhileTheFieldsAreLocked()
    {
        SendFixture s;
        QVERIFY(s.f.openPort());
        s.load(s.file(QStringLiteral("abc.bin"), "ABC"));
        s.tab->CBRepeat->setChecked(true);
        QVERIFY(!s.tab->CBLast->isEnabled() && !s.tab->Endbyte->isEnabled());
        // Locking the field keeps the user out, but code can still change it. The text is set
        // after "Cyclic" was switched on and the tick sends it, so the value is read at the send
        // and not when cyclic mode starts. 0x21 is 33, the character '!'.
        s.tab->Endbyte->setText(QStringLiteral("0x21"));
        s.f.board.drain();
        s.tick();
        QCOMPARE(s.f.board.read(), QByteArray("ABC!"));
    }

    void reloadingTheLoadedFileFailsAndKeepsIt()
    {
        SendFixture s;
        QVERIFY(s.f.openPort());
        const QString path = s.file(QStringLiteral("held.bin"), "XY");
        s.load(path);
        // The second load collides with the lock the form itself holds on the file, hence
        // EWOULDBLOCK. The new file must be opened before the old one is given up; in the other
        // order this load would succeed, and a failed one would leave nothing loaded.
        s.load(path);
        QCOMPARE(s.f.errors(), QStringList{errorBoxText(FileMessages::cannotOpen(path, reasonOf(EWOULDBLOCK)))});
        QCOMPARE(s.tab->QName->text(), "held.bin");
        QCOMPARE(s.tab->QFile->lines(), QStringList{"0x58,0x59,"});
        // The failed attempt must not have dropped the lock of the first opening.
        QVERIFY(!canLock(path));
        s.f.board.drain();
        s.tab->BtnSend->click();
        QCOMPARE(s.f.board.read(), QByteArray("XY\r"));
    }

    void failedOpeningKeepsTheEarlierFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("reason");
        QTest::newRow("missing") << "missing.bin" << ENOENT;
        QTest::newRow("a folder") << "folder" << EISDIR;
        QTest::newRow("held by another opener") << "other.bin" << EWOULDBLOCK;
    }
    void failedOpeningKeepsTheEarlierFile()
    {
        QFETCH(QString, name);
        QFETCH(int, reason);
        SendFixture s;
        s.load(s.file(QStringLiteral("first.bin"), "1234"));
        QVERIFY(QDir(s.dir.path()).mkdir(QStringLiteral("folder")));
        const QString other = s.file(QStringLiteral("other.bin"), "other");
        // This second opener is set up for all three rows but matters only to the one that loads
        // other.bin. It must stay open until the load has ended, since closing it releases the
        // lock.
        const int holder = ::open(QFile::encodeName(other).constData(), O_RDONLY);
        QVERIFY(holder >= 0 && ::flock(holder, LOCK_EX | LOCK_NB) == 0);
        const QString path = s.dir.filePath(name);
        s.load(path);
        ::close(holder);
        QCOMPARE(s.f.errors(), QStringList{errorBoxText(FileMessages::cannotOpen(path, reasonOf(reason)))});
        QCOMPARE(s.tab->QName->text(), "first.bin");
        QCOMPARE(s.tab->QLen->text(), "4");
        QCOMPARE(s.tab->QFile->lines(), QStringList{"0x31,0x32,0x33,0x34,"});
        QCOMPARE(s.tab->txFileSize(), 4);
    }

    // The lock is seen from outside at each step: it is on A after the first load, and only on B
    // after the second. Unlike a failed load, a successful one gives up the earlier file.
    void loadingBReleasesA()
    {
        SendFixture s;
        QVERIFY(s.f.openPort());
        const QString a = s.file(QStringLiteral("a.bin"), "AAAA");
        const QString b = s.file(QStringLiteral("b.bin"), "BB");
        s.load(a);
        QVERIFY(!canLock(a));
        s.load(b);
        QVERIFY(canLock(a));
        QVERIFY(!canLock(b));
        QCOMPARE(s.tab->QName->text(), "b.bin");
        QCOMPARE(s.tab->QLen->text(), "2");
        QCOMPARE(s.tab->QFile->lines(), QStringList{"0x42,0x42,"});
        s.f.board.drain();
        s.tab->BtnSend->click();
        QCOMPARE(s.f.board.read(), QByteArray("BB\r"));
        QVERIFY(s.f.errors().isEmpty());
    }

    // Refused from its size alone, before a byte is read: the window does not
    // wait for gigabytes to be read (the longest of these took seconds).
    void filesOverTheLimitAreRefused_data()
    {
        QTest::addColumn<qint64>("size");
        // The cast comes before the shift because 2^31 = 2147483648 doesn't fit a 32-bit int. The
        // next row, 2147483647, is the largest value that does, so a size narrowed to int would
        // behave differently in the two rows.
        QTest::newRow("2 GiB") << (qint64(1) << 31);
        QTest::newRow("2 GiB less one byte") << (qint64(1) << 31) - 1;
        // The tightest case: together with aFileAtTheLimitIsLoaded it fixes the limit itself as
        // still allowed.
        QTest::newRow("one byte over the limit") << SendFileTab::kMaxFileSize + 1;
    }
    void filesOverTheLimitAreRefused()
    {
        QFETCH(qint64, size);
        SendFixture s;
        s.load(s.file(QStringLiteral("small.bin"), "S"));
        const QString huge = s.dir.filePath(QStringLiteral("huge.bin"));
        {
            // The inner block closes this handle before the form opens the file.
            QFile out(huge);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QVERIFY(out.resize(size)); // sparse: no disk space taken
        }
        QElapsedTimer stall;
        stall.start();
        s.load(huge);
        QVERIFY2(stall.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(stall.elapsed())));
        QCOMPARE(s.f.errors(), QStringList{errorBoxText(SendFileTab::tooLargeMessage(huge))});
        QCOMPARE(s.tab->QName->text(), "small.bin");
        QCOMPARE(s.tab->txFileSize(), 1);
        QVERIFY(canLock(huge)); // not kept open
    }

    void aFileAtTheLimitIsLoaded()
    {
        SendFixture s;
        QByteArray bytes(SendFileTab::kMaxFileSize, 'x');
        bytes.back() = 'Z';
        s.load(s.file(QStringLiteral("limit.bin"), bytes));
        QVERIFY(s.f.errors().isEmpty());
        QCOMPARE(s.tab->QLen->text(), QString::number(SendFileTab::kMaxFileSize));
        // txFileSize() gives an int and QCOMPARE wants both sides of one type, so the limit has to
        // stay within int's range for this cast to keep its value.
        QCOMPARE(s.tab->txFileSize(), int(SendFileTab::kMaxFileSize));
    }


    void endbyteIsFreedWhateverEndbyte1Shows()
    {
        SendFixture s;
        QVERIFY(s.f.openPort());
        s.load(s.file(QStringLiteral("abc.bin"), "ABC"));
        s.tab->CBLast->setChecked(false);
        QVERIFY(!s.tab->Endbyte->isEnabled());
        // Switching "Cyclic" on and off again enables the field although its own box is off, so
        // the two can disagree from here on. The send below goes by the box: no end byte follows
        // "ABC".
        s.tab->CBRepeat->setChecked(true);
        s.tab->CBRepeat->setChecked(false);
        QVERIFY(s.tab->Endbyte->isEnabled());
        QVERIFY(!s.tab->CBLast->isChecked());
        s.f.board.drain();
        s.tab->BtnSend->click();
        QCOMPARE(s.f.board.read(), QByteArray("ABC"));
    }

    // Here setChecked from code is enough to make the fields follow. The interval list behaves
    // differently: see typedIntervalText, where a change from code leaves the timer alone.
    void endByteFieldsFollowTheirBoxes()
    {
        FormFixture f;
        SendFileTab *t = f.form->sendFile;
        t->CBLast->setChecked(false);
        QVERIFY(!t->Endbyte->isEnabled());
        t->CBLast->setChecked(true);
        QVERIFY(t->Endbyte->isEnabled());
        t->CBLast2->setChecked(true);
        QVERIFY(t->Endbyte2->isEnabled());
        t->CBLast2->setChecked(false);
        QVERIFY(!t->Endbyte2->isEnabled());
    }

    void cyclicWithoutFileSendsOnceOneIsLoaded()
    {
        SendFixture s;
        QVERIFY(s.f.openPort());
        // With no file loaded, the ticks pass without a send and without an error, and cyclic mode
        // stays on. That is what lets the file loaded later go out without touching the box again.
        s.tab->CBRepeat->setChecked(true);
        s.tick();
        s.tick();
        QCOMPARE(s.f.board.read(100), QByteArray());
        // Loading is not locked by "Cyclic"; the next tick sends the new file.
        QVERIFY(s.tab->BtnLoad->isEnabled());
        s.load(s.file(QStringLiteral("a.bin"), "A"));
        // Loading doesn't send by itself; the line stays quiet until the next tick.
        QCOMPARE(s.f.board.read(100), QByteArray());
        s.tick();
        QCOMPARE(s.f.board.read(), QByteArray("A\r"));
        s.tick();
        QCOMPARE(s.f.board.read(), QByteArray("A\r"));
        QVERIFY(s.f.errors().isEmpty());
    }

    void tickAfterCyclicEndedSendsNothing()
    {
        SendFixture s;
        QVERIFY(s.f.openPort());
        s.load(s.file(QStringLiteral("a.bin"), "A"));
        s.tab->CBRepeat->setChecked(true);
        s.tab->CBRepeat->setChecked(false);
        // The clock moves on by one full interval, so a timer left running would tick here and
        // send "A".
        s.tick();
        QCOMPARE(s.f.board.read(100), QByteArray());
    }

    void badEndByteInCyclicModeReportsPerTickWithoutStacking()
    {
        SendFixture s;
        QVERIFY(s.f.openPort());
        s.load(s.file(QStringLiteral("a.bin"), "A"));
        s.tab->Endbyte->setText(QStringLiteral("abc"));
        s.tab->CBRepeat->setChecked(true);
        s.f.board.drain();
        // The count runs on across tests, so only its growth from here is compared.
        const int suppressed = suppressedErrorCount();
        // Three ticks fall due before the box can come up: one box.
        s.tick();
        s.tick();
        s.tick();
        const QString message = errorBoxText(QString::fromUtf8("'abc' ist kein gültiger Integerwert"));
        QCOMPARE(s.f.errors(), QStringList{message});
        // Three ticks failed: one became the box, the other two were counted as suppressed.
        QCOMPARE(suppressedErrorCount(), suppressed + 2);
        // The file's bytes went out at each tick before the failure.
        QCOMPARE(s.f.board.read(), QByteArray("AAA"));
        // The box was answered: the ticks within the next second fail alike
        // but are held back (the user's hand can reach the switch), and the
        // first tick a second after the answer reports again.
        const int interval = s.f.form->Timer_Repeat->Interval();
        // The number of ticks that fall inside the hold-back time. With 1000 ms and an interval of
        // 50 ms it is 1000 / 50 - 1 = 19, and the twentieth tick lands exactly on its end. This
        // needs an interval that divides the hold-back: at 300 ms the result would be 2, and the
        // third tick would come at 900 ms, too early to report.
        const int held = kRepeatHoldBackMs / interval - 1;
        const int heldBefore = suppressedErrorCount();
        for (int i = 0; i < held; ++i)
            s.tick();
        QCOMPARE(s.f.errors(), QStringList{message});
        QCOMPARE(suppressedErrorCount(), heldBefore + held);
        s.tick();
        QCOMPARE(s.f.errors(), (QStringList{message, message}));
        // Holding back concerns only the message: each of these ticks still sent the file's byte
        // before failing, so with 19 held ticks there are 20 of them.
        QCOMPARE(s.f.board.read(), QByteArray(held + 1, 'A'));
        // A bad end byte doesn't end cyclic sending.
        QVERIFY(s.f.form->Timer_Repeat->Enabled());
    }

    void intervalFollowsTheSelectedItem_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("interval");
        // The order must match the items listed in controlsAtStart, since a row's number is used
        // as the position in the list; the last item, "1s", is 1000 ms.
        const int expected[] = {10, 20, 25, 50, 100, 200, 250, 500, 1000};
        for (int i = 0; i < 9; ++i)
            QTest::addRow("position %d", i) << i << expected[i];
    }
    void intervalFollowsTheSelectedItem()
    {
        QFETCH(int, position);
        QFETCH(int, interval);
        FormFixture f;
        QComboBox *list = f.form->sendFile->CBTime;
        // Start from another item so that every position is a change.
        FormFixture::userPick(list, position == 0 ? 8 : 0);
        FormFixture::userPick(list, position);
        QCOMPARE(f.form->Timer_Repeat->Interval(), interval);
    }

    void typedIntervalText()
    {
        FormFixture f;
        QComboBox *list = f.form->sendFile->CBTime;
        TPrecTimer *timer = f.form->Timer_Repeat;
        FormFixture::userPick(list, 4);
        QCOMPARE(timer->Interval(), 100);
        // Selecting the old text first makes the typed keys replace it instead of adding to it.
        list->lineEdit()->selectAll();
        QTest::keyClicks(list->lineEdit(), QStringLiteral("75ms"));
        QCOMPARE(list->currentText(), "75ms");
        // "75ms" is shown but matches no item, so the timer keeps the 100 ms of the last pick. The
        // text isn't taken into the list either, which still has nine items.
        QCOMPARE(timer->Interval(), 100); // selects no item
        QCOMPARE(list->count(), 9);
        list->lineEdit()->selectAll();
        QTest::keyClicks(list->lineEdit(), QStringLiteral("1s"));
        QCOMPARE(timer->Interval(), 1000); // the text of item 8
        // A change from code runs no handler.
        list->setCurrentIndex(0);
        // The list now stands on "10ms" while the timer still runs at 1000. Tests that want the
        // interval to change therefore go through userPick.
        QCOMPARE(timer->Interval(), 1000);
        QVERIFY(f.errors().isEmpty());
    }

    // Not timed: a listing of megabytes is there at once, line for line, and
    // its last line can be scrolled to.
    // Whatever a user picks in the open dialog ends with the open failure or a
    // sound load, never a hang or a crash; a file changed behind the
    // program's back is sent as loaded or ends the send with a failure.
    void oddFilesEndSoundly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<OddFile>("odd");
        // An ordinary open of a FIFO for reading waits until a writer comes, and here none does.
        // The row expects a load with size 0, so opening must not wait.
        const auto fifo = [](const QString &path) {
            return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? QString() : reasonOf(errno);
        };
        // Returns a maker for a link to the given target. A relative target is resolved from the
        // link's own folder, so the link "loop" pointing to "loop" leads back to itself and
        // opening it gives ELOOP.
        const auto link = [](const QString &target) {
            return [target](const QString &path) {
                return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0
                           ? QString()
                           : reasonOf(errno);
            };
        };
        // A failing QVERIFY returns from this lambda only; the failure is recorded, but the test
        // function that called it carries on.
        const auto resizeTo = [](qint64 size) {
            return [size](const QString &path) { QVERIFY(QFile::resize(path, size)); };
        };
        QString longName = QString::fromUtf8("Grüße aus Köln, Übergröße ");
        // The length is counted in UTF-8 bytes, because 255 bytes is the usual Linux limit for one
        // name. The start has 26 characters, six of them two bytes long, which makes 32 bytes, so
        // 223 one-byte fillers bring it to exactly 255.
        while (longName.toUtf8().size() < 255)
            longName += QLatin1Char('x');

        QTest::newRow("a FIFO without a writer") << "fifo" << OddFile{fifo, {}, 0, 0, 0, false};
        // Device nodes of the test's own (pseudo-terminals nobody writes to),
        // one of them locked by another opener: a device is not locked.
        const auto node = std::make_shared<PtyPair>();
        // The maker has nothing to make, but its captured pointer keeps the pseudo-terminal, and
        // with it the path, alive for as long as the row's data exists.
        QTest::newRow("a device node") << node->slavePath()
                                       << OddFile{[node](const QString &) { return QString(); }, {}, 0, 0, 0, false};
        const auto lockedNode = std::make_shared<PtyPair>();
        // The descriptor is shared by the copies of the maker that std::function and the data
        // table make. The deleter closes it when the last copy goes, and -1 means it was never
        // opened.
        const std::shared_ptr<int> holder(new int(-1), [](int *fd) {
            if (*fd >= 0)
                ::close(*fd);
            delete fd;
        });
        const auto holdLock = [lockedNode, holder](const QString &path) {
            *holder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            // The lock stays held after this returns, as the test needs it during the load.
            return *holder >= 0 && ::flock(*holder, LOCK_EX | LOCK_NB) == 0 ? QString() : reasonOf(errno);
        };
        QTest::newRow("a device node locked by another opener")
            << lockedNode->slavePath() << OddFile{holdLock, {}, 0, 0, 0, false};
        // Of the 2500 bytes loaded, 1500 are left at the send: one full chunk of 1000 and 500
        // bytes of the second. Those reach the line, then the send ends with the read failure.
        QTest::newRow("shrinks after loading")
            << "shrinks.bin" << OddFile{writeOddContent, resizeTo(1500), 0, 2500, 1500, true};
        QTest::newRow("shrinks to nothing")
            << "vanishes.bin" << OddFile{writeOddContent, resizeTo(0), 0, 2500, 0, true};
        // The size taken at loading decides: the 2500 bytes added later aren't sent, and the end
        // byte follows the first 2500.
        QTest::newRow("grows after loading")
            << "grows.bin" << OddFile{writeOddContent, resizeTo(5000), 0, 2500, 2500, false};
        // Removing the file takes away only its name. The form still has it open, so the content
        // can be read in full.
        QTest::newRow("removed after loading")
            << "removed.bin" << OddFile{writeOddContent, [](const QString &path) { QVERIFY(QFile::remove(path)); }, 0,
                                        2500, 2500, false};
        QTest::newRow("a symlink loop") << "loop" << OddFile{link(QStringLiteral("loop")), {}, ELOOP, 0, 0, false};
        QTest::newRow("a dangling symlink")
            << "dangling" << OddFile{link(QStringLiteral("nowhere")), {}, ENOENT, 0, 0, false};
        QTest::newRow("umlauts, spaces, 255 bytes") << longName << OddFile{writeOddContent, {}, 0, 2500, 2500, false};
        QTest::newRow("unreadable") << "unreadable.bin"
                                    << OddFile{[](const QString &path) {
                                                   const QString failed = writeOddContent(path);
                                                   if (!failed.isEmpty())
                                                       return failed;
                                                   if (::chmod(QFile::encodeName(path).constData(), 0) != 0)
                                                       return reasonOf(errno);
                                                   return QString();
                                               },
                                               {}, EACCES, 0, 0, false};
    }
    void oddFilesEndSoundly()
    {
        QFETCH(QString, name);
        QFETCH(OddFile, odd);
        // Made before the fixture and so destroyed after it: the form works, and is taken down,
        // under the lowered rights.
        const AsAUser user; // (an unreadable file is unreadable to root too)
        SendFixture s;
        QVERIFY(s.f.openPort());
        s.load(s.file(QStringLiteral("first.bin"), "1234"));
        // The device rows give an absolute path of their own; the other names belong in the
        // fixture's folder.
        const QString path = QDir::isAbsolutePath(name) ? name : s.dir.filePath(name);
        if (odd.make) {
            const QString cannot = odd.make(path);
            QVERIFY2(cannot.isEmpty(), qPrintable(QStringLiteral("the file could not be made: ") + cannot));
        }

        s.load(path);
        // A failed load must leave first.bin in use, not merely on display, which is why it is
        // also sent here.
        if (odd.openError) {
            QCOMPARE(s.f.errors(), QStringList{errorBoxText(FileMessages::cannotOpen(path, reasonOf(odd.openError)))});
            QCOMPARE(s.tab->QName->text(), "first.bin");
            QCOMPARE(s.tab->QFile->lines(), QStringList{"0x31,0x32,0x33,0x34,"});
            s.f.board.drain();
            s.tab->BtnSend->click();
            QCOMPARE(s.f.board.read(), QByteArray("1234\r"));
            return;
        }
        const QByteArray content = oddContent().left(odd.loadedSize);
        QVERIFY(s.f.errors().isEmpty());
        QCOMPARE(s.tab->QName->text(), QFileInfo(path).fileName());
        QCOMPARE(s.tab->QLen->text(), QString::number(odd.loadedSize));
        QCOMPARE(s.tab->listing().bytes(), content);
        QVERIFY(s.tab->QFile->listShown());

        // Most rows leave this empty, and calling an empty std::function would throw.
        if (odd.change)
            odd.change(path);
        s.f.board.drain();
        s.tab->BtnSend->click();
        // Three outcomes: an empty load sends nothing, not even the end byte; a cut send shows
        // only the bytes still there, 1500 or 0; any other sends the 2500 bytes and the default
        // end byte 13.
        const QByteArray expected = odd.loadedSize == 0 ? QByteArray()
                                    : odd.endsEarly    ? content.left(odd.sentBytes)
                                                       : content + '\r';
        QCOMPARE(s.f.board.readExactly(expected.size()), expected);
        QCOMPARE(s.f.board.read(100), QByteArray()); // no end byte after a cut send
        // The message names how many bytes could be read before the file ended, the same number
        // that reached the line.
        const QStringList failures =
            odd.endsEarly
                ? QStringList{errorBoxText(FileMessages::cannotRead(path, FileMessages::endedEarly(odd.sentBytes)))}
                : QStringList{};
        QCOMPARE(s.f.errors(), failures);
        // The file stays loaded as it was, and sends alike again.
        QCOMPARE(s.tab->QLen->text(), QString::number(odd.loadedSize));
        QCOMPARE(s.tab->listing().bytes(), content);
        s.tab->BtnSend->click();
        QCOMPARE(s.f.board.readExactly(expected.size()), expected);
    }

    // A file that holds fewer bytes than its size says (as the system's
    // attribute files in /sys do: they claim a page and hold a line): the
    // load fails, and the file loaded before stays, whole.
    void aFileShorterThanItsSizeIsNotLoaded()
    {
        const QString path = QStringLiteral("/sys/devices/system/cpu/online");
        QFile probe(path);
        QVERIFY2(probe.open(QIODevice::ReadOnly), qPrintable(path + QStringLiteral(" cannot be read here: ") + probe.errorString()));
        const qint64 holds = probe.readAll().size();
        // Checks the condition the test rests on: if the system reported the true size here, the
        // load would simply succeed and the test would show nothing about short files.
        QVERIFY2(holds > 0 && holds < QFileInfo(path).size(),
                 qPrintable(QStringLiteral("%1 holds %2 bytes of %3").arg(path).arg(holds).arg(QFileInfo(path).size())));
        probe.close();
        SendFixture s;
        QVERIFY(s.f.openPort());
        s.load(s.file(QStringLiteral("first.bin"), "1234"));
        s.load(path);
        // The count in the message is what the file really holds, measured above by reading it to
        // its end, not the size it claims.
        QCOMPARE(s.f.errors(), QStringList{errorBoxText(FileMessages::cannotRead(path, FileMessages::endedEarly(holds)))});
        QCOMPARE(s.tab->QName->text(), "first.bin");
        QCOMPARE(s.tab->QLen->text(), "4");
        QCOMPARE(s.tab->QFile->lines(), QStringList{"0x31,0x32,0x33,0x34,"});
        QVERIFY(canLock(path)); // not kept open
        s.f.board.drain();
        s.tab->BtnSend->click();
        QCOMPARE(s.f.board.read(), QByteArray("1234\r"));
    }

    void listingOfMegabytes()
    {
        SendFixture s;
        // The three extra bytes give the listing an unfinished last row: 4194304 / 8 = 524288 full
        // rows plus one. The row count below adds 1 for it, which is right only while the size is
        // not a multiple of eight.
        const int size = 4 * 1024 * 1024 + 3;
        QByteArray content(size, Qt::Uninitialized);
        // 251 is odd, so the pattern drifts against the rows of eight and repeats only after 251
        // rows; a row taken from a nearby place would show other values.
        for (int i = 0; i < size; ++i)
            content[i] = char(i % 251);
        s.load(s.file(QStringLiteral("big.bin"), content));
        HexListView *list = s.tab->QFile;
        QCOMPARE(s.tab->QLen->text(), QString::number(size));
        QCOMPARE(list->count(), size / 8 + 1);
        QCOMPARE(list->line(0), "0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,");
        const int last = size - 3;
        // The last row starts at byte 4194304, whose value is 4194304 % 251 = 94, so the text is
        // 0x5E,0x5F,0x60, with the final comma. toUpper() also changes the x of the prefix, which
        // the replacement turns back.
        QCOMPARE(list->line(list->count() - 1), QStringLiteral("0x%1,0x%2,0x%3,")
                                                   .arg(last % 251, 2, 16, QLatin1Char('0'))
                                                   .arg((last + 1) % 251, 2, 16, QLatin1Char('0'))
                                                   .arg((last + 2) % 251, 2, 16, QLatin1Char('0'))
                                                   .toUpper()
                                                   .replace(QLatin1String("0X"), QLatin1String("0x")));
        list->flush();
        list->scrollToRow(list->count() - 1);
        // The last row is in view once the first visible row plus the number of visible rows
        // reaches the count.
        QVERIFY(list->firstVisibleRow() + list->visibleRowCount() >= list->count());
        QVERIFY(s.f.errors().isEmpty());
    }
};

// Supplies main(). The moc output is included after it because the class with Q_OBJECT is defined
// in a source file and not in a header.
QTEST_MAIN(SendFileTest)
#include "test_send_file.moc"
