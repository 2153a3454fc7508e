// SPDX-License-Identifier: MIT
#pragma once
// The "Send-File" tab: load any file, show its name, size and hex listing,
// and send it as raw bytes once or cyclically, with optional end bytes.
//
// A send runs while the window lives (SerialLink::startSend). A cyclic tick
// that falls due while a send runs is remembered, at most one, and sends
// when that send has ended; a tick while the error box is open sends nothing.
// A send that times out or that the user stops ends cyclic sending too.
//
// A chosen file is opened and its size checked at once; its bytes are read
// off the window's thread (FileLoad), and it replaces the file loaded before
// when they are all there. Loading another file meanwhile stops that load.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "filexfer/ExclusiveFile.h"
#include "filexfer/HexListing.h"
#include "wire/SendJob.h"
#include "base/TPrecTimer.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class FileLoad;
class HexListView;
class SerialLink;
class TFileDialog;

class SendFileTab : public QWidget {
    Q_OBJECT
public:
    SendFileTab(SerialLink &link, TFileDialog &openDialog, QWidget *parent = nullptr);

    // The cyclic send's timer (CBTime sets its interval).
    TPrecTimer Timer_Repeat{QStringLiteral("Timer_Repeat"), 50, false};
    ~SendFileTab() override;

    // "File"
    QGroupBox *GroupBox4;
    QPushButton *BtnLoad;
    QLabel *Name;
    QLineEdit *QName;
    QLabel *Bytes;
    QLineEdit *QLen;
    HexListView *QFile;
    // "Send"
    QGroupBox *GroupBox5;
    QPushButton *BtnSend;
    QCheckBox *CBRepeat;
    QComboBox *CBTime;
    QCheckBox *CBLast;
    QLineEdit *Endbyte;
    QLabel *Label8;
    QCheckBox *CBLast2;
    QLineEdit *Endbyte2;
    QLabel *Label13;

    // Enables or disables the other tabs' cyclic switches (GPIO_Cyc, ADC_Cyc).
    std::function<void(bool enabled)> setPeerCyclicEnabled;

    void BtnLoadClick();
    void BtnSendClick();
    void sendFile();
    void CBLastClick();
    void CBLast2Click();
    void CBRepeatClick();
    void CBTimeChange();
    void Timer_RepeatTimer();

    void startupDefaults();

    // The largest file that can be loaded. Its bytes are held for the
    // listing; the size is checked before any byte is read. (A serial line at
    // its highest rate needs three minutes to send this much.)
    static constexpr qint64 kMaxFileSize = qint64(16) << 20;
    static QString tooLargeMessage(const QString &path);

    // The loaded file (none before the first successful load) and its size.
    const ExclusiveFile *txFileStream() const { return txFileStream_.get(); }
    int txFileSize() const { return txFileSize_; }
    int txChunkSize() const { return txChunkSize_; }
    const HexFileListing &listing() const { return listing_; }
    // True while a chosen file is being read; the file loaded before stays
    // loaded until it is there.
    bool loading() const { return !loading_.isNull(); }

private:
    void takeLoaded(std::unique_ptr<ExclusiveFile> file, QByteArray bytes);
    void sendEnded(SendJob::Outcome outcome);

    SerialLink &link_;
    TFileDialog &OpenDialog1;

    std::shared_ptr<ExclusiveFile> txFileStream_; // shared with a running send
    int txFileSize_ = 0;
    int txChunkSize_ = 0;
    static constexpr int kTxBufferSize = 1000;
    bool lateTick_ = false; // a cyclic tick fell due while a send ran
    HexFileListing listing_;
    QPointer<FileLoad> loading_; // the load still reading, if any
};
