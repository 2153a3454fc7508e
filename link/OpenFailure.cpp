// SPDX-License-Identifier: MIT
#include "link/OpenFailure.h"

#include <QRegularExpression>
#include <cerrno>
#include <cstring>

#include "base/KError.h"

namespace {

struct Hint {
    int error;            // the system's error whose text the reason holds
    bool windowsNameOnly; // only for the names COM1 … COM20
    const char *text;
};

// Each row is tested on its own, so a reason that holds several of these texts gets several hints.
const Hint kHints[] = {
    {EACCES, false, "Unter Linux muss der Benutzer meist in der Gruppe \"dialout\" sein."},
    {EBUSY, false, "Der Port wird schon benutzt: von einem anderen Programm oder vom ModemManager."},
    {ENOENT, true, "COM1 … COM20 gibt es nur unter Windows; unter Linux heißen die Ports ttyACM0, ttyUSB0 …"},
};

bool isWindowsName(const QString &name)
{
    // Anchored and case-sensitive: "COM7" matches, "com7" and "/dev/COM7" do not. Being static,
    // the pattern is built once.
    static const QRegularExpression com(QStringLiteral("^COM[0-9]+$"));
    return com.match(name).hasMatch();
}

} // namespace

QString openFailureDetail(const QString &portName, const QString &reason)
{
    QString detail = portName.isEmpty() ? reason : portName + QStringLiteral(": ") + reason;
    for (const Hint &hint : kHints) {
        if (hint.windowsNameOnly && !isWindowsName(portName))
            continue;
        // The failure arrives as text, without an error number, so the hint is found by looking
        // for the system's wording. The reason must therefore contain exactly what systemReason()
        // gives for that error.
        if (reason.contains(systemReason(hint.error)))
            detail += QLatin1Char('\n') + QString::fromUtf8(hint.text);
    }
    return detail;
}
