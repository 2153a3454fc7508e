#pragma once
// The "COM-Settings" tab: port list, baud rate (standard or user defined),
// "Open" and "Close", and the fixed line definitions for reference.

#include <QWidget>
#include <functional>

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

class ComSettingsTab : public QWidget {
    Q_OBJECT
public:
    ComSettingsTab(TComPortN &port, TLedCheck &portLamp, TStatusBar &statusBar, QWidget *parent = nullptr);

    // "Port" group
    PortList *CB_ComPort;
    QLabel *Label7;
    // "Baudrate" group
    QRadioButton *RB_Std;
    QComboBox *CB_Baud;
    static constexpr int kDefaultBaudPosition = 6; // "115200 bd"
    QRadioButton *RB_User;
    QLineEdit *ED_UserBaud;
    QLabel *Label16;
    // "Schnittstelle" group
    QPushButton *Btn_ComOpen;
    QPushButton *Btn_ComCLose;
    QCheckBox *CB_Reconnect;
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

    // "Close" drops the partly received line (wired to the receive dispatcher).
    std::function<void()> onClosed;

    static QString closedText() { return QStringLiteral("Comport = closed"); }
    static QString waitingText(const QString &name) { return QString::fromUtf8("Comport = %1 / warte auf Gerät").arg(name); }
    static QString severalFitText(const QString &name, int count)
    {
        return QString::fromUtf8("Comport = %1 / warte auf Gerät: %2 Geräte passen, keines geöffnet").arg(name).arg(count);
    }

private:
    void markClosed();
    void markOpen(const QString &name);
    void portLost();

    PortReconnect *reconnect_;
    QString openedBaudText_; // the baud text of the last successful "Open"

    TComPortN &ComPort;
    TLedCheck &LED_Comport;
    TStatusBar &StatusBar;
};
