/*
 * Fills the open-addressing hash table that maps a statement's column names to their indexes,
 * probing linearly from the hash. Each stored name is entered twice, in a slot for lookup by hash
 * and in a per-column spelling that points back to the slot, and both must stay in agreement.
 */
#include "ColumnNameMap.h"

#include <utility>

namespace platform {

void ColumnNameMap::reset(int count) {
    // The size stays a power of two so that mask_ can replace a modulo: 5 names need 10 slots and
    // get 16.
    std::size_t size = 8;
    // At most half full, so that probing meets an empty slot quickly.
    while (size < static_cast<std::size_t>(count < 0 ? 0 : count) * 2) size <<= 1;
    mask_ = size - 1;
    count_ = 0;
    slots_.assign(size, Slot{});
    spellings_.clear();
    spellings_.reserve(static_cast<std::size_t>(count < 0 ? 0 : count));
}

void ColumnNameMap::grow() {
    std::vector<Slot> old = std::move(slots_);
    const std::size_t size = old.empty() ? 8 : old.size() * 2;
    mask_ = size - 1;
    slots_.assign(size, Slot{});
    for (Slot& s : old) {
        if (s.index < 0) continue;
        std::size_t pos = s.hash & mask_;
        while (slots_[pos].index >= 0) pos = (pos + 1) & mask_;
        // The entry lands in a new slot, so its column's spelling must follow or isAt() would
        // compare against the wrong name.
        spellings_[static_cast<std::size_t>(s.index)].slot = static_cast<int>(pos);
        slots_[pos] = std::move(s);
    }
}

void ColumnNameMap::add(std::string_view name, int index) {
    if (index < 0) return;
    if (spellings_.size() <= static_cast<std::size_t>(index)) spellings_.resize(static_cast<std::size_t>(index) + 1);
    if ((count_ + 1) * 2 > slots_.size()) grow();
    std::string lower(name);
    for (char& c : lower) c = lowerAscii(c);
    const std::uint64_t h = hash(name);
    std::size_t pos = h & mask_;
    for (; slots_[pos].index >= 0; pos = (pos + 1) & mask_)
        if (slots_[pos].hash == h && slots_[pos].lower == lower) return;
    slots_[pos] = Slot{h, index, std::string(name), std::move(lower)};
    Spelling& spelling = spellings_[static_cast<std::size_t>(index)];
    words(name.data(), name.size(), spelling.head, spelling.tail);
    spelling.size = name.size();
    spelling.slot = static_cast<int>(pos);
    ++count_;
}

} // namespace platform
