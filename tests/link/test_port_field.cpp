// SPDX-License-Identifier: MIT
// The port field of "COM-Settings" as a user works it: a path typed in (one
// the list already offers, or a new one) opens at the first click on "Open",
// and Return in the field opens as "Open" does.

#include <QtTest>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "FormFixture.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "widgets/TLedCheck.h"

namespace {
// Where the keyboard's keys go after a click into the field.
QWidget *keyboard(QComboBox *list) { return QApplication::focusWidget() ? QApplication::focusWidget() : list; }

// Clicks into the field, clears it and types name at the keyboard.
void typeName(QComboBox *list, const QString &name)
{
    QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
    QTest::keyClick(keyboard(list), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(keyboard(list), Qt::Key_Backspace);
    QTest::keyClicks(keyboard(list), name);
}
} // namespace

class PortFieldTest : public QObject {
    Q_OBJECT
private slots:
    // The path typed a second time is one the list offers by then (it was
    // kept when it opened): typing it must leave nothing open that could take
    // the click meant for "Open".
    void typedPathOpensAtFirstClick_data()
    {
        QTest::addColumn<bool>("listedBefore");
        QTest::newRow("a path the list offers") << true;
        QTest::newRow("a new path") << false;
    }
    void typedPathOpensAtFirstClick()
    {
        QFETCH(bool, listedBefore);
        FormFixture f;
        ComSettingsTab &tab = *f.form->comSettings;
        if (listedBefore) {
            QVERIFY(f.openPort());
            tab.Btn_ComCLose->click();
            QVERIFY(tab.CB_ComPort->findText(f.board.slavePath()) >= 0);
        }
        typeName(tab.CB_ComPort, f.board.slavePath());
        FormFixture::clickAsUser(tab.Btn_ComOpen);
        QVERIFY(f.form->LED_Comport->Checked());
        QCOMPARE(tab.CB_ComPort->currentText(), f.board.slavePath());
        QVERIFY(f.ui.messages.isEmpty());
    }

    // Return in the field opens the typed port; a wrong name gets the usual
    // message, and the field keeps it for the user to correct.
    void returnInTheFieldOpens()
    {
        FormFixture f;
        ComSettingsTab &tab = *f.form->comSettings;
        typeName(tab.CB_ComPort, f.board.slavePath());
        QTest::keyClick(keyboard(tab.CB_ComPort), Qt::Key_Return);
        QVERIFY(f.form->LED_Comport->Checked());
        QVERIFY(f.ui.messages.isEmpty());

        typeName(tab.CB_ComPort, QStringLiteral("/dev/ttyNOPE7"));
        QTest::keyClick(keyboard(tab.CB_ComPort), Qt::Key_Return);
        QVERIFY(!f.form->LED_Comport->Checked());
        QCOMPARE(f.ui.messages.size(), 1);
        QCOMPARE(tab.CB_ComPort->currentText(), QStringLiteral("/dev/ttyNOPE7"));
    }
};

QTEST_MAIN(PortFieldTest)
#include "test_port_field.moc"
