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
// Besides the system's devices the component knows virtual ports: names
// registered by the program whose opener provides a device to open (the demo
// board serves one end of a pseudo-terminal pair and hands out the other).

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <functional>

#include "platform/VirtualPorts.h"

class FrameThrottle;
class QSocketNotifier;

class TComPortN : public QObject {
    Q_OBJECT
public:
    explicit TComPortN(const QString &name, QObject *parent = nullptr);
    ~TComPortN() override;

    // Stored; takes effect at the next Open().
    void setPort(const QString &name) { port_ = name; }
    QString Port() const { return port_; }
    // One of 4800, 9600, 14400, 19200, 38400, 57600, 115200.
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
    // Number of received bytes waiting.
    int InputCount();
    // Up to count waiting bytes, at once; throws "ReadFile function failed ...".
    int Read(char *buffer, int count);
    // Copies up to count waiting bytes without taking them, and takes the first
    // count waiting bytes (for readers that handle bytes one by one and leave
    // the rest waiting when they stop).
    int Peek(char *buffer, int count);
    void Discard(int count);

    // Virtual ports of the current PlatformContext, looked up by name at Open().
    using VirtualPort = ::VirtualPort;
    static void registerVirtualPort(const QString &name, VirtualPort port);
    static QStringList virtualPortNames();

    // More than this in one frame is a burst (a terminal driver buffers 4 KiB
    // between reads): then every arrival is read at once. 921600 baud brings
    // about 1500 bytes a frame.
    static constexpr int kBurstBytes = 2048;

    // What one notification should cost, and the bounds of its slice.
    static constexpr qint64 kSliceTargetNs = 4'000'000;
    static constexpr int kMinSliceBytes = 4096;
    static constexpr int kMaxSliceBytes = 1 << 20;
    // Beyond this many waiting bytes the driver is left to hold the rest (a
    // flood from a pseudo-terminal would otherwise pile up here); a serial
    // line at any baud rate is read far faster than it can fill this.
    static constexpr qsizetype kBacklogLimit = 4 << 20;
    // Caps the slice below kMaxSliceBytes (tests use small slices to see the
    // slicing whatever the machine's speed).
    void setMaxSliceBytes(int bytes) { maxSlice_ = qBound(1, bytes, kMaxSliceBytes); sliceBytes_ = qMin(sliceBytes_, maxSlice_); }

signals:
    // The receive notification; count is the number of bytes waiting.
    void RxChar(int count);

private:
    void onReadable();
    void onCollected();
    int readDriver(); // bytes read, or -1 when the line reports an error
    void deliverRx();
    void postRx();
    void adaptSlice(int taken, qint64 ns);
    void resumeReading();
    qsizetype backlog() const { return rx_.size() - rxHead_; }

    int fd_ = -1;
    QSocketNotifier *readNotifier_ = nullptr;
    FrameThrottle *collect_;
    QByteArray rx_;   // received bytes not yet taken; the first rxHead_ are taken
    qsizetype rxHead_ = 0;
    QString port_ = QStringLiteral("COM1");
    int baud_ = 115200;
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
};
