// SPDX-License-Identifier: MIT
#pragma once
// Connecting controls to handlers with the event rules the program relies on.
// Every handler runs under guarded(): a failure ends it and goes to the
// standard error box, never into the event loop.
//
//  - onClick:       a button press.
//  - onReturn:      Return (or Enter) pressed in a text field.
//  - onCheckChange: a check box's handler runs on every real change of its
//                   state, by the user or from code.
//  - onUserSelect:  a radio button's handler runs only when the user selects
//                   it while it is not selected; deselecting it from code, or
//                   clicking the selected one, runs nothing.
//  - onUserChange:  a drop-down list's handler runs only when the user picks
//                   another entry (or, for lists that accept typing, edits the
//                   text); selecting an entry from code runs nothing.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <memory>

#include "base/Errors.h"

template <class F>
void onClick(QAbstractButton *button, F handler)
{
    QObject::connect(button, &QAbstractButton::clicked, button, [handler] { guarded(handler); });
}

template <class F>
void onReturn(QLineEdit *field, F handler)
{
    QObject::connect(field, &QLineEdit::returnPressed, field, [handler] { guarded(handler); });
}

template <class F>
void onCheckChange(QCheckBox *box, F handler)
{
    QObject::connect(box, &QAbstractButton::toggled, box, [handler] { guarded(handler); });
}

template <class F>
void onUserSelect(QRadioButton *button, F handler)
{
    auto wasChecked = std::make_shared<bool>(false);
    QObject::connect(button, &QAbstractButton::pressed, button,
                     [button, wasChecked] { *wasChecked = button->isChecked(); });
    QObject::connect(button, &QAbstractButton::clicked, button, [button, wasChecked, handler] {
        if (!*wasChecked && button->isChecked())
            guarded(handler);
        *wasChecked = true;
    });
}

template <class F>
void onUserChange(QComboBox *list, F handler)
{
    // A user's pick changes the index and then reports "activated" in the same
    // call; a change from code is never followed by "activated". The mark set
    // by a change is cleared from the event loop, so it only pairs with an
    // activation that belongs to it.
    auto changed = std::make_shared<bool>(false);
    QObject::connect(list, &QComboBox::currentIndexChanged, list, [list, changed] {
        *changed = true;
        QTimer::singleShot(0, list, [changed] { *changed = false; });
    });
    // In a list that accepts typing, a pick of the entry that is already
    // current can still change the text, so every pick counts there.
    const bool editable = list->isEditable();
    QObject::connect(list, &QComboBox::activated, list, [changed, editable, handler] {
        if (!*changed && !editable)
            return;
        *changed = false;
        guarded(handler);
    });
    // Typing: every edit by the user, whatever the text. A pick from the list
    // sets the text from code, which reports no edit.
    if (editable && list->lineEdit())
        QObject::connect(list->lineEdit(), &QLineEdit::textEdited, list, [handler] { guarded(handler); });
}
