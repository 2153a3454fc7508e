// SPDX-License-Identifier: MIT
// The hex listings (QFile, RFile) as tools: finding a byte with the find bar,
// and the lines and the selection as a screen reader reads them through Qt's
// accessibility interfaces.

#include <QtTest>

#include <QAccessible>
#include <QLineEdit>
#include <optional>

#include "Announcements.h"
#include "GroundContext.h"

#include "filexfer/HexListView.h"
#include "filexfer/HexListing.h"
#include "widgets/TFindBar.h"
#include "widgets/TLineViewAccessible.h"

namespace {
// Drives a hex list view with key presses and mouse clicks, then checks what the find bar selects
// and what the accessibility tree reports. Each test fills a listing, builds a view on it and
// activates the window before sending input. The context is rebuilt around each test, and
// announcements are recorded from its start. The view reads its lines from the listing, so
// linesReset() has to follow a change of the bytes.
void showActive(QWidget &w)
{
    w.resize(400, 300);
    w.show();
    w.activateWindow();
}
} // namespace

class HexListViewTest : public QObject {
    Q_OBJECT
    std::optional<GroundContext> context_;

private slots:
    void init()
    {
        // emplace() destroys a context that is still there before building the new one, so no two
        // contexts overlap.
        context_.emplace();
        recordAnnouncements();
    }
    void cleanup() { context_.reset(); }

    void findsInAHexListing()
    {
        HexFileListing listing;
        QByteArray bytes(4000, 'A');
        bytes[3001] = char(0x0D);
        listing.setBytes(bytes);
        HexListView view(QStringLiteral("QFile"), listing);
        showActive(view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(view.findBar()->field()->objectName(), QStringLiteral("QFile_Find"));
        QTest::keyClicks(view.findBar()->field(), QStringLiteral("0x0d"));
        QTest::keyClick(view.findBar()->field(), Qt::Key_Return);
        // Byte 3001 lies on row 375, because 375 * 8 = 3000, and is the second entry there. The
        // search therefore selects the whole line, not just the entry it found.
        QTRY_COMPARE(view.selectionFirst(), 3001 / 8);
        QCOMPARE(view.selectedText(), QStringLiteral("0x41,0x0D,0x41,0x41,0x41,0x41,0x41,0x41,"));
    }

    void aHexListingIsAListOfItsLines()
    {
        HexFileListing listing;
        listing.setBytes(QByteArray("ABCDEFGHIJ"));
        HexListView view(QStringLiteral("QFile"), listing);
        showActive(view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.linesReset();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&view);
        QCOMPARE(iface->role(), QAccessible::List);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("QFile"));
        QCOMPARE(rowTexts(iface),
                 (QStringList{"0x41,0x42,0x43,0x44,0x45,0x46,0x47,0x48,", "0x49,0x4A,"}));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.rowRect(1).center());
        // The click has to show up three ways: in the row's state, in the table interface and as
        // an announcement that carries the line's text.
        QVERIFY(iface->child(1)->state().selected);
        QCOMPARE(iface->tableInterface()->selectedRows(), QList<int>{1});
        QCOMPARE(announcements.last().type, QAccessible::Selection);
        QCOMPARE(announcements.last().text, QStringLiteral("0x49,0x4A,"));

        // A new listing drops the selection and the rows read before it.
        QAccessibleInterface *old = iface->child(0);
        listing.setBytes(QByteArray("Z"));
        view.linesReset();
        QVERIFY(!old->isValid());
        QCOMPARE(rowTexts(iface), QStringList{"0x5A,"});
        QCOMPARE(iface->tableInterface()->selectedRowCount(), 0);
    }
};

QTEST_MAIN(HexListViewTest)
#include "test_hex_list_view.moc"
