// SPDX-License-Identifier: MIT
// At twice the size (QT_SCALE_FACTOR=2) on a 1920×1080 screen, 960×540 in
// the window's own units: the whole window fits the screen, the status bar
// with it, also maximised, and a window size kept on a larger screen is cut
// to this one.

#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>

#include "FormFixture.h"
#include "app/SettingsStore.h"
#include "link/ComSettingsTab.h"
#include "widgets/TStatusBar.h"

namespace {
void fitsTheScreen(QWidget *window)
{
    const QRect room = window->screen()->availableGeometry();
    QVERIFY2(room.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(room.width())
                            .arg(room.height())));
}
} // namespace

class HighDpiTest : public QObject {
    Q_OBJECT
private slots:
    void theScreen()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->devicePixelRatio(), 2.0);
        QCOMPARE(screen->availableGeometry().size(), QSize(960, 540));
    }

    void theWholeWindowFits()
    {
        FormFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        fitsTheScreen(f.form.get());
        const QSize least = f.form->minimumSizeHint().expandedTo(f.form->minimumSize());
        QVERIFY2(least.width() <= 960 && least.height() <= 540,
                 qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
        f.form->showMaximized();
        QTRY_VERIFY(f.form->isMaximized());
        fitsTheScreen(f.form.get());
        const QRect bar(f.form->StatusBar->mapToGlobal(QPoint()), f.form->StatusBar->size());
        QVERIFY(f.form->screen()->availableGeometry().contains(bar));
    }

    void aKeptSizeIsCutToTheScreen()
    {
        QTemporaryDir config;
        const QString path = config.filePath(QStringLiteral("kestrel-terminal.conf"));
        {
            FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, path);
            f.form->comSettings->CB_Remember->click();
            f.form->setGeometry(0, 0, 1900, 1060); // as on a screen of that size
            f.form->close();
        }
        const std::optional<KeptSettings> kept = SettingsStore::read(path);
        QVERIFY(kept);
        FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, path);
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        QVERIFY(f.form->comSettings->CB_Remember->isChecked()); // the settings were used
        fitsTheScreen(f.form.get());
    }
};

int main(int argc, char *argv[])
{
    // One screen of 1920×1080 pixels, the window system's units twice the size.
    QTemporaryDir dir;
    const QString screens = dir.filePath(QStringLiteral("screens.json"));
    QFile json(screens);
    if (!json.open(QIODevice::WriteOnly) ||
        json.write(R"({"screens": [{"name": "Desk", "x": 0, "y": 0, "width": 1920, "height": 1080,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    json.close();
    qputenv("QT_QPA_PLATFORM", QFile::encodeName(QStringLiteral("offscreen:configfile=") + screens));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    HighDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_high_dpi.moc"
