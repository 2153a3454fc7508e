// SPDX-License-Identifier: MIT
#pragma once
// Marks, while the user types, a text field that must hold an integer: a red
// frame and a tooltip with the reason when its text is no integer (by the
// program's integer conversion) or lies outside the range where one applies.
// The mark only tells; the handlers that read the field convert and fail as
// they always do.

#include <QString>

class QLineEdit;

// What a field's number is used for, which decides its range.
enum class IntegerUse {
    SentAsByte,    // an end byte that is sent: the low 8 bits go out
    MatchedAsByte, // an end byte compared with received bytes
    BaudRate,      // a user-defined baud rate
};

// Why the text does not serve its use; empty when it does.
QString integerFieldProblem(const QString &text, IntegerUse use);

// Checks the field now and at every change of its text.
void markIntegerField(QLineEdit *field, IntegerUse use);
