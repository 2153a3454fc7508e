// SPDX-License-Identifier: MIT
#include "link/LinkScriptPort.h"

#include <cerrno>

#include "base/KError.h"
#include "link/SerialLink.h"
#include "script/ScriptEngine.h"
#include "script/ScriptSends.h"
#include "serial/TComPortN.h"
#include "wire/ProgramUpload.h"

LinkScriptPort::LinkScriptPort(SerialLink &link) : link_(link)
{
    // A loss is passed on only while an engine is set. With this as the context object, the
    // connection ends together with this port.
    connect(&link_.ComPort, &TComPortN::Lost, this, [this] {
        if (engine_)
            engine_->portLost(QStringLiteral("%1 went away").arg(link_.ComPort.Port()));
    });
}

// Lines are asked for only while an engine is there to take them; nullptr detaches the engine and
// stops them.
void LinkScriptPort::setEngine(ScriptEngine *engine)
{
    engine_ = engine;
    setWantsLines(engine != nullptr);
}

void LinkScriptPort::takeLine(const QByteArray &line, const RxArrival &)
{
    if (engine_)
        engine_->takeLine(line);
}

// An empty string means ready, and the other calls here report success the same way. The lamp is
// asked first, so a closed port is named before a running send.
QString LinkScriptPort::ready() const
{
    if (!link_.portLampOn())
        return QStringLiteral("the port is not open (COM-Settings)");
    if (link_.sending())
        return QStringLiteral("a send is running");
    return {};
}

QString LinkScriptPort::sendLine(const QByteArray &text)
{
    if (const QString why = ready(); !why.isEmpty())
        return why;
    // Failures of the link arrive as exceptions; these two kinds are turned into a reason here, so
    // that the caller has only the returned string to check.
    try {
        if (!link_.sendV24(QString::fromLatin1(text)))
            return text.isEmpty() ? QStringLiteral("an empty line is not sent") : QStringLiteral("not sent");
    } catch (const KError &e) {
        return e.message();
    } catch (const KAbort &) {
        return QStringLiteral("the port was lost");
    }
    return {};
}

QString LinkScriptPort::write(const QByteArray &bytes)
{
    if (const QString why = ready(); !why.isEmpty())
        return why;
    try {
        // The bytes go straight to the port and not through sendV24(), so the transmit indication
        // has to be triggered here.
        link_.txIndication();
        link_.ComPort.Write(bytes.constData(), int(bytes.size()));
    } catch (const KError &e) {
        return e.message();
    } catch (const KAbort &) {
        return QStringLiteral("the port was lost");
    }
    return {};
}

// The port is the window's: a script finds it open on "COM-Settings".
QString LinkScriptPort::open(const QString &port, int)
{
    // Nothing is opened here: the call succeeds only if the window's port is already open and is
    // the one named. An empty name accepts whichever port is open, and the rate is ignored.
    if (!link_.portLampOn())
        return QStringLiteral("in the window the port is opened on COM-Settings");
    if (!port.isEmpty() && port != link_.ComPort.Port())
        return QStringLiteral("the window has %1 open").arg(link_.ComPort.Port());
    return {};
}

QString LinkScriptPort::close() { return QStringLiteral("in the window the port is closed on COM-Settings"); }

QString LinkScriptPort::setBaud(int baud)
{
    // Asking for the rate already in use succeeds; the rate itself is never changed here.
    return baud == link_.ComPort.baudRate() ? QString()
                                            : QStringLiteral("in the window the rate is chosen on COM-Settings");
}

// errno is read directly after the failed call, before another call can overwrite it.
QString LinkScriptPort::setDtr(bool on) { return link_.ComPort.setDtr(on) ? QString() : systemReason(errno); }
QString LinkScriptPort::setRts(bool on) { return link_.ComPort.setRts(on) ? QString() : systemReason(errno); }
QString LinkScriptPort::setBreak(bool on) { return link_.ComPort.setBreak(on) ? QString() : systemReason(errno); }

void LinkScriptPort::upload(const QByteArrayList &lines, const QString &name, Done done)
{
    start(QStringLiteral("Skript-Upload"), std::make_unique<ProgramUpload>(lines, name), std::move(done));
}

void LinkScriptPort::sendBytes(const QByteArray &bytes, const QString &, Done done)
{
    start(QStringLiteral("Skript-Datei"), std::make_unique<BytesSendSource>(bytes), std::move(done));
}

void LinkScriptPort::start(const QString &what, std::unique_ptr<SendSource> source, Done done)
{
    if (const QString why = ready(); !why.isEmpty()) {
        done(why);
        return;
    }
    const int id = ++sendId_;
    // Set before startSend(), because the outcome may be reported before that returns. The
    // callback then clears the flag, and the check after the call does not run done a second time.
    sending_ = true;
    const bool started = link_.startSend(what, std::move(source), [this, id, done](SendJob::Outcome outcome) {
        // cancelSend() raises sendId_: if send 5 is cancelled, sendId_ is 6 and the late outcome
        // of 5 is dropped without calling done.
        if (id != sendId_)
            return; // cancelled by the script: it does not wait any more
        sending_ = false;
        done(scriptsends::failure(outcome));
    });
    if (!started && sending_) {
        sending_ = false;
        done(QStringLiteral("a send is running"));
    }
}

QString LinkScriptPort::cancelSend()
{
    if (!sending_)
        return {};
    // Both changes must come before link_.cancelSend(), which ends the send during the call: its
    // callback then finds an outdated id and stays silent, and the script gets the result from the
    // return value.
    sending_ = false;
    ++sendId_;
    QString cut = scriptsends::failure(SendJob::Outcome::Cancelled);
    // The slot writes to the local cut through a reference, so it must be disconnected before this
    // function returns. If the signal does not come, the text without byte counts stays.
    const QMetaObject::Connection ended = connect(&link_, &SerialLink::sendEnded, this,
                                                  [&cut](SendJob::Outcome outcome, qint64 taken, qint64 total) {
                                                      cut = scriptsends::failure(outcome, taken, total);
                                                  });
    link_.cancelSend(); // ends the send at once
    disconnect(ended);
    return cut;
}
