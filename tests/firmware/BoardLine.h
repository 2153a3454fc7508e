// SPDX-License-Identifier: MIT
#pragma once
// A board program (kestrel-board, or tools/qemu-board with the firmware on
// the emulated chip) on its pseudo-terminal, and the test at the other end
// of the line, raw. A step's answer is everything up to the answer of a
// marker command sent after it; a step that ends with RUN is first waited
// out to its "[Standby-Mode]", so that the marker does not run beside the
// program.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

class BoardLine {
public:
    // Generous: the emulator on a loaded machine.
    static constexpr int kTimeoutMs = 60000;

    explicit BoardLine(const QString &program, const QStringList &arguments = {})
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(program, arguments);
        if (!process_.waitForStarted(10000)) {
            error_ = program + QStringLiteral(" does not start");
            return;
        }
        QElapsedTimer waited;
        waited.start();
        while (!process_.canReadLine() && waited.elapsed() < kTimeoutMs)
            if (!process_.waitForReadyRead(1000) && process_.state() != QProcess::Running)
                break;
        path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
        if (path_.isEmpty()) {
            error_ = program + QStringLiteral(" printed no path");
            return;
        }
        open();
    }
    ~BoardLine()
    {
        if (fd_ >= 0)
            ::close(fd_);
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
    BoardLine(const BoardLine &) = delete;
    BoardLine &operator=(const BoardLine &) = delete;

    // Empty while the line works.
    QString error() const { return error_; }

    // The test's end of the line closed, as a program closes its port.
    void close()
    {
        ::close(fd_);
        fd_ = -1;
    }
    void open()
    {
        fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio{};
        if (fd_ < 0 || ::tcgetattr(fd_, &tio) != 0) {
            error_ = QStringLiteral("cannot open ") + path_;
            return;
        }
        ::cfmakeraw(&tio);
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
    // Sends bytes as they are, and takes no answer.
    void send(const QByteArray &bytes)
    {
        answer_.clear();
        exchange(bytes);
    }
    // Everything received through the given line (which must come within
    // the time limit), from the last send() or step() on.
    QByteArray receiveThrough(const QByteArray &line)
    {
        const qsizetype at = awaitLine(line);
        return at < 0 ? answer_ : answer_.left(at + line.size() + 2);
    }

    // Sends the step and returns its answer; sets error() when it did not
    // come in time.
    QByteArray step(const QByteArray &bytes)
    {
        answer_.clear();
        exchange(bytes);
        if (bytes.endsWith("RUN\r"))
            awaitLine("[Standby-Mode]");
        const qsizetype before = answer_.size();
        exchange(QByteArray("PRINT ") + kMarker + '\r');
        const qsizetype at = awaitLine(kMarker, before);
        return at < 0 ? answer_ : answer_.left(at);
    }

private:
    static constexpr const char *kMarker = "424242";

    // Writes everything, reading the answers meanwhile (the board may answer
    // before it has taken all).
    void exchange(const QByteArray &bytes)
    {
        qsizetype done = 0;
        QElapsedTimer waited;
        waited.start();
        while (done < bytes.size() && error_.isEmpty()) {
            pollfd p{fd_, short(POLLIN | POLLOUT), 0};
            ::poll(&p, 1, 100);
            collect();
            if (p.revents & POLLOUT) {
                const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
                if (n > 0)
                    done += n;
            }
            if (waited.elapsed() > kTimeoutMs)
                error_ = QStringLiteral("the board took no more input");
        }
    }

    void collect()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return;
            answer_.append(buffer, n);
        }
    }

    // Waits for the line (at a line start, from position from on); returns
    // where it starts, or -1 with error() set.
    qsizetype awaitLine(const QByteArray &line, qsizetype from = 0)
    {
        const QByteArray whole = line + "\r\n";
        QElapsedTimer waited;
        waited.start();
        while (error_.isEmpty()) {
            for (qsizetype at = answer_.indexOf(whole, from); at >= 0; at = answer_.indexOf(whole, at + 1))
                if (at == 0 || answer_[at - 1] == '\n')
                    return at;
            if (waited.elapsed() > kTimeoutMs) {
                error_ = QStringLiteral("no answer line '%1'; got: %2")
                             .arg(QString::fromLatin1(line), QString::fromLatin1(answer_.right(200)));
                break;
            }
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 100);
            collect();
        }
        return -1;
    }

    QProcess process_;
    QString path_;
    int fd_ = -1;
    QString error_;
    QByteArray answer_;
};
