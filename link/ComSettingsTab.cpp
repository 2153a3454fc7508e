// SPDX-License-Identifier: MIT
#include "link/ComSettingsTab.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QVBoxLayout>

#include "link/OpenFailure.h"
#include "link/PortList.h"
#include "link/WaitingLamp.h"
#include "base/Clock.h"
#include "base/AppInfo.h"
#include "base/Errors.h"
#include "widgets/Handlers.h"
#include "base/IntConv.h"
#include "serial/PortReconnect.h"
#include "serial/StandardRates.h"
#include "serial/TComPortN.h"
#include "widgets/TLedCheck.h"
#include "widgets/TStatusBar.h"
#include "widgets/UiSeam.h"
#include "widgets/Widgets.h"

// Lets the user choose a port and baud rate, opens and closes the serial port, and shows its state
// in the lamp and the first status panel. The constructor builds the widgets, then connects
// buttons and port signals to the handlers. Opening and closing go through Btn_ComOpenClick and
// Btn_ComCLoseClick; a lost device arrives in portLost or, with auto-reconnect armed, through the
// reconnector's signals. All these paths end in markOpen, markClosed or a waiting text. The lamp's
// checked state also serves as the record that the port is open, so it must change together with
// the port.
ComSettingsTab::ComSettingsTab(TComPortN &port, TLedCheck &portLamp, TStatusBar &statusBar, QWidget *parent)
    : QWidget(parent), ComPort(port), LED_Comport(portLamp), StatusBar(statusBar)
{
    // "Port"
    CB_ComPort = named(new PortList, "CB_ComPort"); // COM1 … COM20, the system's ports, the demo board
    CB_ComPort->setCurrentIndex(0);
    Label7 = named(textLabel(QStringLiteral("Vorsicht...kein check ob Port frei oder vorhanden")), "Label7");
    auto *portGroup = new QGroupBox(QStringLiteral("Port"));
    auto *portLayout = new QVBoxLayout(portGroup);
    portLayout->addWidget(CB_ComPort);
    portLayout->addWidget(Label7);

    // "Baudrate"
    RB_Std = named(new QRadioButton(QStringLiteral("standard")), "RB_Std");
    RB_Std->setChecked(true);
    CB_Baud = named(new QComboBox, "CB_Baud");
    for (int rate : StandardRates::kRates) // a position of CB_Baud for each
        CB_Baud->addItem(QStringLiteral("%1 bd").arg(rate));
    // Selected only after the list is filled: a combo box has no such position before, and would
    // take its first entry as current.
    CB_Baud->setCurrentIndex(kDefaultBaudPosition);
    RB_User = named(new QRadioButton(QStringLiteral("user defined")), "RB_User");
    ED_UserBaud = named(new QLineEdit(QStringLiteral("921600")), "ED_UserBaud");
    ED_UserBaud->setEnabled(false);
    Label16 = named(textLabel(QStringLiteral("Baud")), "Label16");
    auto *baudGroup = new QGroupBox(QStringLiteral("Baudrate"));
    // This layout gives both radio buttons the same parent, which makes them exclude each other;
    // Btn_ComOpenClick relies on that when it tests RB_Std alone.
    auto *baudLayout = new QGridLayout(baudGroup);
    baudLayout->addWidget(RB_Std, 0, 0, 1, 2);
    baudLayout->addWidget(CB_Baud, 1, 0, 1, 2);
    baudLayout->addWidget(RB_User, 2, 0, 1, 2);
    baudLayout->addWidget(ED_UserBaud, 3, 0);
    baudLayout->addWidget(Label16, 3, 1);

    // "Schnittstelle"
    Btn_ComOpen = named(new QPushButton(QStringLiteral("Open")), "Btn_ComOpen");
    Btn_ComCLose = named(new QPushButton(QStringLiteral("Close")), "Btn_ComCLose");
    auto *ifaceGroup = new QGroupBox(QStringLiteral("Schnittstelle"));
    // Off at start: a lost device is reported and the port closed.
    CB_Reconnect = named(new QCheckBox(QStringLiteral("Auto-Reconnect")), "CB_Reconnect");
    auto *ifaceLayout = new QHBoxLayout(ifaceGroup);
    ifaceLayout->addWidget(Btn_ComOpen);
    ifaceLayout->addWidget(Btn_ComCLose);
    ifaceLayout->addWidget(CB_Reconnect);

    // "Info": the fixed framing set on the port
    auto *infoGroup = new QGroupBox(QStringLiteral("Info"));
    auto *infoLayout = new QVBoxLayout(infoGroup);
    for (const char *text : {"Databits = 8", "Parity = none", "Stopbits = 1", "Flowcontrol = none"})
        infoLayout->addWidget(textLabel(QLatin1String(text)));

    // "Definitionen": documents the line rule of reception; never read
    Label17 = named(textLabel(QStringLiteral("Erlaubte Zeichen :")), "Label17");
    ED_EZ = greyField("ED_EZ", QStringLiteral("20-7E"), 60);
    Label2 = named(textLabel(QStringLiteral("Hex")), "Label2");
    Label15 = named(textLabel(QStringLiteral("Endekennung :")), "Label15");
    ED_LZ = greyField("ED_LZ", QStringLiteral("0D"), 60);
    Label18 = named(textLabel(QStringLiteral("Hex")), "Label18");
    auto *defGroup = new QGroupBox(QStringLiteral("Definitionen (String send + receive)"));
    auto *defLayout = new QGridLayout(defGroup);
    defLayout->addWidget(Label17, 0, 0);
    defLayout->addWidget(ED_EZ, 0, 1);
    defLayout->addWidget(Label2, 0, 2);
    defLayout->addWidget(Label15, 1, 0);
    defLayout->addWidget(ED_LZ, 1, 1);
    defLayout->addWidget(Label18, 1, 2);
    defLayout->setColumnStretch(3, 1);

    CB_Remember = named(new QCheckBox(QStringLiteral("Einstellungen merken")), "CB_Remember");

    auto *left = new QVBoxLayout;
    left->addWidget(portGroup);
    left->addWidget(baudGroup);
    left->addWidget(ifaceGroup);
    left->addWidget(CB_Remember);
    CB_AskOverwrite = named(new QCheckBox(QString::fromUtf8("Vor dem Überschreiben fragen")), "CB_AskOverwrite");
    left->addWidget(CB_AskOverwrite);
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->addWidget(infoGroup);
    right->addWidget(defGroup);
    right->addStretch(1);
    auto *columns = new QHBoxLayout(this);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    onUserSelect(RB_Std, [this] { RB_StdClick(); });
    onUserSelect(RB_User, [this] { RB_UserClick(); });
    onClick(Btn_ComOpen, [this] { Btn_ComOpenClick(); });
    onReturn(CB_ComPort->lineEdit(), [this] { Btn_ComOpenClick(); }); // Return in the port field: "Open"
    onClick(Btn_ComCLose, [this] { Btn_ComCLoseClick(); });
    onCheckChange(CB_Reconnect, [this] { CB_ReconnectClick(); });

    reconnect_ = new PortReconnect(ComPort, this);
    waitingLamp_ = std::make_unique<WaitingLamp>(LED_Comport);
    connect(&ComPort, &TComPortN::Lost, this, [this] { portLost(); });
    connect(reconnect_, &PortReconnect::waitingFor, this, [this](const QString &name) {
        LED_Comport.setChecked(false); // the port is closed; the lamp's look tells the waiting
        // Taken once, so that the tool tip and the lamp name the same start of the waiting.
        const int since = Clock::current().msecsSinceMidnight();
        StatusBar.setPanelText(0, waitingText(name), waitingToolTip(name, since));
        waitingLamp_->start(name, since);
    });
    connect(reconnect_, &PortReconnect::severalFit, this, [this](const QString &name, int count) {
        StatusBar.setPanelText(0, severalFitText(name, count), severalFitToolTip(name, count));
    });
    connect(reconnect_, &PortReconnect::reopened, this, [this](const QString &name) {
        // Comes first because it ends the waiting look and writes the panel text that is read back
        // below. The visible text stays as after a normal open, such as "Comport = COM3 / 115200
        // bd"; only the tool tip gains the note with the time.
        markOpen(name);
        const QString state = StatusBar.panelText(0);
        StatusBar.setPanelText(0, state,
                               state + QString::fromUtf8(" – ") + reopenedNote(name, Clock::current().msecsSinceMidnight()));
        CB_ComPort->showInUse(name); // "Open" opens what is in use, not the name that went away
        emit reopenedByItself();
    });
}

// Defined here, where WaitingLamp is a complete type, as deleting the lamp through its smart
// pointer requires.
ComSettingsTab::~ComSettingsTab() = default;

bool ComSettingsTab::waitingForDevice() const { return reconnect_->waiting(); }

QString ComSettingsTab::waitingText(const QString &name)
{
    // Only the last part of a path is shown, to keep the panel short: "/dev/ttyUSB0" becomes
    // "ttyUSB0", while "COM3" stays as it is. The tool tip carries the full name.
    return QString::fromUtf8("warte auf Gerät %1").arg(QFileInfo(name).fileName());
}

QString ComSettingsTab::waitingToolTip(const QString &name, int sinceMsecsSinceMidnight)
{
    return QStringLiteral("Comport = %1 / ").arg(name) + WaitingLamp::toolTip(name, sinceMsecsSinceMidnight);
}

QString ComSettingsTab::reopenedNote(const QString &name, int atMsecsSinceMidnight)
{
    // The time is milliseconds since midnight: 50709000 gives "14:05:09". Both values are filled
    // in by one arg call, so a percent sign in the port name is not taken for a place marker.
    return QString::fromUtf8("%1 von selbst wieder geöffnet um %2")
        .arg(name, QTime::fromMSecsSinceStartOfDay(atMsecsSinceMidnight).toString(QStringLiteral("HH:mm:ss")));
}

QString ComSettingsTab::severalFitText(const QString &name, int count)
{
    return QString::fromUtf8("warte auf Gerät %1: %2 passen").arg(QFileInfo(name).fileName()).arg(count);
}

QString ComSettingsTab::severalFitToolTip(const QString &name, int count)
{
    return QString::fromUtf8("Comport = %1 / %2 Geräte passen zum Gerät, das fehlt: keines wird geöffnet, "
                             "bis nur eines passt")
        .arg(name)
        .arg(count);
}

void ComSettingsTab::RB_StdClick()
{
    // A disabled field keeps its content, so switching back and forth loses neither the chosen
    // rate nor the typed one.
    ED_UserBaud->setEnabled(false);
    CB_Baud->setEnabled(true);
}

void ComSettingsTab::RB_UserClick()
{
    CB_Baud->setEnabled(false);
    ED_UserBaud->setEnabled(true);
}

// Changes the display only; closing the port and calling the callbacks is up to the caller.
void ComSettingsTab::markClosed()
{
    waitingLamp_->stop();
    StatusBar.setPanelText(0, closedText());
    LED_Comport.setChecked(false);
}

void ComSettingsTab::markOpen(const QString &name)
{
    waitingLamp_->stop();
    // openedBaudText_ must be set before this runs. Btn_ComOpenClick sets it on success; a
    // reopening by the reconnector shows the text of that last open, even if the baud fields have
    // been changed since.
    StatusBar.setPanelText(0, QStringLiteral("Comport = %1 / %2").arg(name, openedBaudText_));
    LED_Comport.setChecked(true);
}

void ComSettingsTab::portLost()
{
    // Waiting to reopen is told by the reconnector's own signal.
    if (reconnect_->armed())
        return;
    // Reached only with auto-reconnect off. The device is already gone, so beforeClosing is not
    // called, only onClosed.
    markClosed();
    if (onClosed)
        onClosed();
}

void ComSettingsTab::CB_ReconnectClick()
{
    // Read before setArmed, since disarming may itself end the waiting. Unticking the box during a
    // waiting then runs the whole "Close" path, which also makes the onClosed call that portLost
    // left out when the device went away.
    const bool wasWaiting = reconnect_->waiting();
    reconnect_->setArmed(CB_Reconnect->isChecked());
    if (wasWaiting && !reconnect_->armed()) // the waiting ends as "Close" does
        Btn_ComCLoseClick();
}

void ComSettingsTab::Btn_ComOpenClick()
{
    // Stopped first, so that the reconnector does not reopen the old device while this click opens
    // the chosen one.
    reconnect_->stop();
    if (waitingLamp_->active()) // the waiting ends here, whatever the open brings
        markClosed();
    // The chosen entry's text, or the name the user typed.
    const QString name = CB_ComPort->chosenName();

    if (LED_Comport.Checked()) {
        // Called while the port is still open, so the callback can finish what depends on the
        // connection.
        if (beforeClosing)
            beforeClosing();
        ComPort.Close();
        markClosed();
    }

    QString baudText;
    if (RB_Std->isChecked()) {
        // A list position is also the index into kRates, because the constructor adds one entry
        // per rate in the same order. With nothing selected the position is -1 and the port keeps
        // the rate it had.
        const int pos = CB_Baud->currentIndex();
        if (pos >= 0 && pos < StandardRates::kCount)
            ComPort.setBaudRate(StandardRates::kRates[pos]);
        baudText = CB_Baud->currentText();
    } else {
        // StrToInt throws KError when the text is not an integer. That happens outside the try
        // below, so the handler ends here with the previous connection already closed and no
        // attempt to open.
        ComPort.setCustomBaudRate(StrToInt(ED_UserBaud->text()));
        baudText = ED_UserBaud->text() + QStringLiteral(" bd");
    }

    // Stays empty if the open fails without an exception; success is therefore judged by
    // Connected() below, not by the absence of an error.
    QString reason;
    try {
        ComPort.setPort(name);
        ComPort.Open();
    } catch (const KError &e) {
        reason = e.message();
        ComPort.Close();
    }

    if (ComPort.Connected()) {
        // Set before markOpen, which builds the panel text from it.
        openedBaudText_ = baudText;
        markOpen(name);
        CB_ComPort->keep(name); // a typed name that opened stays in the list
        reconnect_->noteOpened();
        emit openedByUser();
        return;
    }
    ComPort.Close();
    markClosed();
    // The port and the system's reason go under the fixed text.
    ui().messageBox(AppInfo::title(), QString::fromUtf8("Error : Port konnte nicht geöffnet werden"),
                    openFailureDetail(name, reason));
}

void ComSettingsTab::Btn_ComCLoseClick()
{
    if (beforeClosing)
        beforeClosing();
    // Stopped before the port is closed, so that no reopening follows a close the user asked for.
    // The handler does not check for an open port: both callbacks, where set, run on every call,
    // also when it ends a waiting.
    reconnect_->stop();
    ComPort.Close();
    markClosed();
    if (onClosed)
        onClosed();
}
