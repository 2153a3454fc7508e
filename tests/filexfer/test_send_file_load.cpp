// SPDX-License-Identifier: MIT
// "Send-File" reads a chosen file while the window goes on: a read that
// waits (a slow disk, a hung network mount) holds up neither the window nor
// the file loaded before, a newer load stops the one still reading, and
// what is listed is the file's content, exactly.

#include <QtTest>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "FormFixture.h"
#include "HeldReads.h"
#include "filexfer/FileLoad.h"
#include "filexfer/HexListView.h"
#include "filexfer/SendFileTab.h"
#include "base/Files.h"
#include "widgets/BusyProgress.h"
#include "widgets/ErrorBox.h"
#include "widgets/TStatusBar.h"

namespace {

// Bytes whose pieces of a load all differ (251 is prime): a piece read to
// the wrong place or twice changes the checksum.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

QByteArray checksum(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

bool canLock(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

struct LoadFixture {
    FormFixture f;
    QTemporaryDir dir;
    SendFileTab *tab = f.form->sendFile;

    LoadFixture()
    {
        BusyProgress::setShowAfterMs(0); // progress from the first piece on
        f.form->PC_Main->setCurrentWidget(tab);
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    }
    ~LoadFixture() { releaseHeldReads(); }
    QString file(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // The user picks path in the open dialog behind "Load".
    void choose(const QString &path)
    {
        f.ui.fileAnswers << path;
        FormFixture::clickAsUser(tab->BtnLoad);
    }
};

} // namespace

class SendFileLoadTest : public QObject {
    Q_OBJECT
private slots:
    // A file at the limit whose reads wait after its first piece: the click
    // returns at once, the window handles what the user does, the file
    // loaded before stays loaded and is sent, the progress shows; once the
    // reads go on, the file is listed byte for byte.
    void theWindowGoesOnWhileReadsWait()
    {
        LoadFixture s;
        QVERIFY(s.f.openPort());
        s.choose(s.file(QStringLiteral("first.bin"), "1234"));
        s.f.waitForLoad();
        const QByteArray content = pattern(SendFileTab::kMaxFileSize);
        const QString big = s.file(QStringLiteral("big.bin"), content);
        holdReadsOf(big, FileLoad::kPiece);

        s.choose(big);
        QTRY_COMPARE(readsWaiting(), 1);
        QVERIFY(s.tab->loading());
        QTRY_COMPARE(s.f.form->StatusBar->panelText(s.f.form->StatusBar->panelCount() - 1),
                     BusyProgress::text(QStringLiteral("Laden"), FileLoad::kPiece, SendFileTab::kMaxFileSize,
                                        QStringLiteral("Bytes")));
        FormFixture::clickAsUser(s.tab->CBLast2);
        QVERIFY(s.tab->Endbyte2->isEnabled());
        QCOMPARE(s.tab->QName->text(), "first.bin");
        QCOMPARE(s.tab->QLen->text(), "4");
        s.f.board.drain();
        FormFixture::clickAsUser(s.tab->BtnSend);
        QCOMPARE(s.f.board.read(), QByteArray("1234\r\n"));
        QCOMPARE(readsWaiting(), 1); // still held all the while

        releaseHeldReads();
        s.f.waitForLoad();
        QVERIFY(s.f.errors().isEmpty());
        QCOMPARE(s.tab->QName->text(), "big.bin");
        QCOMPARE(s.tab->QLen->text(), QString::number(SendFileTab::kMaxFileSize));
        QCOMPARE(checksum(s.tab->listing().bytes()), checksum(content));
        QCOMPARE(s.tab->QFile->line(s.tab->QFile->count() - 1).size(), 8 * 5); // the last line, full
        QVERIFY(canLock(s.dir.filePath(QStringLiteral("first.bin")))); // let go now
        QVERIFY(!s.f.form->StatusBar->panelText(s.f.form->StatusBar->panelCount() - 1).startsWith("Laden"));
    }

    // A newer load stops the one whose reads wait: the file chosen last is
    // listed and sent, the stopped one never replaces it and is let go.
    void aNewerLoadStopsTheOneReading()
    {
        LoadFixture s;
        QVERIFY(s.f.openPort());
        const QByteArray slowContent = pattern(3 * FileLoad::kPiece + 5);
        const QString slow = s.file(QStringLiteral("slow.bin"), slowContent);
        holdReadsOf(slow, FileLoad::kPiece);
        s.choose(slow);
        QTRY_COMPARE(readsWaiting(), 1);

        s.choose(s.file(QStringLiteral("b.bin"), "BB"));
        s.f.waitForLoad();
        QCOMPARE(s.tab->QName->text(), "b.bin");
        releaseHeldReads();
        QTRY_VERIFY(canLock(slow)); // the stopped load's thread has closed it
        FormFixture::pump(50);
        QVERIFY(s.f.errors().isEmpty());
        QCOMPARE(s.tab->QName->text(), "b.bin");
        QCOMPARE(s.tab->QFile->lines(), QStringList{"0x42,0x42,"});
        s.f.board.drain();
        s.tab->BtnSend->click();
        QCOMPARE(s.f.board.read(), QByteArray("BB\r"));

        // Free again, it loads whole.
        s.choose(slow);
        s.f.waitForLoad();
        QCOMPARE(s.tab->QName->text(), "slow.bin");
        QCOMPARE(checksum(s.tab->listing().bytes()), checksum(slowContent));
    }

    // The file still being read is held by the program: choosing it again
    // fails with the open failure, and its load goes on to the end.
    void theFileBeingReadCannotBeChosenAgain()
    {
        LoadFixture s;
        const QByteArray content = pattern(2 * FileLoad::kPiece);
        const QString path = s.file(QStringLiteral("held.bin"), content);
        holdReadsOf(path, FileLoad::kPiece);
        s.choose(path);
        QTRY_COMPARE(readsWaiting(), 1);
        s.choose(path);
        QCOMPARE(s.f.errors(), QStringList{errorBoxText(FileMessages::cannotOpen(path, systemReason(EWOULDBLOCK)))});
        QVERIFY(s.tab->loading());
        releaseHeldReads();
        s.f.waitForLoad();
        QCOMPARE(s.tab->QName->text(), "held.bin");
        QCOMPARE(checksum(s.tab->listing().bytes()), checksum(content));
    }

    // The window closes while a read waits: closing does not wait for it,
    // and the read, once it goes on, ends without a word and lets the file go.
    void closingDoesNotWaitForAWaitingRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("slow.bin"));
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(pattern(2 * FileLoad::kPiece)) > 0);
        }
        holdReadsOf(path, FileLoad::kPiece);
        {
            FormFixture f;
            f.form->PC_Main->setCurrentWidget(f.form->sendFile);
            f.form->show();
            QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
            f.ui.fileAnswers << path;
            FormFixture::clickAsUser(f.form->sendFile->BtnLoad);
            QTRY_COMPARE(readsWaiting(), 1);
        }
        QCOMPARE(readsWaiting(), 1); // the window is gone, the read still waits
        releaseHeldReads();
        QTRY_VERIFY(canLock(path));
        FormFixture::pump(20);
    }
};

QTEST_MAIN(SendFileLoadTest)
#include "test_send_file_load.moc"
