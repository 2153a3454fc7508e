// SPDX-License-Identifier: MIT
#pragma once
// The row of macro buttons under the command field on "Debug"
// (Btn_Macro1 … Btn_Macro8): a click sends the button's command line as the
// command field sends what is typed (escapes too, while they are ticked); a
// right-click edits the button's caption and its line in a small form.

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QPushButton;

struct Macro {
    QString caption;
    QString line;
    bool operator==(const Macro &o) const { return caption == o.caption && line == o.line; }
};

class MacroButtons : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCount = 8;
    // send: how a line goes out (the command field's path).
    explicit MacroButtons(std::function<void(const QString &line)> send, QWidget *parent = nullptr);

    QPushButton *button(int i) const { return buttons_[size_t(i)]; }
    const Macro &macro(int i) const { return macros_[size_t(i)]; }
    // Sets a button as the form would (restored settings); an empty caption
    // gives the button its default one.
    void setMacro(int i, const Macro &macro);
    static QString defaultCaption(int i) { return QStringLiteral("M%1").arg(i + 1); }
    static QString formCaption(int i) { return QStringLiteral("Makro %1").arg(i + 1); }

private:
    void edit(int i);

    std::function<void(const QString &)> send_;
    std::array<QPushButton *, kCount> buttons_{};
    std::array<Macro, kCount> macros_;
};
