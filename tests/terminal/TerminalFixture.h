// SPDX-License-Identifier: MIT
#pragma once
// A started main window with the pty board opened as the port and the
// Terminal tab enabled, with short names for the tab's pages and what the
// board receives.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include "FormFixture.h"
#include "base/TPrecTimer.h"
#include "terminal/AdcPage.h"
#include "terminal/GpioPage.h"
#include "terminal/TerminalTab.h"

struct TerminalFixture : FormFixture {
    TerminalTab *tab = form->terminal;
    GpioPage *gpio = tab->TabSheet5;
    AdcPage *adc = tab->TabSheet6;
    QCheckBox *CBRepeat = find<QCheckBox>(QStringLiteral("CBRepeat"));

    // Opens the port and enables the tab; false when either failed.
    bool ready(bool enable = true)
    {
        if (!openPort())
            return false;
        if (enable)
            tab->Terminal_EN->setChecked(true);
        board.drain();
        return !enable || tab->Terminal_Main->isEnabled();
    }

    // The lines the board got (each without its CR), after waiting for the
    // first one; a trailing piece without CR is kept as the last element.
    QList<QByteArray> received(int waitMs = 200)
    {
        QByteArray bytes = board.read(waitMs);
        QList<QByteArray> lines = bytes.split('\r');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // Nothing reaches the board within a short while.
    bool silent() { return board.read(80).isEmpty(); }

    // The Terminal tab's controls and CBRepeat that are disabled by their own
    // state (not merely by the locked page control), by object name.
    QStringList lockedControls() const
    {
        QList<QWidget *> widgets = gpio->findChildren<QWidget *>() + adc->findChildren<QWidget *>();
        widgets << tab->Terminal_EN << CBRepeat;
        QStringList names;
        for (QWidget *w : widgets)
            if (!w->objectName().isEmpty() && w->testAttribute(Qt::WA_ForceDisabled) && w != tab->Terminal_Main)
                names << w->objectName();
        names.sort();
        return names;
    }
};

inline QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}
