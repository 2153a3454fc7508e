#pragma once
// A read-only multi-line log for any number of lines. Lines are kept in a
// LineStore and drawn by a list view that paints only the visible rows.
// Appends are stored at once (lines(), count() and save see them immediately)
// and reach the screen batched, at most once per frame, after which the view
// shows the last line. Selected lines can be copied (Ctrl+C or context menu).

#include <QAbstractListModel>
#include <QListView>
#include <QTimer>

#include "platform/LineStore.h"

class TLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TLogModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const LineStore &store() const { return store_; }
    void appendLine(const QByteArray &latin1);
    void clear();
    // Tells the view about lines appended since the last call.
    void publish();
    void setCharWidth(int px) { charWidth_ = px; }
    void setRowHeight(int px) { rowHeight_ = px; }

signals:
    void published();

private:
    LineStore store_;
    int shown_ = 0; // rows the view has been told about
    int charWidth_ = 8;
    int rowHeight_ = 16;
    QTimer frame_;
};

class TLogView : public QListView {
    Q_OBJECT
public:
    explicit TLogView(const QString &name, QWidget *parent = nullptr);

    void appendLine(const QString &text) { model_->appendLine(text.toLatin1()); }
    void appendLatin1(const QByteArray &line) { model_->appendLine(line); }
    void clear() { model_->clear(); }
    int count() const { return model_->store().count(); }
    QString line(int i) const { return model_->store().text(i); }
    QStringList lines() const { return model_->store().texts(); }
    const LineStore &store() const { return model_->store(); }
    // Writes every line + CR LF (Latin-1); throws the file failures.
    void saveToFile(const QString &path) const;
    // Brings pending appends to the screen now.
    void flush() { model_->publish(); }
    QString selectedText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void copySelection() const;
    void updateMetrics();
    TLogModel *model_;
};

// Writes every line of a store + CR LF (Latin-1); throws the file failures.
void saveLines(const LineStore &store, const QString &path);
