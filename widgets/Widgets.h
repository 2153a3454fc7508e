// SPDX-License-Identifier: MIT
#pragma once
// Small builders for the tabs' controls.

#include <QColor>
#include <QLabel>
#include <QLatin1String>
#include <QLineEdit>
#include <QPalette>
#include <QTextDocument>

// Gives a new control its name (the name tests and users find it by).
template <class W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A label that shows its text as it is: what a board sent, a path or a port
// name in it is never taken for markup (an image would be read from the file
// it names).
inline QLabel *textLabel(const QString &text = {})
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A tool tip that shows its text as it is: Qt takes a tool tip that looks
// like markup for rich text, so only such a text is changed, into the same
// text escaped.
inline QString plainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

// A read-only display field on the window's ground (grey in a light scheme),
// its text in the scheme's text colour, so it reads on dark desktops too.
inline QLineEdit *greyField(const QString &name, const QString &text, int maxWidth = QWIDGETSIZE_MAX)
{
    auto *field = new QLineEdit(text);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setMaximumWidth(maxWidth);
    QPalette grey = field->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    grey.setColor(QPalette::Text, grey.color(QPalette::WindowText));
    field->setPalette(grey);
    return field;
}

// Marks a text field whose text cannot be used: a red frame and the reason
// as its tooltip (and property "fieldProblem"); an empty problem clears it.
inline void markFieldProblem(QLineEdit *field, const QString &problem)
{
    field->setProperty("fieldProblem", problem);
    field->setToolTip(plainToolTip(problem)); // it quotes what was typed
    field->setStyleSheet(problem.isEmpty() ? QString()
                                           : QStringLiteral("QLineEdit { border: 2px solid #d01010; border-radius: 2px; }"));
}
