#pragma once
// A status bar of fixed panels, each showing one centred text.

#include <QStatusBar>
#include <QVector>

class QLabel;

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    // widths: pixel width of each panel; 0 means "the rest of the bar".
    TStatusBar(const QString &name, const QVector<int> &widths, QWidget *parent = nullptr);

    int panelCount() const { return panels_.size(); }
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);
    // Shows a passing text (the progress of a long operation) in the last
    // panel and paints it at once; an empty text gives the panel back its own.
    void showProgress(const QString &text);

private:
    QVector<QLabel *> panels_;
    QString ownText_; // the last panel's text while a progress covers it
    bool showingProgress_ = false;
};
