// SPDX-License-Identifier: MIT
#include "store/SharedLines.h"

#include <algorithm>
#include <utility>

SharedLines::Handle::Handle(Handle &&other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), id_(std::exchange(other.id_, -1))
{
}

SharedLines::Handle &SharedLines::Handle::operator=(Handle &&other) noexcept
{
    if (this != &other) {
        if (owner_)
            owner_->drop(id_);
        owner_ = std::exchange(other.owner_, nullptr);
        id_ = std::exchange(other.id_, -1);
    }
    return *this;
}

SharedLines::Handle::~Handle()
{
    if (owner_)
        owner_->drop(id_);
}

SharedLines::SharedLines(SpillPool &pool) : store_(pool) {}

SharedLines::Handle SharedLines::hold(Shown shown)
{
    const int id = nextId_++;
    readers_.push_back({id, std::move(shown)});
    return Handle(this, id);
}

void SharedLines::drop(int id)
{
    readers_.erase(std::remove_if(readers_.begin(), readers_.end(), [id](const Reader &r) { return r.id == id; }),
                   readers_.end());
    if (heldBack_)
        release();
}

qint64 SharedLines::keepRouted(quint64 routing, QByteArrayView line)
{
    if (routing == 0 || routing != routed_) {
        kept_ = store_.append(line);
        routed_ = routing;
    }
    return kept_;
}

void SharedLines::release()
{
    std::vector<LineStore::Range> keep;
    for (const Reader &r : readers_)
        r.shown(keep);
    ++releases_;
    routed_ = 0; // what was kept for the pass being routed may be gone
    heldBack_ = !keep.empty();
    if (keep.empty()) {
        store_.clear();
        return;
    }
    std::sort(keep.begin(), keep.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<LineStore::Range> merged{keep.front()};
    for (const LineStore::Range &r : keep) {
        if (r.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, r.last);
        else
            merged.push_back(r);
    }
    store_.keepOnly(merged);
}
