// SPDX-License-Identifier: MIT
#include "base/KError.h"

#include <cerrno>
#include <cstring>

namespace {
// Turns an errno value into a German phrase for error messages. systemReason() looks the code up
// in a constant table and takes the C library's text for a code not listed there. The code comes
// in as an argument and errno is not read here, so a caller can also name a reason no call
// reported, as TSaveFile does with ENOSPC when a write returns 0.
struct Reason {
    int error;
    const char *text; // UTF-8
};

// The program speaks German, and so do Qt's own file errors (its texts are
// taken where Qt has one): the common reasons in the same words.
constexpr Reason kReasons[] = {
    {EPERM, "Die Operation ist nicht erlaubt"},
    {ENOENT, "Die Datei oder das Verzeichnis konnte nicht gefunden werden"},
    {EINTR, "Der Aufruf wurde unterbrochen"},
    {EIO, "Ein-/Ausgabefehler"},
    {ENXIO, "Kein solches Gerät und keine solche Adresse"},
    {EBADF, "Ungültiger Dateideskriptor"},
    {EAGAIN, "Die Ressource ist zur Zeit nicht verfügbar"},
    {ENOMEM, "Nicht genügend Speicher"},
    {EACCES, "Zugriff verweigert"},
    {EBUSY, "Das Gerät oder die Ressource ist belegt"},
    {EEXIST, "Die Datei existiert bereits"},
    {ENODEV, "Kein solches Gerät"},
    {ENOTDIR, "Ist kein Verzeichnis"},
    {EISDIR, "Ist ein Verzeichnis"},
    {EINVAL, "Ungültiges Argument"},
    {ENFILE, "Zu viele Dateien im System geöffnet"},
    {EMFILE, "Zu viele Dateien geöffnet"},
    {ENOTTY, "Das Gerät kennt diese Steuerung nicht"},
    {ETXTBSY, "Die Datei ist belegt"},
    {EFBIG, "Die Datei ist zu groß"},
    {ENOSPC, "Kein freier Speicherplatz auf dem Gerät vorhanden"},
    {ESPIPE, "Die Position kann nicht gesetzt werden"},
    {EROFS, "Das Dateisystem ist nur lesbar"},
    {EPIPE, "Die Gegenseite hat die Verbindung geschlossen"},
    {ENAMETOOLONG, "Der Dateiname ist zu lang"},
    {ELOOP, "Zu viele Ebenen symbolischer Verknüpfungen"},
    {EDQUOT, "Das Kontingent an Speicherplatz ist erschöpft"},
    {ETIMEDOUT, "Die Zeit ist abgelaufen"},
    {ECONNREFUSED, "Die Verbindung wurde abgelehnt"},
    {ECONNRESET, "Die Verbindung wurde von der Gegenseite zurückgesetzt"},
    {EHOSTUNREACH, "Der Rechner ist nicht erreichbar"},
    {ENETUNREACH, "Das Netz ist nicht erreichbar"},
};
} // namespace

QString systemReason(int err)
{
    // Compared row by row, so a new reason can go in at any position.
    for (const Reason &reason : kReasons)
        if (reason.error == err)
            return QString::fromUtf8(reason.text);
    // strerror() answers in the locale's encoding, not the table's UTF-8. A later call may reuse
    // its buffer, so the text is copied into the QString at once.
    return QString::fromLocal8Bit(std::strerror(err)); // a rare one: the system's own words
}
