#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {
class Database;
}

// Writes a friend list from the server ("friends/attention/list" items)
// into the friend table: each item whose friend id has at least kMinIdLength
// characters through QV_ZPUserObject::insertFriend (the fixed accounts such
// as "10000" and "10001" are skipped). When the list is known to be
// complete, the friends stored here that it lacks are removed afterwards:
// one-to-one rows with status 2 only (no rooms, company rows, devices,
// public accounts, fixed accounts or my own row), their messages kept.
//
// The whole list goes in one transaction, kBatchSize items per turn of the
// main run loop: the first batch at once, each further one posted to the
// loop, so the screen stays drawn and other work runs between batches
// (what it writes meanwhile joins the open transaction). The commit and
// the completion follow the last batch, once.
//
// One store at a time: a new start() supersedes a store still under way.
// The superseded one stops where it is (its rows so far stay, in the same
// transaction, which the new store carries on and commits) and is told so;
// its completion never runs. A store whose user database is no longer the
// current one (signed out meanwhile) stops and rolls back. Main thread only.
class ZPFriendListStore : public std::enable_shared_from_this<ZPFriendListStore> {
public:
    static constexpr size_t kBatchSize = 200;
    static constexpr size_t kMinIdLength = 6;

    // Items handled so far (stored or skipped) of the total.
    using Progress = std::function<void(size_t handled, size_t total)>;
    using Done = std::function<void()>;

    static std::shared_ptr<ZPFriendListStore> start(nlohmann::json list, bool complete, Progress progress, Done done,
                                                    Done superseded = {});
    // The store under way, or null.
    static std::shared_ptr<ZPFriendListStore> current();
    static void resetForTesting();

    bool isFinished() const { return finished_; }
    bool isSuperseded() const { return superseded_; }
    // Rows written, items skipped (short or missing ids), rows removed.
    size_t storedCount() const { return stored_; }
    size_t skippedCount() const { return skipped_; }
    size_t removedCount() const { return removed_; }
    // Run-loop turns the store took (1 for a list of one batch).
    size_t turns() const { return turns_; }

    ~ZPFriendListStore();

private:
    ZPFriendListStore() = default;
    void runBatch();
    void removeMissing();
    void end();
    void supersede();

    nlohmann::json list_;
    bool complete_ = false;
    Progress progress_;
    Done done_;
    Done superseded_cb_;
    std::shared_ptr<platform::Database> db_;
    size_t next_ = 0;
    size_t stored_ = 0;
    size_t skipped_ = 0;
    size_t removed_ = 0;
    size_t turns_ = 0;
    bool finished_ = false;
    bool superseded_ = false;
};
