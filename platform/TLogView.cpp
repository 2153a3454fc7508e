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
    for (int i = 0; i < store.count(); ++i) {
        file.writeLine(store.bytes(i));
        busy.step(i + 1);
    }
    file.close();
}
