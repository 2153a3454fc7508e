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
// Reception: every byte the driver delivers is kept until the program has
// taken it. Data that trickles in (a board at 921600 baud sends a few dozen
// bytes every millisecond) is collected until the next display frame (16 ms)
// before it is read and announced, so a steady stream costs one wake-up per
// frame instead of one per driver packet; a burst is read at once.
//
// A notification hands out a slice of what is waiting, sized by the measured
// cost per byte so that handling it takes a few milliseconds; the next
// notification for the rest is posted at once, so that painting and input get
// their turn between slices while a flood is read. InputCount(), Peek() and
// Discard() inside a notification see only its slice.
//
// While a write waits for the driver to take bytes (a long file send), what
// the line brings is still taken from the driver into the component's queue,
// so the driver's input buffer cannot overflow; the notification for it
// follows when the write has ended.
//
// A send that must leave the window alive writes without waiting instead
// (WriteSome): what the driver takes now, and Writable when it takes more
// (platform/TComPortNWrite.cpp). Reception then goes on as at any other time.
//
// A lost device (unplugged, hung up, a board reset that re-enumerates its USB
// port) is a read or write that fails with EIO, ENXIO or ENODEV, an end of
// file, or a hang-up reported by the line. The port then closes itself at
// once, so that nothing keeps failing, emits Lost(), and reports the failure
// once: a write throws it to its caller; noticed while reading, it goes to the
// error box as the failure of the port's own notification. The message is the
// component's failure text, then the port name and the system's reason.
//
// Besides the system's devices the component knows virtual ports: names
// registered by the program whose opener provides a device to open (the demo
// board serves one end of a pseudo-terminal pair and hands out the other).

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <functional>

#include "platform/StandardRates.h"
#include "platform/VirtualPorts.h"

class FrameThrottle;
class QDeadlineTimer;
class QSocketNotifier;

class TComPortN : public QObject {
    Q_OBJECT
public:
    explicit TComPortN(const QString &name, QObject *parent = nullptr);
    ~TComPortN() override;

    // Stored; takes effect at the next Open().
    void setPort(const QString &name) { port_ = name; }
    QString Port() const { return port_; }
    // One of StandardRates::kRates (platform/StandardRates.h).
    void setBaudRate(int standardRate) { baud_ = standardRate; custom_ = false; }
    // Any integer; the driver decides at Open() whether it accepts it.
    void setCustomBaudRate(int rate) { baud_ = rate; custom_ = true; }
    int baudRate() const { return baud_; }
    bool customBaudRate() const { return custom_; }

    // Opens the named port with all settings; on any failure throws KError and
    // leaves the port closed. Does nothing when the port is open.
    void Open();
    // Closes an open port and ends its notifications; never throws.
    void Close() noexcept;
    bool Connected() const { return fd_ >= 0; }

    // Writes all bytes in order; returns when the driver has taken them. Throws
    // "WriteFile function failed (win error code: N)" with the system's error
    // number; the time-out is 100 ms per byte plus 1000 ms.
    void Write(const char *data, int count);
    // Writes what the driver takes now, in order, without waiting, and
    // returns the count (0 when its queue is full). Fails as Write() does; a
    // failure after some bytes were taken is met by the next call.
    int WriteSome(const char *data, int count);
    // While on, Writable() follows as soon as the driver can take more. Off
    // at Open() and by Close().
    void watchWritable(bool on);
    // The component's failure text of a write, with the system's error number.
    static QString writeFailedText(int code);

    // Number of received bytes waiting.
    int InputCount();
    // Up to count waiting bytes, at once; throws "ReadFile function failed ...".
    int Read(char *buffer, int count);
    // Copies up to count waiting bytes without taking them, and takes the first
    // count waiting bytes (for readers that handle bytes one by one and leave
    // the rest waiting when they stop).
    int Peek(char *buffer, int count);
    void Discard(int count);

    // While off (someone waits to reopen a lost device), a write that finds
    // the device gone ends its handler with KAbort, and a loss noticed while
    // reading is not reported: nothing is shown. On at start.
    void setReportLoss(bool on) { reportLoss_ = on; }

    // Bytes the driver has taken since the component was created.
    qint64 bytesWritten() const { return bytesWritten_; }
    // Called during writes: whenever the driver took bytes, and at least every
    // kWriteWaitSliceMs while a write waits (for showing a long send's
    // progress). An empty function removes it.
    void setWriteObserver(std::function<void()> observer) { writeObserver_ = std::move(observer); }
    static constexpr int kWriteWaitSliceMs = 100;

    // Virtual ports of the current SerialContext, looked up by name at Open().
    using VirtualPort = ::VirtualPort;
    static void registerVirtualPort(const QString &name, VirtualPort port);
    static QStringList virtualPortNames();

    // More than this in one frame is a burst (a terminal driver buffers 4 KiB
    // between reads): then every arrival is read at once. 921600 baud brings
    // about 1500 bytes a frame.
    static constexpr int kBurstBytes = 2048;

    // What one notification should cost, and the bounds of its slice.
    static constexpr qint64 kSliceTargetNs = 2'000'000;
    static constexpr int kMinSliceBytes = 4096;
    static constexpr int kMaxSliceBytes = 1 << 20;
    // Between notifications the port reads ahead no more than two slices and
    // leaves the rest of a flood in the driver. While a write waits, it reads
    // up to this many bytes, so that a board talking meanwhile is not lost; a
    // serial line at any baud rate is read far faster than it can fill this.
    static constexpr qsizetype kBacklogLimit = 4 << 20;
    // Caps the slice below kMaxSliceBytes (tests use small slices to see the
    // slicing whatever the machine's speed).
    void setMaxSliceBytes(int bytes) { maxSlice_ = qBound(1, bytes, kMaxSliceBytes); sliceBytes_ = qMin(sliceBytes_, maxSlice_); }

signals:
    // The receive notification; count is the number of bytes waiting.
    void RxChar(int count);
    // The device went away and the port has closed itself; emitted before the
    // failure is reported.
    void Lost();
    // The driver can take more bytes (while watchWritable is on).
    void Writable();

private:
    void onReadable();
    void onCollected();
    // Bytes read, up to a backlog of enough; -1 when the line failed before
    // any byte came, with the system's error in error (0 for an end of file:
    // the line hung up).
    int readDriver(int &error, qsizetype enough);
    qsizetype enoughBetweenSlices() const;
    bool lineHungUp() const;
    void readingFailed(int error);
    void waitUntilWritable(const QDeadlineTimer &deadline);
    void takeWhileWriting();
    using FailureText = QString (*)(int code);
    [[noreturn]] void loseDevice(FailureText failed, int error);
    // A write failed with the system's error: a lost device, or the failure.
    [[noreturn]] void writeFailure(int error);
    void deliverRx();
    void postRx();
    void adaptSlice(int taken, qint64 ns);
    void resumeReading(bool whateverIsWaiting);
    qsizetype backlog() const { return rx_.size() - rxHead_; }

    void dropWriteWatch();

    int fd_ = -1;
    QSocketNotifier *readNotifier_ = nullptr;
    QSocketNotifier *writeNotifier_ = nullptr; // made at the first watchWritable(true)
    FrameThrottle *collect_;
    QByteArray rx_;   // received bytes not yet taken; the first rxHead_ are taken
    qsizetype rxHead_ = 0;
    QString port_ = QStringLiteral("COM1");
    int baud_ = StandardRates::kDefault;
    bool custom_ = false;
    std::function<void()> virtualClose_;
    bool rxScheduled_ = false;
    bool inRx_ = false;
    bool inWrite_ = false;
    bool rxPending_ = false;
    bool heldByBacklog_ = false; // reading paused until the backlog has shrunk
    int offered_ = 0;            // bytes the running notification may still take
    int sliceBytes_ = 65536;
    int maxSlice_ = kMaxSliceBytes;
    bool reportLoss_ = true;
    qint64 bytesWritten_ = 0;
    std::function<void()> writeObserver_;
};
