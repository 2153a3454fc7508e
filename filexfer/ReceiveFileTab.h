#pragma once
// The "Receive-File" tab: every received byte, while enabled, goes into a
// capture buffer and a hex listing, cut into blocks at an end byte or a pause;
// the capture can be cleared and saved as text or binary.

#include <QWidget>

class QCheckBox;
class QRadioButton;
class TFileDialog;

class ReceiveFileTab : public QWidget {
    Q_OBJECT
public:
    ReceiveFileTab(TFileDialog &saveDialog, QWidget *parent = nullptr);

    QCheckBox *CB_RF_en;
    QRadioButton *RB_End_T;

    void captureByte(unsigned char b);
    void flushCapture();
    void startupDefaults();

private:
    TFileDialog &SaveDialog1;
};
