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

    // A passing text laid over the last panel and painted at once, for a
    // handler that keeps the event loop from running (a long send); the
    // panels keep their texts. An empty text takes it away.
    void showTransient(const QString &text);
    QString transientText() const;

private:
    QVector<QLabel *> panels_;
    QLabel *transient_;
};
