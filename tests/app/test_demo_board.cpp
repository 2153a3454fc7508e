// SPDX-License-Identifier: MIT
// The demo board as a newcomer meets it: the last entry of the port list,
// opened with "Open", answering like a board on a real port.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "FormFixture.h"
#include "base/AppInfo.h"
#include "app/AppContext.h"
#include "board/Firmware.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "link/DebugTab.h"
#include "link/SerialLink.h"
#include "serial/TComPortN.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"
#include "widgets/TStatusBar.h"

namespace {
// Picks the demo board in the port list and presses "Open".
bool openDemoBoard(FormFixture &f)
{
    QComboBox *list = f.form->comSettings->CB_ComPort;
    list->setCurrentIndex(list->findText(DemoBoard::portName()));
    f.form->comSettings->Btn_ComOpen->click();
    return f.form->LED_Comport->Checked();
}

QStringList helpTexts()
{
    QStringList texts;
    for (const QByteArray &line : Firmware::helpLines())
        texts << QString::fromLatin1(line);
    return texts;
}
} // namespace

class DemoBoardTest : public QObject {
    Q_OBJECT
private slots:
    void offeredOnlyWhereTheContextOffersIt()
    {
        FormFixture f;
        QCOMPARE(f.form->comSettings->CB_ComPort->findText(DemoBoard::portName()), -1);
    }

    void isLastEntryOfPortList()
    {
        FormFixture f(AppContext::Demo::Offered);
        QComboBox *list = f.form->comSettings->CB_ComPort;
        QCOMPARE(list->itemText(list->count() - 1), DemoBoard::portName());
    }

    void opensAndAnswersHelp()
    {
        FormFixture f(AppContext::Demo::Offered);
        QVERIFY(openDemoBoard(f));
        QCOMPARE(f.form->StatusBar->panelText(0), QStringLiteral("Comport = Demo-Board (simuliert) / 115200 bd"));
        QVERIFY(f.context.demoBoard->running());
        f.form->debug->CB_RX_en->setChecked(true);
        QCOMPARE(f.form->debug->Edit_TX->text(), QStringLiteral("HELP"));
        f.form->debug->Btn_Send->click();
        QTRY_COMPARE(f.form->debug->Memo_RX->lines(), helpTexts());
        // It says which board it is.
        FormFixture::typeInto(f.form->debug->Edit_TX, QStringLiteral("VERSION"));
        f.form->debug->Btn_Send->click();
        QTRY_COMPARE(f.form->debug->Memo_RX->lines().value(helpTexts().size()),
                     QStringLiteral("VERSION: Kestrel demo board (simulated in the terminal) ") + AppInfo::version());
        QCOMPARE(f.errors(), QStringList());
    }

    // Closing takes the board down; the next opening gets a fresh one.
    void closeAndReopen()
    {
        FormFixture f(AppContext::Demo::Offered);
        QVERIFY(openDemoBoard(f));
        f.form->comSettings->Btn_ComCLose->click();
        QVERIFY(!f.context.demoBoard->running());
        QVERIFY(openDemoBoard(f));
        QVERIFY(f.context.demoBoard->running());
        f.form->debug->CB_RX_en->setChecked(true);
        f.form->link().sendV24(QStringLiteral("ADC_IN_A00"));
        QTRY_COMPARE(f.form->debug->Memo_RX->lines(), QStringList{QStringLiteral("OK")});
    }

    // "Open" while the demo board is open closes it and opens it again.
    void openWhileOpen()
    {
        FormFixture f(AppContext::Demo::Offered);
        QVERIFY(openDemoBoard(f));
        QVERIFY(openDemoBoard(f));
        f.form->debug->CB_RX_en->setChecked(true);
        f.form->link().sendV24(QStringLiteral("GPIO_IN_PU_B03"));
        f.form->link().sendV24(QStringLiteral("GPIO_RD_B03"));
        QTRY_COMPARE(f.form->debug->Memo_RX->lines(),
                     (QStringList{QStringLiteral("OK"), QStringLiteral("GPIO_RD_B03=1")}));
    }

    // A write far larger than the line's buffers completes: the board reads
    // on while the program's write blocks the user-interface thread.
    void largeWriteDoesNotLockUp()
    {
        FormFixture f(AppContext::Demo::Offered);
        QVERIFY(openDemoBoard(f));
        // Blank lines: the board reads them all and answers none.
        QByteArray bulk;
        while (bulk.size() < 200000)
            bulk += QByteArray(99, ' ') + '\r';
        f.form->ComPort->Write(bulk.constData(), int(bulk.size()));
        f.form->debug->CB_RX_en->setChecked(true);
        f.form->link().sendV24(QStringLiteral("ADC_SET_MW_3"));
        QTRY_COMPARE(f.form->debug->Memo_RX->lines(), QStringList{QStringLiteral("OK")});
        QCOMPARE(f.errors(), QStringList());
    }
};

QTEST_MAIN(DemoBoardTest)
#include "test_demo_board.moc"
