// SPDX-License-Identifier: MIT
// The reasons of the system's failures in the program's language, in the same
// words as Qt's own file errors where Qt has them; a rare one in the system's
// words.

#include <QtTest>

#include <cerrno>
#include <cstring>

#include "base/KError.h"

class SystemReasonTest : public QObject {
    Q_OBJECT
private slots:
    void reasons_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk, as Qt says it") << ENOSPC << QString::fromUtf8("Kein freier Speicherplatz auf dem Gerät vorhanden");
        QTest::newRow("no permission, as Qt says it") << EACCES << QString::fromUtf8("Zugriff verweigert");
        QTest::newRow("missing, as Qt says it")
            << ENOENT << QString::fromUtf8("Die Datei oder das Verzeichnis konnte nicht gefunden werden");
        QTest::newRow("read-only file system") << EROFS << QString::fromUtf8("Das Dateisystem ist nur lesbar");
        QTest::newRow("a device in use") << EBUSY << QString::fromUtf8("Das Gerät oder die Ressource ist belegt");
        QTest::newRow("a rare one: the system's words") << EHWPOISON << QString::fromLocal8Bit(std::strerror(EHWPOISON));
    }
    void reasons()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        QCOMPARE(systemReason(error), reason);
    }

    // None of the common ones is left in the system's (English) words.
    void theCommonOnesAreGerman()
    {
        for (int error : {ENOSPC, EACCES, ENOENT, EROFS, EIO, EBUSY, ENXIO, EPERM, EEXIST, EISDIR, ENOTDIR, EMFILE,
                          ENFILE, ENODEV, EFBIG, EDQUOT, EPIPE, ETIMEDOUT, EAGAIN, EINTR, ENOMEM, EINVAL})
            QVERIFY2(systemReason(error) != QString::fromLocal8Bit(std::strerror(error)), std::strerror(error));
    }
};

QTEST_GUILESS_MAIN(SystemReasonTest)
#include "test_system_reason.moc"
