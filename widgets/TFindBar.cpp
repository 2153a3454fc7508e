// SPDX-License-Identifier: MIT
#include "widgets/TFindBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "base/Clock.h"
#include "base/Errors.h"
#include "widgets/TLineView.h"
#include "widgets/Widgets.h"

// Runs a text search over the rows of its view and shows where it stands. Return in the field
// reaches begin() through eventFilter(); begin() starts search_ and runs the first step at once,
// and continueSearch() repeats itself through the timer steps_ until there is an outcome, which
// finish() turns into a selected row or a message. Editing the text, closing the bar and a reset
// of the view's source all end a running search through cancelSearch(). The view lays the bar out,
// so open() and close() call its layoutFindBar() after the bar's visibility has changed.
TFindBar::TFindBar(TLineView &view)
    : QWidget(&view), view_(view), frames_(Clock::current().frames()),
      steps_(frames_.timer([this] { continueSearch(); }))
{
    const QString name = view.objectName();
    setObjectName(name + QStringLiteral("_FindBar"));
    setAutoFillBackground(true);
    setFont(QApplication::font()); // the view draws in a fixed-pitch font, the bar does not

    auto *label = textLabel(QStringLiteral("Suchen:"));
    field_ = new QLineEdit;
    field_->setObjectName(name + QStringLiteral("_Find"));
    field_->setClearButtonEnabled(true);
    field_->setToolTip(QStringLiteral("Enter: nächste Zeile, Umschalt+Enter: vorige Zeile, Esc: schließen"));
    label->setBuddy(field_);
    status_ = textLabel();
    status_->setObjectName(name + QStringLiteral("_FindStatus"));
    auto *closeButton = new QToolButton;
    closeButton->setObjectName(name + QStringLiteral("_FindClose"));
    closeButton->setText(QStringLiteral("×"));
    closeButton->setToolTip(QStringLiteral("Suche schließen (Esc)"));
    closeButton->setAutoRaise(true);
    closeButton->setFocusPolicy(Qt::NoFocus);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 2, 2);
    row->addWidget(label);
    row->addWidget(field_, 1);
    row->addWidget(status_, 1);
    row->addWidget(closeButton);

    field_->installEventFilter(this);
    // A running search looks for the old text, so an edit ends it. The status is cleared here as
    // well because cancelSearch() leaves the message of a finished search standing.
    connect(field_, &QLineEdit::textEdited, this, [this] {
        cancelSearch();
        status_->clear();
    });
    connect(closeButton, &QToolButton::clicked, this, &TFindBar::close);
    // Each step arms the timer for the next one, so a search that has ended leaves no step behind.
    steps_->setSingleShot(true);
    hide();
}

// Defined here because the header only declares ClockTimer, and the unique_ptr needs the whole
// type to delete it.
TFindBar::~TFindBar() = default;

const QString &TFindBar::notFoundText()
{
    static const QString text = QStringLiteral("Nicht gefunden");
    return text;
}

const QString &TFindBar::wrappedForwardText()
{
    static const QString text = QStringLiteral("Ende erreicht, oben fortgesetzt");
    return text;
}

const QString &TFindBar::wrappedBackwardText()
{
    static const QString text = QStringLiteral("Anfang erreicht, unten fortgesetzt");
    return text;
}

const QString &TFindBar::searchingText()
{
    static const QString text = QStringLiteral("Suche …");
    return text;
}

void TFindBar::open()
{
    // With the bar already open only the focus and the text selection are renewed.
    if (isHidden()) {
        show();
        view_.layoutFindBar();
    }
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void TFindBar::close()
{
    cancelSearch();
    hide();
    view_.layoutFindBar();
    view_.setFocus(Qt::OtherFocusReason);
}

void TFindBar::cancelSearch()
{
    // Asked before cancel(), so that only the text of a running search is cleared.
    const bool running = search_.running();
    search_.cancel();
    steps_->stop();
    if (running) // "Suche …" would stand for ever
        status_->clear();
}

bool TFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != field_)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Escape here is the bar's own: it closes the bar, and no shortcut of
        // the window (the one that stops a running send) takes it first.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            event->accept();
        // Only the claim on the key is made here; the key press itself follows as an event of its
        // own and closes the bar below.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (key->modifiers() & Qt::ShiftModifier)
            findPrevious();
        else
            findNext();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        if (key->matches(QKeySequence::Find)) {
            open();
            return true;
        }
        return false;
    }
}

void TFindBar::begin(LineSearch::Direction direction)
{
    // A step still waiting from an earlier search would otherwise drive the new one.
    steps_->stop();
    if (!view_.source())
        return finish(LineSearch::Outcome::NotFound);
    // finish() selects the row found, so pressing Return again goes on from that match.
    search_.start(*view_.source(), field_->text(), view_.currentRow(), direction);
    continueSearch();
}

void TFindBar::continueSearch()
{
    // Steps of about kStepMs: the rows per step follow the machine's speed,
    // at most doubling from one step to the next.
    const qint64 startMs = frames_.nowMs();
    const qint64 before = search_.examined();
    // Rows moved out of memory are read back from a file, which can fail:
    // that ends the search and goes to the error box.
    auto outcome = LineSearch::Outcome::Running;
    // Cleared only after step() has returned, so it stays true when an exception leaves the lambda
    // early.
    bool failed = true;
    guarded([&] {
        outcome = search_.step(rowsPerStep_);
        failed = false;
    });
    if (failed) {
        cancelSearch();
        status_->clear();
        return;
    }
    const qint64 rows = search_.examined() - before;
    if (rows >= kMinRowsPerStep) { // too few rows say nothing about the speed
        // 20000 rows in 4 ms would fit 50000 into 10 ms, but after a step size of 20000 the next
        // is at most 40000. A step measured as 0 ms counts as 1, which keeps the division defined.
        const qint64 fitting = rows * kStepMs / qMax<qint64>(1, frames_.nowMs() - startMs);
        rowsPerStep_ = int(qBound(qint64(kMinRowsPerStep), qMin(fitting, 2 * qint64(rowsPerStep_)),
                                  qint64(kMaxRowsPerStep)));
    }
    if (outcome != LineSearch::Outcome::Running)
        return finish(outcome);
    status_->setText(searchingText());
    steps_->start(0);
}

void TFindBar::finish(LineSearch::Outcome outcome)
{
    steps_->stop();
    using O = LineSearch::Outcome;
    switch (outcome) {
    case O::Found:
    case O::Wrapped: {
        const qint64 row = search_.foundRow();
        view_.selectRows(row, row);
        view_.ensureRowVisible(row);
        status_->setText(outcome == O::Found ? QString() : search_.backward() ? wrappedBackwardText() : wrappedForwardText());
        break;
    }
    case O::NotFound:
        status_->setText(notFoundText());
        break;
    // continueSearch() returns before calling finish() while the search is running.
    case O::Running:
        break;
    }
}
