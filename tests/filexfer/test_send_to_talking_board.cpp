// SPDX-License-Identifier: MIT
// A long file send to a board that keeps talking: while the send waits for
// the slow line, what the board sends back is still taken from the driver,
// so nothing overflows and the capture holds every byte; the status bar
// shows the send's progress meanwhile and clears it at the end.

#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "FormFixture.h"
#include "ProgressPaints.h"
#include "TalkingBoard.h"
#include "filexfer/HexCapture.h"
#include "filexfer/ReceiveFileTab.h"
#include "filexfer/SendFileTab.h"
#include "link/SerialLink.h"
#include "widgets/TStatusBar.h"

namespace {

QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed + i / 251) & 0xFF);
    return bytes;
}

QLabel *progressPanel(FormFixture &f) { return f.find<QLabel>(QStringLiteral("StatusBar_Panel3")); }

} // namespace

class SendToTalkingBoardTest : public QObject {
    Q_OBJECT
private slots:
    void nothingLostWhileSending()
    {
        QTemporaryDir dir;
        const QByteArray content = pattern(48 * 1024, 3);
        const QString path = dir.filePath(QStringLiteral("firmware.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();

        FormFixture f;
        SendFileTab &tab = *f.form->sendFile;
        ReceiveFileTab &rx = *f.form->receiveFile;
        f.ui.fileAnswers << path;
        tab.BtnLoad->click();
        f.waitForLoad();
        rx.CB_RF_en->click();
        QVERIFY(f.openPort());
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get())); // so that painting happens at all
        const QString panelText = f.form->StatusBar->panelText(2);
        ProgressPaints paints(progressPanel(f));

        const QByteArray talk = pattern(200 * 1024, 11);
        const QByteArray expectIn = content + '\r'; // the default end byte 13
        TalkingBoard board(f.board.masterFd(), expectIn.size(), talk);
        paints.sending = true;
        tab.BtnSend->click(); // the send runs on from the event loop
        QTRY_VERIFY_WITH_TIMEOUT(!f.form->link().sending(), 30000);
        paints.sending = false;

        QTRY_COMPARE_WITH_TIMEOUT(rx.rfCapture().bytes().size(), talk.size(), 30000);
        board.join();
        QCOMPARE(board.overflows(), 0);
        QCOMPARE(board.talked(), talk.size());
        QVERIFY(rx.rfCapture().bytes() == talk);
        QVERIFY(board.received() == expectIn);
        QCOMPARE(f.errors(), QStringList());

        // The progress was painted during the send, counting up, and the
        // panel's own text again at its end.
        const QString problem = paints.problemWith(expectIn.size(), panelText);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(f.form->StatusBar->panelText(2), panelText);
    }

    // A send that is over at once shows no progress.
    void shortSendShowsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("short.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pattern(4000, 1)) == 4000);
        file.close();
        FormFixture f;
        f.ui.fileAnswers << path;
        f.form->sendFile->BtnLoad->click();
        f.waitForLoad();
        QVERIFY(f.openPort());
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        ProgressPaints paints(progressPanel(f));
        paints.sending = true;
        f.form->sendFile->BtnSend->click();
        paints.sending = false;
        QCOMPARE(f.board.readExactly(4001).size(), 4001);
        QCOMPARE(paints.paintedWhileSending, QStringList());
    }
};

QTEST_MAIN(SendToTalkingBoardTest)
#include "test_send_to_talking_board.moc"
