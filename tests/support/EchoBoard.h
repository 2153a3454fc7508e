// SPDX-License-Identifier: MIT
#pragma once
// A board that echoes every byte under flow control, on the master side of a
// pseudo-terminal, in a thread of its own: it reads what it is sent and writes
// each piece back before it reads on, waiting as long as the line does not
// take the echo (as a UART with hardware flow control waits for the other
// side). A program that stops reading while it sends thus stops the board.

#include <QByteArray>

#include <chrono>
#include <poll.h>
#include <thread>
#include <unistd.h>

class EchoBoard {
public:
    // Runs until it has echoed expect bytes, or gives up after giveUpS.
    EchoBoard(int masterFd, qsizetype expect, int giveUpS = 120)
        : fd_(masterFd), expect_(expect), giveUpS_(giveUpS), thread_([this] { run(); })
    {
    }
    ~EchoBoard() { join(); }
    EchoBoard(const EchoBoard &) = delete;
    EchoBoard &operator=(const EchoBoard &) = delete;

    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    // After join():
    QByteArray received() const { return in_; }
    qsizetype echoed() const { return echoed_; }

private:
    void run()
    {
        using namespace std::chrono;
        const auto giveUp = steady_clock::now() + seconds(giveUpS_);
        char buffer[4096];
        while (echoed_ < expect_ && steady_clock::now() < giveUp) {
            pollfd in{fd_, POLLIN, 0};
            if (::poll(&in, 1, 100) <= 0)
                continue;
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                continue;
            in_.append(buffer, got);
            for (ssize_t at = 0; at < got && steady_clock::now() < giveUp;) {
                const ssize_t put = ::write(fd_, buffer + at, size_t(got - at));
                if (put > 0) {
                    at += put;
                    echoed_ += put;
                    continue;
                }
                pollfd out{fd_, POLLOUT, 0}; // the program does not read: wait
                ::poll(&out, 1, 100);
            }
        }
    }

    int fd_;
    qsizetype expect_;
    int giveUpS_;
    QByteArray in_;
    qsizetype echoed_ = 0;
    std::thread thread_;
};
