// SPDX-License-Identifier: MIT
#include "filexfer/SendFileTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

#include "filexfer/FileLoad.h"
#include "filexfer/FileSendSource.h"
#include "filexfer/HexListView.h"
#include "link/SerialLink.h"
#include "base/Errors.h"
#include "widgets/Handlers.h"
#include "base/Intervals.h"
#include "base/KError.h"
#include "base/TPrecTimer.h"
#include "widgets/UiSeam.h"
#include "widgets/Widgets.h"

namespace {
// A read-only field with a grey background.
QLineEdit *byteField(const char *name, const char *text)
{
    auto *field = named(new QLineEdit(QLatin1String(text)), name);
    field->setMaximumWidth(60);
    return field;
}

} // namespace

SendFileTab::SendFileTab(SerialLink &link, TFileDialog &openDialog, QWidget *parent)
    : QWidget(parent), link_(link), OpenDialog1(openDialog)
{
    BtnLoad = named(new QPushButton(QStringLiteral("Load")), "BtnLoad");
    Name = named(textLabel(QStringLiteral("Name")), "Name");
    QName = greyField(QStringLiteral("QName"), QStringLiteral("- / -"));
    Bytes = named(textLabel(QStringLiteral("Bytes")), "Bytes");
    QLen = greyField(QStringLiteral("QLen"), QStringLiteral("- / -"));
    QFile = new HexListView(QStringLiteral("QFile"), listing_);

    GroupBox4 = named(new QGroupBox(QStringLiteral("File")), "GroupBox4");
    auto *fileLayout = new QVBoxLayout(GroupBox4);
    fileLayout->addWidget(BtnLoad, 0, Qt::AlignLeft);
    auto *info = new QGridLayout;
    info->addWidget(Name, 0, 0);
    info->addWidget(QName, 0, 1);
    info->addWidget(Bytes, 1, 0);
    info->addWidget(QLen, 1, 1);
    fileLayout->addLayout(info);
    fileLayout->addWidget(QFile, 1);

    BtnSend = named(new QPushButton(QStringLiteral("Send")), "BtnSend");
    CBRepeat = named(new QCheckBox(QStringLiteral("Cyclic")), "CBRepeat");
    CBTime = named(new QComboBox, "CBTime");
    CBTime->setEditable(true);
    CBTime->setInsertPolicy(QComboBox::NoInsert); // typing never adds an item
    CBTime->setCompleter(nullptr);                // the typed text is the text
    for (const Intervals::Choice &item : Intervals::kFileSender)
        CBTime->addItem(QLatin1String(item.text));
    CBTime->setCurrentIndex(-1);
    CBTime->setEditText(QStringLiteral("50ms"));
    CBLast = named(new QCheckBox(QStringLiteral("Endbyte-1")), "CBLast");
    CBLast->setChecked(true);
    Endbyte = byteField("Endbyte", "13");
    Label8 = named(textLabel(QStringLiteral("[dec]")), "Label8");
    CBLast2 = named(new QCheckBox(QStringLiteral("Endbyte-2")), "CBLast2");
    Endbyte2 = byteField("Endbyte2", "10");
    Endbyte2->setEnabled(false);
    Label13 = named(textLabel(QStringLiteral("[dec]")), "Label13");

    GroupBox5 = named(new QGroupBox(QStringLiteral("Send")), "GroupBox5");
    auto *sendLayout = new QGridLayout(GroupBox5);
    sendLayout->addWidget(BtnSend, 0, 0, 1, 3);
    sendLayout->addWidget(CBRepeat, 1, 0, 1, 3);
    sendLayout->addWidget(CBTime, 2, 0, 1, 3);
    sendLayout->addWidget(CBLast, 3, 0);
    sendLayout->addWidget(Endbyte, 3, 1);
    sendLayout->addWidget(Label8, 3, 2);
    sendLayout->addWidget(CBLast2, 4, 0);
    sendLayout->addWidget(Endbyte2, 4, 1);
    sendLayout->addWidget(Label13, 4, 2);
    sendLayout->setRowStretch(5, 1);

    auto *page = new QHBoxLayout(this);
    page->addWidget(GroupBox4, 1);
    page->addWidget(GroupBox5, 0);

    onClick(BtnLoad, [this] { BtnLoadClick(); });
    onClick(BtnSend, [this] { BtnSendClick(); });
    onCheckChange(CBRepeat, [this] { CBRepeatClick(); });
    onCheckChange(CBLast, [this] { CBLastClick(); });
    onCheckChange(CBLast2, [this] { CBLast2Click(); });
    onUserChange(CBTime, [this] { CBTimeChange(); });
    connect(&Timer_Repeat, &TPrecTimer::OnTimer, this, [this] { guarded([this] { Timer_RepeatTimer(); }); });
}

SendFileTab::~SendFileTab() = default;

void SendFileTab::startupDefaults() { txChunkSize_ = kTxBufferSize; }

QString SendFileTab::tooLargeMessage(const QString &path)
{
    return QString::fromUtf8("Datei %1 kann nicht geladen werden: Dateien über %2 MiB (%3 Bytes) "
                             "werden nicht unterstützt")
        .arg(path)
        .arg(kMaxFileSize >> 20)
        .arg(kMaxFileSize);
}

void SendFileTab::BtnLoadClick()
{
    OpenDialog1.DefaultExt = QStringLiteral(".*");
    OpenDialog1.Filter = QStringLiteral("All-Files (*.*)|*.*");
    if (!OpenDialog1.Execute())
        return;

    // Everything that can fail at once comes before the file loaded so far is
    // let go: a failure leaves it loaded, the page as it was, and a load
    // still reading goes on.
    std::unique_ptr<ExclusiveFile> file = ExclusiveFile::open(OpenDialog1.FileName);
    const qint64 size = file->size();
    if (size > kMaxFileSize)
        ::raise(tooLargeMessage(file->path()));
    // The bytes are read off the window's thread; the listing is computed
    // from them as read then, and sends read the file again. The file loaded
    // before stays loaded (and sent) until they are all there; a newer load
    // replaces a load still reading.
    auto *load = new FileLoad(std::move(file), size,
                              [this](std::unique_ptr<ExclusiveFile> loaded, QByteArray bytes) {
                                  takeLoaded(std::move(loaded), std::move(bytes));
                              },
                              this);
    if (loading_)
        loading_->cancel();
    loading_ = load;
}

void SendFileTab::takeLoaded(std::unique_ptr<ExclusiveFile> file, QByteArray bytes)
{
    loading_ = nullptr;
    txFileStream_ = std::move(file); // closes the file loaded before
    txFileSize_ = int(bytes.size());
    QFile->setListShown(false);
    listing_.setBytes(std::move(bytes));
    QFile->linesReset();
    QName->setText(QFileInfo(txFileStream_->path()).fileName());
    QLen->setText(QString::number(txFileSize_));
    QFile->setListShown(true);
}

void SendFileTab::BtnSendClick() { sendFile(); }

void SendFileTab::sendFile()
{
    if (txFileSize_ <= 0 || !txFileStream_ || !link_.portLampOn())
        return;
    // The checked states and texts as they are now, whether or not the
    // controls are enabled.
    std::vector<QString> endBytes;
    for (const auto &[box, field] : {std::pair{CBLast, Endbyte}, std::pair{CBLast2, Endbyte2}})
        if (box->isChecked())
            endBytes.push_back(field->text());
    const int chunk = qBound(1, txChunkSize_, kTxBufferSize);
    link_.startSend(QStringLiteral("Datei"),
                    std::make_unique<FileSendSource>(txFileStream_, txFileSize_, chunk, std::move(endBytes)),
                    [this](SendJob::Outcome outcome) { sendEnded(outcome); });
}

void SendFileTab::sendEnded(SendJob::Outcome outcome)
{
    if (outcome == SendJob::Outcome::TimedOut || outcome == SendJob::Outcome::Cancelled) {
        // A board that takes nothing, or the user's stop: cyclic sending ends with it.
        lateTick_ = false;
        CBRepeat->setChecked(false);
        return;
    }
    if (std::exchange(lateTick_, false)) {
        UnpromptedScope tick;
        Timer_RepeatTimer();
    }
}

void SendFileTab::CBLastClick() { Endbyte->setEnabled(CBLast->isChecked()); }

void SendFileTab::CBLast2Click() { Endbyte2->setEnabled(CBLast2->isChecked()); }

void SendFileTab::CBRepeatClick()
{
    const bool on = CBRepeat->isChecked();
    if (on) {
        Timer_Repeat.setEnabled(true);
        Timer_Repeat.setPeriodic(true);
    } else {
        Timer_Repeat.setEnabled(false);
        Timer_Repeat.setPeriodic(false);
    }
    for (QWidget *control : {static_cast<QWidget *>(CBTime), static_cast<QWidget *>(BtnSend),
                             static_cast<QWidget *>(CBLast), static_cast<QWidget *>(Endbyte)})
        control->setEnabled(!on);
    if (setPeerCyclicEnabled)
        setPeerCyclicEnabled(!on);
}

void SendFileTab::CBTimeChange()
{
    // The selected position is the item whose text is the field's text; a
    // typed text that is no item selects none and changes nothing.
    const int position = CBTime->findText(CBTime->currentText());
    if (const auto ms = Intervals::kFileSender.ms(position))
        Timer_Repeat.setInterval(*ms);
}

void SendFileTab::Timer_RepeatTimer()
{
    if (!CBRepeat->isChecked())
        return;
    if (errorBoxShowing())
        return; // no send from inside the box's loop; the next tick sends
    if (link_.sending()) {
        lateTick_ = true; // handled when the running send has ended
        return;
    }
    sendFile();
}
