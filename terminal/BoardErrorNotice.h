// SPDX-License-Identifier: MIT
#pragma once
// The board's last "ERROR" answer, for the line under the Terminal tab's
// pages: the time it came, its text, and how many times in a row the same
// error came (a scan that asks a channel the board does not know answers
// every round). Other answers in between do not end the row.

#include <QByteArray>
#include <QString>

class BoardErrorNotice {
public:
    // Takes a received line; true when it was an error answer, so that the
    // notice changed.
    bool take(const QByteArray &line, int msecsSinceMidnight);
    // "12:03:27  ERROR: …", with "  (40×)" when it came more than once.
    QString text() const;
    void clear();

private:
    QByteArray error_;
    int at_ = 0;
    int times_ = 0;
};
