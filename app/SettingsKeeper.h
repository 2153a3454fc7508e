// SPDX-License-Identifier: MIT
#pragma once
// Keeps the window's settings from one run to the next while "Einstellungen
// merken" (CB_Remember) is checked: at exit they go to the settings file; at
// the next start, after the start-up defaults, they come back. Unchecked at
// exit, the file goes, so that the next start reads nothing and starts as
// the first one did.

#include <QString>

#include "app/SettingsStore.h"

class TForm1;

namespace SettingsKeeper {

// The settings as the window shows them now.
KeptSettings collect(const TForm1 &form);
// Sets the window's controls as if the user had set them, handlers included.
void apply(TForm1 &form, const KeptSettings &settings);

// At start, after the start-up defaults: the kept settings, when the file at
// path holds them.
void restore(TForm1 &form, const QString &path);
// At exit: keeps the settings when CB_Remember is checked, else forgets
// them. A file that cannot be written is reported by the error box.
void keepOrForget(const TForm1 &form, const QString &path);

} // namespace SettingsKeeper
