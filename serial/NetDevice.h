// SPDX-License-Identifier: MIT
#pragma once
// A network stream as the port component's device. "socket://" carries the
// bytes as they are. "rfc2217://" speaks Telnet with the com-port option
// (TelnetCodec): at the open the server is asked for the option and told the
// line's rate and framing (8 data bits, no parity, 1 stop bit), no flow
// control and DTR and RTS inactive; its answers to the rate and framing are
// checked (a rate it does not take fails the open with the rate it reports),
// its answers to the modem lines are waited for only kControlWaitMs (a server
// whose device has no modem lines, a pseudo-terminal, does not answer them).
// On the way out every IAC is doubled; on the way in the server's bytes are
// taken apart, the data handed on, its notices of line and modem state kept.

#include <QByteArray>
#include <memory>

#include "serial/PortDevice.h"
#include "serial/TelnetCodec.h"

class NetWait;
struct NetAddress;

class NetDevice final : public PortDevice {
public:
    // How long an open may take, from the name's resolution to the server's answers.
    static constexpr int kOpenTimeoutMs = 3000;
    static constexpr int kControlWaitMs = 200;

    // Connects and sets the line up; throws KError with the reason.
    static std::unique_ptr<NetDevice> open(const NetAddress &address, int baudRate, NetWait &wait);
    ~NetDevice() override;
    NetDevice(const NetDevice &) = delete;
    NetDevice &operator=(const NetDevice &) = delete;

    int descriptor() const override { return fd_; }
    ssize_t read(char *buffer, size_t count) override;
    // Takes a byte whose IAC goes out doubled only when both halves went out.
    ssize_t write(const char *data, size_t count) override;
    bool holdsData() const override { return !early_.isEmpty(); }
    // PURGE-DATA of the transmit queue for the server's device (nothing for
    // a plain stream); what the socket still holds goes out, so 0.
    int dropOutput() override;
    // SET-CONTROL for the server's device, not waited for (a device without
    // modem lines is not answered for); a plain stream has neither: EINVAL.
    bool setLine(Line line, bool on) override;
    bool setBreak(bool on) override;

    // The server's last notices (-1: none came).
    int lineState() const { return lineState_; }
    int modemState() const { return modemState_; }

private:
    NetDevice(int fd, bool telnet) : fd_(fd), telnet_(telnet) {}
    void setUp(int baudRate, NetWait &wait, qint64 deadlineMs);
    void awaitAnswers(NetWait &wait, const std::function<bool()> &done, qint64 deadlineMs, bool required);
    void sendCommands(const QByteArray &commands);
    // The socket's bytes, decoded (without what early_ holds).
    ssize_t receive(char *buffer, size_t count);
    // Reads what the server sent during the set-up (data kept for the first read).
    void takeDuringSetUp(NetWait &wait);
    // What a decoded stretch brought besides data: the answers noted, the
    // negotiation's replies sent.
    void settle();
    // Sends the waiting replies and commands; false when some still wait (errno says why).
    bool flushControl();

    int fd_;
    bool telnet_;
    TelnetCodec codec_;
    QByteArray control_; // negotiation replies and commands not sent yet
    QByteArray scratch_; // an escaped stretch on its way out
    QByteArray early_;   // data read while the line was set up
    bool owe_ = false;   // the second half of a doubled IAC is still to go out
    int lost_ = -1;      // the set-up met the end of the stream (0) or an error
    int answered_[TelnetCodec::kPurgeData + 1] = {};
    QByteArray answer_[TelnetCodec::kPurgeData + 1];
    int lineState_ = -1;
    int modemState_ = -1;
};
