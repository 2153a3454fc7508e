// SPDX-License-Identifier: MIT
#pragma once
// The strip chart of the ADC page: the last 60 s of each checked channel's
// values (0..4095), one colour per channel, named in a legend. It is fed by
// the decoded answers (no command of its own goes on the line), keeps them in
// an AdcHistory and redraws at most about 20 times a second, and not at all
// while it is not on screen. While a minute of values is in sight it moves on
// with the time, also when no answer comes.
//
// The lines are kept in an image of the plot that moves left as time passes:
// a redraw shifts it by the pixels the time moved and draws only the answers
// that came since, so its cost does not grow with the answers in sight. The
// whole minute is drawn again only when the size or the shown channels
// change.

#include <QImage>
#include <QPixmap>
#include <QPolygon>
#include <QWidget>
#include <array>

#include "base/FrameThrottle.h"
#include "base/Clock.h"
#include "terminal/AdcHistory.h"

class AdcChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChannels = AdcHistory::kChannels;
    static constexpr int kMaximum = 4095;
    // A redraw 48 ms after the last at the soonest: at most about 20 a
    // second, and about the time the strip takes to move by a pixel.
    static constexpr int kFrames = 4;

    explicit AdcChart(QWidget *parent = nullptr);

    // A decoded answer of the channel, stamped with the chart's clock, or
    // with the time it arrived on that clock (its notification's).
    void addValue(int channel, int value) { addValue(channel, value, now()); }
    void addValue(int channel, int value, qint64 atMs);
    // No answers came for a while: the channel's line does not join its last
    // value to the next one.
    void breakLine(int channel);
    // Whether the channel is drawn (its box is checked).
    void setChannelShown(int channel, bool shown);
    bool channelShown(int channel) const { return shown_[size_t(channel)]; }

    // The channel's values within the last 60 s, oldest first; a break in
    // its line is a sample of the value AdcHistory::kGap.
    QList<AdcHistory::Sample> series(int channel) const { return history_.series(channel, now()); }
    // The time of the chart: the installed clock's when the chart was made.
    qint64 now() const { return clock_.nowMs(); }

    static QColor channelColour(int channel);
    // How many times the chart was drawn (for tests of the redraw rule).
    int paintCount() const { return paints_; }

    QSize sizeHint() const override { return {600, 220}; }
    // Small enough that the window fits a screen of 540 rows (1080 at twice
    // the size): the scales' room and a strip of 40 rows.
    QSize minimumSizeHint() const override;
    // Where the lines are drawn; around it the room of the scales and the
    // legend, made for the chart's font.
    QRect plotArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void frame();
    bool anythingInSight(qint64 nowMs) const;
    QMargins scaleRoom() const;
    // The frame, grid, scales and legend, drawn again only when the size,
    // the look or the shown channels change.
    void drawBackground();
    // The lines: all of the minute, or only what is new.
    void redrawStrip(qint64 nowMs);
    void advanceStrip(qint64 nowMs);
    void clearStripColumns(int from, int to);
    int stripX(qint64 ms) const;
    int stripY(int value) const;

    AdcHistory history_;
    std::array<bool, kChannels> shown_{};
    Clock &clock_ = Clock::current();
    FrameThrottle *throttle_;
    QPixmap background_;
    bool backgroundStale_ = true;
    QImage strip_; // the plot's lines on a transparent ground
    bool stripStale_ = true;
    double stripEndMs_ = 0; // the time at the strip's right edge
    double msPerPixel_ = 1;
    std::array<qint64, kChannels> drawnUpTo_{}; // the last answer drawn, per channel
    std::array<int, kChannels> drawnValue_{};
    std::array<bool, kChannels> drawnAny_{};
    std::array<bool, kChannels> penUp_{}; // the last thing drawn was a break
    QPolygon line_; // reused by every full drawing: no allocation per frame
    int paints_ = 0;
};
