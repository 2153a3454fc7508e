// SPDX-License-Identifier: MIT
#pragma once
// The three boards the console talks to and what selecting each one sets on
// the tab: the hint under the target buttons, the caption of the program
// group, the height of the button panel (which decides how many button rows
// are seen), the default program and the Stop button's caption and
// visibility.

#include <QByteArray>
#include <QString>

enum class Target { Sps, XmcBasic, F429Basic };

struct TargetProfile {
    QString hint;
    QString groupCaption;
    int panelHeight;
    QByteArray program; // the default program: each line + CR LF, Latin-1
    QString stopCaption;
    bool stopVisible;
};

const TargetProfile &targetProfile(Target target);

// Heights of the button panel: one, two or all three rows seen.
namespace PanelRows {
constexpr int rowHeight = 38;
constexpr int one = rowHeight;
constexpr int two = 2 * rowHeight;
constexpr int three = 3 * rowHeight;
} // namespace PanelRows

// The Stop button's captions while the STM32F429 target shows or hides row 3.
QString showCmdCaption(); // "show CMD": the next press shows row 3
QString hideCmdCaption(); // "hide CMD"
