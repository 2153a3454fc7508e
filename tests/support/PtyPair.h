// SPDX-License-Identifier: MIT
#pragma once
// A pseudo-terminal pair standing in for a serial cable: the test holds the
// master side as "the board", the program opens the slave path as its port.
// Both sides are raw: every byte passes unchanged.

#include <QByteArray>
#include <QString>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    QString slavePath() const { return slavePath_; }
    int masterFd() const { return master_; }

    // The board sends bytes to the program.
    void write(const QByteArray &bytes);
    // The board sends bytes and returns when all of them wait at the
    // program's end of the line, unread; false when they did not arrive in
    // time. The program must not read meanwhile (call it outside the event
    // loop).
    bool writeArrived(const QByteArray &bytes, int timeoutMs = 30000);
    // Bytes at the program's end of the line that it has not read yet.
    int unread() const;
    // What the program sent so far: waits up to waitMs for a first byte, then
    // takes everything until the line has been quiet for quietMs.
    QByteArray read(int waitMs = 200, int quietMs = 30);
    // Exactly n bytes (or fewer when timeoutMs passes first).
    QByteArray readExactly(int n, int timeoutMs = 2000);
    // Drops whatever the program sent so far.
    void drain() { read(0, 10); }
    // The board goes away: writes to the slave fail from now on.
    void closeMaster();

private:
    int master_ = -1;
    int slaveKeep_ = -1; // keeps the slave side alive between the program's opens
    QString slavePath_;
};
