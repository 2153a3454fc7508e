// SPDX-License-Identifier: MIT
// A file saved whole or not at all: the target changes only at the commit,
// a save dropped before it leaves the target and nothing else, and a commit
// that cannot put the new file in place fails with the target as it was.

#include <QtTest>

#include <QDir>
#include <QTemporaryDir>

#include "FileContent.h"
#include "LockedFolder.h"
#include "base/Files.h"
#include "base/KError.h"
#include "base/SaveFile.h"

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// More than the save's buffer holds, with a tail that stays in it.
QByteArray newContent()
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 700 * 1024; ++i)
        bytes += "row " + QByteArray::number(i) + '\n';
    return bytes;
}

} // namespace

class SaveCommitTest : public QObject {
    Q_OBJECT
private slots:
    void theTargetChangesOnlyAtTheCommit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("saved.txt"));
        QVERIFY(writeFile(path, "the previous file\n"));
        const QByteArray content = newContent();
        TSaveFile save(path);
        save.write(content.left(100));
        save.write(content.mid(100));
        QCOMPARE(save.written(), qint64(content.size()));
        QCOMPARE(contentOf(path), QByteArray("the previous file\n"));
        save.commit();
        QVERIFY(contentOf(path) == content);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("saved.txt")});
    }

    void aSaveDroppedBeforeItsCommitLeavesTheTarget()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("saved.txt"));
        QVERIFY(writeFile(path, "the previous file\n"));
        {
            TSaveFile save(path);
            save.write(newContent());
        }
        QCOMPARE(contentOf(path), QByteArray("the previous file\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("saved.txt")});
    }

    // Between the last write and the commit the new file loses the way to
    // its place: the commit fails, and the target is as it was.
    void aCommitThatCannotReplaceTheTargetFails_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("the folder made read-only") << "read-only";
        QTest::newRow("a folder in the file's place") << "folder";
    }
    void aCommitThatCannotReplaceTheTargetFails()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("saved.txt"));
        QVERIFY(writeFile(path, "the previous file\n"));
        TSaveFile save(path);
        save.write(newContent());
        std::unique_ptr<LockedFolder> readOnly;
        if (what == QLatin1String("read-only")) {
            readOnly = std::make_unique<LockedFolder>(dir.path());
            if (!readOnly->failure().isEmpty())
                QSKIP(qPrintable(readOnly->failure()));
        } else {
            QVERIFY(QFile::remove(path) && QDir(dir.path()).mkdir(QStringLiteral("saved.txt")));
        }
        try {
            save.commit();
            QFAIL("the commit did not fail");
        } catch (const KError &e) {
            QCOMPARE(e.message(), FileMessages::writeError());
            QVERIFY2(e.detail().startsWith(path + QStringLiteral(": ")), qPrintable(e.detail()));
        }
        if (readOnly)
            QCOMPARE(contentOf(path), QByteArray("the previous file\n"));
        else
            QVERIFY(QFileInfo(path).isDir());
    }
};

QTEST_APPLESS_MAIN(SaveCommitTest)
#include "test_save_commit.moc"
