// SPDX-License-Identifier: MIT
#pragma once
// A list box of hex listing lines (QFile, RFile): the lines are computed from
// the listing's bytes as they come into sight, in the fixed-pitch font, and
// never scroll on their own.
//
// The list can be shown or hidden as a whole. A capture that ends thousands of
// blocks a second shows the list at each block end and hides it at the next
// byte; only the state at the moment of drawing can be seen. listShown() is
// the state the program set, at once; the widget follows at the next frame
// (a change costs a flag, the screen is redrawn at most once per frame).

#include "base/FrameThrottle.h"
#include "widgets/TLineView.h"

class HexLines;

class HexListView : public TLineView, private TLineSource {
    Q_OBJECT
public:
    HexListView(const QString &name, const HexLines &lines, QWidget *parent = nullptr);

    qint64 count() const;
    QString line(qint64 i) const;
    QStringList lines() const;

    // Lines were added at the end: the screen follows within a frame.
    void linesAdded() { rowsChanged(false); }
    // The listing was emptied or replaced.
    void linesReset() { sourceReset(); }
    // Shows another listing in place of the one shown.
    void setLines(const HexLines &lines)
    {
        lines_ = &lines;
        linesReset();
    }

    void setListShown(bool shown);
    bool listShown() const { return shown_; }
    // Brings pending lines and the visibility to the screen now.
    void flush();

signals:
    // The widget was shown or hidden on the screen.
    void shownChanged(bool shown);

private:
    qint64 rowCount() const override;
    QString rowText(qint64 row) const override;
    QByteArray rowLatin1(qint64 row) const override;
    int maxRowLength() const override;
    void applyVisibility();

    const HexLines *lines_;
    bool shown_ = true;
    FrameThrottle *visibility_;
};
