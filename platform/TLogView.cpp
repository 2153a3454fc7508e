#include "platform/TLogView.h"

#include "platform/BusyProgress.h"
#include "platform/SaveFile.h"

TLogView::TLogView(const QString &name, QWidget *parent) : TLineView(name, parent) { setSource(this); }

void TLogView::clear()
{
    rowReader_.reset();
    store_.clear();
    sourceReset();
}

QByteArray TLogView::rowLatin1(int row) const
{
    if (!rowReader_ || rowReader_->index() != row)
        rowReader_.emplace(store_, row);
    QByteArrayView line;
    rowReader_->next(&line);
    return line.toByteArray();
}

void TLogView::saveToFile(const QString &path) const { saveLines(store_, path); }

void saveLines(const LineStore &store, const QString &path)
{
    TSaveFile file(path);
    BusyProgress busy(QStringLiteral("Speichern"), store.count(), QStringLiteral("Zeilen"));
    LineStore::Reader reader(store);
    for (QByteArrayView line; reader.next(&line);) {
        file.write(line.data(), line.size());
        file.write("\r\n", 2);
        busy.step(reader.index());
    }
    file.commit();
}
