// SPDX-License-Identifier: MIT
// Status panels: a text that fits is shown whole; a longer one shows its start
// and ends in "…" at the right; the whole text stays in the tooltip.

#include <QtTest>

#include <QLabel>
#include <QMainWindow>

#include "widgets/TStatusBar.h"

// Checks how a TStatusBar shows panel texts of different lengths. The data function supplies rows
// of panel index, text and whether the text should fit; the test then runs once per row, each time
// with a fresh window and bar. Every row checks that the stored text and the tooltip are complete,
// and rows that don't fit go on to check the shortened text.
class StatusBarTest : public QObject {
    Q_OBJECT
private slots:
    void panelsShowTheStart_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::newRow("closed") << 0 << "Comport = closed" << true;
        QTest::newRow("demo board") << 0 << "Comport = Demo-Board (simuliert) / 115200 bd" << false;
        QTest::newRow("by-id path") << 0 << "Comport = /dev/serial/by-id/usb-STMicroelectronics_STM32_STLink_0670FF48-if02 / 921600 bd"
                                    << false;
        QTest::newRow("web address") << 1 << "https://example.org/kestrel-terminal/downloads/latest" << false;
    }
    void panelsShowTheStart()
    {
        QFETCH(int, panel);
        QFETCH(QString, text);
        QFETCH(bool, fits);
        QMainWindow window;
        auto *bar = new TStatusBar(QStringLiteral("StatusBar"), {200, 200, 0});
        window.setStatusBar(bar);
        window.resize(900, 200);
        window.show();
        // The panel widths in pixels are checked below, so the window has to be on screen and laid
        // out first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        bar->setPanelText(panel, text);
        QCOMPARE(bar->panelText(panel), text);
        // Panels are indexed from 0 but their labels are named from 1: panel 0 is
        // "StatusBar_Panel1".
        auto *label = bar->findChild<QLabel *>(QStringLiteral("StatusBar_Panel%1").arg(panel + 1));
        QVERIFY(label);
        QCOMPARE(label->toolTip(), text);
        const QString shown = bar->shownText(panel);
        if (fits) {
            QCOMPARE(shown, text);
            return;
        }
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        // The ellipsis is a single QChar, so chopping one leaves just the kept start of the text.
        const QString start = shown.chopped(1);
        QVERIFY2(start.size() >= 10, qPrintable(shown));
        QVERIFY2(text.startsWith(start), qPrintable(shown));
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
        label->grab(); // paints the elided text
    }
};

QTEST_MAIN(StatusBarTest)
#include "test_status_bar.moc"
