// SPDX-License-Identifier: MIT
#include "plc/ProgramBox.h"

#include <QPlainTextEdit>
#include <QTextBlock>

// Walks the blocks itself because the box's own plain text would turn no-break spaces into
// ordinary ones; setBoxText leaves the line splitting to the box.
QByteArray boxText(const QPlainTextEdit &box)
{
    QByteArray text;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        // The break goes before each block but the first, so three blocks get two breaks.
        if (block != box.document()->begin())
            text += "\r\n";
        text += block.text().toLatin1();
    }
    return text;
}

void setBoxText(QPlainTextEdit &box, const QByteArray &text)
{
    box.setPlainText(QString::fromLatin1(text));
}
