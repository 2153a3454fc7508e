// SPDX-License-Identifier: MIT
// Where a USB serial port sits, read from a device tree laid out as the
// system's (sysfs) in a folder of its own: the USB interface, for a CDC-ACM
// port and for a usb-serial adapter alike, so that an adapter back under
// another number (ttyUSB0, then ttyUSB1) is found at the same place, and two
// adapters in two USB ports are told apart.

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "serial/UsbPlace.h"

namespace {

// Lays out devices/<device> with a bInterfaceNumber in each folder named in
// interfaces, and class/tty/<port>/device linking to the device.
bool layOut(const QString &root, const QString &port, const QString &device, const QStringList &interfaces)
{
    QDir dir(root);
    if (!dir.mkpath(QStringLiteral("devices/") + device) || !dir.mkpath(QStringLiteral("class/tty/") + port))
        return false;
    for (const QString &interface : interfaces) {
        QFile number(root + QStringLiteral("/devices/") + interface + QStringLiteral("/bInterfaceNumber"));
        if (!number.open(QIODevice::WriteOnly))
            return false;
        number.write("00\n");
    }
    const QString link = root + QStringLiteral("/class/tty/") + port + QStringLiteral("/device");
    QFile::remove(link);
    return QFile::link(root + QStringLiteral("/devices/") + device, link);
}

} // namespace

class UsbPlaceTest : public QObject {
    Q_OBJECT
private slots:
    void theInterfaceIsThePlace_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("device");     // the tty's device folder
        QTest::addColumn<QStringList>("interfaces");
        QTest::addColumn<QString>("place");      // expected, below devices/; empty: none
        const QString usb = QStringLiteral("pci0000:00/0000:00:14.0/usb1/1-2");
        const QString iface = usb + QStringLiteral("/1-2:1.0");
        QTest::newRow("CDC-ACM: the device is the interface") << "ttyACM0" << iface << QStringList{iface} << iface;
        QTest::newRow("usb-serial adapter, ttyUSB0")
            << "ttyUSB0" << iface + QStringLiteral("/ttyUSB0") << QStringList{iface} << iface;
        QTest::newRow("the same adapter back as ttyUSB1")
            << "ttyUSB1" << iface + QStringLiteral("/ttyUSB1") << QStringList{iface} << iface;
        const QString hub = QStringLiteral("pci0000:00/0000:00:14.0/usb1/1-3/1-3.4/1-3.4:1.1");
        QTest::newRow("a second interface behind a hub")
            << "ttyUSB2" << hub + QStringLiteral("/ttyUSB2") << QStringList{hub} << hub;
        QTest::newRow("no USB interface (a built-in port)")
            << "ttyS0" << QStringLiteral("platform/serial8250/ttyS0") << QStringList{} << QString();
        QTest::newRow("an unknown port") << "ttyUSB9" << QString() << QStringList{} << QString();
    }
    void theInterfaceIsThePlace()
    {
        QFETCH(QString, port);
        QFETCH(QString, device);
        QFETCH(QStringList, interfaces);
        QFETCH(QString, place);
        QTemporaryDir sys;
        const QString root = QFileInfo(sys.path()).canonicalFilePath();
        if (!device.isEmpty())
            QVERIFY(layOut(root, port, device, interfaces));
        const QString expected = place.isEmpty() ? QString() : root + QStringLiteral("/devices/") + place;
        QCOMPARE(usbInterfaceOf(root, port), expected);
    }

    // Renumbered: the place noted for ttyUSB0 is the one of ttyUSB1 now; an
    // adapter in the other USB port has a place of its own.
    void renumberedIsTheSamePlaceAnotherPortIsNot()
    {
        QTemporaryDir sys;
        const QString root = QFileInfo(sys.path()).canonicalFilePath();
        const QString first = QStringLiteral("pci0000:00/usb1/1-2/1-2:1.0");
        const QString second = QStringLiteral("pci0000:00/usb1/1-4/1-4:1.0");
        QVERIFY(layOut(root, QStringLiteral("ttyUSB0"), first + QStringLiteral("/ttyUSB0"), {first}));
        const QString noted = usbInterfaceOf(root, QStringLiteral("ttyUSB0"));
        QVERIFY(!noted.isEmpty());
        QVERIFY(QDir(root + QStringLiteral("/class/tty/ttyUSB0")).removeRecursively());
        QVERIFY(QDir(root + QStringLiteral("/devices/") + first + QStringLiteral("/ttyUSB0")).removeRecursively());
        QVERIFY(layOut(root, QStringLiteral("ttyUSB1"), first + QStringLiteral("/ttyUSB1"), {first}));
        QVERIFY(layOut(root, QStringLiteral("ttyUSB0"), second + QStringLiteral("/ttyUSB0"), {second}));
        QCOMPARE(usbInterfaceOf(root, QStringLiteral("ttyUSB1")), noted);
        QVERIFY(usbInterfaceOf(root, QStringLiteral("ttyUSB0")) != noted);
    }
};

QTEST_GUILESS_MAIN(UsbPlaceTest)
#include "test_usb_place.moc"
