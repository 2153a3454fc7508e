// SPDX-License-Identifier: MIT
#pragma once
// The find bar of a TLineView: a search field and a status text at the bottom
// of the view. Return selects the next row that contains the text (ignoring
// case), Shift+Return the previous one; the search wraps around and says so,
// and says when nothing matches; Escape closes the bar and gives the focus
// back to the view, and is the bar's alone (a shortcut of the window does not
// get it). Over a long source the search runs in steps, one per
// event-loop pass, so the window keeps answering; the steps and their
// measured time follow the installed clock's frames (base/Clock.h).
//
// Its widgets are named after the view: <view>_FindBar, the field <view>_Find
// and the status <view>_FindStatus.

#include <QWidget>
#include <memory>

#include "store/LineSearch.h"

class Clock;
class ClockTimer;
class QLabel;
class QLineEdit;
class TLineView;

class TFindBar : public QWidget {
    Q_OBJECT
public:
    explicit TFindBar(TLineView &view);
    ~TFindBar() override;

    QLineEdit *field() const { return field_; }
    QLabel *status() const { return status_; }
    bool searching() const { return search_.running(); }
    // Rows the running (or last) search has examined.
    int examinedRows() const { return search_.examined(); }

    // Shows the bar with the focus in the field and its text selected.
    void open();
    // Hides the bar and gives the focus back to the view.
    void close();
    void findNext() { begin(LineSearch::Direction::Forward); }
    void findPrevious() { begin(LineSearch::Direction::Backward); }
    // The view's rows went away: a running search ends without a result.
    void cancelSearch();

    static const QString &notFoundText();
    static const QString &wrappedForwardText();
    static const QString &wrappedBackwardText();
    static const QString &searchingText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void begin(LineSearch::Direction direction);
    void continueSearch();
    void finish(LineSearch::Outcome outcome);

    TLineView &view_;
    Clock &frames_;
    QLineEdit *field_;
    QLabel *status_;
    LineSearch search_;
    static constexpr qint64 kStepMs = 10;
    static constexpr int kMinRowsPerStep = 10000;
    static constexpr int kMaxRowsPerStep = 1000000;
    int rowsPerStep_ = LineSearch::kRowsPerStep;
    // One step of a long search per event-loop pass: a display's pace, on
    // the installed clock's frames.
    std::unique_ptr<ClockTimer> steps_;
};
