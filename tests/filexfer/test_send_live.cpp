// SPDX-License-Identifier: MIT
// A file send leaves the window alive: a long send to a slow board lets the
// user work on and stop it ("Abbrechen", Escape, "Close", closing the
// window), which stops the bytes with no end byte; while it runs, other
// sends and command lines are refused with a note; a cyclic tick that falls
// due meanwhile sends once, after it, and the user's stop ends "Cyclic".

#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include "FormFixture.h"
#include "NoisyBytes.h"
#include "SlowReader.h"
#include "filexfer/SendFileTab.h"
#include "link/ComSettingsTab.h"
#include "base/AppInfo.h"
#include "link/DebugTab.h"
#include "wire/SendJob.h"
#include "link/SerialLink.h"
#include "serial/TComPortN.h"
#include "widgets/TFindBar.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"
#include "base/TPrecTimer.h"
#include "widgets/TStatusBar.h"

namespace {

// A window with a file loaded and the board's port open.
struct Sender {
    FormFixture f;
    QTemporaryDir dir;
    SendFileTab &tab = *f.form->sendFile;
    QByteArray content;

    explicit Sender(int size) : content(noisyBytes(size))
    {
        const QString path = dir.filePath(QStringLiteral("firmware.bin"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        file.close();
        f.ui.fileAnswers << path;
        tab.BtnLoad->click();
        f.waitForLoad();
        f.form->activateWindow();
    }
    // "Cyclic" at 10 ms, and its first tick.
    void startCyclicEvery10ms()
    {
        FormFixture::userPick(tab.CBTime, tab.CBTime->findText(QStringLiteral("10ms")));
        tab.CBRepeat->click();
        f.clock.advance(10);
    }
    QString lastPanel() const { return f.form->StatusBar->panelText(2); }
    // The count in "Senden abgebrochen nach N von M Bytes", or -1.
    qint64 cancelledAfter() const
    {
        static const QRegularExpression shape(QStringLiteral("^Senden abgebrochen nach (\\d+) von (\\d+) Bytes(; .*)?$"));
        const QRegularExpressionMatch m = shape.match(lastPanel());
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    }
    void clickTab(int index)
    {
        QTabBar *bar = f.form->PC_Main->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
};

// True once the reader has had exactly n bytes and nothing more comes.
bool settlesAt(const SlowReader &reader, qint64 n)
{
    if (!QTest::qWaitFor([&] { return reader.count() >= n; }, 20000))
        return false;
    QTest::qWait(300);
    return reader.count() == n;
}

// True once nothing more comes to the reader and it has had at most the n
// bytes a stopped send says it sent: the driver drops what it holds of a
// stopped send, and a pseudo-terminal does not tell how much that was, so
// up to what its line holds (less than 64 KiB) may be missing.
bool settlesNear(const SlowReader &reader, qint64 n)
{
    qint64 last = -1;
    while (reader.count() != last) {
        last = reader.count();
        QTest::qWait(300);
    }
    return last <= n && last > n - 64 * 1024;
}

} // namespace

class SendLiveTest : public QObject {
    Q_OBJECT
private slots:
    // The 2 MB file to a board at 11.5 kB/s (three minutes on the line): the
    // click returns at once, the window answers throughout (a probe timer's
    // longest gap is printed), the progress and "Abbrechen" show, and the
    // click on it stops the bytes where the driver took them.
    void longSendToSlowBoard()
    {
        Sender s(2'000'000);
        QVERIFY(s.f.openPort());
        SlowReader reader(s.f.board.masterFd());
        QTimer probe;
        QElapsedTimer sinceTick;
        qint64 longestGapMs = 0;
        int ticks = 0;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (ticks++ > 0)
                longestGapMs = qMax(longestGapMs, sinceTick.elapsed());
            sinceTick.restart();
        });
        s.tab.BtnSend->click();
        QVERIFY(s.f.form->link().sending());
        QVERIFY(s.f.form->LED_TxD->Checked());
        s.clickTab(1); // the user works on meanwhile
        QCOMPARE(s.f.form->PC_Main->currentIndex(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(s.f.form->Btn_CancelSend->isVisible(), 5000);
        const QString firstPanel = s.lastPanel();
        QVERIFY2(firstPanel.startsWith(QStringLiteral("Senden: ")), qPrintable(firstPanel));
        probe.setTimerType(Qt::PreciseTimer);
        probe.start(5);
        sinceTick.start();
        QEventLoop working; // the program's own loop, as the window runs it (qWait naps 10 ms)
        QTimer::singleShot(2000, &working, &QEventLoop::quit);
        working.exec();
        probe.stop();
        qInfo("probe timer (5 ms) during the send: %d ticks, longest gap %lld ms", ticks, longestGapMs);
        // Generous for a loaded machine: a window that waits for the line
        // stands still for seconds.
        QVERIFY2(ticks > 1 && longestGapMs < 1000, qPrintable(QString::number(longestGapMs)));
        // The panel follows the send.
        QVERIFY2(s.lastPanel() != firstPanel, qPrintable(firstPanel));
        QVERIFY2(s.lastPanel().startsWith(QStringLiteral("Senden: ")), qPrintable(s.lastPanel()));

        QTest::mouseClick(s.f.form->Btn_CancelSend, Qt::LeftButton);
        QVERIFY(!s.f.form->link().sending());
        QVERIFY(!s.f.form->Btn_CancelSend->isVisible());
        const qint64 n = s.cancelledAfter();
        QVERIFY2(n > 0 && n < s.content.size(), qPrintable(s.lastPanel()));
        QCOMPARE(s.lastPanel(), SendJob::cancelledText(n, 2'000'001));
        QVERIFY(settlesNear(reader, n));
        reader.stop();
        QVERIFY(reader.received() == s.content.left(reader.count())); // in order, and no end byte
        QCOMPARE(s.f.errors(), QStringList());
    }

    // Every way the user stops a send stops the bytes at once.
    void everyStopStopsTheBytes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Abbrechen") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Close") << "close";
        QTest::newRow("closing the window") << "window";
    }
    void everyStopStopsTheBytes()
    {
        QFETCH(QString, how);
        Sender s(1'000'000);
        QVERIFY(s.f.openPort());
        SlowReader reader(s.f.board.masterFd(), 100'000);
        s.tab.BtnSend->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.f.form->Btn_CancelSend->isVisible(), 5000);
        if (how == QLatin1String("button"))
            QTest::mouseClick(s.f.form->Btn_CancelSend, Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(s.tab.BtnSend, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            QTest::mouseClick(s.f.form->comSettings->Btn_ComCLose, Qt::LeftButton);
        else
            s.f.form->close();
        QVERIFY(!s.f.form->link().sending());
        const qint64 n = s.cancelledAfter();
        QVERIFY2(n > 0 && n < s.content.size(), qPrintable(s.lastPanel()));
        QVERIFY(settlesNear(reader, n));
        reader.stop();
        QVERIFY(reader.received() == s.content.left(reader.count()));
        QCOMPARE(s.f.errors(), QStringList());
        if (how == QLatin1String("close") || how == QLatin1String("window"))
            QVERIFY(!s.f.form->ComPort->Connected());
    }

    // Escape in a find bar is the bar's: it closes the bar and the send goes
    // on; once the focus has left the bar, Escape stops the send.
    void escapeInTheFindBarClosesOnlyTheBar()
    {
        Sender s(1'000'000);
        QVERIFY(s.f.openPort());
        SlowReader reader(s.f.board.masterFd(), 100'000);
        s.tab.BtnSend->click();
        QVERIFY(s.f.form->link().sending());
        QVERIFY(QTest::qWaitForWindowActive(s.f.form.get()));
        s.clickTab(1);
        TLogView *view = s.f.form->debug->Memo_RX;
        QTest::mouseClick(view->viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), view);
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        QLineEdit *field = s.f.find<QLineEdit>(QStringLiteral("Memo_RX_Find"));
        QVERIFY(field && field->isVisible());
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!field->isVisible());
        QVERIFY(s.f.form->link().sending());
        QVERIFY(QApplication::focusWidget() != field);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!s.f.form->link().sending());
        const qint64 n = s.cancelledAfter();
        QVERIFY2(n > 0 && n < s.content.size(), qPrintable(s.lastPanel()));
        reader.stop();
    }

    // While a send runs, nothing else is written: a command line, the file's
    // "Send" and the Debug tab's "Send" are refused with a note.
    void otherSendsAreRefusedWhileOneRuns()
    {
        Sender s(300'000);
        QVERIFY(s.f.openPort());
        SlowReader reader(s.f.board.masterFd(), 100'000);
        DebugTab &debug = *s.f.form->debug;
        debug.CB_TX_en->click();
        s.tab.BtnSend->click();
        QVERIFY(s.f.form->link().sending());

        s.clickTab(1);
        FormFixture::typeInto(debug.Edit_TX, QStringLiteral("HELP"));
        QTest::mouseClick(debug.Btn_Send, Qt::LeftButton);
        QVERIFY2(s.lastPanel().endsWith(SerialLink::refusedText(QString::fromUtf8("„HELP“"))), qPrintable(s.lastPanel()));
        QVERIFY(s.lastPanel().startsWith(QStringLiteral("Senden: ")));
        QCOMPARE(debug.Memo_TX->count(), 0);
        s.clickTab(2);
        QTest::mouseClick(s.tab.BtnSend, Qt::LeftButton);
        QVERIFY2(s.lastPanel().endsWith(SerialLink::refusedText(QStringLiteral("Datei"))), qPrintable(s.lastPanel()));

        const QByteArray expected = s.content + '\r';
        QVERIFY(settlesAt(reader, expected.size()));
        reader.stop();
        QVERIFY(reader.received() == expected);
        QCOMPARE(s.lastPanel(), AppInfo::contactAddress()); // the panel's own text again
        // Once the send has ended, commands go out again.
        s.clickTab(1);
        QTest::mouseClick(debug.Btn_Send, Qt::LeftButton);
        QCOMPARE(s.f.board.read(), QByteArray("HELP\r"));
        QCOMPARE(debug.Memo_TX->lines(), QStringList{QStringLiteral("HELP")});
        // The next send's panel carries no note of the last one.
        SlowReader next(s.f.board.masterFd(), 100'000);
        s.clickTab(2);
        QTest::mouseClick(s.tab.BtnSend, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(s.f.form->Btn_CancelSend->isVisible(), 5000);
        QVERIFY2(s.lastPanel().startsWith(QStringLiteral("Senden: ")), qPrintable(s.lastPanel()));
        QVERIFY2(!s.lastPanel().contains(SerialLink::refusedText(QStringLiteral("Datei"))), qPrintable(s.lastPanel()));
        QTest::mouseClick(s.f.form->Btn_CancelSend, Qt::LeftButton);
        next.stop();
    }

    // Escape stops a send only while one runs: after it, Escape closes the
    // receive log's find bar again.
    void escapeClosesTheFindBarAfterASend()
    {
        Sender s(20'000);
        QVERIFY(s.f.openPort());
        SlowReader reader(s.f.board.masterFd(), 200'000);
        s.tab.BtnSend->click();
        QTRY_VERIFY_WITH_TIMEOUT(!s.f.form->link().sending(), 20000);
        reader.stop();
        s.clickTab(1);
        TLogView *log = s.f.form->debug->Memo_RX;
        QTest::mouseClick(log->viewport(), Qt::LeftButton);
        QTest::keyClick(log, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(log->findBar() && log->findBar()->isVisible());
        QTRY_VERIFY(log->findBar()->field()->hasFocus());
        QTest::keyClick(log->findBar()->field(), Qt::Key_Escape);
        QVERIFY(log->findBar()->isHidden());
    }

    // Cyclic ticks that fall due while a send runs give one send, after it;
    // the next comes with the next tick.
    void lateTicksSendOnceAfterTheSend()
    {
        Sender s(50'000);
        QVERIFY(s.f.openPort());
        SlowReader reader(s.f.board.masterFd(), 200'000);
        s.startCyclicEvery10ms();
        QVERIFY(s.f.form->link().sending());
        for (int i = 0; i < 5; ++i)
            s.f.clock.advance(10); // each falls due while the send runs
        const QByteArray once = s.content + '\r';
        QVERIFY(settlesAt(reader, 2 * once.size()));
        QVERIFY(!s.f.form->link().sending());
        s.f.clock.advance(10);
        QVERIFY(settlesAt(reader, 3 * once.size()));
        reader.stop();
        QVERIFY(reader.received() == once + once + once);
        QCOMPARE(s.f.errors(), QStringList());
    }

    // "Abbrechen" during a cyclic send stops the bytes and "Cyclic".
    void stopEndsCyclicSending()
    {
        Sender s(1'000'000);
        QVERIFY(s.f.openPort());
        SlowReader reader(s.f.board.masterFd(), 100'000);
        s.startCyclicEvery10ms();
        s.f.clock.advance(10); // a late tick is waiting
        QTRY_VERIFY_WITH_TIMEOUT(s.f.form->Btn_CancelSend->isVisible(), 5000);
        QTest::mouseClick(s.f.form->Btn_CancelSend, Qt::LeftButton);
        QVERIFY(!s.tab.CBRepeat->isChecked());
        QVERIFY(!s.f.form->Timer_Repeat->Enabled());
        QVERIFY(s.tab.BtnSend->isEnabled() && s.tab.CBTime->isEnabled());
        const qint64 n = s.cancelledAfter();
        QVERIFY2(n > 0 && n < s.content.size(), qPrintable(s.lastPanel()));
        s.f.clock.advance(100);
        QVERIFY(!s.f.form->link().sending());
        QVERIFY(settlesNear(reader, n));
        reader.stop();
        QVERIFY(reader.received() == s.content.left(reader.count()));
    }
};

QTEST_MAIN(SendLiveTest)
#include "test_send_live.moc"
