// SPDX-License-Identifier: MIT
#include "app/TForm1.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/ExitFailures.h"
#include "app/IntegerFieldMark.h"
#include "app/SendStatus.h"
#include "app/SettingsKeeper.h"
#include "filexfer/ReceiveFileTab.h"
#include "filexfer/SendFileTab.h"
#include "link/ComSettingsTab.h"
#include "link/DebugTab.h"
#include "link/PortList.h"
#include "link/RxDispatcher.h"
#include "link/ScriptWindow.h"
#include "link/SerialLink.h"
#include "base/Clock.h"
#include "base/Errors.h"
#include "serial/TComPortN.h"
#include "store/SharedLines.h"
#include "store/StoreContext.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"
#include "base/TPrecTimer.h"
#include "widgets/BusyProgress.h"
#include "widgets/TStatusBar.h"
#include "widgets/Widgets.h"
#include "plc/PlcConsoleTab.h"
#include "terminal/AdcPage.h"
#include "terminal/GpioPage.h"
#include "terminal/TerminalTab.h"

namespace {
// Positions of the tabs on PC_Main.
enum TabPosition { ComSettingsPage = 0, DebugPage, SendFilePage, ReceiveFilePage, TerminalPage, PlcPage };
} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(caption());
    setUiParent(this);

    ComPort = new TComPortN(QStringLiteral("ComPort"), this);

    buildFrame();
    wireReception();
    wireInterlocks();
    wireFieldMarks();
}

TForm1::~TForm1()
{
    BusyProgress::setDisplay(nullptr);
    ComPort->Close();
    setUiParent(nullptr);
}

void TForm1::buildFrame()
{
    Label1 = textLabel(QString::fromUtf8("Terminal-Programm für das Kestrel-Board"));
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    Label1->setFont(bold);
    LED_Comport = new TLedCheck(QStringLiteral("LED_Comport"), QStringLiteral("Comport"));
    LED_TxD = new TLedCheck(QStringLiteral("LED_TxD"), QStringLiteral("TxD"));
    LED_RxD = new TLedCheck(QStringLiteral("LED_RxD"), QStringLiteral("RxD"));

    link_ = std::make_unique<SerialLink>(Clock::current(), *ComPort, *LED_Comport, *LED_TxD);
    rx_ = std::make_unique<RxDispatcher>(link_->clock(), *ComPort, *LED_RxD);

    StatusBar = new TStatusBar(QStringLiteral("StatusBar"), {200, 200, 0}, this);
    setStatusBar(StatusBar);
    BusyProgress::setDisplay([this](const QString &text) { StatusBar->showProgress(text); });
    sendStatus = new SendStatus(*link_, *StatusBar, *this);
    Btn_CancelSend = sendStatus->Btn_CancelSend;

    comSettings = new ComSettingsTab(link_->clock(), *ComPort, *LED_Comport, *StatusBar);
    debug = new DebugTab(*link_, SaveDialog1);
    sendFile = new SendFileTab(*link_, OpenDialog1);
    receiveFile = new ReceiveFileTab(SaveDialog1);
    terminal = new TerminalTab(*link_);
    plc = new PlcConsoleTab(*link_, OpenDialog1, SaveDialog1);

    PC_Main = new QTabWidget;
    PC_Main->setObjectName(QStringLiteral("PC_Main"));
    PC_Main->addTab(comSettings, QStringLiteral("COM-Settings"));
    PC_Main->addTab(debug, QStringLiteral("Debug"));
    PC_Main->addTab(sendFile, QStringLiteral("Send-File"));
    PC_Main->addTab(receiveFile, QStringLiteral("Receive-File"));
    PC_Main->addTab(terminal, QStringLiteral("Terminal"));
    PC_Main->addTab(plc, QStringLiteral("SPS / uBasic"));
    PC_Main->setCurrentIndex(TerminalPage); // the start-up defaults bring "COM-Settings" forward

    auto *header = new QHBoxLayout;
    header->addWidget(Label1);
    header->addStretch(1);
    header->addWidget(LED_Comport);
    header->addSpacing(12);
    header->addWidget(LED_TxD);
    header->addSpacing(12);
    header->addWidget(LED_RxD);
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->addLayout(header);
    layout->addWidget(PC_Main, 1);
    setCentralWidget(central);
    resize(900, 640);

    // Each timer belongs to what it drives; here they are known by name.
    Timer_Tx = &link_->Timer_Tx;
    Timer_Rx = &rx_->Timer_Rx;
    Timer_Repeat = &sendFile->Timer_Repeat;
    GPIO_Repeat = &terminal->TabSheet5->GPIO_Repeat;
    Toggle_Repeat = &terminal->TabSheet5->Toggle_Repeat;
    ADC_Repeat = &terminal->TabSheet6->ADC_Repeat;
}

void TForm1::wireReception()
{
    // Every byte to the file receiver's capture first; then each line to the
    // receive log, the PLC console and the terminal decoder, in this order.
    rx_->addByteSink(*receiveFile);
    rx_->addLineSink(*debug);
    rx_->addLineSink(*plc);
    rx_->addLineSink(*terminal);
    rx_->addLineSink(debug->scriptWindow->lines()); // while a script runs
    // The receive log and the console's log show the same received lines:
    // one SharedLines keeps them once, each log has its own rows.
    receivedLines_ = std::make_shared<SharedLines>(StoreContext::current().spillPool());
    receivedLines_->letOldestGo(); // past the spill pool's hard limit
    debug->Memo_RX->showLinesOf(receivedLines_);
    plc->SPS_RX->showLinesOf(receivedLines_);

    connect(ComPort, &TComPortN::RxChar, this, [this](int count) { guarded([this, count] { rx_->ComPortRxChar(count); }); });
    comSettings->onClosed = [this] { rx_->clearLine(); };
    comSettings->beforeClosing = [this] { link_->cancelSend(); }; // a running send stops first
    link_->deviceAwaited = [this] { return comSettings->waitingForDevice(); };
    debug->onRxLineEnd = [this](RxLineEnd end) {
        rx_->setLineEnd(end);
        comSettings->ED_LZ->setText(LineEnds::rxHex(end)); // "Endekennung" tells the rule in use
    };
    // A device that went away and one opened in its place stand in the
    // receive log beside the commands sent.
    connect(ComPort, &TComPortN::Lost, debug, [this] { debug->logPortEvent(DebugTab::wentAwayText(), ComPort->Port()); });
    connect(comSettings, &ComSettingsTab::reopenedByItself, debug,
            [this] { debug->logPortEvent(DebugTab::reopenedText(), ComPort->Port()); });
}

void TForm1::wireInterlocks()
{
    // The file sender's "Cyclic" locks the terminal's cyclic read and scan (not
    // the toggle); each of the terminal's activities locks the file sender's.
    sendFile->setPeerCyclicEnabled = [this](bool enabled) {
        terminal->GPIO_Cyc->setEnabled(enabled);
        terminal->ADC_Cyc->setEnabled(enabled);
    };
    terminal->setCBRepeatEnabled = [this](bool enabled) { sendFile->CBRepeat->setEnabled(enabled); };
    // A board that restarted under a reconnect is told again what the
    // terminal had set up.
    connect(comSettings, &ComSettingsTab::reopenedByItself, terminal, [this] {
        guarded([this] { terminal->boardMayHaveRestarted(); });
    });
    connect(comSettings, &ComSettingsTab::openedByUser, terminal, [this] { terminal->portOpenedByUser(); });
    // "Close" and a lost device end a running toggle, with a note beside the
    // port's state (the port tab has told its state by then).
    const auto stopToggle = [this] {
        if (terminal->TabSheet5->stopToggle())
            StatusBar->setPanelText(0, StatusBar->panelText(0) + toggleStoppedNote(),
                                    StatusBar->panelText(0) + toggleStoppedNote());
    };
    connect(ComPort, &TComPortN::Lost, this, stopToggle);
    // Asking before work is lost: the shared save dialog and the program box.
    connect(comSettings->CB_AskOverwrite, &QCheckBox::toggled, this, [this](bool on) {
        SaveDialog1.AskBeforeReplacing = on;
        plc->setAskBeforeDropping(on);
    });
    connect(comSettings->Btn_ComCLose, &QPushButton::clicked, this, stopToggle);
}

void TForm1::wireFieldMarks()
{
    markIntegerField(sendFile->Endbyte, IntegerUse::SentAsByte);
    markIntegerField(sendFile->Endbyte2, IntegerUse::SentAsByte);
    markIntegerField(receiveFile->EndbyteR, IntegerUse::MatchedAsByte);
    markIntegerField(comSettings->ED_UserBaud, IntegerUse::BaudRate);
}

void TForm1::FormActivate()
{
    StatusBar->setPanelText(0, ComSettingsTab::closedText());
    PC_Main->setCurrentIndex(ComSettingsPage);
    comSettings->CB_ComPort->setCurrentIndex(0);
    comSettings->CB_Baud->setCurrentIndex(ComSettingsTab::kDefaultBaudPosition);
    rx_->startupDefaults(); // rxLine empty, rxActive 0
    StatusBar->setPanelText(1, AppInfo::webAddress());
    StatusBar->setPanelText(2, AppInfo::contactAddress());
    terminal->startupDefaults(); // page "GPIO", adcIndex, toggleHigh, port and bit lists
    sendFile->startupDefaults(); // txChunkSize
    receiveFile->startupDefaults(); // capture buffer, pending listing line
    plc->startupDefaults(); // button panel height
}

void TForm1::ensureStarted()
{
    if (started_)
        return;
    started_ = true;
    FormActivate();
    // What the user asked to keep, over the defaults.
    if (!settingsPath_.isEmpty())
        guarded([this] { SettingsKeeper::restore(*this, settingsPath_); });
    fitToScreen();
    // The port given on the command line is opened from the event loop, once
    // the window is up: a failure's message box then belongs to a shown window.
    if (!startPort_.empty())
        QMetaObject::invokeMethod(this, [this] { openStartPort(*comSettings, startPort_); }, Qt::QueuedConnection);
}

void TForm1::fitToScreen()
{
    // The size of a first start, or one kept on a larger screen, is cut to
    // the screen the window opens on; then the window is moved onto it.
    const QScreen *on = screen();
    if (!on)
        return;
    const QRect room = on->availableGeometry();
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize fits = size().boundedTo(room.size() - frame);
    if (fits != size())
        resize(fits);
    const QRect outer = frameGeometry();
    const int x = qBound(room.left(), outer.left(), qMax(room.left(), room.right() + 1 - outer.width()));
    const int y = qBound(room.top(), outer.top(), qMax(room.top(), room.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != outer.topLeft())
        move(x, y);
}

bool TForm1::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        ensureStarted();
    return QMainWindow::event(event);
}

void TForm1::showEvent(QShowEvent *event)
{
    ensureStarted();
    QMainWindow::showEvent(event);
}

void TForm1::endProgram()
{
    endingBySignal_ = true;
    close();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (ended_)
        return;
    link_->cancelSend();
    ExitFailures failures;
    if (started_ && !settingsPath_.isEmpty())
        failures.run([this] { SettingsKeeper::keepOrForget(*this, settingsPath_); });
    ComPort->Close();
    failures.add(debug->closeLogFileAtExit());
    failures.tell(endingBySignal_ ? ExitFailures::Told::OnStandardError : ExitFailures::Told::InTheBox);
    ended_ = true;
    if (onEnded_)
        onEnded_(failures.exitStatus());
}
