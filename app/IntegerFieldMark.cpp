// SPDX-License-Identifier: MIT
#include "app/IntegerFieldMark.h"

#include <QLineEdit>
#include <climits>

#include "base/IntConv.h"
#include "widgets/Widgets.h"

namespace {

// Decides whether a field's text suits its use and shows the answer on the field.
// integerFieldProblem() converts the text, then looks up the row of its use in kRanges; a use
// without a row would accept any integer. markIntegerField() runs that check once and again at
// each change of the text.
struct Range {
    IntegerUse use;
    int min, max;
    const char *outside; // %1 the number, %2 its low byte in hexadecimal
};

const Range kRanges[] = {
    {IntegerUse::SentAsByte, 0, 255, "%1 liegt außerhalb von 0 … 255: gesendet wird nur das untere Byte, 0x%2"},
    {IntegerUse::MatchedAsByte, 0, 255, "%1 liegt außerhalb von 0 … 255: kein empfangenes Byte beendet einen Block"},
    {IntegerUse::BaudRate, 1, INT_MAX, "Eine Baudrate muss größer als 0 sein, nicht %1"},
};

} // namespace

QString integerFieldProblem(const QString &text, IntegerUse use)
{
    const std::optional<int> number = tryStrToInt(text);
    if (!number)
        return notAnIntegerMessage(text);
    for (const Range &range : kRanges)
        if (range.use == use && (*number < range.min || *number > range.max)) {
            const QString problem = QString::fromUtf8(range.outside).arg(*number);
            // Only the texts that name the low byte have a place for it.
            if (!problem.contains(QLatin1String("%2")))
                return problem;
            // 300 is 0x12C, so its low byte reads "2C"; -1 gives "FF". The first arg() has already
            // filled %1, which leaves %2 for this one.
            return problem.arg(QStringLiteral("%1").arg(unsigned(*number) & 0xFFu, 2, 16, QLatin1Char('0')).toUpper());
        }
    return {};
}

void markIntegerField(QLineEdit *field, IntegerUse use)
{
    const auto check = [field, use] {
        const QString problem = integerFieldProblem(field->text(), use);
        field->setProperty("integerProblem", problem);
        markFieldProblem(field, problem);
    };
    // With the field as context object the connection ends with the field, so the captured pointer
    // is not used after it.
    QObject::connect(field, &QLineEdit::textChanged, field, check);
    check();
}
