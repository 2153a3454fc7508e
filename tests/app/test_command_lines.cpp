// SPDX-License-Identifier: MIT
// Command lines around a send, as the user meets them: after "Abbrechen"
// left half a line on the board, the next command line ends it first (once,
// with the line end chosen for sending; a file send goes out unchanged), and
// the cancel's note says so; a command line that is not sent says why in
// the status bar.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "FormFixture.h"
#include "NoisyBytes.h"
#include "PtyLink.h"
#include "filexfer/SendFileTab.h"
#include "link/ComSettingsTab.h"
#include "link/DebugTab.h"
#include "link/SerialLink.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"
#include "widgets/TStatusBar.h"
#include "wire/SendJob.h"

namespace {
QString lastPanel(FormFixture &f) { return f.form->StatusBar->panelText(2); }

void sendTyped(FormFixture &f, const QString &text)
{
    FormFixture::typeInto(f.form->debug->Edit_TX, text);
    QTest::mouseClick(f.form->debug->Btn_Send, Qt::LeftButton);
}

void loadFile(FormFixture &f, const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    f.ui.fileAnswers << path;
    f.form->sendFile->BtnLoad->click();
    f.waitForLoad();
}
} // namespace

class CommandLinesTest : public QObject {
    Q_OBJECT
private slots:
    void lineAfterACancelEndsTheHalfLine_data()
    {
        QTest::addColumn<int>("position"); // in "Zeilenende Senden"
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("CR") << 0 << QByteArray("\r");
        QTest::newRow("LF") << 1 << QByteArray("\n");
        QTest::newRow("CR LF") << 2 << QByteArray("\r\n");
    }
    void lineAfterACancelEndsTheHalfLine()
    {
        QFETCH(int, position);
        QFETCH(QByteArray, end);
        QTemporaryDir dir;
        FormFixture f;
        FormFixture::userPick(f.form->debug->CB_TxEol, position);
        f.form->debug->CB_TX_en->click();
        const QByteArray content = noisyBytes(1 << 20, 0x5eed5eed);
        loadFile(f, dir, QStringLiteral("large.bin"), content);
        QVERIFY(f.openPort());
        // The board reads nothing while the file goes out, until "Abbrechen".
        f.form->sendFile->BtnSend->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.form->Btn_CancelSend->isVisible(), 5000);
        QTest::mouseClick(f.form->Btn_CancelSend, Qt::LeftButton);
        QVERIFY(!f.form->link().sending());
        QVERIFY2(lastPanel(f).endsWith(QString::fromUtf8("; das nächste Kommando beginnt mit einem Zeilenende")),
                 qPrintable(lastPanel(f)));
        f.board.drain();

        // A file goes out as it is.
        const QByteArray small = "0123456789";
        loadFile(f, dir, QStringLiteral("small.bin"), small);
        f.form->sendFile->BtnSend->click();
        QTRY_VERIFY(!f.form->link().sending());
        QCOMPARE(f.board.read(), small + '\r'); // with its end byte, and nothing before it
        // The first command line ends the half line, the next does not.
        sendTyped(f, QStringLiteral("GPIO_RD_A00"));
        sendTyped(f, QStringLiteral("HELP"));
        QCOMPARE(f.board.read(), end + "GPIO_RD_A00" + end + "HELP" + end);
        QCOMPARE(f.form->debug->Memo_TX->lines(), (QStringList{"GPIO_RD_A00", "HELP"}));
        QCOMPARE(f.errors(), QStringList());
    }

    void lineNotSentSaysWhy_data()
    {
        QTest::addColumn<bool>("reconnect");
        QTest::addColumn<QString>("why");
        QTest::newRow("port closed") << false << "Port geschlossen";
        QTest::newRow("device awaited") << true << QString::fromUtf8("warte auf Gerät");
    }
    void lineNotSentSaysWhy()
    {
        QFETCH(bool, reconnect);
        QFETCH(QString, why);
        FormFixture f;
        auto board = std::make_unique<PtyPair>();
        PtyLink link(*board);
        if (reconnect) {
            f.form->comSettings->CB_Reconnect->click();
            QVERIFY(f.openPortAt(link.path()));
            board->closeMaster();
            link.pointAway();
            QTRY_VERIFY(f.form->comSettings->waitingForDevice());
        }
        QVERIFY(!f.form->LED_Comport->Checked());
        sendTyped(f, QStringLiteral("HELP"));
        QCOMPARE(lastPanel(f), QString::fromUtf8("„HELP“ nicht gesendet: ") + why);
        QCOMPARE(f.errors(), QStringList());
        // An empty field sends nothing and says nothing new.
        f.form->StatusBar->showProgress(QString());
        const QString before = lastPanel(f);
        sendTyped(f, QString());
        QCOMPARE(lastPanel(f), before);
    }
};

QTEST_MAIN(CommandLinesTest)
#include "test_command_lines.moc"
