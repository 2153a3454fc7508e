// SPDX-License-Identifier: MIT
#pragma once
// The settings kept from one run to the next while "Einstellungen merken" is
// checked, and the file that holds them: an INI file in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), never beside the
// program. A file that is missing, damaged, of another program or another
// version, holds a value out of its range or is larger than any file of ours
// (kMaxFileBytes) is not used at all: the program then starts with its
// defaults.

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

struct KeptSettings {
    QString port;                         // the chosen or typed port
    bool standardRate = true;             // "standard", else "user defined"
    int baudPosition = 6;                 // CB_Baud, 0..6
    QString userBaud = QStringLiteral("921600");
    bool reconnect = false;
    int rxLineEnd = 0;                    // CB_RxEol, 0..2
    int txLineEnd = 0;                    // CB_TxEol, 0..2
    QByteArray windowGeometry;            // QWidget::saveGeometry()
    QByteArray debugSplitter;             // QSplitter::saveState()
    QByteArray consoleSplitter;
    bool txLog = false, rxLog = false, capture = false, console = false, terminal = false; // the "enable" boxes
    bool rxTimeStamp = false;
    QString openFolder, saveFolder;       // where the file dialogs were used last
    // Kept since a later release: a file without them gives these defaults.
    bool txInRx = false;                  // CB_TX_in_RX
    bool askOverwrite = false;            // CB_AskOverwrite
    bool rxTimeStampInline = false;       // CB_RX_TS_Inline
    int adcChannels = 0;                  // the ticked ADC channels, bit i for channel i
    static constexpr int kMacros = 8;
    std::array<QString, kMacros> macroCaptions, macroLines; // Btn_Macro1 … 8; empty: as at start

    bool operator==(const KeptSettings &o) const;
};

namespace SettingsStore {

// Far above what the settings take (a few paths of at most 4096 characters);
// a larger file is not ours and is not read.
constexpr qint64 kMaxFileBytes = 256 * 1024;

// <configuration folder>/kestrel-terminal/kestrel-terminal.conf
QString defaultPath();
// The settings in the file, when it is one of ours and whole.
std::optional<KeptSettings> read(const QString &path);
// (Keys added after the first release may be missing; present, they must be right.)
// Writes the file (and its folder); false with the reason when it failed.
bool write(const QString &path, const KeptSettings &settings, QString *reason);
// Removes the file when it is one of ours; anything else stays untouched.
void forget(const QString &path);

} // namespace SettingsStore
