// SPDX-License-Identifier: MIT
#pragma once
// Who the program is: its title, its version, where it comes from and whom to
// ask. The version and the addresses come from the build (the project's
// CMakeLists.txt), which also writes them into the package, the menu entry
// and the metainfo, so that every place shows the same.

#include <QString>

#include "KestrelInfo.h"

namespace AppInfo {
// The application title: the task bar text and the error box's caption.
inline QString title() { return QStringLiteral("Kestrel_Terminal"); }
// The program's version, e.g. "1.8".
inline QString version() { return QStringLiteral(KESTREL_VERSION); }
// The main window's caption, with the version.
inline QString caption() { return title() + QStringLiteral("  |  Version ") + version(); }
// The maker's web address and contact e-mail address (status panels 2 and 3).
inline QString webAddress() { return QStringLiteral(KESTREL_HOMEPAGE); }
inline QString contactAddress() { return QStringLiteral(KESTREL_CONTACT); }
// The id of the menu entry, icon and metainfo (reverse DNS of the web address).
inline QString desktopId() { return QStringLiteral("org.example.KestrelTerminal"); }
} // namespace AppInfo
