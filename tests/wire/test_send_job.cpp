// SPDX-License-Identifier: MIT
// A send on a real pseudo-terminal whose board drains the line as fast as it
// can: every step writes at most kStepBytes before the event loop gets its
// turn again, and the bytes arrive whole and in order. A write that fails
// fails the send with the write's box; one that finds the device gone cuts
// it, with the send's box or the port's.

#include <QtTest>

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "FakeUi.h"
#include "GroundContext.h"
#include "NoisyBytes.h"
#include "PtyPair.h"
#include "base/Errors.h"
#include "serial/TComPortN.h"
#include "widgets/UiSeam.h"
#include "wire/SendJob.h"

namespace {
// The bytes in chunks of a fixed size.
class MemorySource : public SendSource {
public:
    MemorySource(QByteArray bytes, int chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
    qint64 total() const override { return bytes_.size(); }
    bool next(SendChunk &chunk) override
    {
        if (at_ >= bytes_.size())
            return false;
        chunk.bytes = bytes_.mid(at_, chunk_);
        at_ += chunk.bytes.size();
        return true;
    }

private:
    QByteArray bytes_;
    int chunk_;
    qsizetype at_ = 0;
};

// A board that reads everything at once, on a thread of its own.
class FastBoard {
public:
    FastBoard(int fd, qsizetype expected) : thread_([this, fd, expected] {
        char buffer[65536];
        while (received_.size() < expected && !stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                received_.append(buffer, n);
        }
    })
    {
    }
    ~FastBoard() { join(); }
    QByteArray join()
    {
        if (thread_.joinable())
            thread_.join();
        return received_;
    }
    void stop() { stop_ = true; }

private:
    QByteArray received_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
} // namespace

class SendJobTest : public QObject {
    Q_OBJECT
private slots:
    void eachStepWritesAtMostItsBudget_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::newRow("one chunk") << (8 << 20);
        QTest::newRow("chunks of 1 KiB") << 1024;
    }
    void eachStepWritesAtMostItsBudget()
    {
        QFETCH(int, chunk);
        GroundContext context;
        PtyPair board;
        TComPortN port(QStringLiteral("ComPort"));
        port.setPort(board.slavePath());
        port.Open();
        const QByteArray sent = noisyBytes(8 << 20, 0x2468ace1);
        FastBoard reader(board.masterFd(), sent.size());
        SendJob job(context.base.clock(), port, std::make_unique<MemorySource>(sent, chunk), {});
        qint64 last = 0, largest = 0;
        int steps = 0;
        connect(&job, &SendJob::progressed, this, [&](qint64 taken) {
            largest = qMax(largest, taken - last);
            last = taken;
            ++steps;
        });
        job.start();
        QTRY_VERIFY_WITH_TIMEOUT(!job.running(), 60000);
        QCOMPARE(job.outcome(), SendJob::Outcome::Finished);
        QCOMPARE(job.taken(), qint64(sent.size()));
        qInfo("%d steps, the largest %lld bytes", steps, largest);
        QVERIFY2(largest <= SendJob::kStepBytes, qPrintable(QString::number(largest)));
        QVERIFY(reader.join() == sent);
    }

    // The write's result ends the send: a failure (the port is closed) fails
    // it with the write's box; a loss (the board hung up) cuts it, with the
    // box that says how far it got or, for command lines, the port's.
    void aWriteThatDoesNotGoWellEndsTheSend_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("toldByPort");
        QTest::addColumn<int>("outcome");
        QTest::newRow("failed: the port is closed") << false << false << int(SendJob::Outcome::Failed);
        QTest::newRow("lost: the send's box") << true << false << int(SendJob::Outcome::Cut);
        QTest::newRow("lost: the port's box") << true << true << int(SendJob::Outcome::Cut);
    }
    void aWriteThatDoesNotGoWellEndsTheSend()
    {
        QFETCH(bool, open);
        QFETCH(bool, toldByPort);
        QFETCH(int, outcome);
        GroundContext context;
        FakeUi fake;
        setUi(&fake);
        PtyPair board;
        TComPortN port(QStringLiteral("ComPort"));
        port.setPort(board.slavePath());
        if (open)
            port.Open();
        board.closeMaster();
        SendJob job(context.base.clock(), port, std::make_unique<MemorySource>(QByteArray("HELP\r"), 5), {});
        job.setLossToldByPort(toldByPort);
        QList<SendJob::Outcome> ended;
        connect(&job, &SendJob::ended, this, [&](SendJob::Outcome o) { ended << o; });
        job.start();
        QCOMPARE(ended, QList<SendJob::Outcome>{SendJob::Outcome(outcome)});
        QCOMPARE(job.taken(), qint64(0));
        QVERIFY(!port.Connected());
        const QString box = !open        ? TComPortN::writeFailedText(EBADF)
                            : !toldByPort ? SendJob::cutText(board.slavePath(), 0, 5)
                                          : TComPortN::writeFailedText(EIO) + QStringLiteral("\n%1: ").arg(board.slavePath());
        QCOMPARE(suppressedErrorCount(), 0); // one failure, not a second behind the box
        QTRY_COMPARE(fake.errors.size(), 1); // the box is shown from the event loop
        const QString text = fake.errors[0].text;
        QVERIFY2(text.startsWith(box), qPrintable(text)); // the port's box goes on with the system's reason
    }
};

QTEST_MAIN(SendJobTest)
#include "test_send_job.moc"
