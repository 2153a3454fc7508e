#include "filexfer/ReceiveFileTab.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>

ReceiveFileTab::ReceiveFileTab(TFileDialog &saveDialog, QWidget *parent) : QWidget(parent), SaveDialog1(saveDialog)
{
    CB_RF_en = new QCheckBox(QStringLiteral("enable"));
    CB_RF_en->setObjectName(QStringLiteral("CB_RF_en"));
    RB_End_T = new QRadioButton(QStringLiteral("Timeout [100ms]"));
    RB_End_T->setObjectName(QStringLiteral("RB_End_T"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CB_RF_en);
    layout->addWidget(RB_End_T);
    layout->addStretch(1);
}

void ReceiveFileTab::captureByte(unsigned char) {}
void ReceiveFileTab::flushCapture() {}
void ReceiveFileTab::startupDefaults() {}
