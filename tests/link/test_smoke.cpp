/*
 * Clicks the send button once the port is open and checks which bytes reach the board.
 */
#include <QtTest>

#include "FormFixture.h"
#include "link/DebugTab.h"

#include <QPushButton>

class Smoke : public QObject {
    Q_OBJECT
private slots:
    // Nothing is typed first, so HELP has to be the form's preset command.
    void sendsHelp()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->debug->Btn_Send->click();
        QCOMPARE(f.board.read(), QByteArray("HELP\r"));
    }
};

QTEST_MAIN(Smoke)
#include "test_smoke.moc"
