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
// complete, the friends stored here that it lacks are removed once the
// whole list is stored, with its last batch: one-to-one rows with status 2
// only (no rooms, company rows, devices, public accounts, fixed accounts
// or my own row), their messages kept. A list cut short (superseded, a
// failed batch, the app ended) removes nothing.
//
// kBatchSize items per turn of the main run loop: the first batch at once,
// each further one posted to the loop, so the screen stays drawn and other
// work runs between batches. Each batch is a transaction of its own that
// commits before the loop turns (the last one together with the removal
// above), so no other writer's work ever waits inside it. A batch whose
// commit fails is rolled back and the store stops there: the batches
// before it stay, nothing is removed, and the completion follows. The
// completion follows the last batch, once.
//
// One store at a time: a new start() supersedes a store still under way.
// The superseded one stops where it is (its committed batches stay) and is
// told so; its completion never runs. A store whose user database is no
// longer the current one (signed out meanwhile) stops. Main thread only.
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
    // A batch could not be committed: the store stopped there.
    bool hasFailed() const { return failed_; }
    // Rows written (committed), items skipped (short or missing ids), rows
    // removed.
    size_t storedCount() const { return stored_; }
    size_t skippedCount() const { return skipped_; }
    size_t removedCount() const { return removed_; }
    // Run-loop turns the store took (1 for a list of one batch).
    size_t turns() const { return turns_; }

    ~ZPFriendListStore();

private:
    ZPFriendListStore() = default;
    void runBatch();
    // Writes the next batch; the rows it stored.
    size_t writeBatch();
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
    bool failed_ = false;
};
