// SPDX-License-Identifier: MIT
#pragma once
// A read-only multi-line log for any number of lines. Lines are kept in a
// LineStore (Latin-1, a byte of bookkeeping a line) and drawn by a
// TLineView that paints only the visible rows. Appends are stored at once
// (lines(), count() and save see them immediately) and reach the screen
// batched, at most once per frame, after which the log shows its last line.
// The lines count in the spill pool of the context the log is made in.

#include "platform/LineSink.h"
#include "platform/LineStore.h"
#include "platform/SnapshotSave.h"
#include "platform/TLineView.h"

#include <memory>
#include <optional>

class TLogView : public TLineView, private TLineSource {
    Q_OBJECT
public:
    explicit TLogView(const QString &name, QWidget *parent = nullptr);

    void appendLine(const QString &text) { appendLatin1(text.toLatin1()); }
    void appendLatin1(const QByteArray &line)
    {
        store_->append(line);
        if (sink_)
            sink_->line(line.constData(), line.size());
        rowsChanged(true);
    }
    // A line showing the time of day, kept as four bytes.
    void appendTimeStamp(int msecsSinceMidnight)
    {
        store_->appendTimeStamp(msecsSinceMidnight);
        if (sink_)
            sink_->timeStamp(msecsSinceMidnight);
        rowsChanged(true);
    }
    // Every line appended from now on also goes to sink (nullptr: none);
    // clearing the log does not concern it.
    void setSink(TLineSink *sink) { sink_ = sink; }
    // Empties the log; a save still writing its lines keeps them.
    void clear();
    qint64 count() const { return store_->count(); }
    QString line(qint64 i) const { return store_->text(i); }
    QStringList lines() const { return store_->texts(); }
    const LineStore &store() const { return *store_; }
    // Saves the lines the log holds now, each + CR LF (Latin-1), while the
    // log goes on growing (SnapshotSave); a file that cannot be created
    // throws at once, what fails later is reported when the save ends.
    void saveToFile(const QString &path);

private:
    qint64 rowCount() const override { return store_->count(); }
    QString rowText(qint64 row) const override { return store_->text(row); }
    QByteArray rowLatin1(qint64 row) const override;
    QString rowPart(qint64 row, qint64 from, int n) const override { return QString::fromLatin1(store_->part(row, from, n)); }
    int maxRowLength() const override { return store_->maxLength(); }

    SpillPool &pool_; // of the context the log was made in
    std::shared_ptr<LineStore> store_;
    // A search asks for row after row: the next one is read on from the last.
    mutable std::optional<LineStore::Reader> rowReader_;
    TLineSink *sink_ = nullptr;
};

// What a save of the store's lines writes: every line kept, each + CR LF
// (Latin-1), as the store held them when this was made.
std::unique_ptr<SnapshotSave::Source> linesSnapshot(std::shared_ptr<const LineStore> store);
