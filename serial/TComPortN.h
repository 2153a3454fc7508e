// SPDX-License-Identifier: MIT
#pragma once
// The serial port component: one port, opened with a name and a standard or
// user-defined baud rate and the fixed framing 8N1, no flow control, DTR and
// RTS inactive. Writes block until the driver has taken the bytes; reads
// return at once with what is waiting. The receive notification RxChar runs on
// the user-interface thread when bytes have arrived, and never while a
// previous one is still running (bytes that arrive meanwhile lead to a later
// notification).
//
// The component is made of parts with one job each:
//  - PortReader: reading the driver into the receive queue, how far it reads
//    ahead (the one rule whether a byte is read), the slices it offers;
//  - RxNotifications: when it reads and when it announces (trickling data
//    collected per frame, a burst read at once and announced slice by slice);
//  - PortWriter: writing, blocking or not, with reading while a write waits
//    and the write observer;
//  - DeviceLoss: what says that the device is gone, and the message.
// This class opens and closes the device, holds the settings and the virtual
// ports, and turns a loss its parts return into closing the port, Lost() and
// the failure.
//
// Reception: every byte the driver delivers is kept until the program has
// taken it. InputCount(), Peek() and Discard() inside a notification see only
// its slice.
//
// A lost device (unplugged, hung up, a board reset that re-enumerates its USB
// port) closes the port at once, so that nothing keeps failing; it emits
// Lost() and reports the failure once: Write() throws it to its caller after
// Lost(), WriteSome() returns it after Lost() (failureText()), and the bytes
// read and not yet announced then go with the port;
// noticed while reading, it goes to the error reporter as the failure of the
// port's own notification, and only after every byte read before it has been
// announced (a resetting board's last words).
//
// Besides the system's devices the component knows virtual ports: names
// registered by the program whose opener provides a device to open (the demo
// board serves one end of a pseudo-terminal pair and hands out the other).

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "serial/PortReader.h"
#include "serial/PortWriter.h"
#include "serial/RxNotifications.h"
#include "serial/StandardRates.h"
#include "serial/VirtualPorts.h"

class NetWait;
class PortDevice;

class TComPortN : public QObject {
    Q_OBJECT
public:
    explicit TComPortN(const QString &name, QObject *parent = nullptr);
    ~TComPortN() override;

    // Stored; takes effect at the next Open().
    void setPort(const QString &name) { port_ = name; }
    QString Port() const { return port_; }
    // One of StandardRates::kRates (serial/StandardRates.h).
    void setBaudRate(int standardRate) { baud_ = standardRate; custom_ = false; }
    // Any integer; the driver decides at Open() whether it accepts it.
    void setCustomBaudRate(int rate) { baud_ = rate; custom_ = true; }
    int baudRate() const { return baud_; }
    bool customBaudRate() const { return custom_; }

    // Opens the named port with all settings; on any failure throws KError and
    // leaves the port closed. Does nothing when the port is open. A network
    // port (NetAddress.h) is connected without holding the event loop
    // (NetWait.h); Close() meanwhile cancels the opening.
    void Open();
    // Closes an open port and ends its notifications; never throws.
    void Close() noexcept;
    bool Connected() const { return fd_ >= 0; }

    // Writes all bytes in order; returns when the driver has taken them. Throws
    // "WriteFile function failed (win error code: N)" with the system's error
    // number; the time-out is 100 ms per byte plus 1000 ms.
    void Write(const char *data, int count);
    // Writes what the driver takes now, in order, without waiting, and
    // returns what happened (WriteResult.h): the count taken (0 when its
    // queue is full), or the failure Write() would throw; a failure after
    // some bytes were taken is met by the next call. A loss has closed the
    // port and emitted Lost() when it returns.
    WriteResult WriteSome(const char *data, int count);
    // The failure a handler shows for a write's result (empty for a loss
    // while loss reporting is off, and for a write that went well).
    QString failureText(const WriteResult &result) const;
    // While on, Writable() follows as soon as the driver can take more. Off
    // at Open() and by Close().
    void watchWritable(bool on) { writer_.watchWritable(on); }
    // Drops the bytes the driver holds and has not sent (a stopped send's):
    // the count dropped, as far as the driver tells it.
    int dropOutput() { return writer_.dropQueued(); }
    // The component's failure text of a write, with the system's error number.
    static QString writeFailedText(int code) { return PortWriter::failedText(code); }

    // The modem lines DTR and RTS and the break condition of the open port;
    // false when the driver refuses (errno says why: a pseudo-terminal has
    // no modem lines) or the port is closed.
    bool setDtr(bool on);
    bool setRts(bool on);
    bool setBreak(bool on);

    // Number of received bytes waiting.
    int InputCount() const { return reader_.available(); }
    // Up to count waiting bytes, at once; throws "ReadFile function failed ...".
    int Read(char *buffer, int count);
    // Copies up to count waiting bytes without taking them, and takes the first
    // count waiting bytes (for readers that handle bytes one by one and leave
    // the rest waiting when they stop).
    int Peek(char *buffer, int count);
    void Discard(int count) { reader_.discard(count); }

    // While off (someone waits to reopen a lost device), a write that finds
    // the device gone ends its handler with KAbort (failureText() is empty),
    // and a loss noticed while
    // reading is not reported: nothing is shown. On at start.
    void setReportLoss(bool on) { reportLoss_ = on; }

    // Bytes the driver has taken since the component was created.
    qint64 bytesWritten() const { return writer_.bytesWritten(); }
    // Called during writes: whenever the driver took bytes, and at least every
    // kWriteWaitSliceMs while a write waits (for showing a long send's
    // progress). An empty function removes it.
    void setWriteObserver(std::function<void()> observer) { writer_.setObserver(std::move(observer)); }
    static constexpr int kWriteWaitSliceMs = PortWriter::kWriteWaitSliceMs;

    // Virtual ports of the current SerialContext, looked up by name at Open().
    using VirtualPort = ::VirtualPort;
    static void registerVirtualPort(const QString &name, VirtualPort port);
    static QStringList virtualPortNames();

    // The bounds of the reception (PortReader.h, RxNotifications.h).
    static constexpr int kBurstBytes = RxNotifications::kBurstBytes;
    static constexpr qint64 kSliceTargetNs = PortReader::kSliceTargetNs;
    static constexpr int kMinSliceBytes = PortReader::kMinSliceBytes;
    static constexpr int kMaxSliceBytes = PortReader::kMaxSliceBytes;
    static constexpr qsizetype kBacklogLimit = PortReader::kBacklogLimit;
    // Every arrival announced at once instead of per frame (RxNotifications.h).
    void setPromptReception(bool on) { notifications_.setPrompt(on); }
    // Caps the slice below kMaxSliceBytes (tests use small slices to see the
    // slicing whatever the machine's speed).
    void setMaxSliceBytes(int bytes) { reader_.setMaxSliceBytes(bytes); }

signals:
    // The receive notification; count is the number of bytes waiting.
    void RxChar(int count);
    // The device went away and the port has closed itself; emitted before the
    // failure is reported.
    void Lost();
    // The driver can take more bytes (while watchWritable is on).
    void Writable();

private:
    // Reading met a failure (0: the line hung up), between handlers.
    void readingFailed(int error);
    // The device is gone: closes the port and emits Lost().
    void loseDevice();

    int fd_ = -1;
    std::unique_ptr<PortDevice> device_; // what fd_ belongs to
    NetWait *opening_ = nullptr;         // while a network port is being connected
    PortReader reader_;
    RxNotifications notifications_;
    PortWriter writer_;
    QString port_ = QStringLiteral("COM1");
    int baud_ = StandardRates::kDefault;
    bool custom_ = false;
    std::function<void()> virtualClose_;
    bool reportLoss_ = true;
};
