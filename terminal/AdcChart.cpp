#include "terminal/AdcChart.h"

#include <QPainter>
#include <climits>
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

void AdcChart::addValue(int channel, int value)
{
    history_.add(channel, clock_(), value);
    if (channel >= 0 && channel < kChannels && shown_[size_t(channel)])
        throttle_->request();
}

void AdcChart::setChannelShown(int channel, bool shown)
{
    if (channel < 0 || channel >= kChannels || shown_[size_t(channel)] == shown)
        return;
    shown_[size_t(channel)] = shown;
    throttle_->request();
}

void AdcChart::frame()
{
    // Off screen nothing is drawn; showEvent brings the chart up to date.
    if (isVisible())
        update();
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

QRect AdcChart::plotArea() const { return rect().adjusted(kLeft, kTop, -kRight, -kBottom); }

void AdcChart::paintEvent(QPaintEvent *)
{
    ++paints_;
    const qint64 nowMs = clock_();
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const QRect area = plotArea();
    if (area.width() < 2 || area.height() < 2)
        return;
    const QFontMetrics fm(font());

    // Grid: the value steps and every 10 s, labelled at the left and bottom.
    p.setPen(QPen(palette().color(QPalette::Mid), 0, Qt::DotLine));
    const double yScale = double(area.height() - 1) / kMaximum;
    for (int v : kValueSteps) {
        const int y = area.bottom() - int(v * yScale + 0.5);
        p.drawLine(area.left(), y, area.right(), y);
    }
    for (int s = 0; s <= 60; s += kGridSeconds) {
        const int x = area.left() + int(double(area.width() - 1) * (60 - s) / 60 + 0.5);
        p.drawLine(x, area.top(), x, area.bottom());
    }
    p.setPen(palette().color(QPalette::Text));
    for (int v : {0, 2048, 4095}) {
        const int y = area.bottom() - int(v * yScale + 0.5);
        p.drawText(QRect(0, y - fm.height() / 2, kLeft - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v));
    }
    for (int s = 0; s <= 60; s += kGridSeconds * 2) {
        const int x = area.left() + int(double(area.width() - 1) * (60 - s) / 60 + 0.5);
        const QString label = s == 0 ? QStringLiteral("0 s") : QStringLiteral("-%1 s").arg(s);
        p.drawText(QRect(x - 30, area.bottom() + 2, 60, fm.height()), Qt::AlignHCenter | Qt::AlignTop, label);
    }
    p.drawRect(area.adjusted(0, 0, -1, -1));

    // Legend: the shown channels' names in their colours.
    int x = kLeft;
    for (int c = 0; c < kChannels; ++c) {
        if (!shown_[size_t(c)])
            continue;
        const QString name = TerminalProtocol::channelCaption(c);
        p.fillRect(x, 6, 10, 10, channelColour(c));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(x + 13, 4 + fm.ascent(), name);
        x += 13 + fm.horizontalAdvance(name) + 10;
    }

    // The series: samples that fall on one pixel column are drawn as their
    // lowest and highest value there, so a minute of a thousand answers a
    // second costs no more than the chart's width.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRect(area);
    const qint64 from = nowMs - AdcHistory::kWindowMs;
    const double xScale = double(area.width() - 1) / AdcHistory::kWindowMs;
    for (int c = 0; c < kChannels; ++c) {
        if (!shown_[size_t(c)])
            continue;
        line_.clear();
        int column = INT_MIN;
        double low = 0, high = 0, last = 0;
        auto flushColumn = [&] {
            if (column == INT_MIN)
                return;
            line_.append(QPointF(column, low));
            if (high != low)
                line_.append(QPointF(column, high));
            if (last != high)
                line_.append(QPointF(column, last));
        };
        history_.forEach(c, nowMs, [&](qint64 ms, int value) {
            const int px = area.left() + int((ms - from) * xScale);
            const double py = area.bottom() - qBound(0, value, kMaximum) * yScale;
            if (px != column) {
                flushColumn();
                column = px;
                low = high = last = py;
                return;
            }
            low = qMax(low, py); // y grows downwards: the lowest value has the largest y
            high = qMin(high, py);
            last = py;
        });
        flushColumn();
        if (line_.isEmpty())
            continue;
        p.setPen(QPen(channelColour(c), 1.5));
        if (line_.size() == 1)
            p.drawPoint(line_.first());
        else
            p.drawPolyline(line_);
    }

    // While values are in sight the chart moves on with the time.
    if (anythingInSight(nowMs))
        throttle_->request();
}
