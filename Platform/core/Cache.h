#pragma once

#include "MemoryWarning.h"

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// An in-memory cache the system may empty: values held strongly by shared
// pointer under a key, evicted least recently used first (a lookup or a
// store makes an entry the most recent) once the entries' total cost passes
// totalCostLimit or their number passes countLimit (a limit of 0 is none).
// An entry stored without a cost costs 1. A memory warning
// (receiveMemoryWarning) empties every cache; whoever holds a value weakly
// then finds it gone unless someone else holds it. Safe to use from any
// thread.
template <class Key, class Value, class Hash = std::hash<Key>>
class Cache {
public:
    using ValuePtr = std::shared_ptr<Value>;

    Cache() : purgeHook_(addPurgeHook([this] { removeAllObjects(); })) {}
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // The value under the key, or null; a hit becomes the most recent.
    ValuePtr objectForKey(const Key& key) {
        std::lock_guard lock(mutex_);
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, it->second);
        return it->second->value;
    }

    // Stores the value (replacing what the key held) as the most recent
    // entry, then evicts down to the limits; an entry over a limit by
    // itself does not stay. A null value removes the key.
    void setObject(const Key& key, ValuePtr value, size_t cost = 1) {
        if (!value) {
            removeObjectForKey(key);
            return;
        }
        std::vector<ValuePtr> evicted; // released outside the lock
        std::lock_guard lock(mutex_);
        auto it = index_.find(key);
        if (it != index_.end()) {
            totalCost_ -= it->second->cost;
            evicted.push_back(std::move(it->second->value));
            it->second->value = std::move(value);
            it->second->cost = cost;
            entries_.splice(entries_.begin(), entries_, it->second);
        } else {
            entries_.push_front(Entry{key, std::move(value), cost});
            index_.emplace(key, entries_.begin());
        }
        totalCost_ += cost;
        evictToLimits(evicted);
    }

    void removeObjectForKey(const Key& key) {
        ValuePtr released;
        std::lock_guard lock(mutex_);
        auto it = index_.find(key);
        if (it == index_.end()) return;
        released = std::move(it->second->value);
        totalCost_ -= it->second->cost;
        entries_.erase(it->second);
        index_.erase(it);
    }

    void removeAllObjects() {
        std::list<Entry> released;
        std::lock_guard lock(mutex_);
        released.swap(entries_);
        index_.clear();
        totalCost_ = 0;
    }

    void setTotalCostLimit(size_t limit) { setLimit(totalCostLimit_, limit); }
    size_t totalCostLimit() const {
        std::lock_guard lock(mutex_);
        return totalCostLimit_;
    }
    void setCountLimit(size_t limit) { setLimit(countLimit_, limit); }
    size_t countLimit() const {
        std::lock_guard lock(mutex_);
        return countLimit_;
    }

    size_t count() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }
    size_t totalCost() const {
        std::lock_guard lock(mutex_);
        return totalCost_;
    }

private:
    struct Entry {
        Key key;
        ValuePtr value;
        size_t cost;
    };

    void setLimit(size_t& field, size_t limit) {
        std::vector<ValuePtr> evicted;
        std::lock_guard lock(mutex_);
        field = limit;
        evictToLimits(evicted);
    }

    bool overLimits() const {
        return (totalCostLimit_ > 0 && totalCost_ > totalCostLimit_) ||
               (countLimit_ > 0 && entries_.size() > countLimit_);
    }

    void evictToLimits(std::vector<ValuePtr>& evicted) {
        while (!entries_.empty() && overLimits()) {
            Entry& oldest = entries_.back();
            totalCost_ -= oldest.cost;
            evicted.push_back(std::move(oldest.value));
            index_.erase(oldest.key);
            entries_.pop_back();
        }
    }

    mutable std::mutex mutex_;
    std::list<Entry> entries_; // most recent first
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
    size_t totalCost_ = 0;
    size_t totalCostLimit_ = 0;
    size_t countLimit_ = 0;
    PurgeHookToken purgeHook_; // last: removed before the entries go
};

} // namespace platform
