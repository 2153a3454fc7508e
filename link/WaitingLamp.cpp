// SPDX-License-Identifier: MIT
#include "link/WaitingLamp.h"

#include <QTime>

#include "base/Errors.h"
#include "widgets/TLedCheck.h"
#include "widgets/Widgets.h"

// Blinks the port lamp amber between start() and stop(). The lamp's own look holds the blink
// phase, and the enabled timer is the record that a wait is on.
WaitingLamp::WaitingLamp(TLedCheck &lamp) : lamp_(lamp)
{
    QObject::connect(&blink_, &TPrecTimer::OnTimer, &blink_, [this] { guarded([this] { tick(); }); });
}

QString WaitingLamp::toolTip(const QString &path, int msecsSinceMidnight)
{
    // The milliseconds are dropped from the text: 3661500 gives 01:01:01.
    const QString since = QTime::fromMSecsSinceStartOfDay(msecsSinceMidnight).toString(QStringLiteral("HH:mm:ss"));
    return QString::fromUtf8("warte auf Gerät %1 seit %2").arg(path, since);
}

void WaitingLamp::start(const QString &path, int msecsSinceMidnight)
{
    lamp_.setLook(TLedCheck::Look::AmberBright);
    lamp_.setToolTip(plainToolTip(toolTip(path, msecsSinceMidnight)));
    blink_.setEnabled(false); // a new wait blinks from its own start
    blink_.setEnabled(true);
}

void WaitingLamp::stop()
{
    blink_.setEnabled(false);
    lamp_.setLook(TLedCheck::Look::Plain);
    lamp_.setToolTip(QString());
}

void WaitingLamp::tick()
{
    // A tick that arrives after stop() must not touch the lamp: Plain is not AmberBright, so it
    // would turn amber again.
    if (!blink_.Enabled())
        return;
    lamp_.setLook(lamp_.look() == TLedCheck::Look::AmberBright ? TLedCheck::Look::AmberDim
                                                                : TLedCheck::Look::AmberBright);
}
