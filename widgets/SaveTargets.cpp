// SPDX-License-Identifier: MIT
#include "widgets/SaveTargets.h"

#include <QFileInfo>

// Keys running saves by canonical path, so links to one file share a key; a missing file gets its
// absolute path.
QString SaveTargets::keyOf(const QString &path)
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

void SaveTargets::end(const QString &key, const SnapshotSave *save)
{
    // An entry under this key that belongs to another save stays.
    const auto it = running_.constFind(key);
    if (it != running_.constEnd() && it.value() == save)
        running_.erase(it);
}
