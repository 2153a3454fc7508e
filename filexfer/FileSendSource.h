// SPDX-License-Identifier: MIT
#pragma once
// The bytes of one send of the loaded file: the file read again from its
// start in chunks of the chunk size, then the chosen end bytes, one chunk
// each. The end bytes' texts are taken when the send starts and converted
// when the send reaches them, so a text that is no integer fails the send
// after the file's bytes (and after end byte 1, for end byte 2). A file that
// holds fewer bytes than its size said ends the send after the bytes read,
// with its read failure and without end bytes.
//
// The source shares the file with the tab: a file loaded while the send
// runs replaces the tab's, and the send goes on with its own until it ends.
// It reads from the file's start from its first chunk on; only one send
// reads the file at a time.

#include <QString>
#include <memory>
#include <vector>

#include "wire/SendJob.h"

class ExclusiveFile;

class FileSendSource : public SendSource {
public:
    // endBytes: the texts of the checked end-byte fields, in their order.
    FileSendSource(std::shared_ptr<ExclusiveFile> file, qint64 size, int chunkSize, std::vector<QString> endBytes);

    qint64 total() const override { return size_ + qint64(endBytes_.size()); }
    bool next(SendChunk &chunk) override;

private:
    std::shared_ptr<ExclusiveFile> file_;
    qint64 size_;
    qint64 remaining_;
    int chunkSize_;
    std::vector<QString> endBytes_;
    size_t nextEndByte_ = 0;
    bool endedEarly_ = false;
    bool started_ = false;
};
