#include "terminal/TerminalTab.h"

#include <QCheckBox>
#include <QVBoxLayout>

TerminalTab::TerminalTab(SerialLink &link, TPrecTimer &, TPrecTimer &, TPrecTimer &, QWidget *parent)
    : QWidget(parent), link_(link)
{
    Terminal_EN = new QCheckBox(QStringLiteral("enable"));
    Terminal_EN->setObjectName(QStringLiteral("Terminal_EN"));
    GPIO_Cyc = new QCheckBox(QStringLiteral("Cyclic"));
    GPIO_Cyc->setObjectName(QStringLiteral("GPIO_Cyc"));
    GPIO_Toggle = new QCheckBox(QStringLiteral("Toggle"));
    GPIO_Toggle->setObjectName(QStringLiteral("GPIO_Toggle"));
    ADC_Cyc = new QCheckBox(QStringLiteral("Cyclic"));
    ADC_Cyc->setObjectName(QStringLiteral("ADC_Cyc"));
    auto *layout = new QVBoxLayout(this);
    for (QWidget *w : {static_cast<QWidget *>(Terminal_EN), static_cast<QWidget *>(GPIO_Cyc),
                       static_cast<QWidget *>(GPIO_Toggle), static_cast<QWidget *>(ADC_Cyc)})
        layout->addWidget(w);
    layout->addStretch(1);
}

void TerminalTab::command(const QByteArray &) {}
void TerminalTab::startupDefaults() {}
