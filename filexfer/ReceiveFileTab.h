// SPDX-License-Identifier: MIT
#pragma once
// The "Receive-File" tab: every received byte, while enabled, goes into a
// capture buffer and a hex listing, cut into blocks at an end byte or a pause;
// the capture can be cleared and saved as text or binary. While a block is
// arriving the listing is hidden, and its place tells how many bytes the
// block holds so far.

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "filexfer/HexCapture.h"
#include "link/RxSink.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class HexListView;
class FrameThrottle;
class TFileDialog;

class ReceiveFileTab : public QWidget, public RxByteSink {
    Q_OBJECT
public:
    ReceiveFileTab(TFileDialog &saveDialog, QWidget *parent = nullptr);
    ~ReceiveFileTab() override;

    // "File"
    QGroupBox *GroupBox15;
    HexListView *RFile;
    // In RFile's place while it is hidden: the block being received.
    QLabel *Label_RFBlock;
    QCheckBox *CB_RF_en;
    QPushButton *Btn_CF_CLR;
    // "Receive": "Save" and "Endekennung"
    QGroupBox *GroupBox16;
    QGroupBox *GroupBox18;
    QRadioButton *RB_FT;
    QPushButton *BtnSave;
    QRadioButton *RB_FB;
    QGroupBox *GroupBox17;
    QRadioButton *RB_End_B;
    QLineEdit *EndbyteR;
    QLabel *Label14;
    QRadioButton *RB_End_T;

    void captureByte(unsigned char b);
    void flushCapture();
    // Reception: every byte while "enable" is checked; in the pause mode
    // ("Timeout") a pause in the data ends the block.
    void takeByte(unsigned char b) override { captureByte(b); }
    // A stretch at once, as captureByte() byte after byte: the end byte is
    // looked for with one scan, the listing grows by whole lines, and the
    // list is shown or hidden once, as the last byte leaves it.
    void takeBytes(QByteArrayView bytes, qsizetype *taken) override;
    bool endsBlocksAtPause() const override;
    void pauseEnded() override { flushCapture(); }
    void Btn_CF_CLRClick();
    void BtnSaveClick();
    void startupDefaults();

    // The captured bytes with their listing, the pending line and its count.
    const HexCapture &rfCapture() const { return *rfCapture_; }
    QString rfHexLine() const { return QString::fromLatin1(rfCapture_->pendingLine()); }
    int rfByteCount() const { return rfCapture_->pendingCount(); }

private:
    // Past the spill pool's hard limit the capture's oldest bytes go, unless
    // a save still reads it: the save keeps what it writes until it ends.
    void letOldestGo();
    void convertEndByte();
    void showBlockNote(bool listShown);
    void updateBlockNote();

    TFileDialog &SaveDialog1;
    SpillPool &pool_; // of the context the tab was made in
    std::shared_ptr<HexCapture> rfCapture_; // shared with a running save
    FrameThrottle *blockNoteUpdate_;
    // EndbyteR's text and its conversion, renewed at every change of the text:
    // the same as converting it anew for every byte, without the cost.
    QString endText_;
    std::optional<int> endNumber_;
};
