// SPDX-License-Identifier: MIT
#pragma once
// Folders in which no new file can be made while the object lives, also for
// root (whom permission bits do not stop): an immutable folder (EPERM), or a
// folder without write permission with the process working as another user
// (EACCES). The files already in them can still be written.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/ioctl.h>
#include <unistd.h>

// A folder in which no entry can be made or removed while this lives.
class ImmutableFolder {
public:
    explicit ImmutableFolder(const QString &path)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0)
            return;
        flags |= FS_IMMUTABLE_FL;
        on_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ~ImmutableFolder()
    {
        int flags = 0;
        if (on_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool on() const { return on_; }

private:
    int fd_ = -1;
    bool on_ = false;
};

// A folder in which this process may not make entries while this lives: no
// write permission, and a process running as root works as another user.
class ReadOnlyFolder {
public:
    static constexpr uid_t kNobody = 65534;
    ReadOnlyFolder(const QString &folder, const QString &file) : folder_(QFile::encodeName(folder))
    {
        if (::geteuid() == 0 && QFile::exists(file) &&
            ::chown(QFile::encodeName(file).constData(), kNobody, kNobody) != 0)
            return;
        ::chmod(folder_.constData(), 0555);
        on_ = ::geteuid() != 0 || ::seteuid(kNobody) == 0;
        asOther_ = on_ && ::geteuid() == kNobody;
    }
    ~ReadOnlyFolder()
    {
        if (asOther_ && ::seteuid(0) != 0)
            qFatal("cannot become root again");
        ::chmod(folder_.constData(), 0700);
    }
    bool on() const { return on_; }

private:
    QByteArray folder_;
    bool on_ = false;
    bool asOther_ = false;
};
