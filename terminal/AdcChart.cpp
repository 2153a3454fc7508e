// SPDX-License-Identifier: MIT
#include "terminal/AdcChart.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <QPaintEvent>

#include "terminal/TerminalProtocol.h"

namespace {
constexpr int kLeft = 40, kRight = 8, kTop = 22, kBottom = 18;
constexpr int kGridSeconds = 10;
constexpr int kValueSteps[] = {0, 1024, 2048, 3072, 4095};

// Sixteen colours that can be told apart on a light background.
constexpr QRgb kColours[AdcChart::kChannels] = {
    0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd, 0x8c564b, 0xe377c2, 0x17becf,
    0x7f7f7f, 0xbcbd22, 0x000080, 0x800000, 0x008080, 0x808000, 0x4b0082, 0xff1493,
};
} // namespace

AdcChart::AdcChart(QWidget *parent)
    : QWidget(parent), throttle_(new FrameThrottle([this] { frame(); }, this, kFrames))
{
    setObjectName(QStringLiteral("ADC_Chart"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("ADC-Verlauf der letzten 60 s"));
    line_.reserve(4096);
}

QColor AdcChart::channelColour(int channel) { return QColor(kColours[size_t(channel) % kChannels]); }

void AdcChart::addValue(int channel, int value, qint64 atMs)
{
    history_.add(channel, atMs, value);
    if (channel >= 0 && channel < kChannels && shown_[size_t(channel)])
        throttle_->request();
}

void AdcChart::breakLine(int channel)
{
    history_.addGap(channel, now());
}

void AdcChart::setChannelShown(int channel, bool shown)
{
    if (channel < 0 || channel >= kChannels || shown_[size_t(channel)] == shown)
        return;
    shown_[size_t(channel)] = shown;
    backgroundStale_ = stripStale_ = true; // the legend and the lines change
    throttle_->request();
}

void AdcChart::frame()
{
    // Off screen nothing is drawn; showEvent brings the chart up to date.
    // Only the plot moves, unless the legend changed.
    if (isVisible())
        update(backgroundStale_ ? rect() : plotArea());
}

void AdcChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    update();
}

bool AdcChart::anythingInSight(qint64 nowMs) const
{
    for (int c = 0; c < kChannels; ++c)
        if (shown_[size_t(c)] && history_.hasSamples(c, nowMs))
            return true;
    return false;
}

QMargins AdcChart::scaleRoom() const
{
    // Room for the scale's widest label at the left, a line of text under the
    // area (the last half of "0 s" beyond its right end) and the legend above
    // it, at whatever font the chart has.
    const QFontMetrics fm(font());
    return {qMax(kLeft, fm.horizontalAdvance(QStringLiteral("4095")) + 8), qMax(kTop, fm.height() + 8),
            qMax(kRight, fm.horizontalAdvance(QStringLiteral("0 s")) / 2 + 4), qMax(kBottom, fm.height() + 4)};
}

QSize AdcChart::minimumSizeHint() const
{
    const QMargins room = scaleRoom();
    return {200, room.top() + room.bottom() + 40};
}

QRect AdcChart::plotArea() const { return rect().marginsRemoved(scaleRoom()); }

void AdcChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    backgroundStale_ = stripStale_ = true;
}

void AdcChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange)
        backgroundStale_ = true;
}

void AdcChart::drawBackground()
{
    backgroundStale_ = false;
    const qreal dpr = devicePixelRatioF();
    background_ = QPixmap(size() * dpr);
    background_.setDevicePixelRatio(dpr);
    QPainter p(&background_);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const QRect area = plotArea();
    if (area.width() < 2 || area.height() < 2)
        return;
    const QFontMetrics fm(font());

    // The scales at the left and the bottom (the grid is drawn with the lines).
    const double yScale = double(area.height() - 1) / kMaximum;
    p.setPen(palette().color(QPalette::Text));
    for (int v : {0, 2048, 4095}) {
        const int y = area.bottom() - int(v * yScale + 0.5);
        p.drawText(QRect(0, y - fm.height() / 2, area.left() - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v));
    }
    for (int s = 0; s <= 60; s += kGridSeconds * 2) {
        const int x = area.left() + int(double(area.width() - 1) * (60 - s) / 60 + 0.5);
        const QString label = s == 0 ? QStringLiteral("0 s") : QStringLiteral("-%1 s").arg(s);
        const int half = fm.horizontalAdvance(label) / 2 + 2;
        p.drawText(QRect(x - half, area.bottom() + 2, 2 * half, fm.height()), Qt::AlignHCenter | Qt::AlignTop, label);
    }
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(area.adjusted(0, 0, -1, -1));

    // Legend: the shown channels' names in their colours.
    p.setPen(palette().color(QPalette::Text));
    int x = area.left();
    for (int c = 0; c < kChannels; ++c) {
        if (!shown_[size_t(c)])
            continue;
        const QString name = TerminalProtocol::channelCaption(c);
        p.fillRect(x, 6, 10, 10, channelColour(c));
        p.drawText(x + 13, 4 + fm.ascent(), name); // within the room above the area
        x += 13 + fm.horizontalAdvance(name) + 10;
    }
}

void AdcChart::clearStripColumns(int from, int to)
{
    // The ground with the value steps' grid lines, which stay in place as
    // the picture moves (the time grid is drawn over it at each redraw).
    const QRgb ground = palette().color(QPalette::Base).rgb();
    const QRgb grid = palette().color(QPalette::Midlight).rgb();
    std::array<int, std::size(kValueSteps)> gridRows{};
    for (size_t i = 0; i < gridRows.size(); ++i)
        gridRows[i] = stripY(kValueSteps[i]);
    for (int y = 0; y < strip_.height(); ++y) {
        const bool onGrid = std::find(gridRows.begin(), gridRows.end(), y) != gridRows.end();
        auto *row = reinterpret_cast<QRgb *>(strip_.scanLine(y));
        std::fill(row + from, row + to, onGrid ? grid : ground);
    }
}

int AdcChart::stripX(qint64 ms) const
{
    return strip_.width() - 1 - int(std::floor((stripEndMs_ - double(ms)) / msPerPixel_));
}

int AdcChart::stripY(int value) const
{
    return strip_.height() - 1 - int(qBound(0, value, kMaximum) * double(strip_.height() - 1) / kMaximum + 0.5);
}

void AdcChart::redrawStrip(qint64 nowMs)
{
    stripStale_ = false;
    const QRect area = plotArea().adjusted(1, 1, -1, -1);
    if (strip_.size() != area.size())
        strip_ = QImage(area.size(), QImage::Format_RGB32); // opaque: copied, not blended
    clearStripColumns(0, strip_.width());
    stripEndMs_ = double(nowMs);
    msPerPixel_ = double(AdcHistory::kWindowMs) / qMax(1, strip_.width() - 1);
    QPainter p(&strip_);
    // Answers that fall on one pixel column are drawn as their lowest and
    // highest value there, so the whole minute costs no more than the width.
    for (int c = 0; c < kChannels; ++c) {
        drawnAny_[size_t(c)] = false;
        penUp_[size_t(c)] = false;
        if (!shown_[size_t(c)])
            continue;
        p.setPen(QPen(channelColour(c), 1)); // one pixel, no smoothing: the painter's fastest lines
        line_.clear();
        auto drawSegment = [&] {
            if (line_.size() == 1)
                p.drawPoint(line_.first());
            else if (line_.size() > 1)
                p.drawPolyline(line_);
            line_.clear();
        };
        int column = INT_MIN;
        int low = 0, high = 0, last = 0; // pixel rows: the lowest value has the largest y
        auto flushColumn = [&] {
            if (column == INT_MIN)
                return;
            line_.append(QPoint(column, low));
            if (high != low)
                line_.append(QPoint(column, high));
            if (last != high)
                line_.append(QPoint(column, last));
        };
        history_.forEach(c, nowMs, [&](qint64 ms, int value) {
            drawnUpTo_[size_t(c)] = ms;
            drawnAny_[size_t(c)] = true;
            if (value == AdcHistory::kGap) { // the line breaks here
                flushColumn();
                drawSegment();
                column = INT_MIN;
                penUp_[size_t(c)] = true;
                return;
            }
            penUp_[size_t(c)] = false;
            const int x = stripX(ms);
            const int y = stripY(value);
            drawnValue_[size_t(c)] = value;
            if (x != column) {
                flushColumn();
                column = x;
                low = high = last = y;
                return;
            }
            low = qMax(low, y);
            high = qMin(high, y);
            last = y;
        });
        flushColumn();
        drawSegment();
    }
}

void AdcChart::advanceStrip(qint64 nowMs)
{
    // Move the picture left by the whole pixels the time moved on.
    const int shift = int(std::floor((double(nowMs) - stripEndMs_) / msPerPixel_));
    if (shift >= strip_.width() || shift < 0)
        return redrawStrip(nowMs);
    if (shift > 0) {
        const int keep = strip_.width() - shift;
        const qsizetype pixel = sizeof(QRgb);
        for (int y = 0; y < strip_.height(); ++y) {
            uchar *row = strip_.scanLine(y);
            std::memmove(row, row + shift * pixel, size_t(keep * pixel));
        }
        clearStripColumns(keep, strip_.width());
        stripEndMs_ += shift * msPerPixel_;
    }
    // Then draw the answers that came since, up to the new right edge; later
    // ones wait for the next redraw.
    QPainter p(&strip_);
    const qint64 edge = qint64(std::floor(stripEndMs_));
    for (int c = 0; c < kChannels; ++c) {
        if (!shown_[size_t(c)])
            continue;
        p.setPen(QPen(channelColour(c), 1));
        const qint64 from = drawnAny_[size_t(c)] ? drawnUpTo_[size_t(c)] + 1 : nowMs - AdcHistory::kWindowMs;
        history_.forEachFrom(c, from, nowMs, [&](qint64 ms, int value) {
            if (ms > edge)
                return;
            if (value == AdcHistory::kGap) {
                drawnUpTo_[size_t(c)] = ms;
                drawnAny_[size_t(c)] = true;
                penUp_[size_t(c)] = true;
                return;
            }
            const QPoint to(stripX(ms), stripY(value));
            if (drawnAny_[size_t(c)] && !penUp_[size_t(c)])
                p.drawLine(QPoint(stripX(drawnUpTo_[size_t(c)]), stripY(drawnValue_[size_t(c)])), to);
            else
                p.drawPoint(to);
            drawnUpTo_[size_t(c)] = ms;
            drawnValue_[size_t(c)] = value;
            drawnAny_[size_t(c)] = true;
            penUp_[size_t(c)] = false;
        });
    }
}

void AdcChart::paintEvent(QPaintEvent *event)
{
    ++paints_;
    const qint64 nowMs = now();
    if (backgroundStale_)
        drawBackground();
    QPainter p(this);
    const QRect area = plotArea().adjusted(1, 1, -1, -1);
    const bool plot = area.width() >= 2 && area.height() >= 2;
    // The strip covers the plot: the background is copied only around it.
    const qreal dpr = background_.devicePixelRatio();
    for (const QRect &r : plot ? event->region().subtracted(QRegion(area)) : event->region())
        p.drawPixmap(r, background_, QRectF(r.topLeft() * dpr, r.size() * dpr));
    if (!plot)
        return;
    if (stripStale_ || strip_.size() != area.size())
        redrawStrip(nowMs);
    else
        advanceStrip(nowMs);
    p.drawImage(area.topLeft(), strip_);
    p.setPen(QPen(palette().color(QPalette::Midlight), 0, Qt::DotLine));
    for (int sec = kGridSeconds; sec < 60; sec += kGridSeconds) {
        const int x = area.left() + int(double(area.width() - 1) * (60 - sec) / 60 + 0.5);
        p.drawLine(x, area.top(), x, area.bottom());
    }

    // While values are in sight the chart moves on with the time.
    if (anythingInSight(nowMs))
        throttle_->request();
}
