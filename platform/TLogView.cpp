// SPDX-License-Identifier: MIT
#include "platform/TLogView.h"

#include "platform/BusyProgress.h"
#include "platform/Files.h"
#include "platform/StoreContext.h"

TLogView::TLogView(const QString &name, QWidget *parent)
    : TLineView(name, parent), store_(StoreContext::current().spillPool())
{
    setSource(this);
}

void TLogView::clear()
{
    rowReader_.reset();
    store_.clear();
    sourceReset();
}

QByteArray TLogView::rowLatin1(qint64 row) const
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
    TWriteFile file(path);
    BusyProgress busy(QStringLiteral("Speichern"), store.count(), QStringLiteral("Zeilen"));
    LineStore::Reader reader(store);
    for (QByteArrayView line; reader.next(&line);) {
        file.writeLine(line);
        busy.step(reader.index());
    }
    file.close();
}
