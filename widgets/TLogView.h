// SPDX-License-Identifier: MIT
#pragma once
// A read-only multi-line log for any number of lines. Its rows (LineRows)
// show lines kept in a LineStore (Latin-1, no bookkeeping for a line of
// printable characters) and time stamps, and are drawn by a TLineView that
// paints only the visible rows. The lines are kept by a SharedLines, the
// log's own or one that other logs show too (each with its own rows), so a
// line two logs show is kept once.
// Appends are stored at once (lines(), count() and save see them
// immediately) and reach the screen batched, at most once per frame, after
// which the log shows its last line. The lines count in the spill pool of
// the context the log is made in.

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "store/LineRows.h"
#include "store/LineSink.h"
#include "store/LineStore.h"
#include "store/SharedLines.h"
#include "widgets/SnapshotSave.h"
#include "widgets/TLineView.h"

class TLogView : public TLineView, private TLineSource {
    Q_OBJECT
public:
    explicit TLogView(const QString &name, QWidget *parent = nullptr);
    ~TLogView() override;

    void appendLine(const QString &text) { appendLatin1(text.toLatin1()); }
    void appendLatin1(const QByteArray &line) { appendStored(lines_->store().append(line), line); }
    // A line that is in this log's store already (a log that shares the
    // store put it there).
    void appendStored(qint64 line, QByteArrayView latin1)
    {
        rows_->addLine(line);
        maxLength_ = int(std::max<qint64>(maxLength_, qMin<qint64>(latin1.size(), INT_MAX)));
        if (sink_)
            sink_->line(latin1.data(), latin1.size());
        rowsAppended();
    }
    // A line showing the time of day, kept with the line after it.
    void appendTimeStamp(int msecsSinceMidnight)
    {
        rows_->addTimeStamp(msecsSinceMidnight);
        maxLength_ = std::max(maxLength_, int(LineStore::kTimeStampLength));
        if (sink_)
            sink_->timeStamp(msecsSinceMidnight);
        rowsAppended();
    }
    // From now on this log shows lines kept by `lines` (which other logs may
    // show too); the log must be empty.
    void showLinesOf(std::shared_ptr<SharedLines> lines);
    SharedLines &sharedLines() { return *lines_; }
    // Every line appended from now on also goes to sink (nullptr: none);
    // clearing the log does not concern it.
    void setSink(TLineSink *sink) { sink_ = sink; }
    // Empties the log; the store keeps only what another log still shows,
    // and a save still writing the lines keeps them (SharedLines decides).
    void clear();
    qint64 count() const { return rows_->count(); }
    QString line(qint64 i) const { return rowText(i); }
    QStringList lines() const;
    const LineStore &store() const { return lines_->store(); }
    LineStore &store() { return lines_->store(); }
    // Saves the lines the log holds now, each + CR LF (Latin-1), while the
    // log goes on growing (SnapshotSave); a file that cannot be created
    // throws at once, what fails later is reported when the save ends.
    void saveToFile(const QString &path);

private:
    class Cursor;
    class RowsSnapshot;
    qint64 rowCount() const override { return rows_->count(); }
    QString rowText(qint64 row) const override;
    QByteArrayView rowView(qint64 row) const;
    QByteArray rowLatin1(qint64 row) const override { return rowView(row).toByteArray(); }
    QString rowPart(qint64 row, qint64 from, int n) const override;
    int maxRowLength() const override { return maxLength_; }
    void rowsAppended();
    // Registers this log's rows with its lines.
    void holdLines();
    // The oldest lines went (past the spill pool's hard limit): the log
    // starts at line `first`.
    void dropRowsBefore(qint64 first);

    SpillPool &pool_; // of the context the log was made in
    std::shared_ptr<SharedLines> lines_;
    std::shared_ptr<LineRows> rows_;
    SharedLines::Handle held_; // this log's rows, as a reader of lines_
    int maxLength_ = 0;
    // Painting and searching ask for row after row: the next one is read on
    // from the last, unless lines went meanwhile.
    mutable std::unique_ptr<Cursor> cursor_;
    mutable quint64 cursorReleases_ = 0;
    TLineSink *sink_ = nullptr;
};

// What a save of the store's lines writes: every line kept, each + CR LF
// (Latin-1), as the store held them when this was made.
std::unique_ptr<SnapshotSave::Source> linesSnapshot(std::shared_ptr<const LineStore> store);
