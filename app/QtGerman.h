// SPDX-License-Identifier: MIT
#pragma once
// Qt's own texts (file dialogs, Yes/No buttons, context menus) in German, like
// the rest of the window: Qt's German translations, from where the system
// keeps Qt's translations (Debian: qt6-translations-l10n).

class QCoreApplication;

// Installs the translations for the application's lifetime; false when they
// are not there (Qt's texts then stay English).
bool installQtGerman(QCoreApplication &app);
