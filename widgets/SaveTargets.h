// SPDX-License-Identifier: MIT
#pragma once
// The saves running now, by the file each writes: one file, one save. A new
// save of a file that a running save writes takes over from it, in whatever
// tab either was started: the older one stops without putting its file in
// place, so the file holds what the last click saved.

#include <QHash>
#include <QString>

class SnapshotSave;

class SaveTargets {
public:
    // The name a file is known by here: the same file by any path leads to
    // the same name (links followed where the file exists).
    static QString keyOf(const QString &path);
    // The save writing the file now, or nullptr.
    SnapshotSave *writing(const QString &key) const { return running_.value(key, nullptr); }
    // save writes the file from now on.
    void begin(const QString &key, SnapshotSave *save) { running_.insert(key, save); }
    // save has ended (nothing changes when another save writes the file now).
    void end(const QString &key, const SnapshotSave *save);

private:
    QHash<QString, SnapshotSave *> running_;
};
