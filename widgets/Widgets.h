// SPDX-License-Identifier: MIT
#pragma once
// Small builders for the tabs' controls.

#include <QColor>
#include <QLatin1String>
#include <QLineEdit>
#include <QPalette>

// Gives a new control its name (the name tests and users find it by).
template <class W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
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
    field->setToolTip(problem);
    field->setStyleSheet(problem.isEmpty() ? QString()
                                           : QStringLiteral("QLineEdit { border: 2px solid #d01010; border-radius: 2px; }"));
}
