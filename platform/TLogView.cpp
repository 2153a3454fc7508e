// SPDX-License-Identifier: MIT
#include "platform/TLogView.h"

#include "platform/SnapshotSave.h"
#include "platform/StoreContext.h"

namespace {
// The lines a log held at the click, each + CR LF.
class LinesSnapshot : public SnapshotSave::Source {
public:
    explicit LinesSnapshot(std::shared_ptr<const LineStore> store)
        : store_(std::move(store)), count_(store_->count()), reader_(*store_)
    {
    }
    QString unit() const override { return QStringLiteral("Zeilen"); }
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
    : TLineView(name, parent), pool_(StoreContext::current().spillPool()), store_(std::make_shared<LineStore>(pool_))
{
    setSource(this);
}

void TLogView::clear()
{
    rowReader_.reset();
    if (store_.use_count() > 1) // a save reads these lines still: it keeps them
        store_ = std::make_shared<LineStore>(pool_);
    else
        store_->clear();
    sourceReset();
}

QByteArray TLogView::rowLatin1(qint64 row) const
{
    if (!rowReader_ || rowReader_->index() != row)
        rowReader_.emplace(*store_, row);
    QByteArrayView line;
    rowReader_->next(&line);
    return line.toByteArray();
}

void TLogView::saveToFile(const QString &path)
{
    SnapshotSave::start(path, linesSnapshot(store_), this);
}
