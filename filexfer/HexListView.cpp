#include "filexfer/HexListView.h"

#include <QStringList>

#include "filexfer/HexListing.h"

namespace {
constexpr int kFrameMs = 16;
}

HexListView::HexListView(const QString &name, const HexLines &lines, QWidget *parent)
    : TLineView(name, parent), lines_(lines)
{
    // A hidden list leaves its place empty; the controls around it stay put.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    passEnd_.setSingleShot(true);
    passEnd_.setInterval(0);
    connect(&passEnd_, &QTimer::timeout, this, &HexListView::endOfPass);
    frame_.setSingleShot(true);
    frame_.setInterval(kFrameMs);
    connect(&frame_, &QTimer::timeout, this, &HexListView::applyVisibility);
    setSource(this);
}

int HexListView::count() const { return lines_.lineCount(); }

QString HexListView::line(int i) const { return QString::fromLatin1(lines_.line(i)); }

QStringList HexListView::lines() const
{
    QStringList all;
    all.reserve(count());
    for (int i = 0; i < count(); ++i)
        all.append(line(i));
    return all;
}

void HexListView::setListShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    const QWidget *parent = parentWidget();
    if (parent && parent->isVisible()) {
        if (!frame_.isActive())
            frame_.start();
        return;
    }
    if (!passEnd_.isActive())
        passEnd_.start();
    if (changesInPass_ < kImmediateChanges) {
        ++changesInPass_;
        applyVisibility();
    }
}

void HexListView::endOfPass()
{
    changesInPass_ = 0;
    applyVisibility();
}

void HexListView::applyVisibility()
{
    frame_.stop();
    if (isHidden() == shown_)
        setVisible(shown_);
}

void HexListView::flush()
{
    TLineView::flush();
    applyVisibility();
}

int HexListView::rowCount() const { return lines_.lineCount(); }

QString HexListView::rowText(int row) const { return QString::fromLatin1(lines_.line(row)); }

int HexListView::maxRowLength() const { return lines_.maxLineLength(); }
