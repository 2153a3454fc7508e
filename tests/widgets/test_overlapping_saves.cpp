// SPDX-License-Identifier: MIT
// Two saves of one file that overlap: the file holds what the later click
// saved, whatever either writes and whichever would end first, also when the
// two belong to different windows' parts (tabs). The older save stops without
// a word and leaves nothing behind.

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "FileContent.h"
#include "FakeUi.h"
#include "GroundContext.h"
#include "widgets/SnapshotSave.h"
#include "widgets/UiSeam.h"

namespace {

// Runs the event loop until no save of the owners is left.
bool savesEnd(const QList<QObject *> &owners, int timeoutMs = 60000)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        bool running = false;
        for (QObject *owner : owners)
            running |= !owner->findChildren<SnapshotSave *>().isEmpty();
        if (!running)
            return true;
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

class OverlappingSavesTest : public QObject {
    Q_OBJECT
    std::optional<GroundContext> context_;
    FakeUi fake_;

private slots:
    void init()
    {
        context_.emplace();
        setUi(&fake_);
        fake_.errors.clear();
    }
    void cleanup() { context_.reset(); }

    void theLastClickIsTheContent_data()
    {
        QTest::addColumn<bool>("sameOwner");
        QTest::addColumn<int>("loopMsBetween"); // how long the first one runs alone
        QTest::addColumn<bool>("throughALink");
        QTest::newRow("one owner, at once") << true << 0 << false;
        QTest::newRow("one owner, the first one writing") << true << 30 << false;
        QTest::newRow("two owners (tabs), the first one writing") << false << 30 << false;
        QTest::newRow("the same file by another path") << false << 30 << true;
    }
    void theLastClickIsTheContent()
    {
        QFETCH(bool, sameOwner);
        QFETCH(int, loopMsBetween);
        QFETCH(bool, throughALink);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        {
            QFile old(path); // the file exists, so that a link can lead to it
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old\r\n");
        }
        const QString second = throughALink ? dir.filePath(QStringLiteral("link.txt")) : path;
        if (throughALink)
            QVERIFY(QFile::link(path, second));
        QObject tabA, tabB;
        QObject &secondOwner = sameOwner ? tabA : tabB;

        const QByteArray longOne(48 << 20, 'a'); // a long save, far from done when the next one comes
        SnapshotSave::start(context_->widgets, path, textSnapshot(longOne), &tabA);
        QElapsedTimer alone;
        alone.start();
        while (alone.elapsed() < loopMsBetween)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QVERIFY(!tabA.findChildren<SnapshotSave *>().isEmpty()); // still running
        SnapshotSave::start(context_->widgets, second, textSnapshot("short\r\n"), &secondOwner);

        QVERIFY(savesEnd({&tabA, &tabB}));
        QCOMPARE(contentOf(path), QByteArray("short\r\n"));
        QVERIFY2(fake_.errors.isEmpty(), qPrintable(fake_.errorTexts().join(QLatin1Char('\n'))));
        QStringList expected{QStringLiteral("log.txt")};
        if (throughALink)
            expected << QStringLiteral("link.txt");
        expected.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), expected);
    }

    // Three in a row: the last one's, the middle one stopped as well.
    void threeSavesInARow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("program.txt"));
        QObject tab;
        SnapshotSave::start(context_->widgets, path, textSnapshot(QByteArray(32 << 20, 'a')), &tab);
        SnapshotSave::start(context_->widgets, path, textSnapshot(QByteArray(16 << 20, 'b')), &tab);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        SnapshotSave::start(context_->widgets, path, textSnapshot("third"), &tab);
        QVERIFY(savesEnd({&tab}));
        QCOMPARE(contentOf(path), QByteArray("third"));
        QVERIFY(fake_.errors.isEmpty());
    }
};

QTEST_MAIN(OverlappingSavesTest)
#include "test_overlapping_saves.moc"
