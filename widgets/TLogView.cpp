// SPDX-License-Identifier: MIT
#include "widgets/TLogView.h"

#include <algorithm>
#include <optional>

#include "store/StoreContext.h"
#include "widgets/WidgetsContext.h"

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

// The rows a log held at the click, each + CR LF; a reader of the log's
// lines for as long as it writes them.
class TLogView::RowsSnapshot : public SnapshotSave::Source {
public:
    RowsSnapshot(std::shared_ptr<SharedLines> lines, std::shared_ptr<const LineRows> rows)
        : lines_(std::move(lines)), rows_(std::move(rows)), count_(rows_->count()),
          cursor_(lines_->store(), *rows_, 0), held_(lines_->hold([rows = rows_](std::vector<LineStore::Range> &keep) {
              const std::vector<LineStore::Range> shown = rows->lineRanges();
              keep.insert(keep.end(), shown.begin(), shown.end());
          }))
    {
    }
    QString unit() const override { return QStringLiteral("Zeilen"); }
    qint64 total() const override { return count_; }
    qint64 done() const override { return cursor_.index(); }
    void produce(QByteArray &out, qint64 maxBytes) override
    {
        QByteArrayView text;
        while (out.size() < maxBytes && cursor_.index() < count_ && cursor_.next(&text)) {
            out.append(text);
            out.append("\r\n", 2);
        }
    }

private:
    std::shared_ptr<SharedLines> lines_;
    std::shared_ptr<const LineRows> rows_;
    qint64 count_;
    Cursor cursor_;
    SharedLines::Handle held_;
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
    : TLineView(name, parent), pool_(StoreContext::current().spillPool()),
      lines_(std::make_shared<SharedLines>(pool_)), rows_(std::make_shared<LineRows>(pool_))
{
    setSource(this);
    holdLines();
}

TLogView::~TLogView() = default;

void TLogView::holdLines()
{
    held_ = lines_->hold(
        [this](std::vector<LineStore::Range> &keep) {
            const std::vector<LineStore::Range> shown = rows_->lineRanges();
            keep.insert(keep.end(), shown.begin(), shown.end());
        },
        [this](qint64 first) { dropRowsBefore(first); });
}

void TLogView::dropRowsBefore(qint64 first)
{
    const qint64 shownFirst = rows_->firstLine();
    if (shownFirst < 0 || shownFirst >= first) // (a save kept the lines: they went from the log before)
        return;
    // New rows: a save reading the old ones keeps them and their lines.
    std::shared_ptr<LineRows> later;
    try {
        later = std::make_shared<LineRows>(pool_);
        later->addRowsFrom(*rows_, first);
    } catch (const std::bad_alloc &) { // the rows stay, and the lines they show
        return;
    }
    rows_ = std::move(later);
    cursor_.reset();
    sourceReset();
}

void TLogView::showLinesOf(std::shared_ptr<SharedLines> lines)
{
    held_ = {};
    cursor_.reset();
    lines_ = std::move(lines);
    holdLines();
}

void TLogView::rowsAppended()
{
    if (cursor_)
        cursor_.reset(); // it reads the rows as they were
    rowsChanged(true);
}

void TLogView::clear()
{
    cursor_.reset();
    if (rows_.use_count() > 1) // a save reads these rows still: they are its own now
        rows_ = std::make_shared<LineRows>(pool_);
    else
        rows_->clear();
    maxLength_ = 0;
    // The lines the other logs and the running saves still show stay.
    lines_->release();
    sourceReset();
}

QByteArrayView TLogView::rowView(qint64 row) const
{
    if (!cursor_ || cursor_->index() != row || cursorReleases_ != lines_->releases()) {
        cursor_ = std::make_unique<Cursor>(lines_->store(), *rows_, row);
        cursorReleases_ = lines_->releases();
    }
    QByteArrayView text;
    cursor_->next(&text);
    return text;
}

QString TLogView::rowText(qint64 row) const { return QString::fromLatin1(rowView(row)); }

QString TLogView::rowPart(qint64 row, qint64 from, int n) const
{
    const LineRows::Row shown = rows_->at(row);
    if (shown.line < 0)
        return QString::fromLatin1(LineStore::formatTimeStamp(shown.stamp)).mid(qsizetype(qMin<qint64>(from, 64)), n);
    return QString::fromLatin1(lines_->store().part(shown.line, from, n));
}

QStringList TLogView::lines() const
{
    QStringList all;
    all.reserve(qsizetype(count()));
    Cursor cursor(lines_->store(), *rows_, 0);
    for (QByteArrayView text; cursor.next(&text);)
        all.append(QString::fromLatin1(text));
    return all;
}

void TLogView::saveToFile(const QString &path)
{
    SnapshotSave::start(WidgetsContext::current(), path, std::make_unique<RowsSnapshot>(lines_, rows_), this);
}
