// SPDX-License-Identifier: MIT
// Command lines to a board that has stopped reading: the window answers
// while a line waits for the driver (a long line from "Debug", a cyclic
// read, the toggle, the ADC scan); a line the driver has not taken within
// its write time-out fails once with its box, and what sends by itself ends
// with it. Lines sent while one waits go out after it, whole and in order.

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <sys/ioctl.h>

#include "SlowReader.h"
#include "TerminalFixture.h"
#include "link/DebugTab.h"
#include "link/SerialLink.h"
#include "serial/TComPortN.h"
#include "widgets/ErrorBox.h"
#include "widgets/TLogView.h"
#include "wire/SendJob.h"

namespace {
// The board stops reading: the program's end of the line takes bytes until
// the board's side holds all it can and the driver's queue is full.
void fillLine(TComPortN &port, int boardFd)
{
    // Large pieces first, then small ones for the room that is left in the
    // line's buffers; full once the board's side holds its buffer's worth
    // and nothing more is taken for a while.
    const QByteArray filler(4096, '#');
    for (const int size : {4096, 64, 1}) {
        for (int quiet = 0; quiet < 3;) {
            int held = 0;
            ::ioctl(boardFd, FIONREAD, &held);
            if (port.WriteSome(filler.constData(), size).taken > 0) {
                quiet = 0;
            } else if (held >= 4095) {
                ++quiet;
                QThread::msleep(20);
            } else {
                QThread::msleep(5); // the line still moves bytes on to the board's side
            }
        }
    }
}

// The longest time the window does not answer: the longest of the actions
// timed with it and of the gaps between the ticks of a probe timer on the
// system's clock.
class Responsiveness {
public:
    Responsiveness()
    {
        probe_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe_, &QTimer::timeout, [this] { note(); });
        probe_.start(5);
        since_.start();
    }
    template <class F>
    void act(F &&action)
    {
        note();
        action();
        note();
    }
    qint64 longestMs() const { return longest_; }

private:
    void note()
    {
        longest_ = qMax(longest_, since_.restart());
    }
    QTimer probe_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

constexpr qint64 kAnswerBoundMs = 1000; // generous: a loaded machine, a sanitized build

// "nach N von M Bytes" of a time-out's box.
qint64 takenOf(const QString &box)
{
    static const QRegularExpression shape(QStringLiteral("nach (\\d+) von \\d+ Bytes"));
    return shape.match(box).captured(1).toLongLong();
}
} // namespace

class BoardTakesNothingTest : public QObject {
    Q_OBJECT
private slots:
    void longLineWaitsThenFailsOnce()
    {
        TerminalFixture f;
        QVERIFY(f.ready(false));
        DebugTab &debug = *f.form->debug;
        debug.CB_TX_en->click();
        f.find<QCheckBox>(QStringLiteral("CB_TX_in_RX"))->click();
        debug.CB_RX_en->click();
        fillLine(*f.form->ComPort, f.board.masterFd());
        const QString line(1000, QLatin1Char('L'));
        FormFixture::typeInto(debug.Edit_TX, line);
        Responsiveness window;
        window.act([&] { QTest::mouseClick(debug.Btn_Send, Qt::LeftButton); });
        window.act([] { FormFixture::pump(100); });
        QVERIFY(f.form->link().linesWaiting());
        window.act([&] { f.clock.advance(int(SendJob::timeoutMs(line.size() + 1)) - 1); });
        QCOMPARE(f.errors(), QStringList());
        window.act([&] { f.clock.advance(1); });
        qInfo("longest answer of the window with a 1000-character line waiting: %lld ms", window.longestMs());
        QVERIFY2(window.longestMs() < kAnswerBoundMs, qPrintable(QString::number(window.longestMs())));

        const QStringList errors = f.errors();
        QCOMPARE(errors.size(), 1);
        const qint64 taken = takenOf(errors[0]);
        QCOMPARE(errors[0], errorBoxText(SendJob::timedOutText(f.board.slavePath(), taken, line.size() + 1)));
        QVERIFY(taken < line.size());
        QVERIFY(!f.form->link().linesWaiting());
        // Not sent: in neither log.
        QCOMPARE(debug.Memo_TX->count(), 0);
        QCOMPARE(debug.Memo_RX->count(), 0);
        f.clock.advance(10000);
        QCOMPARE(f.errors().size(), 1);
    }

    // Each activity that sends by itself, to a board that stopped reading:
    // its ticks go on without stalling the window until the first line's
    // time-out, then one box and the activity has ended.
    void cyclicActivityEndsWithTheFailedLine_data()
    {
        QTest::addColumn<QString>("activity");
        QTest::newRow("cyclic read") << "GPIO_Cyc";
        QTest::newRow("toggle") << "GPIO_Toggle";
        QTest::newRow("ADC scan") << "ADC_Cyc";
    }
    void cyclicActivityEndsWithTheFailedLine()
    {
        QFETCH(QString, activity);
        TerminalFixture f;
        QVERIFY(f.ready());
        QCheckBox *box = f.find<QCheckBox>(activity);
        TPrecTimer *timer = nullptr;
        if (activity == QLatin1String("ADC_Cyc")) {
            f.tab->Terminal_Main->setCurrentIndex(1);
            f.adc->ADC[0]->click(); // its enable goes out while the board still reads
            FormFixture::userPick(f.adc->ADC_Time, f.adc->ADC_Time->findText(QStringLiteral("50ms")));
            timer = &f.adc->ADC_Repeat;
        } else {
            QComboBox *time = activity == QLatin1String("GPIO_Cyc") ? f.gpio->GPIO_Time : f.gpio->Toggle_Time;
            FormFixture::userPick(time, time->findText(QStringLiteral("50ms")));
            timer = activity == QLatin1String("GPIO_Cyc") ? &f.gpio->GPIO_Repeat : &f.gpio->Toggle_Repeat;
        }
        QCOMPARE(timer->Interval(), 50);
        FormFixture::pump(20);
        f.board.drain();
        fillLine(*f.form->ComPort, f.board.masterFd());
        Responsiveness window;
        window.act([&] { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); });
        QVERIFY(box->isChecked());
        // Past the time-out of the first line that waits (each line here is
        // shorter than 20 bytes).
        for (int ms = 0; ms < SendJob::timeoutMs(20) + 500; ms += 10)
            window.act([&] { f.clock.advance(10); });
        qInfo("longest answer of the window during %s at 50 ms: %lld ms", qPrintable(activity), window.longestMs());
        QVERIFY2(window.longestMs() < kAnswerBoundMs, qPrintable(QString::number(window.longestMs())));
        QCOMPARE(f.errors().size(), 1);
        QVERIFY(!box->isChecked());
        QVERIFY(!timer->Enabled());
        QVERIFY(!f.form->link().linesWaiting());
        f.clock.advance(10000);
        QCOMPARE(f.errors().size(), 1);
    }

    // A board that pauses, then reads again: the lines sent meanwhile go out
    // after the one that waited, each whole, in order; each is logged once
    // it has gone out.
    void linesSentWhileOneWaitsFollowIt()
    {
        TerminalFixture f;
        QVERIFY(f.ready(false));
        DebugTab &debug = *f.form->debug;
        debug.CB_TX_en->click();
        SlowReader board(f.board.masterFd(), 200'000);
        board.setReading(false);
        FormFixture::pump(50);
        fillLine(*f.form->ComPort, f.board.masterFd());
        const QStringList lines{QString(700, QLatin1Char('a')), QStringLiteral("GPIO_RD_A00"),
                                QString(300, QLatin1Char('b')), QStringLiteral("HELP")};
        for (const QString &line : lines) {
            FormFixture::typeInto(debug.Edit_TX, line);
            QTest::mouseClick(debug.Btn_Send, Qt::LeftButton);
        }
        QVERIFY(f.form->link().linesWaiting());
        QCOMPARE(debug.Memo_TX->count(), 0);
        board.setReading(true);
        QTRY_VERIFY_WITH_TIMEOUT(!f.form->link().linesWaiting(), 20000);
        QCOMPARE(debug.Memo_TX->lines(), lines);
        QByteArray expected;
        for (const QString &line : lines)
            expected += line.toLatin1() + '\r';
        QTRY_VERIFY(board.received().endsWith(expected));
        QByteArray received = board.received();
        while (received.startsWith('#'))
            received.remove(0, 1);
        QCOMPARE(received, expected);
        QCOMPARE(f.errors(), QStringList());
    }
};

QTEST_MAIN(BoardTakesNothingTest)
#include "test_board_takes_nothing.moc"
