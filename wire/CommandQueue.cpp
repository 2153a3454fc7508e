// SPDX-License-Identifier: MIT
#include "wire/CommandQueue.h"

#include <utility>

void CommandQueue::add(QByteArray bytes, QString text)
{
    total_ += bytes.size();
    waiting_.push_back({std::move(bytes), std::move(text)});
}

bool CommandQueue::next(SendChunk &chunk)
{
    if (std::exchange(current_, false) && sent_)
        sent_(currentText_); // may add a line: it is given next
    if (waiting_.empty())
        return false;
    Line line = std::move(waiting_.front());
    waiting_.pop_front();
    chunk.bytes = std::move(line.bytes);
    chunk.indicate = true;
    currentText_ = std::move(line.text);
    current_ = true;
    return true;
}
