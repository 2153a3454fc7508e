// SPDX-License-Identifier: MIT
#include "link/PortListing.h"

#include <QSet>

namespace {
constexpr int kComPorts = 20;

// Pads to four digits, as USB ids are usually written: 0x1a becomes "001A".
QString hex4(quint16 id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper(); }
} // namespace

QString portToolTip(const PortRecord &record)
{
    QStringList lines;
    const auto add = [&lines](const char *label, const QString &value) {
        // Values that are empty or only blanks give no line, so the callers below need no tests of
        // their own.
        if (!value.trimmed().isEmpty())
            lines << QString::fromUtf8(label) + value.trimmed();
    };
    add("", record.systemPath);
    add("Beschreibung: ", record.description);
    add("Hersteller: ", record.manufacturer);
    // Numeric ids cannot show that they are unknown; without this test such a port would get a
    // line like "0000:0000".
    if (record.hasUsbIds)
        add("USB VID:PID: ", hex4(record.vendorId) + QLatin1Char(':') + hex4(record.productId));
    add("Seriennummer: ", record.serialNumber);
    add("", record.byIdPath);
    return lines.join(QLatin1Char('\n'));
}

QList<PortEntry> portEntries(const QList<PortRecord> &system, const QStringList &typed,
                             const QStringList &virtualPorts)
{
    QList<PortEntry> entries;
    QSet<QString> listed;
    const auto add = [&](const QString &name, const QString &toolTip) {
        // The first entry with a name wins, so the order of the loops below decides both place and
        // tooltip: a typed name that is also a system port keeps the system's tooltip.
        if (name.isEmpty() || listed.contains(name))
            return;
        listed.insert(name);
        entries.append({name, toolTip});
    };
    for (int i = 1; i <= kComPorts; ++i)
        add(QStringLiteral("COM%1").arg(i), {});
    for (const PortRecord &record : system)
        add(record.portName, portToolTip(record));
    // The demo board stays last, after whatever the user typed.
    const QSet<QString> virtualNames(virtualPorts.begin(), virtualPorts.end());
    // A typed virtual name is left to the last loop; added here, it would move up among the typed
    // ones.
    for (const QString &name : typed)
        if (!virtualNames.contains(name))
            add(name, {});
    for (const QString &name : virtualPorts)
        add(name, {});
    return entries;
}
