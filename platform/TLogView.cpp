// SPDX-License-Identifier: MIT
#include "platform/TLogView.h"

#include <algorithm>
#include <optional>

#include "platform/BusyProgress.h"
#include "platform/Files.h"
#include "platform/StoreContext.h"

// Reads a log's rows in order: the store lines they show and their stamps.
class TLogView::Cursor {
public:
    // Holds a reference to the log's store, not a share in it, so a cursor must be dropped before
    // the log changes to another store.
    Cursor(const TLogView &log, qint64 first) : store_(*log.store_), rows_(log.rows_, first) {}
    qint64 index() const { return rows_.index(); }
    bool next(QByteArrayView *text)
    {
        LineRows::Row row{};
        if (!rows_.next(&row))
            return false;
        if (row.line < 0) {
            // The text is built in stamp_, so the view handed out holds only until the cursor
            // reads its next stamp or is destroyed.
            LineStore::formatTimeStamp(row.stamp, stamp_);
            *text = QByteArrayView(stamp_, LineStore::kTimeStampLength);
            return true;
        }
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

TLogView::TLogView(const QString &name, QWidget *parent)
    : TLineView(name, parent),
      store_(std::make_shared<LineStore>(StoreContext::current().spillPool())),
      rows_(StoreContext::current().spillPool())
{
    setSource(this);
}

TLogView::~TLogView()
{
    // Partner links are mutual, so find meets this log in every partner's list; erase would be
    // undefined on a miss.
    for (TLogView *p : partners_)
        p->partners_.erase(std::find(p->partners_.begin(), p->partners_.end(), this));
}

void TLogView::shareLinesWith(TLogView &other)
{
    other.store_ = store_;
    // Links other with each log that already shares the store, so that every one knows all the
    // rest: if A has partner B and takes in C, B and C are linked here, A and C below. Adding
    // other to partners_ before the loop would make other its own partner.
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

void TLogView::forgetCursors()
{
    // Cursors of the partners read the same store, so they too must go before lines are taken out
    // of it.
    cursor_.reset();
    for (TLogView *p : partners_)
        p->cursor_.reset();
}

void TLogView::clear()
{
    forgetCursors();
    rows_.clear();
    maxLength_ = 0;
    // The lines the other logs still show stay; all others may go.
    std::vector<LineStore::Range> keep;
    for (const TLogView *p : partners_) {
        const std::vector<LineStore::Range> shown = p->rows_.lineRanges();
        keep.insert(keep.end(), shown.begin(), shown.end());
    }
    if (keep.empty()) {
        store_->clear();
    } else {
        // Once sorted by first line, a range can only touch or overlap the last merged one.
        std::sort(keep.begin(), keep.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<LineStore::Range> merged{keep.front()};
        for (const LineStore::Range &r : keep) {
            // last is inclusive, hence the + 1: 0-4 and 5-9 become 0-9, while 12-12 stays apart.
            // The max keeps 0-9 whole when 2-5 follows.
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
    // Reading a row leaves the cursor at the next one, so asking for rows 10, 11, 12 in turn makes
    // one cursor; any jump makes a new one.
    if (!cursor_ || cursor_->index() != row)
        cursor_ = std::make_unique<Cursor>(*this, row);
    QByteArrayView text;
    cursor_->next(&text);
    return text;
}

QString TLogView::rowText(qint64 row) const { return QString::fromLatin1(rowView(row)); }

QString TLogView::rowPart(qint64 row, qint64 from, int n) const
{
    const LineRows::Row shown = rows_.at(row);
    // A stamp row has no line in the store, so its text is formatted and cut here. The start is
    // capped before it is narrowed to qsizetype; mid returns nothing for a start past the end.
    if (shown.line < 0)
        return QString::fromLatin1(LineStore::formatTimeStamp(shown.stamp)).mid(qsizetype(qMin<qint64>(from, 64)), n);
    return QString::fromLatin1(store_->part(shown.line, from, n));
}

QStringList TLogView::lines() const
{
    QStringList all;
    all.reserve(count());
    // A cursor of its own leaves the one rowView reads on with where it was.
    Cursor cursor(*this, 0);
    for (QByteArrayView text; cursor.next(&text);)
        all.append(QString::fromLatin1(text));
    return all;
}

void TLogView::saveToFile(const QString &path) const
{
    TWriteFile file(path);
    BusyProgress busy(QStringLiteral("Speichern"), count(), QStringLiteral("Zeilen"));
    Cursor cursor(*this, 0);
    for (QByteArrayView text; cursor.next(&text);) {
        file.writeLine(text);
        busy.step(cursor.index());
    }
    file.close();
}

void saveLines(const LineStore &store, const QString &path)
{
    TWriteFile file(path);
    BusyProgress busy(QStringLiteral("Speichern"), store.count(), QStringLiteral("Zeilen"));
    // Reads the store itself and not a log's rows, so lines of every log sharing it are written.
    LineStore::Reader reader(store);
    for (QByteArrayView line; reader.next(&line);) {
        file.writeLine(line);
        busy.step(reader.index());
    }
    file.close();
}
