// SPDX-License-Identifier: MIT
// A send against boards that misbehave: one that echoes every byte under
// flow control gets its file and returns it whole while the send runs; one
// that takes nothing fails the send once after the write time-out, with
// "Cyclic" reachable throughout and ended by it; a device that goes away
// cuts the send with one box that says how far it got, with Auto-Reconnect
// or without; and no cyclic tick sends from inside the error box's loop.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "EchoBoard.h"
#include "FormFixture.h"
#include "NoisyBytes.h"
#include "PtyLink.h"
#include "SlowReader.h"
#include "filexfer/HexCapture.h"
#include "filexfer/ReceiveFileTab.h"
#include "filexfer/SendFileTab.h"
#include "link/ComSettingsTab.h"
#include "wire/SendJob.h"
#include "serial/PortReconnect.h"
#include "link/SerialLink.h"
#include "widgets/ErrorBox.h"
#include "serial/TComPortN.h"
#include "widgets/TLedCheck.h"
#include "base/TPrecTimer.h"
#include "widgets/TStatusBar.h"

namespace {

QString writeFile(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void load(FormFixture &f, const QString &path)
{
    f.ui.fileAnswers << path;
    f.form->sendFile->BtnLoad->click();
    f.waitForLoad();
}

// Where two byte strings part, for a readable failure.
QByteArray firstDifference(const QByteArray &got, const QByteArray &expected)
{
    qsizetype at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    return QByteArray::number(got.size()) + " bytes, expected " + QByteArray::number(expected.size()) +
           ", first difference at " + QByteArray::number(at);
}

// Records what the board got while the error box was open.
class BoxWatchingUi : public FakeUi {
public:
    explicit BoxWatchingUi(PtyPair &board) : board_(board) {}
    QByteArray sentDuringBox;
    void errorBox(const QString &caption, const QString &text, const QString &detail) override
    {
        board_.drain();
        FakeUi::errorBox(caption, text, detail);
        sentDuringBox += board_.read(0, 10);
    }

private:
    PtyPair &board_;
};

} // namespace

class SendFaultsTest : public QObject {
    Q_OBJECT
private slots:
    // 8 MB to a board that echoes every byte and waits while its echo is not
    // read: reception goes on during the send, so nothing deadlocks, and the
    // bytes arrive whole in both directions.
    void echoingBoardUnderFlowControl()
    {
        QTemporaryDir dir;
        const QByteArray content = noisyBytes(8 << 20, 0x13579bdf);
        FormFixture f;
        load(f, writeFile(dir, content));
        ReceiveFileTab &rx = *f.form->receiveFile;
        rx.CB_RF_en->click();
        QVERIFY(f.openPort());
        const QByteArray line = content + '\r';
        EchoBoard board(f.board.masterFd(), line.size(), 60);
        f.form->sendFile->BtnSend->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.form->link().sending(), 30000); // (a failing QTRY waits three times as long)
        QTRY_COMPARE_WITH_TIMEOUT(rx.rfCapture().bytes().size(), line.size(), 30000);
        board.join();
        QVERIFY2(board.received() == line, firstDifference(board.received(), line).constData());
        QVERIFY2(rx.rfCapture().bytes() == line, firstDifference(rx.rfCapture().bytes(), line).constData());
        QCOMPARE(f.errors(), QStringList());
    }

    // A board that stops reading: the window answers and "Cyclic" can be
    // switched while the send waits; after the write time-out, one box, and
    // cyclic sending has ended with it.
    void boardThatTakesNothing()
    {
        QTemporaryDir dir;
        const QByteArray content = noisyBytes(1 << 20, 0x13579bdf);
        FormFixture f;
        SendFileTab &tab = *f.form->sendFile;
        load(f, writeFile(dir, content));
        QVERIFY(f.openPort());
        FormFixture::userPick(tab.CBTime, tab.CBTime->findText(QStringLiteral("10ms")));
        tab.CBRepeat->click();
        f.clock.advance(10);
        QVERIFY(f.form->link().sending());
        // Until the driver's queue is full.
        qint64 before = -1;
        while (f.form->ComPort->bytesWritten() != before) {
            before = f.form->ComPort->bytesWritten();
            FormFixture::pump(50);
        }
        QTabBar *tabs = f.form->PC_Main->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        QCOMPARE(f.form->PC_Main->currentIndex(), 2);
        const QPoint box(8, tab.CBRepeat->height() / 2); // on the box, not beside its caption
        QTest::mouseClick(tab.CBRepeat, Qt::LeftButton, {}, box);
        QVERIFY(!tab.CBRepeat->isChecked() && !f.form->Timer_Repeat->Enabled());
        QTest::mouseClick(tab.CBRepeat, Qt::LeftButton, {}, box);
        QVERIFY(tab.CBRepeat->isChecked() && f.form->Timer_Repeat->Enabled());
        f.clock.advance(50); // ticks while the send waits
        QCOMPARE(f.errors(), QStringList());

        f.clock.advance(int(SendJob::timeoutMs(1000)));
        QVERIFY(!f.form->link().sending());
        const QStringList errors = f.errors();
        QCOMPARE(errors.size(), 1);
        static const QRegularExpression shape(QStringLiteral("nach (\\d+) von %1 Bytes").arg(content.size() + 1));
        const qint64 taken = shape.match(errors[0]).captured(1).toLongLong();
        QCOMPARE(errors[0], errorBoxText(SendJob::timedOutText(f.board.slavePath(), taken, content.size() + 1)));
        QVERIFY(taken > 0 && taken < content.size());
        QVERIFY(!tab.CBRepeat->isChecked());
        QVERIFY(!f.form->Timer_Repeat->Enabled());
        QVERIFY(tab.BtnSend->isEnabled());

        f.clock.advance(10000);
        QCOMPARE(f.errors().size(), 1);
        // What the driver held of it was dropped: the board gets the first
        // bytes of the count, those its side of the line had taken in.
        const QByteArray got = f.board.read(200, 100);
        QVERIFY2(got.size() <= taken && got == content.left(got.size()),
                 firstDifference(got, content.left(taken)).constData());
    }

    // The device goes away during a send: one box with how far the send got,
    // whether the port then waits to be reopened or is closed.
    void lostDeviceCutsTheSend_data()
    {
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("Auto-Reconnect") << true;
        QTest::newRow("without") << false;
    }
    void lostDeviceCutsTheSend()
    {
        QFETCH(bool, reconnect);
        QTemporaryDir dir;
        const QByteArray content = noisyBytes(1 << 20, 0x13579bdf);
        FormFixture f;
        load(f, writeFile(dir, content));
        auto first = std::make_unique<PtyPair>();
        PtyLink link(*first);
        if (reconnect)
            f.form->comSettings->CB_Reconnect->click();
        QVERIFY(f.openPortAt(link.path()));
        auto reader = std::make_unique<SlowReader>(first->masterFd(), 100'000);
        f.form->sendFile->BtnSend->click();
        QTRY_VERIFY(reader->count() > 20'000);
        reader->stop();
        const qint64 read = reader->count();
        first->closeMaster();
        link.pointAway();

        QTRY_VERIFY(!f.form->link().sending());
        const QStringList errors = f.errors();
        QCOMPARE(errors.size(), 1);
        static const QRegularExpression shape(QStringLiteral("^Senden abgebrochen: (.+) getrennt nach (\\d+) von (\\d+) Bytes\\.$"));
        const QRegularExpressionMatch m = shape.match(errors[0]);
        QVERIFY2(m.hasMatch(), qPrintable(errors[0]));
        QCOMPARE(m.captured(1), link.path());
        QVERIFY(m.captured(2).toLongLong() >= read && m.captured(2).toLongLong() < content.size());
        QCOMPARE(m.captured(3).toLongLong(), content.size() + 1);

        if (!reconnect) {
            QVERIFY(!f.form->LED_Comport->Checked());
            QCOMPARE(f.form->StatusBar->panelText(0), ComSettingsTab::closedText());
        } else {
            QCOMPARE(f.form->StatusBar->panelText(0), ComSettingsTab::waitingText(link.path()));
            PtyPair second;
            link.pointAt(second);
            f.clock.advance(PortReconnect::kRetryMs); // the next try finds it
            QVERIFY(f.form->LED_Comport->Checked());
            QCOMPARE(f.form->StatusBar->panelText(0), QStringLiteral("Comport = %1 / 115200 bd").arg(link.path()));
        }
        FormFixture::pump(300);
        QCOMPARE(f.errors().size(), 1);
    }

    // A cyclic send whose end byte fails at every tick: while the box is open
    // its loop runs, but no tick sends from inside it.
    void noTickSendsFromInsideTheBox()
    {
        QTemporaryDir dir;
        FormFixture f(FormFixture::Time::System);
        SendFileTab &tab = *f.form->sendFile;
        load(f, writeFile(dir, "AB"));
        BoxWatchingUi watching(f.board);
        watching.errorBoxReadMs = 300;
        setUi(&watching);
        FormFixture::typeInto(tab.Endbyte, QStringLiteral("abc"));
        FormFixture::userPick(tab.CBTime, tab.CBTime->findText(QStringLiteral("10ms")));
        QVERIFY(f.openPort());
        tab.CBRepeat->click();
        QTRY_COMPARE(watching.errorsAnswered, 1);
        tab.CBRepeat->click();
        QCOMPARE(watching.errors[0].text, QString::fromUtf8("'abc' ist kein gültiger Integerwert."));
        QCOMPARE(watching.sentDuringBox, QByteArray());
    }
};

QTEST_MAIN(SendFaultsTest)
#include "test_send_faults.moc"
