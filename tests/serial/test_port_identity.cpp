// SPDX-License-Identifier: MIT
// Which present device is the one that went away: its own serial number,
// else its place on the bus with its VID:PID; several that fit are told as
// several, so that none of them is opened.

#include <QtTest>

#include "serial/PortIdentity.h"

namespace {

// A CH340-like adapter: name, path, serial, place on the bus.
PortRecord adapter(const QString &name, const QString &serial, const QString &place, quint16 pid = 0x7523)
{
    PortRecord r;
    r.portName = name;
    r.systemPath = QStringLiteral("/dev/") + name;
    r.hasUsbIds = true;
    r.vendorId = 0x1a86;
    r.productId = pid;
    r.serialNumber = serial;
    // An empty place stays empty instead of becoming the bare bus prefix, so a row can describe an
    // adapter whose position is not known.
    r.busLocation = place.isEmpty() ? QString() : QStringLiteral("/sys/devices/pci0000:00/usb1/") + place;
    return r;
}

// Sets neither USB ids nor serial nor place, which leaves the path as the one thing to go by.
PortRecord builtIn(const QString &name)
{
    PortRecord r;
    r.portName = name;
    r.systemPath = QStringLiteral("/dev/") + name;
    return r;
}

// Keeps the order of the records, so the comparison in candidates() checks the order of the result
// too.
QStringList names(const QList<PortRecord> &records)
{
    QStringList out;
    for (const PortRecord &r : records)
        out << r.portName;
    return out;
}

} // namespace

using Records = QList<PortRecord>;

class PortIdentityTest : public QObject {
    Q_OBJECT
private slots:
    // Opened: the first record of "then"; it goes; "now" is what is present.
    void candidates_data()
    {
        // Each row below streams its values in the order of these columns, and QFETCH looks them
        // up by the same names and types.
        QTest::addColumn<Records>("then");
        QTest::addColumn<Records>("now");
        QTest::addColumn<bool>("byUsb");
        QTest::addColumn<QStringList>("fitting");

        // Same VID:PID and no serial on either: only the places 1-1 and 1-2 tell the two apart.
        const PortRecord a = adapter("ttyUSB0", "", "1-1");
        const PortRecord b = adapter("ttyUSB1", "", "1-2");
        QTest::newRow("no serials: the other adapter is not it")
            << Records{a, b} << Records{b} << true << QStringList{};
        QTest::newRow("no serials: back on its USB port under a new name")
            << Records{a, b} << Records{b, adapter("ttyUSB2", "", "1-1")} << true << QStringList{"ttyUSB2"};
        QTest::newRow("no serials: on another USB port it cannot be told")
            << Records{a, b} << Records{b, adapter("ttyUSB2", "", "1-3")} << true << QStringList{};
        // The place 1-1 fits, but product 0x55d4 is not 0x7523: a place counts only together with
        // the same ids.
        QTest::newRow("no serials: another model on its port is not it")
            << Records{a} << Records{adapter("ttyUSB2", "", "1-1", 0x55d4)} << true << QStringList{};

        // Two records of "then" share the serial 0001, so it singles out neither and the place has
        // to decide.
        const PortRecord a1 = adapter("ttyUSB0", "0001", "1-1");
        const PortRecord b1 = adapter("ttyUSB1", "0001", "1-2");
        QTest::newRow("same serials: the other adapter is not it")
            << Records{a1, b1} << Records{b1} << true << QStringList{};
        QTest::newRow("same serials: back on its USB port")
            << Records{a1, b1} << Records{b1, adapter("ttyUSB2", "0001", "1-1")} << true << QStringList{"ttyUSB2"};

        // Here each serial occurs once in "then", so K1 is followed even from 1-1 to 1-3.
        const PortRecord k1 = adapter("ttyUSB0", "K1", "1-1");
        const PortRecord k2 = adapter("ttyUSB1", "K2", "1-2");
        QTest::newRow("own serial: back on another USB port")
            << Records{k1, k2} << Records{k2, adapter("ttyUSB2", "K1", "1-3")} << true << QStringList{"ttyUSB2"};
        QTest::newRow("own serial: two with it now, neither on its port")
            << Records{k1} << Records{adapter("ttyUSB1", "K1", "1-2"), adapter("ttyUSB2", "K1", "1-3")} << true
            << QStringList{"ttyUSB1", "ttyUSB2"};
        // Both carry K1, but only ttyUSB2 sits on 1-1, where the opened one was: the place settles
        // the tie.
        QTest::newRow("own serial: two with it now, one on its port")
            << Records{k1} << Records{adapter("ttyUSB1", "K1", "1-2"), adapter("ttyUSB2", "K1", "1-1")} << true
            << QStringList{"ttyUSB2"};
        QTest::newRow("own serial, no place known: back under a new name")
            << Records{adapter("ttyACM0", "K1", "")} << Records{adapter("ttyACM1", "K1", "")} << true
            << QStringList{"ttyACM1"};
        // Were the blank taken for a serial, ttyUSB1 would fit by it; the place decides instead,
        // and 1-2 is not 1-1.
        QTest::newRow("blank serial counts as none")
            << Records{adapter("ttyUSB0", " ", "1-1")} << Records{adapter("ttyUSB1", " ", "1-2")} << true
            << QStringList{};

        // The VID:PID alone does not make an identity by USB, since every adapter of the model
        // shares it.
        QTest::newRow("no serial and no place: only its path")
            << Records{adapter("ttyUSB0", "", "")} << Records{adapter("ttyUSB1", "", "")} << false << QStringList{};
        QTest::newRow("no USB ids: only its path")
            << Records{builtIn("ttyS0")} << Records{builtIn("ttyS1")} << false << QStringList{};
    }
    void candidates()
    {
        QFETCH(Records, then);
        QFETCH(Records, now);
        QFETCH(bool, byUsb);
        QFETCH(QStringList, fitting);
        // The identity is built from the whole list, not just the opened record, because a serial
        // shared with a neighbour shows only there.
        const PortIdentity identity = PortIdentity::of(then.front().systemPath, then);
        QVERIFY(identity.known);
        QCOMPARE(identity.byUsb(), byUsb);
        QCOMPARE(names(identity.candidates(now)), fitting);
    }

    void unlistedPathIsUnknown()
    {
        // The one listed adapter has a serial and a place, yet nothing of it may pass to a path
        // that is not in the list.
        const PortIdentity identity = PortIdentity::of(QStringLiteral("/dev/pts/7"), {adapter("ttyUSB0", "K1", "1-1")});
        QVERIFY(!identity.known);
        QVERIFY(!identity.byUsb());
    }
};

QTEST_MAIN(PortIdentityTest)
#include "test_port_identity.moc"
