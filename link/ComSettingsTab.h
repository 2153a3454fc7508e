// SPDX-License-Identifier: MIT
#pragma once
// The "COM-Settings" tab: port list, baud rate (standard or user defined),
// "Open" and "Close", and the fixed line definitions for reference.

#include <QWidget>
#include <functional>
#include <memory>

#include "serial/StandardRates.h"

class PortList;
class PortReconnect;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TComPortN;
class TLedCheck;
class TStatusBar;
class WaitingLamp;

class ComSettingsTab : public QWidget {
    Q_OBJECT
public:
    ComSettingsTab(TComPortN &port, TLedCheck &portLamp, TStatusBar &statusBar, QWidget *parent = nullptr);
    ~ComSettingsTab() override;

    // "Port" group
    PortList *CB_ComPort;
    QLabel *Label7;
    // "Baudrate" group
    QRadioButton *RB_Std;
    QComboBox *CB_Baud;
    static constexpr int kDefaultBaudPosition = StandardRates::positionOf(StandardRates::kDefault);
    QRadioButton *RB_User;
    QLineEdit *ED_UserBaud;
    QLabel *Label16;
    // "Schnittstelle" group
    QPushButton *Btn_ComOpen;
    QPushButton *Btn_ComCLose;
    QCheckBox *CB_Reconnect;
    // "Einstellungen merken": the settings are kept at exit and restored at
    // the next start. Unchecked at a first start.
    QCheckBox *CB_Remember;
    // "Vor dem Überschreiben fragen": a save that would replace a file, and a
    // target switch or "Load" that would drop program edits, ask first.
    // Unchecked at a first start.
    QCheckBox *CB_AskOverwrite;
    // "Definitionen (String send + receive)" group
    QLabel *Label17;
    QLineEdit *ED_EZ;
    QLabel *Label2;
    QLabel *Label15;
    QLineEdit *ED_LZ;
    QLabel *Label18;

    void RB_StdClick();
    void RB_UserClick();
    void Btn_ComOpenClick();
    void Btn_ComCLoseClick();
    void CB_ReconnectClick();
    // A lost device is waited for (Auto-Reconnect).
    bool waitingForDevice() const;

    // "Close" drops the partly received line (wired to the receive dispatcher).
    std::function<void()> onClosed;
    // Runs before "Close" or "Open" closes an open port (a running send stops).
    std::function<void()> beforeClosing;

signals:
    // The port is open again after its device came back (Auto-Reconnect).
    void reopenedByItself();
    // The user opened the port ("Open", Return in the port field).
    void openedByUser();

public:
    static QString closedText() { return QStringLiteral("Comport = closed"); }
    // While a lost device is waited for: short enough for panel 1, with the
    // whole story in the panel's tooltip and on the blinking port lamp.
    static QString waitingText(const QString &name);
    static QString waitingToolTip(const QString &name, int sinceMsecsSinceMidnight);
    // The port's tooltip after the reconnector opened the device again.
    static QString reopenedNote(const QString &name, int atMsecsSinceMidnight);
    // While several present devices fit the one that went away (none is opened).
    static QString severalFitText(const QString &name, int count);
    static QString severalFitToolTip(const QString &name, int count);

private:
    void markClosed();
    void markOpen(const QString &name);
    void portLost();

    PortReconnect *reconnect_;
    std::unique_ptr<WaitingLamp> waitingLamp_;
    QString openedBaudText_; // the baud text of the last successful "Open"

    TComPortN &ComPort;
    TLedCheck &LED_Comport;
    TStatusBar &StatusBar;
};
