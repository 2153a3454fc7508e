// SPDX-License-Identifier: MIT
// The port component's writing side on a real pseudo-terminal: a blocking
// write hands everything over in order while the board reads slowly, takes
// what the board sends meanwhile and has it announced after the write, and
// tells the observer how it goes; a write without waiting takes what the
// driver takes and hears when it takes more; a board that leaves during a
// write is a lost device. A write whose next part fails counts the parts
// taken before, and a blocking write to a driver that takes nothing gives up
// after its time-out.

#include <QtTest>

#include <QElapsedTimer>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "GroundContext.h"
#include "LineBytes.h"
#include "PtyPair.h"
#include "serial/PortReader.h"
#include "serial/PortWriter.h"
#include "serial/RxNotifications.h"
#include "serial/SerialDevice.h"

namespace {

// A writer on the program's end of a pseudo-terminal, with its reception.
struct Sending {
    GroundContext context;
    PtyPair board;
    PortReader reader;
    QList<int> announced;
    int writable = 0;
    RxNotifications notifications{reader, [this](int slice) { take(slice); }, [](int) {}, nullptr};
    PortWriter writer{reader, notifications, [this] { ++writable; }, nullptr};
    QByteArray received;

    Sending()
    {
        const int fd = SerialDevice::open(board.slavePath(), 115200);
        reader.setDescriptor(fd);
        writer.setDescriptor(fd);
        notifications.start();
    }
    ~Sending()
    {
        notifications.stop();
        writer.setDescriptor(-1);
        ::close(reader.descriptor());
    }
    void take(int slice)
    {
        announced << slice;
        QByteArray bytes(reader.available(), Qt::Uninitialized);
        reader.peek(bytes.data(), int(bytes.size()));
        reader.discard(int(bytes.size()));
        received += bytes;
    }
};

// The board reads what the program sends, slowly, on a thread of its own.
struct SlowBoardReader {
    explicit SlowBoardReader(PtyPair &board, qsizetype expected) : board_(board), expected_(expected)
    {
        thread_ = std::thread([this] {
            char buffer[512];
            while (got_.size() < expected_ && !stop_) {
                const ssize_t n = ::read(board_.masterFd(), buffer, sizeof buffer);
                if (n > 0)
                    got_.append(buffer, n);
                ::usleep(n > 0 ? 200 : 1000);
            }
        });
    }
    ~SlowBoardReader() { finish(); }
    QByteArray finish()
    {
        if (thread_.joinable()) {
            stop_ = got_.size() >= expected_;
            thread_.join();
        }
        return got_;
    }
    PtyPair &board_;
    qsizetype expected_;
    QByteArray got_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Files written by this process may grow to `bytes` while it lives: a write
// across the limit takes the part up to it, the next one fails (EFBIG).
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signal_);
    }
    rlimit before_{};
    void (*signal_)(int) = SIG_DFL;
};

// Ends the test program when a step does not end within its bound (a write
// that never gives up would hang the test otherwise).
struct Watchdog {
    explicit Watchdog(unsigned seconds)
    {
        std::signal(SIGALRM, [](int) {
            static const char message[] = "FAIL: the write did not end within its bound\n";
            [[maybe_unused]] const ssize_t n = ::write(2, message, sizeof message - 1);
            ::_exit(3);
        });
        ::alarm(seconds);
    }
    ~Watchdog()
    {
        ::alarm(0);
        std::signal(SIGALRM, SIG_DFL);
    }
};

} // namespace

class PortWriterTest : public QObject {
    Q_OBJECT
private slots:
    // The board talks while the program's long write waits for it: its bytes
    // are taken into the queue during the write (its small driver buffer
    // cannot overflow) and announced when the write has ended.
    void readsWhileAWriteWaitsAndAnnouncesAfterIt()
    {
        Sending s;
        const QByteArray sent = printableLineBytes(200000);
        const QByteArray talk = printableLineBytes(3000).toLower();
        QVERIFY(s.board.writeArrived(talk));
        int observed = 0;
        s.writer.setObserver([&] { ++observed; });
        SlowBoardReader board(s.board, sent.size());
        s.writer.write(sent.constData(), int(sent.size()));
        QCOMPARE(s.writer.bytesWritten(), qint64(sent.size()));
        QVERIFY(s.announced.isEmpty());
        QCOMPARE(s.reader.backlog(), qsizetype(talk.size()));
        QVERIFY(observed >= 2);
        QCOMPARE(board.finish(), sent);
        QTRY_COMPARE(s.received, talk);
        QCOMPARE(s.announced.size(), 1);
    }

    // Nobody reads: a write without waiting takes what the driver takes and
    // then nothing; when the board reads, the driver can take more again.
    void writeSomeTakesWhatTheDriverTakes()
    {
        Sending s;
        const QByteArray sent = printableLineBytes(1 << 20);
        int taken = 0;
        for (int n; (n = s.writer.writeSome(sent.constData() + taken, int(sent.size()) - taken).taken) > 0;)
            taken += n;
        QVERIFY(taken > 0 && taken < sent.size());
        QCOMPARE(s.writer.bytesWritten(), qint64(taken));
        s.writer.watchWritable(true);
        QCOMPARE(s.board.readExactly(taken), sent.left(taken));
        QTRY_COMPARE(s.writable, 1);
        const int more = s.writer.writeSome(sent.constData() + taken, int(sent.size()) - taken).taken;
        QVERIFY(more > 0);
        QCOMPARE(s.board.readExactly(more), sent.mid(taken, more));
    }

    // A write of which the driver takes a part and then fails: the part
    // counts; written without waiting it is the call's count, and the next
    // call meets the failure.
    void aPartTakenBeforeAFailureCounts_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::newRow("without waiting") << false;
        QTest::newRow("blocking") << true;
    }
    void aPartTakenBeforeAFailureCounts()
    {
        QFETCH(bool, waiting);
        Sending s;
        QTemporaryFile file;
        QVERIFY(file.open());
        s.writer.setDescriptor(int(file.handle()));
        const QByteArray sent = printableLineBytes(10000);
        const QString failure = PortWriter::failedText(EFBIG);
        FileSizeLimit limit(4096);
        if (waiting) {
            const WriteResult r = s.writer.write(sent.constData(), int(sent.size()));
            QCOMPARE(r.status, WriteResult::Status::Failed);
            QCOMPARE(r.taken, 4096);
            QCOMPARE(r.failure(), failure);
        } else {
            const WriteResult part = s.writer.writeSome(sent.constData(), int(sent.size()));
            QCOMPARE(part.taken, 4096);
            QCOMPARE(part.status, WriteResult::Status::Full);
            const WriteResult r = s.writer.writeSome(sent.constData() + 4096, int(sent.size()) - 4096);
            QCOMPARE(r.status, WriteResult::Status::Failed); // the failure after the part is met
            QCOMPARE(r.taken, 0);
            QCOMPARE(r.failure(), failure);
        }
        QCOMPARE(s.writer.bytesWritten(), qint64(4096));
        s.writer.setDescriptor(s.reader.descriptor());
    }

    // Nobody reads and the driver is full: a blocking write of one byte gives
    // up with the time-out's failure after its time-out.
    void aBlockingWriteToAFullDriverTimesOut()
    {
        Sending s;
        const QByteArray filler(4096, '#');
        for (const int size : {4096, 64, 1})
            for (int quiet = 0; quiet < 3;) {
                if (s.writer.writeSome(filler.constData(), size).taken > 0) {
                    quiet = 0;
                } else {
                    ++quiet;
                    ::usleep(20000); // the line may still move bytes on to the board's side
                }
            }
        Watchdog watchdog(3);
        QElapsedTimer took;
        took.start();
        const WriteResult r = s.writer.write("x", 1);
        QCOMPARE(r.status, WriteResult::Status::Failed); // no byte was taken by a full driver
        QCOMPARE(r.taken, 0);
        QCOMPARE(r.failure(), PortWriter::failedText(ETIMEDOUT));
        QVERIFY(took.elapsed() >= PortWriter::timeoutMs(1) - 50);
    }

    // The board leaves while a write waits for it: the write ends as a loss,
    // told as the write's.
    void aBoardThatLeavesDuringAWriteIsALoss()
    {
        Sending s;
        const QByteArray sent = printableLineBytes(1 << 20);
        std::thread leave([&s] {
            ::usleep(50000);
            s.board.closeMaster();
        });
        const WriteResult r = s.writer.write(sent.constData(), int(sent.size()));
        leave.join();
        QCOMPARE(r.status, WriteResult::Status::Lost);
        QVERIFY2(r.error == 0 || r.error == EIO, qPrintable(QString::number(r.error)));
        QVERIFY(r.failedText == &PortWriter::failedText); // told as the write's
    }
};

QTEST_MAIN(PortWriterTest)
#include "test_port_writer.moc"
