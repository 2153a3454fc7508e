// SPDX-License-Identifier: MIT
// The bytes of a program upload, chunk by chunk, and how many lines a cut
// upload leaves on the board whole.

#include <QtTest>

#include "wire/ProgramUpload.h"

class ProgramUploadTest : public QObject {
    Q_OBJECT
private slots:
    void chunksAreLinesWithCrLf()
    {
        ProgramUpload upload({"A1", "", "END"}, QStringLiteral("AWL"));
        QCOMPARE(upload.total(), 4 + 2 + 5);
        QByteArray wire;
        QList<bool> lit;
        SendChunk chunk;
        while (upload.next(chunk)) {
            wire += chunk.bytes;
            lit << chunk.indicate;
        }
        QCOMPARE(wire, QByteArray("A1\r\n\r\nEND\r\n"));
        QCOMPARE(lit, (QList<bool>{true, false, true})); // an empty line leaves the TxD lamp alone
    }

    void wholeLinesOfACutUpload_data()
    {
        QTest::addColumn<qint64>("taken");
        QTest::addColumn<int>("whole");
        // "A1\r\n" ends at 4, "\r\n" at 6, "END\r\n" at 11
        QTest::newRow("nothing") << qint64(0) << 0;
        QTest::newRow("the first line without its LF") << qint64(3) << 0;
        QTest::newRow("the first line whole") << qint64(4) << 1;
        QTest::newRow("the empty line whole") << qint64(6) << 2;
        QTest::newRow("into the last line") << qint64(7) << 2;
        QTest::newRow("everything") << qint64(11) << 3;
    }
    void wholeLinesOfACutUpload()
    {
        QFETCH(qint64, taken);
        QFETCH(int, whole);
        ProgramUpload upload({"A1", "", "END"}, QStringLiteral("Basic"));
        QCOMPARE(upload.cutDetail(taken), ProgramUpload::linesText(QStringLiteral("Basic"), whole, 3));
        QCOMPARE(upload.cutDetail(taken), QString::fromUtf8("Programm „Basic“: %1 von 3 Zeilen übertragen").arg(whole));
    }
};

QTEST_MAIN(ProgramUploadTest)
#include "test_program_upload.moc"
