// SPDX-License-Identifier: MIT
#include "widgets/TLogView.h"

#include <algorithm>
#include <optional>

#include "store/StoreContext.h"

// Reads a log's rows in order: the store lines they show and their stamps.
class TLogView::Cursor {
public:
    // Store and rows are held by reference, so whoever keeps a cursor must drop it before either
    // is replaced; see forgetCursors().
    Cursor(const LineStore &store, const LineRows &rows, qint64 first) : store_(store), rows_(rows, first) {}
    qint64 index() const { return rows_.index(); }
    bool next(QByteArrayView *text)
    {
        LineRows::Row row{};
        if (!rows_.next(&row))
            return false;
        // A negative line marks a row that shows a time stamp. Its text is written into stamp_, so
        // the view returned is overwritten by the next stamp and ends with the cursor.
        if (row.line < 0) {
            LineStore::formatTimeStamp(row.stamp, stamp_);
            *text = QByteArrayView(stamp_, LineStore::kTimeStampLength);
            return true;
        }
        // Rows mostly show consecutive lines, and then the reader already stands at the right one.
        // It is opened anew only after a jump.
        if (!lines_ || lines_->index() != row.line)
            lines_.emplace(store_, row.line);
        lines_->next(text);
        return true;
    }

private:
    const LineStore &store_;
    LineRows::Reader rows_;
    std::optional<LineStore::Reader> lines_;
    char stamp_[LineStore::kTimeStampLength];
};

// The rows a log held at the click, each + CR LF.
class TLogView::RowsSnapshot : public SnapshotSave::Source {
public:
    RowsSnapshot(std::shared_ptr<const LineStore> store, std::shared_ptr<const LineRows> rows)
        : store_(std::move(store)), rows_(std::move(rows)), count_(rows_->count()), cursor_(*store_, *rows_, 0)
    {
    }
    QString unit() const override { return QStringLiteral("Zeilen"); }
    qint64 total() const override { return count_; }
    qint64 done() const override { return cursor_.index(); }
    void produce(QByteArray &out, qint64 maxBytes) override
    {
        QByteArrayView text;
        // The size is tested before each row, so the last one may pass the limit: with maxBytes
        // 100 and 95 bytes in out, a row of 20 makes it 117.
        while (out.size() < maxBytes && cursor_.index() < count_ && cursor_.next(&text)) {
            out.append(text);
            out.append("\r\n", 2);
        }
    }

private:
    std::shared_ptr<const LineStore> store_;
    std::shared_ptr<const LineRows> rows_;
    qint64 count_;
    Cursor cursor_;
};

namespace {
// The lines a store held at the click, each + CR LF.
class LinesSnapshot : public SnapshotSave::Source {
public:
    explicit LinesSnapshot(std::shared_ptr<const LineStore> store)
        : store_(std::move(store)), count_(store_->count()), reader_(*store_)
    {
    }
    QString unit() const override { return QStringLiteral("Zeilen"); }
    // Line numbers begin at origin(), and count() is the number after the last line: with an
    // origin of 200 and a count of 500, 300 lines are saved.
    qint64 total() const override { return count_ - store_->origin(); }
    qint64 done() const override { return reader_.index() - store_->origin(); }
    void produce(QByteArray &out, qint64 maxBytes) override
    {
        QByteArrayView line;
        while (out.size() < maxBytes && reader_.index() < count_ && reader_.next(&line)) {
            out.append(line);
            out.append("\r\n", 2);
        }
    }

private:
    std::shared_ptr<const LineStore> store_;
    qint64 count_;
    LineStore::Reader reader_;
};
} // namespace

std::unique_ptr<SnapshotSave::Source> linesSnapshot(std::shared_ptr<const LineStore> store)
{
    return std::make_unique<LinesSnapshot>(std::move(store));
}

TLogView::TLogView(const QString &name, QWidget *parent)
    : TLineView(name, parent), pool_(StoreContext::current().spillPool()), store_(std::make_shared<LineStore>(pool_)),
      rows_(std::make_shared<LineRows>(pool_))
{
    // The log is its own source. setSource() asks for the row count at once, so store_ and rows_
    // must exist by then.
    setSource(this);
}

TLogView::~TLogView()
{
    // Each partner lists this log in turn and would otherwise keep a dangling pointer.
    for (TLogView *p : partners_)
        p->partners_.erase(std::find(p->partners_.begin(), p->partners_.end(), this));
}

void TLogView::shareLinesWith(TLogView &other)
{
    other.store_ = store_;
    // Logs on one store all know each other. If A already shares with B and then with C, this loop
    // links B and C, and the lines after it link A and C. It must run before other joins
    // partners_, or other would be linked to itself.
    for (TLogView *p : partners_) {
        p->partners_.push_back(&other);
        other.partners_.push_back(p);
    }
    partners_.push_back(&other);
    other.partners_.push_back(this);
}

void TLogView::rowsAppended()
{
    if (cursor_)
        cursor_.reset(); // it reads the rows as they were
    rowsChanged(true);
}

// Cursors of the partners are dropped too, since they read the same store, whose lines are about
// to go.
void TLogView::forgetCursors()
{
    cursor_.reset();
    for (TLogView *p : partners_)
        p->cursor_.reset();
}

void TLogView::shownRanges(std::vector<LineStore::Range> &keep)
{
    const auto add = [&keep](const LineRows &rows) {
        const std::vector<LineStore::Range> shown = rows.lineRanges();
        keep.insert(keep.end(), shown.begin(), shown.end());
    };
    add(*rows_);
    // saving_ holds weak pointers, so a finished save frees its rows and its entry is removed
    // here.
    saving_.erase(std::remove_if(saving_.begin(), saving_.end(), [](const auto &w) { return w.expired(); }),
                  saving_.end());
    for (const std::weak_ptr<const LineRows> &w : saving_)
        if (const auto rows = w.lock())
            add(*rows);
}

void TLogView::clear()
{
    // Must come first: the cursors refer to the rows and the store that are emptied or replaced
    // below.
    forgetCursors();
    if (rows_.use_count() > 1) { // a save reads these rows still: it keeps them
        saving_.push_back(rows_);
        rows_ = std::make_shared<LineRows>(pool_);
    } else {
        rows_->clear();
    }
    maxLength_ = 0;
    // The lines this log's saves and the other logs (and their saves) still
    // show stay; all others may go.
    std::vector<LineStore::Range> keep;
    shownRanges(keep);
    for (TLogView *p : partners_)
        p->shownRanges(keep);
    if (keep.empty()) {
        // Each log of the group holds the store once. With two partners that makes 3 owners, so a
        // fourth means a save; it keeps the old store while the whole group moves to a new one.
        if (store_.use_count() > long(1 + partners_.size())) { // a save of all its lines reads it
            store_ = std::make_shared<LineStore>(pool_);
            for (TLogView *p : partners_)
                p->store_ = store_;
        } else {
            store_->clear();
        }
    } else {
        std::sort(keep.begin(), keep.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<LineStore::Range> merged{keep.front()};
        for (const LineStore::Range &r : keep) {
            // Sorted by their start, ranges that overlap or touch are joined: 0 to 4, 5 to 9 and
            // 20 to 30 become 0 to 9 and 20 to 30. The maximum covers a range lying wholly inside
            // the one before.
            if (r.first <= merged.back().last + 1)
                merged.back().last = std::max(merged.back().last, r.last);
            else
                merged.push_back(r);
        }
        store_->keepOnly(merged);
    }
    sourceReset();
}

QByteArrayView TLogView::rowView(qint64 row) const
{
    // Reading row after row reuses the cursor, which already stands at the next one. The view
    // returned holds only until the next call.
    if (!cursor_ || cursor_->index() != row)
        cursor_ = std::make_unique<Cursor>(*store_, *rows_, row);
    QByteArrayView text;
    cursor_->next(&text);
    return text;
}

QString TLogView::rowText(qint64 row) const { return QString::fromLatin1(rowView(row)); }

QString TLogView::rowPart(qint64 row, qint64 from, int n) const
{
    const LineRows::Row shown = rows_->at(row);
    // mid() returns an empty string for a start past the end of the stamp.
    if (shown.line < 0)
        return QString::fromLatin1(LineStore::formatTimeStamp(shown.stamp)).mid(qsizetype(qMin<qint64>(from, 64)), n);
    // In Latin-1 a byte is a character, so the column can serve as an offset into the line.
    return QString::fromLatin1(store_->part(shown.line, from, n));
}

QStringList TLogView::lines() const
{
    QStringList all;
    all.reserve(qsizetype(count()));
    // A cursor of its own leaves the position of cursor_ alone.
    Cursor cursor(*store_, *rows_, 0);
    for (QByteArrayView text; cursor.next(&text);)
        all.append(QString::fromLatin1(text));
    return all;
}

void TLogView::saveToFile(const QString &path)
{
    // The snapshot shares ownership of store and rows, which clear() notices by their use counts.
    SnapshotSave::start(path, std::make_unique<RowsSnapshot>(store_, rows_), this);
}
