// SPDX-License-Identifier: MIT
// Loss detection on a real pseudo-terminal: which failures mean that the
// device is gone, a board that closes its end is a hang-up of the line, and
// the message names the port and the system's reason.

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "PtyPair.h"
#include "serial/DeviceLoss.h"
#include "serial/PortReader.h"
#include "serial/SerialDevice.h"
#include "base/KError.h"

class DeviceLossTest : public QObject {
    Q_OBJECT
private slots:
    void whichFailuresMeanTheDeviceIsGone_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("gone");
        QTest::newRow("I/O error (pulled, re-enumerated)") << EIO << true;
        QTest::newRow("no such device or address") << ENXIO << true;
        QTest::newRow("no such device") << ENODEV << true;
        QTest::newRow("end of file, hang-up") << 0 << true;
        QTest::newRow("connection reset by the server") << ECONNRESET << true;
        QTest::newRow("broken pipe (the server closed)") << EPIPE << true;
        QTest::newRow("connection aborted") << ECONNABORTED << true;
        QTest::newRow("host unreachable") << EHOSTUNREACH << true;
        QTest::newRow("network unreachable") << ENETUNREACH << true;
        QTest::newRow("try again") << EAGAIN << false;
        QTest::newRow("interrupted") << EINTR << false;
        QTest::newRow("bad descriptor") << EBADF << false;
        QTest::newRow("time-out") << ETIMEDOUT << false;
        QTest::newRow("no permission") << EACCES << false;
    }
    void whichFailuresMeanTheDeviceIsGone()
    {
        QFETCH(int, error);
        QFETCH(bool, gone);
        QCOMPARE(DeviceLoss::isGone(error), gone);
    }

    // The board's end closes: the line reports a hang-up, and a read fails
    // with an error that the rule takes for a lost device.
    void aBoardThatLeavesIsAHangUp()
    {
        PtyPair board;
        const int fd = SerialDevice::open(board.slavePath(), 115200);
        QVERIFY(!DeviceLoss::lineHungUp(fd));
        board.closeMaster();
        QVERIFY(DeviceLoss::lineHungUp(fd));
        char byte = 0;
        const ssize_t n = ::read(fd, &byte, 1);
        const int error = n < 0 ? errno : 0;
        QVERIFY(n <= 0);
        QVERIFY2(DeviceLoss::isGone(error), std::strerror(error));
        ::close(fd);
    }

    void theMessageNamesThePortAndTheReason_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("an error of its own")
            << EIO << QString::fromLatin1("ReadFile function failed (win error code: 5)\nttyACM0: ") +
                          systemReason(EIO);
        QTest::newRow("a hang-up") << 0 << QString::fromUtf8("ReadFile function failed (win error code: 5)\nttyACM0: Verbindung getrennt (hang-up)");
        QTest::newRow("no such device")
            << ENODEV << QString::fromLatin1("ReadFile function failed (win error code: 19)\nttyACM0: ") +
                             systemReason(ENODEV);
    }
    void theMessageNamesThePortAndTheReason()
    {
        QFETCH(int, error);
        QFETCH(QString, message);
        QCOMPARE(DeviceLoss::message(PortReader::failedText, error, QStringLiteral("ttyACM0")), message);
    }
};

QTEST_GUILESS_MAIN(DeviceLossTest)
#include "test_device_loss.moc"
