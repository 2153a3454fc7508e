// SPDX-License-Identifier: MIT
#pragma once
// A status bar of fixed panels, each showing one centred text. A text wider
// than its panel shows its start and is cut off with "…" at the right end; the
// whole text is the panel's tooltip.

#include <QStatusBar>
#include <QVector>

class StatusPanel;

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    // widths: pixel width of each panel; 0 means "the rest of the bar".
    TStatusBar(const QString &name, const QVector<int> &widths, QWidget *parent = nullptr);

    int panelCount() const { return panels_.size(); }
    // The whole text of a panel.
    QString panelText(int index) const;
    // The panel's tooltip.
    QString panelToolTip(int index) const;
    // What the panel shows at its present width.
    QString shownText(int index) const;
    void setPanelText(int index, const QString &text);
    // A short text with a longer tooltip of its own.
    void setPanelText(int index, const QString &text, const QString &toolTip);
    // Shows a passing text (the progress of a long operation) in the last
    // panel and paints it at once; an empty text gives the panel back its own.
    void showProgress(const QString &text);

private:
    QVector<StatusPanel *> panels_;
    QString ownText_; // the last panel's text while a progress covers it
    bool showingProgress_ = false;
};
