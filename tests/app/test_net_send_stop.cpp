// SPDX-License-Identifier: MIT
// A send stopped with "Abbrechen" on a network port: the server is asked
// to drop what its device still has to send (PURGE-DATA, transmit queue),
// after the bytes that went out, and the port stays open.

#include <QtTest>

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

#include "FlawedServer.h"
#include "FormFixture.h"
#include "filexfer/SendFileTab.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "link/SerialLink.h"
#include "widgets/TLedCheck.h"

class NetSendStopTest : public QObject {
    Q_OBJECT
private slots:
    void cancelPurgesTheServersTransmitQueue()
    {
        QTemporaryDir dir;
        FormFixture f(FormFixture::Time::System);
        FlawedServer server(FlawedServer::None);
        const QString path = dir.filePath(QStringLiteral("large.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(16 << 20, 'x'));
        file.close();
        f.ui.fileAnswers << path;
        f.form->sendFile->BtnLoad->click();
        FormFixture::typePortName(f.form->comSettings->CB_ComPort,
                                  QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.port()));
        f.form->comSettings->Btn_ComOpen->click();
        QVERIFY(f.form->LED_Comport->Checked());
        const QByteArray purge = QByteArray::fromHex("fffa2c0c02fff0");
        // The server reads nothing while the file goes out, until "Abbrechen".
        server.hold(true);
        f.form->sendFile->BtnSend->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.form->Btn_CancelSend->isVisible(), 5000);
        QTest::mouseClick(f.form->Btn_CancelSend, Qt::LeftButton);
        QVERIFY(!f.form->link().sending());
        QVERIFY(!server.received().contains(purge));
        server.hold(false);
        QTRY_VERIFY_WITH_TIMEOUT(server.received().endsWith(purge), 10000);
        QVERIFY(server.received().contains("xxxx" + purge)); // after the data that went out
        QVERIFY(f.form->LED_Comport->Checked());
        QCOMPARE(f.errors(), QStringList());
    }
};

QTEST_MAIN(NetSendStopTest)
#include "test_net_send_stop.moc"
