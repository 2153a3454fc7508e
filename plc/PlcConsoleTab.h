#pragma once
// The "SPS / uBasic" tab: a console for a PLC board and two BASIC boards:
// program editing, loading, saving and upload, interpreter commands, the
// console's own receive log and the run-state lamp.

#include <QByteArray>
#include <QWidget>

class QCheckBox;
class SerialLink;
class TFileDialog;
class TLogView;

class PlcConsoleTab : public QWidget {
    Q_OBJECT
public:
    PlcConsoleTab(SerialLink &link, TFileDialog &openDialog, TFileDialog &saveDialog, QWidget *parent = nullptr);

    QCheckBox *SPS_enable;
    TLogView *SPS_RX;

    // The status decoder: every completed received line while enabled.
    void command2(const QByteArray &line);
    void startupDefaults();

private:
    SerialLink &link_;
    TFileDialog &OpenDialog1;
    TFileDialog &SaveDialog1;
};
