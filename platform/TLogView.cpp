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
    qint64 total() const override { return count_; }
    qint64 done() const override { return reader_.index(); }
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
    int count_;
    LineStore::Reader reader_;
};
} // namespace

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

QByteArray TLogView::rowLatin1(int row) const
{
    if (!rowReader_ || rowReader_->index() != row)
        rowReader_.emplace(*store_, row);
    QByteArrayView line;
    rowReader_->next(&line);
    return line.toByteArray();
}

void TLogView::saveToFile(const QString &path)
{
    SnapshotSave::start(path, std::make_unique<LinesSnapshot>(store_), this);
}
