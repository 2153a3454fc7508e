// SPDX-License-Identifier: MIT
#include "widgets/TLedCheck.h"

#include <QPainter>

namespace {
// Draws a lamp and its caption from two separate values, the state and the look. A change of
// either schedules a repaint, and sizeHint() and paintEvent() share the same measures.
constexpr int kLampW = 14;
constexpr int kLampH = 10;
constexpr int kGap = 5;
} // namespace

TLedCheck::TLedCheck(const QString &name, const QString &caption, QWidget *parent)
    : QWidget(parent), caption_(caption)
{
    setObjectName(name);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TLedCheck::setChecked(bool on)
{
    if (on == on_)
        return;
    // Kept in an amber look too, where it does not show; the lamp's colour follows it once the
    // look is Plain again.
    on_ = on;
    update();
}

void TLedCheck::setLook(Look look)
{
    if (look == look_)
        return;
    look_ = look;
    update();
}

QSize TLedCheck::sizeHint() const
{
    const QFontMetrics fm(font());
    // A caption 40 pixels wide in a font 16 pixels high gives 14 + 5 + 40 + 2 = 61 by 18; the lamp
    // then starts at (18 - 10) / 2 = 4.
    return {kLampW + kGap + fm.horizontalAdvance(caption_) + 2, qMax(kLampH, fm.height()) + 2};
}

void TLedCheck::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int top = (height() - kLampH) / 2;
    switch (look_) {
    case Look::Plain:
        p.setPen(QColor(0, 60, 0));
        p.setBrush(on_ ? QColor(0, 255, 0) : QColor(0, 100, 0));
        break;
    case Look::AmberBright:
        p.setPen(QColor(90, 60, 0));
        p.setBrush(QColor(255, 176, 0));
        break;
    case Look::AmberDim:
        p.setPen(QColor(90, 60, 0));
        p.setBrush(QColor(120, 80, 0));
        break;
    }
    p.drawRect(0, top, kLampW, kLampH);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(kLampW + kGap, 0, width() - kLampW - kGap, height()),
               Qt::AlignVCenter | Qt::AlignLeft, caption_);
}
