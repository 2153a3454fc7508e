// SPDX-License-Identifier: MIT
#include "link/MacroButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "widgets/Handlers.h"
#include "widgets/UiSeam.h"

// Builds a row of kCount buttons, each tied to its index, and keeps a Macro per index that a left
// click hands to send_ and a right click opens for editing. The constructor and edit() both store
// through setMacro(), so the macro, caption, tooltip and accessible name change together. The line
// is read from macros_ at the click, so an edit needs no reconnecting.
MacroButtons::MacroButtons(std::function<void(const QString &)> send, QWidget *parent)
    : QWidget(parent), send_(std::move(send))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int i = 0; i < kCount; ++i) {
        auto *b = new QPushButton;
        b->setObjectName(QStringLiteral("Btn_Macro%1").arg(i + 1));
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        b->setMinimumWidth(0);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        buttons_[size_t(i)] = b;
        row->addWidget(b);
        // Needs buttons_[i] filled in above, since setMacro() writes to that button.
        setMacro(i, {});
        onClick(b, [this, i] { send_(macros_[size_t(i)].line); });
        connect(b, &QWidget::customContextMenuRequested, this, [this, i] { guarded([this, i] { edit(i); }); });
    }
}

void MacroButtons::setMacro(int i, const Macro &macro)
{
    macros_[size_t(i)] = macro;
    QPushButton *b = buttons_[size_t(i)];
    QString caption = macro.caption.isEmpty() ? defaultCaption(i) : macro.caption;
    // "A&B" is set as "A&&B" and shows as "A&B"; the accessible name below stays unescaped.
    b->setText(caption.replace(QLatin1Char('&'), QLatin1String("&&"))); // a caption is text, never a shortcut
    b->setToolTip(macro.line.isEmpty() ? QStringLiteral("Rechtsklick: Makro bearbeiten") : macro.line);
    b->setAccessibleName(macro.caption.isEmpty() ? defaultCaption(i) : macro.caption);
}

void MacroButtons::edit(int i)
{
    QStringList values{macros_[size_t(i)].caption, macros_[size_t(i)].line};
    if (!ui().editFields(formCaption(i), {QStringLiteral("Beschriftung"), QStringLiteral("Kommandozeile")}, values))
        return;
    setMacro(i, {values.value(0), values.value(1)});
}
