// SPDX-License-Identifier: MIT
#include "filexfer/HexListView.h"

#include <QStringList>

#include "filexfer/HexListing.h"

HexListView::HexListView(const QString &name, const HexLines &lines, QWidget *parent)
    : TLineView(name, parent), lines_(&lines)
{
    // A hidden list leaves its place empty; the controls around it stay put.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    visibility_ = new FrameThrottle([this] { applyVisibility(); }, this);
    setSource(this);
}

qint64 HexListView::count() const { return lines_->lineCount() - lines_->firstLine(); }

QString HexListView::line(qint64 i) const { return QString::fromLatin1(lines_->line(lines_->firstLine() + i)); }

QStringList HexListView::lines() const
{
    QStringList all;
    all.reserve(qsizetype(count()));
    for (qint64 i = 0; i < count(); ++i)
        all.append(line(i));
    return all;
}

void HexListView::setListShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    visibility_->request();
}

void HexListView::applyVisibility()
{
    // flush() can come here ahead of the frame; the request still waiting is then no longer
    // needed.
    visibility_->cancel();
    // The widget is already as wanted, as when a show and a hide fall within one frame. Leaving
    // here keeps shownChanged to real changes.
    if (isHidden() != shown_)
        return;
    setVisible(shown_);
    emit shownChanged(shown_);
}

void HexListView::flush()
{
    TLineView::flush();
    applyVisibility();
}

qint64 HexListView::rowCount() const { return count(); }

QString HexListView::rowText(qint64 row) const { return line(row); }

int HexListView::maxRowLength() const { return lines_->maxLineLength(); }

QByteArray HexListView::rowLatin1(qint64 row) const { return lines_->line(lines_->firstLine() + row); }
