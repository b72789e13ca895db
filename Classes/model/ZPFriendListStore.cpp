/*
 * Carries a server list into the local friend table in slices, one transaction per turn of the
 * main loop. start() puts the new store into the slot behind friendStoreCurrent(), supersedes the
 * previous one and runs the first batch; runBatch() then posts itself until next_ reaches the end
 * of the list. The slot keeps the store alive between turns, since the posted task holds it only
 * weakly.
 */
#include "ZPFriendListStore.h"

#include "Log.h"
#include "QV_ZPUserBaseObj.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "ZPJsonRead.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The store under way.
std::shared_ptr<ZPFriendListStore>& friendStoreCurrent() {
    // Allocated once and never deleted, so no store is destroyed during static destruction at
    // exit.
    static auto* current = new std::shared_ptr<ZPFriendListStore>();
    return *current;
}

} // namespace

ZPFriendListStore::~ZPFriendListStore() = default;

std::shared_ptr<ZPFriendListStore> ZPFriendListStore::current() { return friendStoreCurrent(); }

void ZPFriendListStore::resetForTesting() {
    if (auto& current = friendStoreCurrent()) {
        current->finished_ = true;
        current.reset();
    }
}

std::shared_ptr<ZPFriendListStore> ZPFriendListStore::start(nlohmann::json list, bool complete, Progress progress,
                                                            Done done, Done superseded) {
    auto store = std::shared_ptr<ZPFriendListStore>(new ZPFriendListStore());
    store->list_ = list.is_array() ? std::move(list) : nlohmann::json::array();
    store->complete_ = complete;
    store->progress_ = std::move(progress);
    store->done_ = std::move(done);
    store->superseded_cb_ = std::move(superseded);
    store->db_ = QV_ZPUserBaseObj::friendTableDatabase();
    // The slot already names the new store when the old one's superseded callback runs.
    if (auto previous = std::exchange(friendStoreCurrent(), store)) previous->supersede();
    // The first batch runs before start() returns, so for a list of up to 200 items the completion
    // has already been called by then.
    store->runBatch();
    return store;
}

void ZPFriendListStore::supersede() {
    if (finished_) return;
    finished_ = true;
    superseded_ = true;
    ZPLOG_INFO("friend list: a newer list replaces one stored up to {} of {}", next_, list_.size());
    done_ = nullptr;
    if (auto told = std::move(superseded_cb_)) told();
}

size_t ZPFriendListStore::writeBatch() {
    size_t stored = 0;
    // With 450 items the batches end at 200, 400 and 450, which makes three turns.
    const size_t last = std::min(list_.size(), next_ + kBatchSize);
    for (; next_ < last; ++next_) {
        const nlohmann::json& entry = list_[next_];
        if (!entry.is_object()) {
            ++skipped_;
            continue;
        }
        auto user = std::make_shared<QV_ZPUserObject>();
        user->QV_getDataFromDictSmall(entry);
        if (user->userId.size() < kMinIdLength) {
            ++skipped_;
            continue;
        }
        // A refused insert counts neither as stored nor as skipped, so the two counts can add up
        // to less than next_.
        if (user->insertFriend()) ++stored;
    }
    return stored;
}

void ZPFriendListStore::runBatch() {
    if (finished_) return;
    if (friendStoreCurrent().get() != this) return;
    // The list belongs to the user whose database was open at start(); going on after a change
    // would write it into another user's table. The completion does not run on this path.
    if (!db_ || QV_ZPUserBaseObj::friendTableDatabase() != db_) {
        ZPLOG_WARN("friend list: the user's database changed; the store stops");
        finished_ = true;
        friendStoreCurrent().reset();
        return;
    }
    ++turns_;
    // The batch is one unit that commits before the loop turns.
    const size_t first = next_;
    const size_t total = list_.size();
    size_t stored = 0;
    bool last = false;
    const bool committed = QV_ZPUserObject::storeFriendListBatch(db_, [&] {
        stored = writeBatch();
        last = next_ >= total;
        if (last && complete_) removeMissing();
    });
    if (!committed) {
        ZPLOG_WARN("friend list: a batch could not be committed; the list is stored up to {} of {}",
                   first, total);
        failed_ = true;
        // Removal happens inside the last batch's transaction, so its deletions were rolled back
        // too.
        removed_ = 0;
        end();
        return;
    }
    stored_ += stored;
    if (progress_) progress_(next_, total);
    if (!last) {
        // Held weakly so that a store dropped in the meantime makes the posted task do nothing.
        std::weak_ptr<ZPFriendListStore> weak = weak_from_this();
        platform::RunLoop::main().post([weak] {
            if (auto self = weak.lock()) self->runBatch();
        });
        return;
    }
    end();
}

void ZPFriendListStore::removeMissing() {
    // Reads the whole list, not just the last batch. ZPTextOrJson() lets an id sent as a number
    // match the same id stored as text.
    std::set<std::string> listed;
    for (const auto& entry : list_) {
        const std::string id = ZPTextOrJson(ZPValueIn(entry, "toUserId"));
        if (!id.empty()) listed.insert(id);
    }
    std::vector<std::string> gone;
    for (auto& id : QV_ZPUserObject::friendListRowIds(db_, kMinIdLength))
        if (!listed.contains(id)) gone.push_back(std::move(id));
    for (const auto& id : gone)
        if (QV_ZPUserObject::deleteFriendListRow(db_, id)) ++removed_;
    if (!gone.empty()) ZPLOG_INFO("friend list: {} friends no longer on the server removed", removed_);
}

void ZPFriendListStore::end() {
    finished_ = true;
    // Gives up the slot's reference; start() or the posted task still holds one, so the members
    // below stay valid.
    friendStoreCurrent().reset();
    ZPLOG_INFO("friend list: {} stored, {} skipped, {} removed in {} turns", stored_, skipped_, removed_, turns_);
    // Runs after a failed batch as well; hasFailed() tells the two apart.
    if (auto done = std::move(done_)) done();
}
