// SPDX-License-Identifier: MIT
#pragma once
// The emulated chip's debugger stub (qemu-board --gdb), as a debugger uses
// it: attaching stops the chip; the test can then make it run on at a
// function of the firmware, reset it as the reset button does, and let it go.
// Also the address of a function in the image, from its symbol table.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstring>
#include <elf.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The address of the symbol in an ELF32 image; 0 when it is not there.
inline quint32 symbolAddress(const QString &image, const QByteArray &name)
{
    QFile file(image);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray elf = file.readAll();
    if (elf.size() < qsizetype(sizeof(Elf32_Ehdr)))
        return 0;
    Elf32_Ehdr header;
    std::memcpy(&header, elf.constData(), sizeof header);
    const auto section = [&elf, &header](int index) {
        Elf32_Shdr s{};
        const qsizetype at = qsizetype(header.e_shoff) + qsizetype(index) * header.e_shentsize;
        if (at >= 0 && at + qsizetype(sizeof s) <= elf.size())
            std::memcpy(&s, elf.constData() + at, sizeof s);
        return s;
    };
    for (int i = 0; i < header.e_shnum; ++i) {
        const Elf32_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_SYMTAB)
            continue;
        const Elf32_Shdr names = section(int(symbols.sh_link));
        for (quint32 at = symbols.sh_offset; at + sizeof(Elf32_Sym) <= symbols.sh_offset + symbols.sh_size;
             at += sizeof(Elf32_Sym)) {
            Elf32_Sym symbol;
            std::memcpy(&symbol, elf.constData() + at, sizeof symbol);
            const qsizetype nameAt = qsizetype(names.sh_offset) + symbol.st_name;
            if (nameAt < elf.size() && QByteArray(elf.constData() + nameAt) == name)
                return symbol.st_value & ~1u; // without the Thumb bit
        }
    }
    return 0;
}

class ChipDebugger {
public:
    // Attaches to the stub at socketPath (the chip stops); error() says why not.
    explicit ChipDebugger(const QString &socketPath)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            error_ = QStringLiteral("cannot attach to ") + socketPath;
            return;
        }
        request("?");
        while (!nextPacket(500).isNull()) { // the stop replies of the attach
        }
    }
    ~ChipDebugger()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ChipDebugger(const ChipDebugger &) = delete;
    ChipDebugger &operator=(const ChipDebugger &) = delete;

    const QString &error() const { return error_; }

    // The chip goes on at the function, with r0 = argument.
    void callOnResume(quint32 function, quint32 argument)
    {
        QByteArray registers = QByteArray::fromHex(request("g"));
        if (registers.size() < 64) {
            error_ = QStringLiteral("the registers cannot be read");
            return;
        }
        const auto put = [&registers](int index, quint32 value) {
            for (int i = 0; i < 4; ++i)
                registers[4 * index + i] = char((value >> (8 * i)) & 0xFF);
        };
        put(0, argument);
        put(15, function);
        expectOk(request("G" + registers.toHex()), "G");
    }
    // A system reset, as the reset button gives it (the RAM keeps its bits).
    void reset() { expectOk(request("qRcmd," + QByteArray("system_reset").toHex()), "system_reset"); }
    // Detaches: the chip runs on.
    void resume() { expectOk(request("D"), "D"); }

private:
    void expectOk(const QByteArray &reply, const char *what)
    {
        if (reply != "OK" && error_.isEmpty())
            error_ = QStringLiteral("%1 answered '%2'").arg(QLatin1String(what), QString::fromLatin1(reply));
    }
    QByteArray request(const QByteArray &data)
    {
        if (!error_.isEmpty())
            return {};
        int sum = 0;
        for (char c : data)
            sum += static_cast<unsigned char>(c);
        const QByteArray packet = '$' + data + '#' + QByteArray::number(sum & 0xFF, 16).rightJustified(2, '0');
        if (::send(fd_, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL) != packet.size()) {
            error_ = QStringLiteral("the stub took no request");
            return {};
        }
        const QByteArray reply = nextPacket(10000);
        if (reply.isNull())
            error_ = QStringLiteral("no answer to ") + QString::fromLatin1(data.left(20));
        return reply;
    }
    // The next packet within timeoutMs (acknowledged), or a null array.
    QByteArray nextPacket(int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            const qsizetype start = in_.indexOf('$');
            const qsizetype end = start < 0 ? -1 : in_.indexOf('#', start);
            if (end >= 0 && end + 2 < in_.size()) {
                QByteArray packet = in_.mid(start + 1, end - start - 1);
                in_.remove(0, end + 3);
                ::send(fd_, "+", 1, MSG_NOSIGNAL);
                return packet.isNull() ? QByteArray("") : packet;
            }
            const qint64 left = timeoutMs - waited.elapsed();
            pollfd p{fd_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
                return {};
            char buffer[1024];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                return {};
            in_.append(buffer, n);
        }
    }

    int fd_ = -1;
    QByteArray in_;
    QString error_;
};
