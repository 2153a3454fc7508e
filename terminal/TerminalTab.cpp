// SPDX-License-Identifier: MIT
#include "terminal/TerminalTab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "link/SerialLink.h"
#include "widgets/Handlers.h"
#include "widgets/Widgets.h"
#include "terminal/AdcPage.h"
#include "terminal/GpioPage.h"
#include "terminal/TerminalProtocol.h"

namespace {
constexpr int kGpioPage = 0;
}

TerminalTab::TerminalTab(SerialLink &link, QWidget *parent) : QWidget(parent), link_(link)
{
    TabSheet5 = new GpioPage(link);
    TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
    TabSheet6 = new AdcPage(link);
    TabSheet6->setObjectName(QStringLiteral("TabSheet6"));
    GPIO_Cyc = TabSheet5->GPIO_Cyc;
    GPIO_Toggle = TabSheet5->GPIO_Toggle;
    ADC_Cyc = TabSheet6->ADC_Cyc;

    Terminal_Main = new QTabWidget;
    Terminal_Main->setObjectName(QStringLiteral("Terminal_Main"));
    Terminal_Main->addTab(TabSheet5, QStringLiteral("GPIO"));
    Terminal_Main->addTab(TabSheet6, QStringLiteral("ADC"));
    Terminal_Main->setCurrentIndex(kGpioPage);
    Terminal_Main->setEnabled(false);

    // "enable" sits beside the page tabs but is not a child of the page
    // control, which would lock it together with the pages.
    Terminal_EN = new QCheckBox(QStringLiteral("enable"));
    wantLinesWhileChecked(Terminal_EN);
    Terminal_EN->setObjectName(QStringLiteral("Terminal_EN"));

    Label9 = textLabel(
        QString::fromUtf8("Hinweis : zum benutzen muß im STM32F4 die \"Terminal Library\" aktiviert sein."));
    Label9->setObjectName(QStringLiteral("Label9"));
    Terminal_Error = textLabel();
    Terminal_Error->setObjectName(QStringLiteral("Terminal_Error"));
    Terminal_Error->setTextInteractionFlags(Qt::TextSelectableByMouse); // to copy it into a report
    QPalette red = Terminal_Error->palette();
    red.setColor(QPalette::WindowText, QColor(0xB0, 0, 0));
    Terminal_Error->setPalette(red);

    auto *frame = new QGridLayout;
    frame->addWidget(Terminal_Main, 0, 0);
    frame->addWidget(Terminal_EN, 0, 0, Qt::AlignTop | Qt::AlignRight);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(frame, 1);
    layout->addWidget(Terminal_Error);
    layout->addWidget(Label9);

    // Each page locks the other page's switches and the file sender's.
    TabSheet5->setPeersEnabled = [this](bool enabled) {
        setCBRepeat(enabled);
        ADC_Cyc->setEnabled(enabled);
    };
    TabSheet6->setPeersEnabled = [this](bool enabled) {
        setCBRepeat(enabled);
        GPIO_Cyc->setEnabled(enabled);
        GPIO_Toggle->setEnabled(enabled);
    };

    onCheckChange(Terminal_EN, [this] { Terminal_ENClick(); });
    link_.addSentLineObserver([this](const QString &line) { restore_.sent(line); });
    // A board that takes nothing: what sends by itself ends with the failed
    // line, as the file sender's "Cyclic" does, so no box follows every tick.
    connect(&link_, &SerialLink::commandLinesFailed, this, [this] {
        GPIO_Cyc->setChecked(false);
        GPIO_Toggle->setChecked(false);
        ADC_Cyc->setChecked(false);
    });
}

void TerminalTab::takeLine(const QByteArray &line, const RxArrival &arrival)
{
    command(line, &arrival);
    if (errorNotice_.take(line, arrival.msecsSinceMidnight()))
        Terminal_Error->setText(errorNotice_.text());
}

void TerminalTab::boardMayHaveRestarted()
{
    // Before the next scan tick: the commands go out now, in one handler.
    for (const QString &command : restore_.commands(TabSheet6->tickedChannels()))
        link_.sendV24(command);
}

void TerminalTab::setCBRepeat(bool enabled)
{
    if (setCBRepeatEnabled)
        setCBRepeatEnabled(enabled);
}

void TerminalTab::Terminal_ENClick()
{
    if (Terminal_EN->isChecked()) {
        Terminal_Main->setEnabled(true);
        return;
    }
    // Unchecking from code runs their handlers, which stop the cyclic read and
    // the scan and unlock what they had locked. A running toggle goes on.
    GPIO_Cyc->setChecked(false);
    ADC_Cyc->setChecked(false);
    Terminal_Main->setEnabled(false);
}

void TerminalTab::command(const QByteArray &line, const RxArrival *arrival)
{
    switch (TerminalProtocol::answerKind(line)) {
    case TerminalProtocol::Answer::Gpio:
        TabSheet5->showGPIO(line);
        break;
    case TerminalProtocol::Answer::Adc:
        if (arrival)
            TabSheet6->showADC(line, arrival->nowMs());
        else
            TabSheet6->showADC(line);
        break;
    case TerminalProtocol::Answer::None:
        break;
    }
}

void TerminalTab::startupDefaults()
{
    Terminal_Main->setCurrentIndex(kGpioPage);
    TabSheet5->startupDefaults();
    TabSheet6->startupDefaults();
}
