// SPDX-License-Identifier: MIT
#include "widgets/WidgetsContext.h"

#include <QWidget>

#include "base/BaseContext.h"
#include "widgets/UiSeam.h"

WidgetsContext::WidgetsContext() : base_(BaseContext::current()), boxBefore_(base_.errors().box())
{
    if (const WidgetsContext *o = outer()) {
        ui_ = o->ui_;
        uiParent_ = o->uiParent_;
        progressDisplay_ = o->progressDisplay_;
        progressShowAfterMs_ = o->progressShowAfterMs_;
        announcementHook_ = o->announcementHook_;
        saveTargets_ = o->saveTargets_;
    }
    base_.errors().setBox(&box_);
}

// Without this the reporter would keep a pointer to box_ after its destruction.
WidgetsContext::~WidgetsContext() { base_.errors().setBox(boxBefore_); }

UiSeam &WidgetsContext::ui() const { return ui_ ? *ui_ : qtUiSeam(); }
