// SPDX-License-Identifier: MIT
#include "link/PortList.h"

#include <QLineEdit>

#include "link/PortListing.h"
#include "serial/PortInventory.h"
#include "serial/TComPortN.h"
#include "widgets/Widgets.h"

PortList::PortList(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert); // "Open" decides what is kept
    // No completion: inline completion would turn a typed "/dev/pts/1" into
    // a listed "/dev/pts/12", and a completion popup takes the first click
    // meant for "Open". The list is one click away.
    setCompleter(nullptr);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(16);
    connect(this, &QComboBox::currentIndexChanged, this, &PortList::showEntryToolTip);
    connect(this, &QComboBox::editTextChanged, this, &PortList::showEntryToolTip);
    refresh();
}

QString PortList::chosenName() const { return currentText().trimmed(); }

bool PortList::keep(const QString &name)
{
    if (name.isEmpty() || typed_.contains(name))
        return false;
    // Only a name the list does not offer by itself: a system port that was
    // picked must go from the list when its device goes.
    for (const PortEntry &entry : portEntries(portinventory::systemPorts(), {}, TComPortN::virtualPortNames()))
        if (entry.name == name)
            return false;
    typed_ << name;
    setEditText(name);
    refresh();
    return true;
}

void PortList::showInUse(const QString &name)
{
    if (keep(name))
        return; // shown already
    setEditText(name);
    refresh();
}

void PortList::refresh()
{
    const QString text = currentText();
    const QList<PortEntry> entries =
        portEntries(portinventory::systemPorts(), typed_, TComPortN::virtualPortNames());
    clear();
    for (const PortEntry &entry : entries) {
        addItem(entry.name);
        if (!entry.toolTip.isEmpty())
            setItemData(count() - 1, plainToolTip(entry.toolTip), Qt::ToolTipRole); // the device names itself
    }
    const int at = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(at);
    if (at < 0)
        setEditText(text);
}

void PortList::showPopup()
{
    refresh();
    QComboBox::showPopup();
}

// The closed list tells about the port it shows, as its entry in the popup does.
void PortList::showEntryToolTip()
{
    const int at = findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    setToolTip(at >= 0 ? itemData(at, Qt::ToolTipRole).toString() : QString());
}
