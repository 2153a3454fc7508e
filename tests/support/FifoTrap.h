// SPDX-License-Identifier: MIT
#pragma once
// A FIFO in a scratch folder that notices whoever opens it for reading. An
// open for reading waits until a writer comes, so a window that reads it
// would hang for ever: a watcher thread keeps trying to open the FIFO for
// writing (which succeeds only while a reader waits), and lets such a reader
// go at once with an empty file, so the test can fail instead of hanging.

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FifoTrap {
public:
    FifoTrap() : path_(dir_.filePath(QStringLiteral("fifo")))
    {
        made_ = ::mkfifo(QFile::encodeName(path_).constData(), 0600) == 0;
        watcher_ = std::thread([this] { watch(); });
    }
    ~FifoTrap()
    {
        stop_ = true;
        watcher_.join();
    }
    FifoTrap(const FifoTrap &) = delete;
    FifoTrap &operator=(const FifoTrap &) = delete;

    bool made() const { return made_; }
    QString path() const { return path_; }
    // Somebody opened the FIFO for reading since the trap was set.
    bool read() const { return readers_.load() > 0; }

private:
    void watch()
    {
        const QByteArray native = QFile::encodeName(path_);
        while (!stop_) {
            const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) { // a reader waits: it gets an empty file
                ++readers_;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    QTemporaryDir dir_;
    QString path_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> readers_{0};
    std::thread watcher_;
};
