// SPDX-License-Identifier: MIT
#include "app/StartPort.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "serial/PortInventory.h"

namespace {

// The list entry that stands for a port given by name or path: an entry of
// that text ("COM3", "ttyACM0", a path chosen before), else the entry of the
// system port at that path ("/dev/ttyACM0" is "ttyACM0"); -1 for any other
// path, which is typed in as a user would.
int portEntry(QComboBox &list, const QString &port)
{
    int entry = list.findText(port);
    if (entry >= 0)
        return entry;
    for (const PortRecord &record : portinventory::systemPorts()) {
        if (record.systemPath == port && (entry = list.findText(record.portName)) >= 0)
            return entry;
    }
    return -1;
}

void selectBaud(ComSettingsTab &tab, int baud)
{
    // A standard rate is picked from the list ("9600 bd"); any other one is
    // typed as a user-defined rate.
    const int standard = tab.CB_Baud->findText(QStringLiteral("%1 bd").arg(baud));
    if (standard >= 0) {
        tab.RB_Std->setChecked(true);
        tab.RB_StdClick();
        tab.CB_Baud->setCurrentIndex(standard);
    } else {
        tab.RB_User->setChecked(true);
        tab.RB_UserClick();
        tab.ED_UserBaud->setText(QString::number(baud));
    }
}

} // namespace

void openStartPort(ComSettingsTab &tab, const StartPort &start)
{
    if (start.baud > 0)
        selectBaud(tab, start.baud);
    if (start.port.isEmpty())
        return;
    const int entry = portEntry(*tab.CB_ComPort, start.port);
    if (entry >= 0)
        tab.CB_ComPort->setCurrentIndex(entry);
    else
        tab.CB_ComPort->setEditText(start.port);
    tab.Btn_ComOpen->click();
}
