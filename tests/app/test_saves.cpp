// Saves that cannot destroy: every save (the receive log, the capture as text
// and as binary, the program, the console's log) writes a new file that takes
// the old one's place only when it is complete. A save that fails part-way
// says what failed and where, and leaves the previous file as it was.

#include <QtTest>

#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

#include "FormFixture.h"
#include "filexfer/HexListView.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/DebugTab.h"
#include "platform/TLogView.h"
#include "plc/PlcConsoleTab.h"

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Files beyond `bytes` cannot grow in this process while it lives, as on a
// full disk: a write past it fails (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// Which save, with the data the user gives it before the click.
enum class Which { ReceiveLog, CaptureText, CaptureBinary, Program, ConsoleLog };

struct Saving : FormFixture {
    QTemporaryDir dir;
    DebugTab &debug = *form->debug;
    ReceiveFileTab &receive = *form->receiveFile;
    PlcConsoleTab &plc = *form->plc;

    // Receives `lines` numbered lines into every log and the capture; the
    // program box gets a program of as many lines through "Load".
    void fill(int lines)
    {
        QVERIFY(openPort());
        debug.CB_RX_en->click();
        receive.CB_RF_en->click();
        plc.SPS_enable->click();
        QByteArray data;
        for (int i = 0; i < lines; ++i)
            data += "line " + QByteArray::number(i).rightJustified(6, '0') + " of the board\r";
        boardSends(data);
        const QString program = dir.filePath(QStringLiteral("program-in.txt"));
        writeFile(program, QByteArray(data).replace('\r', "\r\n"));
        ui.fileAnswers << program;
        plc.Btn_AWL_Load->click();
    }
    void clickSave(Which which, const QString &path)
    {
        ui.fileAnswers << path;
        switch (which) {
        case Which::ReceiveLog: return debug.Btn_RX_Save->click();
        case Which::CaptureText: receive.RB_FT->click(); return receive.BtnSave->click();
        case Which::CaptureBinary: receive.RB_FB->click(); return receive.BtnSave->click();
        case Which::Program: return plc.Btn_AWL_Save->click();
        case Which::ConsoleLog: return plc.Btn_Prg_Save->click();
        }
    }
};

} // namespace

Q_DECLARE_METATYPE(Which)

class SavesTest : public QObject {
    Q_OBJECT
private slots:
    void everySave_data()
    {
        QTest::addColumn<Which>("which");
        QTest::newRow("receive log") << Which::ReceiveLog;
        QTest::newRow("capture as text") << Which::CaptureText;
        QTest::newRow("capture as binary") << Which::CaptureBinary;
        QTest::newRow("program") << Which::Program;
        QTest::newRow("console log") << Which::ConsoleLog;
    }

    // The disk fills up in the middle of the save.
    void aFailedSaveKeepsThePreviousFile_data() { everySave_data(); }
    void aFailedSaveKeepsThePreviousFile()
    {
        QFETCH(Which, which);
        Saving f;
        f.fill(2000);
        const QString path = f.dir.filePath(QStringLiteral("saved.txt"));
        writeFile(path, "the previous file\r\n");
        const QStringList before = QDir(f.dir.path()).entryList(QDir::Files);
        {
            FileSizeLimit full(4096);
            f.clickSave(which, path);
            QTRY_COMPARE(f.ui.errors.size(), 1);
        }
        QCOMPARE(f.ui.errors[0].text, QStringLiteral("Stream-Schreibfehler."));
        QCOMPARE(f.ui.errors[0].detail, path + QStringLiteral(": File too large"));
        QCOMPARE(contentOf(path), QByteArray("the previous file\r\n"));
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), before); // nothing left behind
    }

    // The same save with room on the disk replaces the file whole.
    void aSaveReplacesThePreviousFile_data() { everySave_data(); }
    void aSaveReplacesThePreviousFile()
    {
        QFETCH(Which, which);
        Saving f;
        f.fill(2000);
        const QString path = f.dir.filePath(QStringLiteral("saved.txt"));
        writeFile(path, QByteArray(100000, 'x')); // longer than what replaces it
        f.clickSave(which, path);
        QByteArray expected;
        for (int i = 0; i < 2000; ++i) {
            const QByteArray line = "line " + QByteArray::number(i).rightJustified(6, '0') + " of the board";
            expected += which == Which::CaptureBinary ? line + '\r' : line + "\r\n";
        }
        if (which == Which::CaptureText) {
            expected.clear();
            for (const QString &line : f.receive.RFile->lines())
                expected += line.toLatin1() + "\r\n";
        }
        QTRY_COMPARE(contentOf(path), expected);
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), (QStringList{"program-in.txt", "saved.txt"}));
        QVERIFY(f.errors().isEmpty());
    }
};

QTEST_MAIN(SavesTest)
#include "test_saves.moc"
