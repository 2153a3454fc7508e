// SPDX-License-Identifier: MIT
#pragma once
// Ports that the program provides itself, listed after the system's devices:
// a name and an opener that provides a device to open (the demo board serves
// one end of a pseudo-terminal pair and hands out the other).

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

struct VirtualPort {
    std::function<QString()> open; // returns the device path to open, or throws KError
    std::function<void()> close;   // called when the port is closed again
};

class VirtualPorts {
public:
    void add(const QString &name, VirtualPort port) { ports_.insert(name, std::move(port)); }
    void remove(const QString &name) { ports_.remove(name); }
    QStringList names() const { return ports_.keys(); }
    // nullptr when no such port is registered.
    const VirtualPort *find(const QString &name) const
    {
        const auto it = ports_.constFind(name);
        return it == ports_.constEnd() ? nullptr : &*it;
    }

private:
    QMap<QString, VirtualPort> ports_;
};
