// SPDX-License-Identifier: MIT
#pragma once
// What a write did: how many bytes the driver took, and why it stopped.
// Taken: all it was offered; Full: less (its queue is full, or a failure
// follows that the next call meets); Lost: the device is gone (DeviceLoss);
// Failed: any other failure. A loss or a failure carries the system's error
// and the failure text of the operation that met it.

#include <QString>

struct WriteResult {
    enum class Status { Taken, Full, Lost, Failed };
    using FailureText = QString (*)(int code);

    int taken = 0;
    Status status = Status::Taken;
    int error = 0;                    // Lost, Failed: the system's error (a loss: 0 for a hang-up)
    FailureText failedText = nullptr; // Lost, Failed: the text of the operation that met it

    bool ok() const { return status == Status::Taken || status == Status::Full; }
    bool lost() const { return status == Status::Lost; }
    // Failed: the failure text with its error number.
    QString failure() const { return failedText(error); }
};
