// SPDX-License-Identifier: MIT
// A board that restarts while the ADC scan runs: the simulated firmware on a
// pseudo-terminal goes away and a fresh one (nothing enabled, no averaging,
// every pin a floating input) comes back under the same name. With
// "Auto-Reconnect" the program reopens it and tells it again what the user
// had set up, before the next scan tick: the scan answers with fresh values
// and no user action. Meanwhile the values the scan could not renew are
// greyed. The program's timers (the reconnect's tries too) run on the
// fixture's stepped clock; the board keeps the system's time.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <memory>

#include "FormFixture.h"
#include "PtyLink.h"
#include "board/FirmwareHost.h"
#include "board/PseudoTerminal.h"
#include "link/ComSettingsTab.h"
#include "serial/PortReconnect.h"
#include "widgets/TLedCheck.h"
#include "terminal/AdcPage.h"
#include "terminal/GpioPage.h"
#include "terminal/TerminalTab.h"
#include "terminal/TerminalWidgets.h"

namespace {

// The simulated firmware served on a pseudo-terminal of its own, reachable
// under a stable link; restart() switches it off and on again.
class RestartingBoard {
public:
    RestartingBoard() { powerOn(); }
    QString path() const { return link_.path(); }
    Firmware &firmware() { return host_->firmware(); }
    // The command lines the board got since it was last switched on.
    QList<QByteArray> received() const
    {
        QList<QByteArray> lines = received_.split('\r');
        lines.removeAll(QByteArray());
        return lines;
    }

    void powerOff()
    {
        host_.reset(); // the line hangs up
        pty_.reset();
        link_.pointAway();
    }
    void powerOn()
    {
        clock_.advance(12345); // the signals on the inputs have moved on meanwhile
        pty_ = std::make_unique<PseudoTerminal>();
        QString error;
        if (!pty_->open(&error))
            qFatal("%s", qPrintable(error));
        received_.clear();
        host_ = std::make_unique<FirmwareHost>(pty_->takeMaster(), clock_.clock());
        host_->onReceived = [this](const QByteArray &bytes) { received_ += bytes; };
        link_.pointAt(pty_->slavePath());
    }

private:
    // A link like PtyLink's, to a path of the board's own pair.
    class Link {
    public:
        QString path() const { return dir_.filePath(QStringLiteral("board")); }
        void pointAt(const QString &target) { linkTo(target); }
        void pointAway() { linkTo(dir_.filePath(QStringLiteral("absent"))); }

    private:
        void linkTo(const QString &target)
        {
            QFile::remove(path());
            QFile::link(target, path());
        }
        QTemporaryDir dir_;
    };

    ManualClock clock_;
    std::unique_ptr<PseudoTerminal> pty_;
    std::unique_ptr<FirmwareHost> host_;
    QByteArray received_;
    Link link_;
};

struct RestartFixture : FormFixture {
    RestartingBoard board;
    TerminalTab &terminal = *form->terminal;
    AdcPage &adc = *terminal.TabSheet6;
    GpioPage &gpio = *terminal.TabSheet5;

    // The user's set-up: Auto-Reconnect, the board opened, the Terminal tab
    // enabled, pin A05 an output, averaging "16", channels A00 and A03
    // ticked, the scan started.
    bool setUp()
    {
        form->comSettings->CB_Reconnect->click();
        if (!openPortAt(board.path()))
            return false;
        terminal.Terminal_EN->click();
        userPick(gpio.GPIO_Bit, 5);
        gpio.Mode_0->click();
        userPick(adc.ADC_MW, 4);
        adc.ADC[0]->click();
        adc.ADC[3]->click();
        adc.ADC_Cyc->click();
        return QTest::qWaitFor([this] { return board.received().size() == 4; }, 5000);
    }
    // One scan tick, and the board's answer to it on screen.
    bool tickAnswered(int channel)
    {
        const QString before = adc.Value[size_t(channel)]->text();
        const qsizetype had = board.received().size();
        clock.advance(100);
        if (!QTest::qWaitFor([&] { return board.received().size() > had; }, 5000))
            return false;
        adc.flushDisplay();
        return QTest::qWaitFor([&] {
            adc.flushDisplay();
            return !adc.valueStale(channel) && adc.Value[size_t(channel)]->text() != QLatin1String("0");
        }, 5000);
    }
};

} // namespace

class BoardRestartTest : public QObject {
    Q_OBJECT
private slots:
    void scanGoesOnAfterTheBoardRestarted()
    {
        RestartFixture f;
        QVERIFY(f.setUp());
        QCOMPARE(f.board.received(), (QList<QByteArray>{"GPIO_OUT_A05", "ADC_SET_MW_4", "ADC_IN_A00", "ADC_IN_A03"}));
        QVERIFY(f.tickAnswered(3)); // the scan begins after A00: A03, then A00
        QVERIFY(f.tickAnswered(0));

        // The board restarts; while it is away the scan goes on without
        // sending, and after two rounds both values are greyed.
        f.board.powerOff();
        QTRY_VERIFY(!f.form->LED_Comport->Checked());
        for (int tick = 0; tick < 6; ++tick)
            f.clock.advance(100);
        QVERIFY(f.adc.valueStale(0) && f.adc.valueStale(3));
        QVERIFY(f.adc.ADC_Cyc->isChecked());

        f.board.powerOn();
        // The next try finds it; the scan's ticks before it send nothing.
        for (int ms = 0; ms <= PortReconnect::kRetryMs && !f.form->LED_Comport->Checked(); ++ms)
            f.clock.advance(1);
        QVERIFY(f.form->LED_Comport->Checked());
        // Told again what it must know, before the next scan tick.
        QTRY_COMPARE(f.board.received(), (QList<QByteArray>{"GPIO_OUT_A05", "ADC_SET_MW_4", "ADC_IN_A00", "ADC_IN_A03"}));
        QVERIFY(f.board.firmware().adc().enabled(0) && f.board.firmware().adc().enabled(3));
        QCOMPARE(f.board.firmware().adc().averaging(), 4);
        QCOMPARE(f.board.firmware().gpio().mode(5), PinMode::Output);

        // The scan answers again, fresh, with no user action: one round asks
        // both channels, in whichever order the scan has reached.
        const QString before0 = f.adc.Value[0]->text(), before3 = f.adc.Value[3]->text();
        f.clock.advance(100);
        QTRY_COMPARE(f.board.received().size(), 5);
        f.clock.advance(100);
        QTRY_COMPARE(f.board.received().size(), 6);
        QTRY_VERIFY(!f.adc.valueStale(0) && !f.adc.valueStale(3));
        QList<QByteArray> asked = f.board.received().mid(4);
        std::sort(asked.begin(), asked.end());
        QCOMPARE(asked, (QList<QByteArray>{"ADC_RD_A00", "ADC_RD_A03"}));
        f.adc.flushDisplay();
        QVERIFY(!TerminalWidgets::hasStaleLook(f.adc.Value[0]) && !TerminalWidgets::hasStaleLook(f.adc.Value[3]));
        QVERIFY(f.adc.Value[0]->text() != before0 || f.adc.Value[3]->text() != before3); // the board's signals move
        QCOMPARE(f.find<QLabel>(QStringLiteral("Terminal_Error"))->text(), QString());
        QCOMPARE(f.errors(), QStringList());
    }

    // Opened again by hand, the board is told nothing by itself: the user
    // may have plugged in another one.
    void openByHandTellsNothing()
    {
        RestartFixture f;
        QVERIFY(f.setUp());
        f.adc.ADC_Cyc->click();
        f.board.powerOff();
        QTRY_VERIFY(!f.form->LED_Comport->Checked());
        f.form->comSettings->Btn_ComCLose->click();
        f.board.powerOn();
        f.form->comSettings->Btn_ComOpen->click();
        QVERIFY(f.form->LED_Comport->Checked());
        FormFixture::pump(100);
        QCOMPARE(f.board.received(), QList<QByteArray>{});
    }
};

QTEST_MAIN(BoardRestartTest)
#include "test_board_restart.moc"
