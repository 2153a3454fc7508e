// SPDX-License-Identifier: MIT
#include "filexfer/ReceiveFileTab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cstring>

#include "filexfer/HexListView.h"
#include "widgets/SnapshotSave.h"
#include "base/FrameThrottle.h"
#include "widgets/Handlers.h"
#include "base/IntConv.h"
#include "base/KError.h"
#include "store/StoreContext.h"
#include "widgets/UiSeam.h"
#include "widgets/Widgets.h"
#include "widgets/WidgetsContext.h"

namespace {
// The listing a capture held at the click, each line + CR LF.
class ListingSnapshot : public SnapshotSave::Source {
public:
    // The members are set in the order they are declared: the reader needs capture_, and first_ is
    // taken from the reader before it has moved.
    explicit ListingSnapshot(std::shared_ptr<const HexCapture> capture)
        : capture_(std::move(capture)), end_(capture_->lineCount()), reader_(*capture_), first_(reader_.row())
    {
    }
    QString unit() const override { return QStringLiteral("Zeilen"); }
    qint64 total() const override { return end_ - first_; }
    qint64 done() const override { return reader_.row() - first_; }
    void produce(QByteArray &out, qint64 maxBytes) override
    {
        char line[hexlisting::kMaxLineChars + 2];
        // The limit is tested before each line, so out may end up to 41 bytes past maxBytes: a
        // full line is 40 characters and CR LF. Lines listed after end_ was taken are left out.
        while (out.size() < maxBytes && reader_.row() < end_) {
            const int length = reader_.next(line);
            line[length] = '\r';
            line[length + 1] = '\n';
            out.append(line, length + 2);
        }
    }

private:
    // Keeps the capture alive for the save. It also raises the use count above 1, by which the tab
    // knows that it must neither drop old bytes nor clear this capture in place.
    std::shared_ptr<const HexCapture> capture_;
    qint64 end_; // the row after the last line at the click
    HexCapture::LineReader reader_;
    qint64 first_; // the first line kept
};

// The bytes a capture held at the click.
class BytesSnapshot : public SnapshotSave::Source {
public:
    explicit BytesSnapshot(std::shared_ptr<const HexCapture> capture)
        : capture_(std::move(capture)), size_(capture_->size()), first_(capture_->firstByte()), done_(first_)
    {
    }
    QString unit() const override { return QStringLiteral("Bytes"); }
    qint64 total() const override { return size_ - first_; }
    qint64 done() const override { return done_ - first_; }
    void produce(QByteArray &out, qint64 maxBytes) override
    {
        while (out.size() < maxBytes && done_ < size_) {
            qint64 length = 0;
            const char *data = capture_->piece(done_, &length);
            // Three limits meet here: the end of the chunk, the size held when the snapshot was
            // made, and the room left in out. The second matters because the last chunk goes on
            // filling while the save runs.
            length = qMin(length, qMin(size_ - done_, maxBytes - out.size()));
            out.append(data, length);
            done_ += length;
        }
    }

private:
    std::shared_ptr<const HexCapture> capture_;
    qint64 size_;
    qint64 first_; // the first byte kept
    qint64 done_;
};
} // namespace

ReceiveFileTab::ReceiveFileTab(TFileDialog &saveDialog, QWidget *parent)
    : QWidget(parent), SaveDialog1(saveDialog), pool_(StoreContext::current().spillPool()),
      rfCapture_(std::make_shared<HexCapture>(pool_))
{
    RFile = new HexListView(QStringLiteral("RFile"), *rfCapture_);
    // Comes after RFile is made, because the callback registered here resets that list.
    letOldestGo();
    Label_RFBlock = named(textLabel(), "Label_RFBlock");
    Label_RFBlock->setAlignment(Qt::AlignCenter);
    Label_RFBlock->setWordWrap(true);
    Label_RFBlock->setFrameShape(QFrame::StyledPanel);
    Label_RFBlock->hide();
    blockNoteUpdate_ = new FrameThrottle([this] { updateBlockNote(); }, this, FrameThrottle::kNumberFieldFrames);
    // The note lies under the list, in the same place.
    auto *listArea = new QWidget;
    auto *listLayout = new QGridLayout(listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(Label_RFBlock, 0, 0);
    listLayout->addWidget(RFile, 0, 0);
    CB_RF_en = named(new QCheckBox(QStringLiteral("enable")), "CB_RF_en");
    wantBytesWhileChecked(CB_RF_en);
    Btn_CF_CLR = named(new QPushButton(QStringLiteral("CLR")), "Btn_CF_CLR");
    GroupBox15 = named(new QGroupBox(QStringLiteral("File")), "GroupBox15");
    auto *fileLayout = new QVBoxLayout(GroupBox15);
    fileLayout->addWidget(listArea, 1);
    auto *bar = new QHBoxLayout;
    bar->addWidget(CB_RF_en);
    bar->addWidget(Btn_CF_CLR);
    bar->addStretch(1);
    fileLayout->addLayout(bar);

    // Each pair of radio buttons sits in a group of its own.
    RB_FT = named(new QRadioButton(QStringLiteral("Textfile")), "RB_FT");
    RB_FT->setChecked(true);
    BtnSave = named(new QPushButton(QStringLiteral("Save")), "BtnSave");
    RB_FB = named(new QRadioButton(QString::fromUtf8("Binärfile")), "RB_FB");
    GroupBox18 = named(new QGroupBox(QStringLiteral("Save")), "GroupBox18");
    auto *saveLayout = new QGridLayout(GroupBox18);
    saveLayout->addWidget(RB_FT, 0, 0);
    saveLayout->addWidget(BtnSave, 0, 1);
    saveLayout->addWidget(RB_FB, 1, 0);

    RB_End_B = named(new QRadioButton(QStringLiteral("Endbyte")), "RB_End_B");
    RB_End_B->setChecked(true);
    EndbyteR = named(new QLineEdit(QStringLiteral("13")), "EndbyteR");
    EndbyteR->setMaximumWidth(60);
    Label14 = named(textLabel(QStringLiteral("[dec]")), "Label14");
    RB_End_T = named(new QRadioButton(QStringLiteral("Timeout [100ms]")), "RB_End_T");
    GroupBox17 = named(new QGroupBox(QStringLiteral("Endekennung")), "GroupBox17");
    auto *endLayout = new QGridLayout(GroupBox17);
    endLayout->addWidget(RB_End_B, 0, 0);
    endLayout->addWidget(EndbyteR, 0, 1);
    endLayout->addWidget(Label14, 0, 2);
    endLayout->addWidget(RB_End_T, 1, 0, 1, 3);

    GroupBox16 = named(new QGroupBox(QStringLiteral("Receive")), "GroupBox16");
    auto *receiveLayout = new QVBoxLayout(GroupBox16);
    receiveLayout->addWidget(GroupBox18);
    receiveLayout->addWidget(GroupBox17);
    receiveLayout->addStretch(1);

    auto *page = new QHBoxLayout(this);
    page->addWidget(GroupBox15, 1);
    page->addWidget(GroupBox16, 0);

    // Converts the preset text "13" by hand, since textChanged is connected only below and has not
    // reported it.
    convertEndByte();
    connect(RFile, &HexListView::shownChanged, this, &ReceiveFileTab::showBlockNote);
    connect(EndbyteR, &QLineEdit::textChanged, this, [this] { convertEndByte(); });
    onClick(Btn_CF_CLR, [this] { Btn_CF_CLRClick(); });
    onClick(BtnSave, [this] { BtnSaveClick(); });
}

// The registered callback holds this tab's pointer, so it has to be withdrawn before the tab goes.
// The capture itself may live on in a running save.
ReceiveFileTab::~ReceiveFileTab() { pool_.dropsNothing(&rfCapture_->chunks()); }

// The registration is tied to the chunk store of the present capture, so it must be made again
// whenever rfCapture_ gets a new object.
void ReceiveFileTab::letOldestGo()
{
    pool_.dropsOldest(&rfCapture_->chunks(), [this](int index) {
        // A save is reading this capture, and its reader may still need the oldest chunks. The 0
        // tells that nothing went.
        if (rfCapture_.use_count() > 1)
            return qint64(0);
        const qint64 dropped = rfCapture_->dropThrough(index);
        // Every row now stands for a later line, so the list is read anew instead of only
        // extended.
        if (dropped > 0)
            RFile->linesReset();
        return dropped;
    });
}

void ReceiveFileTab::startupDefaults()
{
    // rfByteCount 0, rfHexLine empty, a new empty rfCapture.
    rfCapture_->clear();
    RFile->linesReset();
}

bool ReceiveFileTab::endsBlocksAtPause() const { return CB_RF_en->isChecked() && RB_End_T->isChecked(); }

void ReceiveFileTab::captureByte(unsigned char b)
{
    const char c = char(b);
    qsizetype taken = 0;
    takeBytes(QByteArrayView(&c, 1), &taken);
}

// Cuts the stretch after each end byte and ends a block there. With end byte 13, the bytes 65 13
// 66 give the short line "0x41,0x0D," and leave 66 pending, with the list hidden. When something
// throws, taken is the index of the byte that failed, so the caller knows how many before it were
// dealt with.
void ReceiveFileTab::takeBytes(QByteArrayView bytes, qsizetype *taken)
{
    *taken = 0;
    if (bytes.isEmpty())
        return;
    const char *const data = bytes.data();
    const qsizetype n = bytes.size();
    const qint64 linesBefore = rfCapture_->lineCount();
    bool blockEnded = false; // by the last byte taken
    // Nothing is drawn before the stretch is done: the list and the note
    // need to follow only the state it leaves, also when a byte fails.
    const auto publish = qScopeGuard([&] {
        if (rfCapture_->lineCount() != linesBefore)
            RFile->linesAdded();
        RFile->setListShown(blockEnded);
        // A waiting update reads the block's size only when it runs, so it will show these bytes
        // too.
        if (!blockNoteUpdate_->pending())
            blockNoteUpdate_->request();
    });
    const bool endByteMode = RB_End_B->isChecked();
    if (endByteMode && !endNumber_) {
        // taken stays 0 although the byte is in the capture, since it is the one that failed.
        rfCapture_->append(data, 1); // the byte is captured, then its end-byte test fails
        ::raise(notAnIntegerMessage(endText_));
    }
    int endByte = -1;
    // memchr looks at the low 8 bits only: without this range test, 269 would match byte 13.
    if (endByteMode && *endNumber_ >= 0 && *endNumber_ <= 0xFF)
        endByte = *endNumber_; // any other number matches no byte
    for (qsizetype at = 0; at < n;) {
        const void *endFound = endByte >= 0 ? std::memchr(data + at, endByte, size_t(n - at)) : nullptr;
        // One past the end byte, which belongs to the block it ends; without one, the rest of the
        // stretch is a single piece.
        const qsizetype end = endFound ? static_cast<const char *>(endFound) - data + 1 : n;
        // append may throw with part of the piece already taken in; the growth in size tells how
        // much.
        const qint64 sizeBefore = rfCapture_->size();
        try {
            rfCapture_->append(data + at, end - at);
        } catch (...) {
            *taken = at + qsizetype(rfCapture_->size() - sizeBefore);
            throw;
        }
        at = end;
        *taken = at - 1; // should the block's end fail, at the end byte
        // Set before endBlock(), so that a block whose end fails still counts as open.
        blockEnded = false;
        if (endFound) {
            // The result is not needed: if the end byte was the eighth entry, its line is already
            // listed and endBlock() returns false, yet the block has ended.
            rfCapture_->endBlock();
            blockEnded = true;
        }
    }
    *taken = n;
}

// Converts once per edit instead of once per stretch. A text that is no integer raises nothing
// here; it leaves endNumber_ empty, and takeBytes() reports endText_ when the next byte arrives.
void ReceiveFileTab::convertEndByte()
{
    endText_ = EndbyteR->text();
    endNumber_ = tryStrToInt(endText_);
}

void ReceiveFileTab::showBlockNote(bool listShown)
{
    // The note has to be visible before its text is set, because updateBlockNote() does nothing
    // while it is hidden.
    Label_RFBlock->setVisible(!listShown);
    if (!listShown)
        updateBlockNote();
}

void ReceiveFileTab::updateBlockNote()
{
    if (Label_RFBlock->isHidden())
        return;
    // Counts the whole open block, full lines included: after 20 bytes without an end byte this is
    // 20, not the 4 still pending.
    const qint64 bytes = rfCapture_->openBlockSize();
    Label_RFBlock->setText(QString::fromUtf8("Block wird empfangen: %1 %2")
                               .arg(QLocale(QLocale::German).toString(bytes))
                               .arg(bytes == 1 ? QStringLiteral("Byte") : QStringLiteral("Bytes")));
}

void ReceiveFileTab::flushCapture()
{
    // A block of 8 or 16 bytes leaves nothing pending, so no line is added here, but the list must
    // still be shown below.
    if (rfCapture_->endBlock())
        RFile->linesAdded();
    RFile->setListShown(true);
}

void ReceiveFileTab::Btn_CF_CLRClick()
{
    // The list keeps its visibility: hidden in the middle of a block, it stays
    // hidden until the next block ends. A save still writing the capture
    // keeps what it reads.
    if (rfCapture_.use_count() > 1) {
        // Has to come before the new capture is made, while the old chunk store can still be
        // reached through rfCapture_.
        pool_.dropsNothing(&rfCapture_->chunks());
        rfCapture_ = std::make_shared<HexCapture>(pool_);
        letOldestGo();
        // RFile keeps a plain pointer to its listing, and the old capture goes with the save that
        // holds it, so the list must be turned to the new one here.
        RFile->setLines(*rfCapture_);
    } else {
        // No one else holds the capture: emptied in place, it keeps its registration with the pool
        // and its address in RFile.
        rfCapture_->clear();
        RFile->linesReset();
    }
    updateBlockNote();
}

void ReceiveFileTab::BtnSaveClick()
{
    // Read once before the dialog, so the format saved is the one whose filter was offered.
    const bool text = RB_FT->isChecked();
    SaveDialog1.DefaultExt = text ? QStringLiteral(".txt") : QStringLiteral(".*");
    SaveDialog1.Filter = text ? QStringLiteral("Text-Files (*.txt)|*.txt") : QStringLiteral("All-Files (*.*)|*.*");
    if (!SaveDialog1.Execute())
        return;
    // The snapshot takes its end here, after the dialog, so what was captured up to now is
    // included. The text holds listed lines only: of 20 bytes in an open block it gets two lines
    // of 8, while the binary file gets all 20.
    if (text)
        SnapshotSave::start(WidgetsContext::current(), SaveDialog1.FileName, std::make_unique<ListingSnapshot>(rfCapture_), this);
    else
        SnapshotSave::start(WidgetsContext::current(), SaveDialog1.FileName, std::make_unique<BytesSnapshot>(rfCapture_), this);
}
