// SPDX-License-Identifier: MIT
#include "app/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
// Turns the kept settings into an INI file through QSettings and back, as a whole or not at all.
// read() checks size, program and version first, then pulls the values through one Reader, whose
// single flag drops at a bad value and voids the entire result. write() replaces all keys and
// syncs them to disk, and forget() deletes only what read() accepts. Key names, value forms and
// ranges must therefore agree between read() and write().
const QString kProgram = QStringLiteral("Kestrel Terminal");
// read() accepts this number alone, so after raising it, files with the old number are refused and
// the defaults stay.
constexpr int kVersion = 1;
constexpr int kMaxText = 4096; // a path or a rate; anything longer is not ours

// Reads typed values and notes the first one that is missing or wrong.
class Reader {
public:
    // Keeps a reference, so the QSettings object must outlive the reader.
    explicit Reader(const QSettings &s) : s_(s) {}
    // Once false it stays false: a caller may read many values in a row and ask once at the end,
    // but must not use them before asking.
    bool ok() const { return ok_; }

    bool flag(const char *key)
    {
        const QString text = s_.value(QLatin1String(key)).toString();
        // Only the two exact spellings pass. A missing key gives empty text and fails here, as do
        // "True" and "1".
        if (text != QLatin1String("true") && text != QLatin1String("false"))
            ok_ = false;
        return text == QLatin1String("true");
    }
    bool flag(const char *key, bool absent)
    {
        // The default covers a missing key only; one that is present with a wrong value still
        // fails the whole file.
        return s_.contains(QLatin1String(key)) ? flag(key) : absent;
    }
    int number(const char *key, int low, int high, int absent)
    {
        return s_.contains(QLatin1String(key)) ? number(key, low, high) : absent;
    }
    int number(const char *key, int low, int high)
    {
        bool isNumber = false;
        const int n = s_.value(QLatin1String(key)).toString().toInt(&isNumber);
        // toInt() gives 0 on failure, which may lie inside the range, so isNumber is tested on its
        // own. For 0 to 6, "abc" yields 0 and fails by isNumber, while "7" converts and fails by
        // the range.
        if (!isNumber || n < low || n > high)
            ok_ = false;
        return n;
    }
    QString text(const char *key)
    {
        const QVariant v = s_.value(QLatin1String(key));
        // QSettings returns an unquoted value with commas as a string list, so the type check
        // refuses it. Empty text is valid; a missing key is not.
        if (!v.isValid() || v.typeId() != QMetaType::QString || v.toString().size() > kMaxText)
            ok_ = false;
        return v.toString();
    }
    QString text(const QString &key, const QString &absent)
    {
        // The key goes through 8-bit text and is looked up as Latin-1, so it must be plain ASCII.
        return s_.contains(key) ? text(qPrintable(key)) : absent;
    }
    QByteArray bytes(const char *key)
    {
        const QVariant v = s_.value(QLatin1String(key));
        // Empty plain text passes as an empty array. Other plain text is refused, because
        // toByteArray() would convert it without complaint.
        if (!v.isValid() || (v.typeId() != QMetaType::QByteArray && !v.toString().isEmpty()))
            ok_ = false;
        return v.toByteArray();
    }

private:
    const QSettings &s_;
    bool ok_ = true;
};
} // namespace

// Compares field by field, so a new setting must be added here by hand or a difference in it goes
// unnoticed. Null and empty strings count as equal.
bool KeptSettings::operator==(const KeptSettings &o) const
{
    return port == o.port && standardRate == o.standardRate && baudPosition == o.baudPosition &&
           userBaud == o.userBaud && reconnect == o.reconnect && rxLineEnd == o.rxLineEnd &&
           txLineEnd == o.txLineEnd && windowGeometry == o.windowGeometry && debugSplitter == o.debugSplitter &&
           consoleSplitter == o.consoleSplitter && txLog == o.txLog && rxLog == o.rxLog && capture == o.capture &&
           console == o.console && terminal == o.terminal && rxTimeStamp == o.rxTimeStamp &&
           openFolder == o.openFolder && saveFolder == o.saveFolder && txInRx == o.txInRx &&
           askOverwrite == o.askOverwrite && rxTimeStampInline == o.rxTimeStampInline && adcChannels == o.adcChannels && macroCaptions == o.macroCaptions &&
           macroLines == o.macroLines;
}

namespace SettingsStore {

QString defaultPath()
{
    // GenericConfigLocation adds no organization or application name, so the path doesn't depend
    // on what the application object is called.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kestrel-terminal/kestrel-terminal.conf");
}

std::optional<KeptSettings> read(const QString &path)
{
    const QFileInfo file(path);
    // Tested before QSettings opens the path, because it would load the file whole. isFile() also
    // turns away a missing path and a folder; exactly 262144 bytes still pass.
    if (!file.isFile() || file.size() > kMaxFileBytes)
        return std::nullopt;
    const QSettings s(path, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return std::nullopt;
    Reader r(s);
    // Identity comes before the settings: the conditions stop at the first mismatch, and a file
    // whose "Remember" is not "true" gives no settings either.
    if (r.text("Format/Program") != kProgram || r.number("Format/Version", kVersion, kVersion) != kVersion ||
        !r.flag("Remember") || !r.ok())
        return std::nullopt;
    KeptSettings k;
    k.port = r.text("Port/Name");
    k.standardRate = r.flag("Port/StandardRate");
    k.baudPosition = r.number("Port/BaudPosition", 0, 6);
    k.userBaud = r.text("Port/UserBaud");
    k.reconnect = r.flag("Port/AutoReconnect");
    k.rxLineEnd = r.number("LineEnds/Receive", 0, 2);
    k.txLineEnd = r.number("LineEnds/Send", 0, 2);
    k.windowGeometry = r.bytes("Window/Geometry");
    k.debugSplitter = r.bytes("Window/DebugSplitter");
    k.consoleSplitter = r.bytes("Window/ConsoleSplitter");
    k.txLog = r.flag("Enable/TransmitLog");
    k.rxLog = r.flag("Enable/ReceiveLog");
    k.capture = r.flag("Enable/ReceiveFile");
    k.console = r.flag("Enable/Console");
    k.terminal = r.flag("Enable/Terminal");
    k.rxTimeStamp = r.flag("Enable/RxTimestamp");
    k.openFolder = r.text("Folders/Open");
    k.saveFolder = r.text("Folders/Save");
    k.txInRx = r.flag("Enable/TxInRx", false);
    k.askOverwrite = r.flag("Files/AskBeforeReplacing", false);
    k.rxTimeStampInline = r.flag("Enable/RxTimestampInLine", false);
    // One bit for each of 16 channels: 5 means channels 0 and 2.
    k.adcChannels = r.number("Adc/Channels", 0, 0xFFFF, 0);
    for (int i = 0; i < KeptSettings::kMacros; ++i) {
        // Indexes count from 0 and keys from 1, so index 0 is "Macros/Caption1" and index 7 is
        // "Macros/Caption8". write() uses the same shift.
        k.macroCaptions[size_t(i)] = r.text(QStringLiteral("Macros/Caption%1").arg(i + 1), {});
        k.macroLines[size_t(i)] = r.text(QStringLiteral("Macros/Line%1").arg(i + 1), {});
    }
    // The one check for all values above; a single bad one discards k, so no half-read settings
    // get out.
    if (!r.ok())
        return std::nullopt;
    return k;
}

// reason must point to a string; it is set only when the result is false.
bool write(const QString &path, const KeptSettings &k, QString *reason)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *reason = QStringLiteral("Ordner %1 kann nicht angelegt werden").arg(QFileInfo(path).absolutePath());
        return false;
    }
    // What is written replaces the file whole; one too large to be ours goes
    // first, since QSettings would read it all before replacing it.
    if (const QFileInfo file(path); file.isFile() && file.size() > kMaxFileBytes && !QFile::remove(path)) {
        *reason = QStringLiteral("%1 kann nicht geschrieben werden").arg(path);
        return false;
    }
    QSettings s(path, QSettings::IniFormat);
    // Drops keys loaded from an existing file, so that none that are no longer written survive.
    s.clear();
    // Flags are stored as the very words that Reader::flag() accepts.
    auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    s.setValue(QStringLiteral("Format/Program"), kProgram);
    s.setValue(QStringLiteral("Format/Version"), kVersion);
    s.setValue(QStringLiteral("Remember"), flag(true));
    s.setValue(QStringLiteral("Port/Name"), k.port);
    s.setValue(QStringLiteral("Port/StandardRate"), flag(k.standardRate));
    s.setValue(QStringLiteral("Port/BaudPosition"), k.baudPosition);
    s.setValue(QStringLiteral("Port/UserBaud"), k.userBaud);
    s.setValue(QStringLiteral("Port/AutoReconnect"), flag(k.reconnect));
    s.setValue(QStringLiteral("LineEnds/Receive"), k.rxLineEnd);
    s.setValue(QStringLiteral("LineEnds/Send"), k.txLineEnd);
    s.setValue(QStringLiteral("Window/Geometry"), k.windowGeometry);
    s.setValue(QStringLiteral("Window/DebugSplitter"), k.debugSplitter);
    s.setValue(QStringLiteral("Window/ConsoleSplitter"), k.consoleSplitter);
    s.setValue(QStringLiteral("Enable/TransmitLog"), flag(k.txLog));
    s.setValue(QStringLiteral("Enable/ReceiveLog"), flag(k.rxLog));
    s.setValue(QStringLiteral("Enable/ReceiveFile"), flag(k.capture));
    s.setValue(QStringLiteral("Enable/Console"), flag(k.console));
    s.setValue(QStringLiteral("Enable/Terminal"), flag(k.terminal));
    s.setValue(QStringLiteral("Enable/RxTimestamp"), flag(k.rxTimeStamp));
    s.setValue(QStringLiteral("Folders/Open"), k.openFolder);
    s.setValue(QStringLiteral("Folders/Save"), k.saveFolder);
    s.setValue(QStringLiteral("Enable/TxInRx"), flag(k.txInRx));
    s.setValue(QStringLiteral("Files/AskBeforeReplacing"), flag(k.askOverwrite));
    s.setValue(QStringLiteral("Enable/RxTimestampInLine"), flag(k.rxTimeStampInline));
    s.setValue(QStringLiteral("Adc/Channels"), k.adcChannels);
    for (int i = 0; i < KeptSettings::kMacros; ++i) {
        s.setValue(QStringLiteral("Macros/Caption%1").arg(i + 1), k.macroCaptions[size_t(i)]);
        s.setValue(QStringLiteral("Macros/Line%1").arg(i + 1), k.macroLines[size_t(i)]);
    }
    // Writes now rather than in the destructor, where a failure could no longer be returned to the
    // caller.
    s.sync();
    if (s.status() == QSettings::NoError)
        return true;
    *reason = QStringLiteral("%1 kann nicht geschrieben werden").arg(path);
    return false;
}

void forget(const QString &path)
{
    // Uses the full check of read(), so a damaged file or one of another version is left in place
    // too.
    if (read(path))
        QFile::remove(path);
}

} // namespace SettingsStore
