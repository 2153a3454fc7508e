// SPDX-License-Identifier: MIT
// A file saved whole or not at all, also where no new file can be made in
// its folder: then it is refused with the reason before a byte is written,
// and the previous file stays as it was (it is never overwritten in place).
// Tests run as root, whom permission bits do not stop: the folder is made
// immutable (which stops root too, with EPERM), or the save runs as another
// user in a folder without write permission for it (EACCES).

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "FileContent.h"
#include "FoldersWithoutRoom.h"
#include "base/Files.h"
#include "base/KError.h"
#include "base/SaveFile.h"

class SaveFileTest : public QObject {
    Q_OBJECT
private slots:
    void aFolderWithoutRoomForANewFile_data()
    {
        QTest::addColumn<bool>("existed");
        QTest::addColumn<bool>("immutable");
        QTest::newRow("an existing file, no write permission") << true << false;
        QTest::newRow("a new file, no write permission") << false << false;
        QTest::newRow("an existing file, immutable folder") << true << true;
        QTest::newRow("a new file, immutable folder") << false << true;
    }
    void aFolderWithoutRoomForANewFile()
    {
        QFETCH(bool, existed);
        QFETCH(bool, immutable);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        if (existed) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("previous\r\n");
        }
        std::optional<ImmutableFolder> fixed;
        std::optional<ReadOnlyFolder> readOnly;
        if (immutable) {
            fixed.emplace(dir.path());
            if (!fixed->on())
                QSKIP("the file system here cannot make a folder immutable (FS_IOC_SETFLAGS)");
        } else {
            readOnly.emplace(dir.path(), path);
            if (!readOnly->on())
                QSKIP("cannot take the folder's write permission from this process");
        }
        QString message;
        try {
            TSaveFile save(path);
            save.write(QByteArray(1 << 20, 'x'));
            save.commit();
        } catch (const KError &e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith(FileMessages::cannotCreate(path, QString()).trimmed()), qPrintable(message));
        if (existed) {
            QVERIFY2(message.contains(QString::fromUtf8("Im Ordner kann keine neue Datei angelegt werden")),
                     qPrintable(message));
            QVERIFY2(message.contains(QString::fromUtf8("sie bleibt, wie sie war")), qPrintable(message));
        }
        QCOMPARE(contentOf(path), existed ? QByteArray("previous\r\n") : QByteArray("<no file>"));
    }

    // The same save in a folder that takes new files replaces the file.
    void aFolderWithRoomReplacesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("previous\r\n");
        }
        TSaveFile save(path);
        save.write("new\r\n");
        save.commit();
        QCOMPARE(contentOf(path), QByteArray("new\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"log.txt"});
    }
};

QTEST_GUILESS_MAIN(SaveFileTest)
#include "test_save_file.moc"
