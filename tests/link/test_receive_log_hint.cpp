// SPDX-License-Identifier: MIT
// The receive log, empty and switched off, says how to switch it on: a grey
// hint drawn in the view, never a line of the log, its save or its rows.

#include <QtTest>

#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include "FormFixture.h"
#include "link/DebugTab.h"
#include "widgets/TLogView.h"

namespace {
// Pixels of the view that are not its ground.
int drawnPixels(TLogView *log)
{
    const QImage shot = log->viewport()->grab().toImage();
    const QRgb ground = log->palette().color(QPalette::Base).rgb();
    int drawn = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            drawn += shot.pixel(x, y) != ground;
    return drawn;
}
} // namespace

class ReceiveLogHintTest : public QObject {
    Q_OBJECT
private slots:
    void hintWhileEmptyAndOff()
    {
        FormFixture f;
        DebugTab &debug = *f.form->debug;
        f.form->PC_Main->setCurrentWidget(&debug);
        TLogView *log = debug.Memo_RX;
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        QVERIFY(!debug.CB_RX_en->isChecked());
        QCOMPARE(log->emptyHint(), QString::fromUtf8("Empfang aus: „enable“ ankreuzen"));
        QVERIFY(drawnPixels(log) > 0);
        QCOMPARE(log->lines(), QStringList());
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(log);
        QVERIFY(reader);
        QCOMPARE(reader->childCount(), 0); // no row for a screen reader
        // Saved, the empty log is an empty file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rx.txt"));
        f.ui.fileAnswers << path;
        FormFixture::clickAsUser(debug.Btn_RX_Save);
        f.waitForSaves();
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray());

        // Switched on, the view is empty ground.
        FormFixture::clickAsUser(debug.CB_RX_en, Qt::LeftButton, QPoint(8, debug.CB_RX_en->height() / 2));
        QVERIFY(debug.CB_RX_en->isChecked());
        QCOMPARE(log->emptyHint(), QString());
        QTRY_COMPARE(drawnPixels(log), 0);
    }
};

QTEST_MAIN(ReceiveLogHintTest)
#include "test_receive_log_hint.moc"
