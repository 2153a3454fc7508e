// SPDX-License-Identifier: MIT
#include "filexfer/FileSendSource.h"

#include "filexfer/ExclusiveFile.h"
#include "base/IntConv.h"

FileSendSource::FileSendSource(std::shared_ptr<ExclusiveFile> file, qint64 size, int chunkSize,
                               std::vector<QString> endBytes)
    : file_(std::move(file)), size_(size), remaining_(size), chunkSize_(qMax(1, chunkSize)),
      endBytes_(std::move(endBytes))
{
}

bool FileSendSource::next(SendChunk &chunk)
{
    // The file's read position is the running send's: a source made and
    // refused while another send runs must not move it.
    if (!started_) {
        started_ = true;
        file_->seekToStart();
    }
    chunk.indicate = true;
    if (endedEarly_)
        file_->raiseEndedEarly();
    if (remaining_ > 0) {
        const qint64 wanted = qMin<qint64>(chunkSize_, remaining_);
        chunk.bytes.resize(wanted); // keeps the capacity from chunk to chunk
        const qint64 n = file_->read(chunk.bytes.data(), wanted);
        remaining_ -= n;
        if (n < wanted) {
            // Exactly the bytes loaded go out: a file that has become shorter
            // ends the send after the bytes read, so a cut send is never
            // taken for a whole one.
            if (n == 0)
                file_->raiseEndedEarly();
            endedEarly_ = true;
            chunk.bytes.resize(n);
        }
        return true;
    }
    if (nextEndByte_ < endBytes_.size()) {
        chunk.bytes.resize(1);
        chunk.bytes[0] = char(StrToInt(endBytes_[nextEndByte_++]) & 0xFF);
        return true;
    }
    return false;
}
