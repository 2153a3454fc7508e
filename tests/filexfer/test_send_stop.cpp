// SPDX-License-Identifier: MIT
// A stopped send stops the line: what the driver still holds of it is
// dropped, so a slow line (9600 Bd) does not go on for seconds after
// "Abbrechen" or a time-out. A pseudo-terminal ignores the rate; its board
// reads nothing while the send runs, so the whole line fills, and what
// arrives after the stop is what the board's side had already taken in.

#include <QtTest>

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "FormFixture.h"
#include "NoisyBytes.h"
#include "filexfer/SendFileTab.h"
#include "link/ComSettingsTab.h"
#include "link/SerialLink.h"
#include "serial/TComPortN.h"
#include "widgets/TStatusBar.h"
#include "wire/SendJob.h"

namespace {
// What the board's side of a pseudo-terminal takes in at most: its line
// buffer (the rest of what the program wrote waits in the driver).
constexpr int kBoardSideBytes = 4096;

// "nach N von M Bytes" of a note or a box.
qint64 takenOf(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("nach (\\d+) von \\d+ Bytes"));
    const QRegularExpressionMatch m = shape.match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}
} // namespace

class SendStopTest : public QObject {
    Q_OBJECT
private slots:
    void stoppedSendDropsWhatTheDriverHolds_data()
    {
        QTest::addColumn<bool>("timeOut"); // else "Abbrechen"
        QTest::newRow("Abbrechen") << false;
        QTest::newRow("time-out") << true;
    }
    void stoppedSendDropsWhatTheDriverHolds()
    {
        QFETCH(bool, timeOut);
        QTemporaryDir dir;
        const QByteArray content = noisyBytes(1 << 20, 0x0badcafe);
        const QString path = dir.filePath(QStringLiteral("data.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();
        FormFixture f;
        f.ui.fileAnswers << path;
        f.form->sendFile->BtnLoad->click();
        f.waitForLoad();
        FormFixture::userPick(f.form->comSettings->CB_Baud, f.form->comSettings->CB_Baud->findText(QStringLiteral("9600 bd")));
        QVERIFY(f.openPort());
        QCOMPARE(f.form->ComPort->baudRate(), 9600);
        f.form->sendFile->BtnSend->click();
        // Until the line is full.
        qint64 before = -1;
        while (f.form->ComPort->bytesWritten() != before) {
            before = f.form->ComPort->bytesWritten();
            FormFixture::pump(50);
        }
        QVERIFY(before > 2 * kBoardSideBytes);
        QString told;
        if (timeOut) {
            f.clock.advance(int(SendJob::timeoutMs(content.size())));
            const QStringList errors = f.errors();
            QCOMPARE(errors.size(), 1);
            told = errors[0];
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(f.form->Btn_CancelSend->isVisible(), 5000);
            QTest::mouseClick(f.form->Btn_CancelSend, Qt::LeftButton);
            told = f.form->StatusBar->panelText(2);
        }
        QVERIFY(!f.form->link().sending());
        const QByteArray arrived = f.board.read(200, 100);
        qInfo("%lld bytes taken by the driver, %lld arrived after the stop", before, qint64(arrived.size()));
        QVERIFY2(arrived.size() <= kBoardSideBytes, qPrintable(QString::number(arrived.size())));
        QVERIFY(arrived == content.left(arrived.size()));
        // The count told is not below what arrived (a pseudo-terminal does
        // not tell how much it dropped).
        const qint64 taken = takenOf(told);
        QVERIFY2(taken >= arrived.size() && taken <= before, qPrintable(told));
    }
};

QTEST_MAIN(SendStopTest)
#include "test_send_stop.moc"
