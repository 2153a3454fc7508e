// SPDX-License-Identifier: MIT
#include "wire/ProgramUpload.h"

#include <algorithm>

ProgramUpload::ProgramUpload(QByteArrayList lines, QString program)
    : lines_(std::move(lines)), program_(std::move(program))
{
    qint64 end = 0;
    ends_.reserve(size_t(lines_.size()));
    for (const QByteArray &line : lines_)
        ends_.push_back(end += line.size() + 2);
}

bool ProgramUpload::next(SendChunk &chunk)
{
    if (next_ >= lines_.size())
        return false;
    const QByteArray &line = lines_[next_++];
    chunk.indicate = !line.isEmpty();
    chunk.bytes.resize(0);
    chunk.bytes.append(line);
    chunk.bytes.append("\r\n", 2);
    return true;
}

QString ProgramUpload::linesText(const QString &program, int whole, int lines)
{
    return QString::fromUtf8("Programm „%1“: %2 von %3 Zeilen übertragen").arg(program).arg(whole).arg(lines);
}

QString ProgramUpload::cutDetail(qint64 taken) const
{
    const auto whole = std::upper_bound(ends_.begin(), ends_.end(), taken) - ends_.begin();
    return linesText(program_, int(whole), int(lines_.size()));
}
