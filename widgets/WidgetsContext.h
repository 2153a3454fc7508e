// SPDX-License-Identifier: MIT
#pragma once
// The widgets floor's part of the application context: the dialog seam in use
// and the parent of its dialogs, the error box it installs in the base part's
// error reporter, and where the progress of a long operation is shown (the
// main window's status bar), and who listens to the views' announcements
// for assistive technology besides Qt, and which file each running save writes. See NestedContext.h for how parts nest and end;
// this one needs a BaseContext to be made in.

#include <QPointer>
#include <QString>
#include <functional>

#include "widgets/BusyProgress.h"
#include "widgets/ErrorBox.h"
#include "widgets/SaveTargets.h"
#include "widgets/TLineViewAccessible.h"
#include "base/NestedContext.h"

class BaseContext;
class QWidget;
class UiSeam;

class WidgetsContext : public NestedContext<WidgetsContext> {
public:
    static constexpr const char *kName = "WidgetsContext";
    WidgetsContext();
    ~WidgetsContext();

    // The seam in use: the installed one, or the Qt dialogs.
    UiSeam &ui() const;
    UiSeam *installedUi() const { return ui_; }
    void setUi(UiSeam *seam) { ui_ = seam; }
    // The parent of the dialogs (the main window).
    QWidget *uiParent() const { return uiParent_; }
    void setUiParent(QWidget *parent) { uiParent_ = parent; }

    // Where BusyProgress shows its text (an empty text clears it); without a
    // display only the cursor changes.
    using ProgressDisplay = BusyProgress::Display;
    const ProgressDisplay &progressDisplay() const { return progressDisplay_; }
    void setProgressDisplay(ProgressDisplay display) { progressDisplay_ = std::move(display); }
    // How long an operation runs before its progress is shown.
    int progressShowAfterMs() const { return progressShowAfterMs_; }
    void setProgressShowAfterMs(int ms) { progressShowAfterMs_ = ms; }

    // Receives the views' announcements for assistive technology as well
    // (TLineViewAccessible).
    using AnnouncementHook = TLineViewAccessible::AnnouncementHook;
    AnnouncementHook announcementHook() const { return announcementHook_; }
    void setAnnouncementHook(AnnouncementHook hook) { announcementHook_ = hook; }

    // The saves running now, by file (shared with the parts nested inside).
    SaveTargets &saveTargets() const { return *saveTargets_; }

private:
    BaseContext &base_;
    UiSeam *ui_ = nullptr;
    QPointer<QWidget> uiParent_;
    ProgressDisplay progressDisplay_;
    int progressShowAfterMs_ = 300;
    AnnouncementHook announcementHook_ = nullptr;
    SaveTargets ownSaveTargets_;
    SaveTargets *saveTargets_ = &ownSaveTargets_;
    ErrorBox box_{*this};
    FailureBox *boxBefore_; // the reporter's box before this part installed its own
};
