// SPDX-License-Identifier: MIT
#pragma once
// The bytes of a program upload: each program line followed by CR LF, an
// empty line as CR LF alone, one chunk per line. A line with characters
// lights the TxD lamp before its first byte; an empty line leaves the lamp
// as it is. A cut upload names the program and how many of its lines the
// driver took whole.

#include <QByteArrayList>
#include <QString>
#include <vector>

#include "wire/SendJob.h"

class ProgramUpload : public SendSource {
public:
    // program: how the cut box names it (the program box's caption).
    ProgramUpload(QByteArrayList lines, QString program);

    qint64 total() const override { return ends_.empty() ? 0 : ends_.back(); }
    bool next(SendChunk &chunk) override;
    QString cutDetail(qint64 taken) const override;

    // "Programm „<program>“: <whole> von <lines> Zeilen übertragen"
    static QString linesText(const QString &program, int whole, int lines);

private:
    QByteArrayList lines_;
    QString program_;
    std::vector<qint64> ends_; // the byte count after each line's CR LF
    int next_ = 0;
};
