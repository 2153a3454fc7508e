// SPDX-License-Identifier: MIT
#include "app/SendStatus.h"

#include <QPushButton>
#include <QShortcut>

#include "link/SerialLink.h"
#include "widgets/BusyProgress.h"
#include "base/Clock.h"
#include "widgets/TStatusBar.h"

// Follows the link's send signals and shows a send in the status bar. started() arms a single-shot
// timer; refresh() draws the progress and arms it again while the link is sending, until ended()
// stops it. A progress signal merely stores the counts, so the panel is redrawn at the timer's
// pace however often the link reports. The button and Escape just ask the link to cancel; the
// display is cleared when the link reports the end.
SendStatus::SendStatus(SerialLink &link, TStatusBar &bar, QWidget &window)
    : QObject(&window), link_(link), bar_(bar)
{
    Btn_CancelSend = new QPushButton(QStringLiteral("Abbrechen"));
    Btn_CancelSend->setObjectName(QStringLiteral("Btn_CancelSend"));
    Btn_CancelSend->setFocusPolicy(Qt::NoFocus); // the focus stays where the user works
    Btn_CancelSend->hide();
    bar_.addPermanentWidget(Btn_CancelSend);
    connect(Btn_CancelSend, &QPushButton::clicked, this, [this] { link_.cancelSend(); });

    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    escape_->setContext(Qt::WindowShortcut);
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, [this] { link_.cancelSend(); });

    Clock &frames = Clock::current().frames();
    refresh_ = frames.timer([this] { refresh(); });
    refresh_->setSingleShot(true);
    noteEnd_ = frames.timer([this] { bar_.showProgress(QString()); });
    noteEnd_->setSingleShot(true);

    connect(&link_, &SerialLink::sendStarted, this, &SendStatus::started);
    connect(&link_, &SerialLink::sendProgressed, this, [this](qint64 taken, qint64 total) {
        taken_ = taken;
        total_ = total;
    });
    connect(&link_, &SerialLink::sendEnded, this, &SendStatus::ended);
    connect(&link_, &SerialLink::sendRefused, this, &SendStatus::refused);
}

SendStatus::~SendStatus() = default;

void SendStatus::started(qint64 total)
{
    // Left running, the old note's timer would fire during the new send and blank its progress.
    if (noteEnd_->isActive()) {
        noteEnd_->stop();
        bar_.showProgress(QString()); // the last send's note goes
    }
    taken_ = 0;
    total_ = total;
    refusal_.clear();
    shown_ = false;
    escape_->setEnabled(true);
    refresh_->start(kShowAfterMs);
}

void SendStatus::refresh()
{
    // Returning without a new start ends the chain of single shots.
    if (!link_.sending())
        return;
    if (!shown_) {
        shown_ = true;
        Btn_CancelSend->show();
    }
    QString text = BusyProgress::text(QStringLiteral("Senden"), taken_, total_, QStringLiteral("Bytes"));
    if (!refusal_.isEmpty())
        text += QString::fromUtf8(" – ") + refusal_;
    bar_.showProgress(text);
    refresh_->start(kRefreshMs);
}

void SendStatus::refused(const QString &note)
{
    if (!link_.sending()) { // a command line not sent: a note of its own
        showNote(note);
        return;
    }
    refusal_ = note;
    refresh(); // at once, however young the send is
}

void SendStatus::ended(SendJob::Outcome outcome, qint64 taken, qint64 total)
{
    refresh_->stop();
    escape_->setEnabled(false);
    Btn_CancelSend->hide();
    // A send that was never shown must leave the panel alone, since clearing it would wipe a text
    // that is not its own.
    const bool wasShown = std::exchange(shown_, false);
    if (outcome == SendJob::Outcome::Cancelled)
        showNote(SendJob::cancelledText(taken, total));
    else if (wasShown)
        bar_.showProgress(QString());
}

void SendStatus::showNote(const QString &note)
{
    bar_.showProgress(note);
    // If a send starts within this time, started() stops the timer and clears the note itself.
    noteEnd_->start(kNoteMs);
}
