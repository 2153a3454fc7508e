// SPDX-License-Identifier: MIT
#pragma once
// A folder in which no file can be made, renamed or removed while this
// lives, also for root, whom permission bits do not stop: there the folder
// is made immutable as well (which root may do on most file systems). The
// folder's files can still be written. failure() says why the folder could
// not be made read-only, if it could not.

#include <QDir>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

class LockedFolder {
public:
    explicit LockedFolder(const QString &path) : path_(QDir(path).absolutePath().toLocal8Bit())
    {
        struct stat st {};
        if (::stat(path_.constData(), &st) != 0) {
            failure_ = why("stat");
            return;
        }
        mode_ = st.st_mode & 07777;
        ::chmod(path_.constData(), mode_ & ~mode_t(0222));
        if (::geteuid() == 0)
            setImmutable(true);
        const QByteArray probe = path_ + "/.read-only-probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
            if (failure_.isEmpty())
                failure_ = QStringLiteral("a new file can still be made in %1").arg(QString::fromLocal8Bit(path_));
        }
    }
    ~LockedFolder()
    {
        if (immutable_)
            setImmutable(false);
        ::chmod(path_.constData(), mode_);
    }
    LockedFolder(const LockedFolder &) = delete;
    LockedFolder &operator=(const LockedFolder &) = delete;

    // Empty when the folder is read-only.
    const QString &failure() const { return failure_; }

private:
    void setImmutable(bool on)
    {
        const int fd = ::open(path_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
            failure_ = why("the immutable flag");
        } else {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
                immutable_ = on;
            else
                failure_ = why("the immutable flag");
        }
        if (fd >= 0)
            ::close(fd);
    }
    QString why(const char *what) const
    {
        return QStringLiteral("%1 of %2: %3")
            .arg(QLatin1String(what), QString::fromLocal8Bit(path_), QString::fromLocal8Bit(std::strerror(errno)));
    }

    QByteArray path_;
    mode_t mode_ = 0755;
    bool immutable_ = false;
    QString failure_;
};
