// SPDX-License-Identifier: MIT
// A long program upload leaves the window alive as a file send does: the
// user stops it with "Abbrechen" and no further byte goes out; a device that
// goes away cuts it with one box that names the program and how many of its
// lines went out whole, also when Auto-Reconnect brings the port back.

#include <QtTest>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "FormFixture.h"
#include "PtyLink.h"
#include "SlowReader.h"
#include "link/ComSettingsTab.h"
#include "wire/SendJob.h"
#include "serial/PortReconnect.h"
#include "link/SerialLink.h"
#include "widgets/ErrorBox.h"
#include "widgets/TLedCheck.h"
#include "widgets/TStatusBar.h"
#include "plc/PlcConsoleTab.h"
#include "wire/ProgramUpload.h"

namespace {

QByteArray longProgram()
{
    QByteArray program;
    for (int i = 0; i < 4000; ++i)
        program += "U E " + QByteArray::number(i % 8) + ".0 // Zeile " + QByteArray::number(i) + "\r\n";
    return program;
}

// The console switched on, with the long program loaded through its "Load".
struct Console {
    FormFixture f;
    QTemporaryDir dir;
    PlcConsoleTab &plc = *f.form->plc;
    QByteArray program = longProgram();

    Console()
    {
        const QString path = dir.filePath(QStringLiteral("long.awl"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(program) != program.size())
            qFatal("cannot write %s", qPrintable(path));
        file.close();
        plc.SPS_enable->click();
        f.ui.fileAnswers << path;
        plc.Btn_AWL_Load->click();
    }
};

} // namespace

class UploadLiveTest : public QObject {
    Q_OBJECT
private slots:
    void stoppedUploadSendsNoFurtherByte()
    {
        Console c;
        QVERIFY(c.f.openPort());
        SlowReader reader(c.f.board.masterFd());
        c.plc.Btn_AWL_Send->click();
        QVERIFY(c.f.form->link().sending());
        QTRY_VERIFY_WITH_TIMEOUT(c.f.form->Btn_CancelSend->isVisible(), 5000);
        QTest::mouseClick(c.f.form->Btn_CancelSend, Qt::LeftButton);
        QVERIFY(!c.f.form->link().sending());
        static const QRegularExpression shape(
            QStringLiteral("^Senden abgebrochen nach (\\d+) von %1 Bytes(; .*)?$").arg(c.program.size()));
        const QRegularExpressionMatch m = shape.match(c.f.form->StatusBar->panelText(2));
        QVERIFY2(m.hasMatch(), qPrintable(c.f.form->StatusBar->panelText(2)));
        const qint64 n = m.captured(1).toLongLong();
        QVERIFY(n > 0 && n < c.program.size());
        // Nothing more comes; what the driver held of the upload was dropped
        // (a pseudo-terminal does not tell how much: less than its line holds).
        for (qint64 last = -1; reader.count() != last;) {
            last = reader.count();
            QTest::qWait(300);
        }
        QVERIFY2(reader.count() <= n && reader.count() > n - 64 * 1024, qPrintable(QString::number(reader.count())));
        reader.stop();
        QVERIFY(reader.received() == c.program.left(reader.count()));
        QCOMPARE(c.f.errors(), QStringList());
        QVERIFY(c.plc.programText() == c.program); // the program box is not changed
    }

    void lostDeviceCutsTheUpload()
    {
        Console c;
        auto first = std::make_unique<PtyPair>();
        PtyLink link(*first);
        c.f.form->comSettings->CB_Reconnect->click();
        QVERIFY(c.f.openPortAt(link.path()));
        auto reader = std::make_unique<SlowReader>(first->masterFd(), 50'000);
        c.plc.Btn_AWL_Send->click();
        QTRY_VERIFY(reader->count() > 10'000);
        reader->stop();
        first->closeMaster();
        link.pointAway();

        QTRY_VERIFY(!c.f.form->link().sending());
        const QStringList errors = c.f.errors();
        QCOMPARE(errors.size(), 1);
        static const QRegularExpression shape(QStringLiteral("getrennt nach (\\d+) von"));
        const qint64 n = shape.match(errors[0]).captured(1).toLongLong();
        QVERIFY2(n >= reader->count() && n < c.program.size(), qPrintable(errors[0]));
        const int whole = int(c.program.left(n).count('\n'));
        QCOMPARE(errors[0], errorBoxText(SendJob::cutText(link.path(), n, c.program.size()) + '\n' +
                                         ProgramUpload::linesText(QStringLiteral("AWL"), whole, 4000)));
        // Then the port comes back as after any loss.
        PtyPair second;
        link.pointAt(second);
        c.f.clock.advance(PortReconnect::kRetryMs); // the next try finds it
        QVERIFY(c.f.form->LED_Comport->Checked());
        QCOMPARE(c.f.errors().size(), 1);
    }
};

QTEST_MAIN(UploadLiveTest)
#include "test_upload_live.moc"
