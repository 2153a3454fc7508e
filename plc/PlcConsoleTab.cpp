#include "plc/PlcConsoleTab.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "platform/TLogView.h"

PlcConsoleTab::PlcConsoleTab(SerialLink &link, TFileDialog &openDialog, TFileDialog &saveDialog, QWidget *parent)
    : QWidget(parent), link_(link), OpenDialog1(openDialog), SaveDialog1(saveDialog)
{
    SPS_enable = new QCheckBox(QStringLiteral("enable"));
    SPS_enable->setObjectName(QStringLiteral("SPS_enable"));
    SPS_RX = new TLogView(QStringLiteral("SPS_RX"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SPS_enable);
    layout->addWidget(SPS_RX);
}

void PlcConsoleTab::command2(const QByteArray &) {}
void PlcConsoleTab::startupDefaults() {}
