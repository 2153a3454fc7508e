// SPDX-License-Identifier: MIT
#pragma once
// The port list of "COM-Settings": a drop-down list that also takes a typed
// name (any device node, a pseudo-terminal, a /dev/serial/by-id/ link). Each
// time it drops down it lists the ports afresh, keeping the chosen or typed
// text; a name typed and opened stays in the list for the rest of the run.
// Typing completes nothing, so nothing pops up over the buttons beside it.

#include <QComboBox>
#include <QStringList>

class PortList : public QComboBox {
    Q_OBJECT
public:
    explicit PortList(QWidget *parent = nullptr);

    // The port name "Open" uses: the chosen or typed text without the blanks
    // around it.
    QString chosenName() const;
    // Keeps a name that the list does not offer by itself (it was typed) for
    // the rest of the run, and shows it; false when there was nothing to keep.
    bool keep(const QString &name);
    // Shows the name the port is open under now (after a reconnect under a
    // new name), kept like a typed one where the list does not offer it.
    void showInUse(const QString &name);
    // Lists the ports as they are now; the chosen or typed text stays.
    void refresh();

    void showPopup() override;

private:
    void showEntryToolTip();

    QStringList typed_;
};
