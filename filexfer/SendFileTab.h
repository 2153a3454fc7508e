#pragma once
// The "Send-File" tab: load any file, show its name, size and hex listing,
// and send it as raw bytes once or cyclically, with optional end bytes.

#include <QWidget>
#include <functional>

class QCheckBox;
class SerialLink;
class TFileDialog;
class TPrecTimer;

class SendFileTab : public QWidget {
    Q_OBJECT
public:
    SendFileTab(SerialLink &link, TPrecTimer &repeatTimer, TFileDialog &openDialog, QWidget *parent = nullptr);

    QCheckBox *CBRepeat;

    // Enables or disables the other tabs' cyclic switches (GPIO_Cyc, ADC_Cyc).
    std::function<void(bool enabled)> setPeerCyclicEnabled;

    void startupDefaults();

private:
    SerialLink &link_;
    TPrecTimer &Timer_Repeat;
    TFileDialog &OpenDialog1;
};
