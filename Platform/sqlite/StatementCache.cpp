/*
 * Lends out prepared statements by SQL text and takes them back. A caller tries take() first; on
 * null it prepares a statement and passes it to adopt(), which files it under its text or in the
 * loose list, and release() ends the loan either way. last_ points at a map entry without owning
 * it, so code that erases entries must clear it.
 */
#include "StatementCache.h"

#include "PreparedStatement.h"

#include <algorithm>
#include <cstring>

namespace platform {

StatementCache::StatementCache() = default;

StatementCache::~StatementCache() { finalizeAll(); }

PreparedStatement* StatementCache::take(std::string_view sql) {
    PreparedStatement* st = last_;
    // Loops run one statement many times: comparing with the last one found
    // is cheaper than hashing a long SQL text.
    if (!st || st->sql().size() != sql.size() || std::memcmp(st->sql().data(), sql.data(), sql.size()) != 0) {
        auto it = cached_.find(sql);
        if (it == cached_.end()) return nullptr;
        st = last_ = it->second.get();
    }
    // A busy match looks like a miss to the caller; adopt() then finds the text taken and keeps
    // the new statement loose.
    if (st->inUse) return nullptr;
    st->inUse = true;
    st->lastUsed = ++clock_;
    return st;
}

PreparedStatement* StatementCache::adopt(std::unique_ptr<PreparedStatement> statement, bool cacheable) {
    PreparedStatement* st = statement.get();
    st->inUse = true;
    st->lastUsed = ++clock_;
    if (cacheable && capacity_ > 0 && !cached_.contains(std::string_view(st->sql()))) {
        if (cached_.size() >= capacity_) evictOne();
        // With every cached statement in use, evictOne() removes nothing, so the size is tested
        // again and the newcomer goes loose.
        if (cached_.size() < capacity_) {
            st->cached = true;
            last_ = st;
            // The key stays valid through the move: only the pointer changes hands, the statement
            // keeps its address.
            cached_.emplace(std::string_view(st->sql()), std::move(statement));
            return st;
        }
    }
    st->cached = false;
    loose_.push_back(std::move(statement));
    return st;
}

void StatementCache::release(PreparedStatement* statement) noexcept {
    if (!statement) return;
    statement->reset();
    statement->inUse = false;
    if (statement->cached) return;
    auto it = std::find_if(loose_.begin(), loose_.end(),
                           [statement](const auto& p) { return p.get() == statement; });
    if (it != loose_.end()) loose_.erase(it);
}

void StatementCache::evictOne() noexcept {
    auto victim = cached_.end();
    for (auto it = cached_.begin(); it != cached_.end(); ++it) {
        if (it->second->inUse) continue;
        // Of idle stamps 7 and 3, the 3 goes, even if a busy statement has stamp 1.
        if (victim == cached_.end() || it->second->lastUsed < victim->second->lastUsed) victim = it;
    }
    if (victim == cached_.end()) return;
    if (victim->second.get() == last_) last_ = nullptr;
    cached_.erase(victim);
}

void StatementCache::finalizeAll() noexcept {
    last_ = nullptr;
    for (auto& p : loose_) p->finalize();
    for (auto& [sql, st] : cached_) {
        st->finalize();
        if (st->inUse) {
            // Still held by a result set: keep the object until released.
            st->cached = false;
            // The cleared flag sends release() to loose_, where it deletes the object; the emptied
            // map entry goes with clear() below.
            loose_.push_back(std::move(st));
        }
    }
    cached_.clear();
}

void StatementCache::clearIdle() noexcept {
    last_ = nullptr;
    std::erase_if(cached_, [](const auto& entry) { return !entry.second->inUse; });
}

void StatementCache::setCapacity(std::size_t capacity) {
    capacity_ = capacity;
    while (cached_.size() > capacity_) {
        std::size_t before = cached_.size();
        evictOne();
        if (cached_.size() == before) break; // everything left is in use
    }
}

} // namespace platform
