#pragma once
// A list box of hex listing lines (QFile, RFile): the lines are computed from
// the listing's bytes as they come into sight, in the fixed-pitch font, and
// never scroll on their own.
//
// The list can be shown or hidden as a whole. While it is on screen a change of
// visibility reaches the screen within a frame, so a capture that ends a block
// many thousand times a second (showing the list) and starts the next one
// (hiding it) costs a flag, not a repaint, each time; off screen, where it is
// cheap, the widget follows at once. listShown() is the state the program set.

#include <QTimer>

#include "platform/TLineView.h"

class HexLines;

class HexListView : public TLineView, private TLineSource {
    Q_OBJECT
public:
    HexListView(const QString &name, const HexLines &lines, QWidget *parent = nullptr);

    int count() const;
    QString line(int i) const;
    QStringList lines() const;

    // Lines were added at the end: the screen follows within a frame.
    void linesAdded() { rowsChanged(false); }
    // The listing was emptied or replaced.
    void linesReset() { sourceReset(); }

    void setListShown(bool shown);
    bool listShown() const { return shown_; }
    // Brings pending lines and the visibility to the screen now.
    void flush();

private:
    int rowCount() const override;
    QString rowText(int row) const override;
    int maxRowLength() const override;
    void applyVisibility();

    const HexLines &lines_;
    bool shown_ = true;
    QTimer visibilityFrame_;
};
