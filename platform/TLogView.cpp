#include "platform/TLogView.h"

#include "platform/BusyProgress.h"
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
    BusyProgress busy(QStringLiteral("Speichern"), store.count(), QStringLiteral("Zeilen"));
    LineStore::Reader reader(store);
    for (QByteArrayView line; reader.next(&line);) {
        file.write(line.data(), line.size());
        file.write("\r\n", 2);
        busy.step(reader.index());
    }
    file.close();
}
