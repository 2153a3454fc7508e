#include "platform/TLogView.h"

#include "platform/Files.h"

TLogView::TLogView(const QString &name, QWidget *parent) : TLineView(name, parent) { setSource(this); }

void TLogView::clear()
{
    store_.clear();
    sourceReset();
}

void TLogView::saveToFile(const QString &path) const { saveLines(store_, path); }

void saveLines(const LineStore &store, const QString &path)
{
    TWriteFile file(path);
    for (int i = 0; i < store.count(); ++i)
        file.writeLine(store.bytes(i));
    file.close();
}
