#include "filexfer/SendFileTab.h"

#include <QCheckBox>
#include <QVBoxLayout>

SendFileTab::SendFileTab(SerialLink &link, TPrecTimer &repeatTimer, TFileDialog &openDialog, QWidget *parent)
    : QWidget(parent), link_(link), Timer_Repeat(repeatTimer), OpenDialog1(openDialog)
{
    CBRepeat = new QCheckBox(QStringLiteral("Cyclic"));
    CBRepeat->setObjectName(QStringLiteral("CBRepeat"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CBRepeat);
    layout->addStretch(1);
}

void SendFileTab::startupDefaults() {}
