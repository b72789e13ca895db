#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class PreparedStatement;

// The prepared statements of one connection, reused by SQL text.
//
// A statement taken from the cache is marked in use until it is released;
// while a result set holds it, take() does not hand it out again, and the
// caller prepares a fresh "loose" statement that is finalized on release.
// The cache keeps at most `capacity` statements and evicts the least
// recently used idle one when full. finalizeAll() (on close) finalizes
// every statement, including those still held: their result sets then see
// a null handle and stop.
class StatementCache {
public:
    StatementCache();
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // An idle cached statement for `sql`, now marked in use, or null.
    PreparedStatement* take(std::string_view sql);
    // Takes ownership of a newly prepared statement (marked in use): it
    // joins the cache when `cacheable` and no statement has its text yet,
    // else it stays loose.
    PreparedStatement* adopt(std::unique_ptr<PreparedStatement> statement, bool cacheable);
    // Resets the statement and clears its bindings; returns it to the
    // cache, or deletes it when loose.
    void release(PreparedStatement* statement) noexcept;

    void finalizeAll() noexcept;
    // Drops every idle cached statement.
    void clearIdle() noexcept;

    void setCapacity(std::size_t capacity);
    std::size_t capacity() const noexcept { return capacity_; }
    std::size_t size() const noexcept { return cached_.size(); }

private:
    void evictOne() noexcept;

    // Keys view the statement's own SQL text.
    std::unordered_map<std::string_view, std::unique_ptr<PreparedStatement>> cached_;
    std::vector<std::unique_ptr<PreparedStatement>> loose_;
    std::size_t capacity_ = 256;
    std::uint64_t clock_ = 0;
    // The cached statement that take() found last (null when unknown).
    PreparedStatement* last_ = nullptr;
};

} // namespace platform
