// SPDX-License-Identifier: MIT
#pragma once
// The standard error box: the widgets floor's box for the failures of every
// handler (see Errors.h for the guard and ErrorReporter.h for when a box is
// shown). The widgets part of the context (WidgetsContext) owns one and
// installs it in the error reporter of the context it is made in.

#include <QString>

#include "base/AppInfo.h"
#include "base/ErrorReporter.h"
#include "base/Errors.h"

class WidgetsContext;

// The text the error box shows for a failure message: a "." is appended when
// the message is not empty and its last character's code is above that of ".".
QString errorBoxText(const QString &message);

// Shows a failure with the error icon and one "OK" button, through the
// context's dialog seam, captioned with the application title.
class ErrorBox : public FailureBox {
public:
    explicit ErrorBox(WidgetsContext &owner) : owner_(owner) {}
    void show(const QString &message, const QString &detail) override;

private:
    WidgetsContext &owner_;
};
