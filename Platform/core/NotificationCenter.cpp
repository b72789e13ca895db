/*
 * Delivers named notifications by calling the matching handlers in the order they were added.
 * Removal clears an entry's shared alive flag; compact() takes dead entries off the list, but only
 * while no post is running. post() works on copies of the entries, which share the handler and the
 * flag, so a removal made by one handler is seen before the next is called. The list has no lock.
 */
#include "NotificationCenter.h"
#include "Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace platform {

const nlohmann::json& Notification::userInfo() const {
    static const nlohmann::json kNull;
    return userInfoPtr ? *userInfoPtr : kNull;
}

ObserverToken& ObserverToken::operator=(ObserverToken&& o) noexcept {
    if (this != &o) {
        // A defaulted move would let go of the old flag while it is still true, and that observer
        // would stay registered with no token to remove it.
        reset();
        alive_ = std::move(o.alive_);
    }
    return *this;
}

void ObserverToken::reset() {
    // Only the flag changes; the entry stays in the centre's list until the next compact().
    if (alive_) *alive_ = false;
    alive_.reset();
}

bool ObserverToken::isActive() const { return alive_ && *alive_; }

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

ObserverToken NotificationCenter::addObserver(const std::string& name, Handler handler) {
    auto alive = std::make_shared<bool>(true);
    entries_.push_back(Entry{name, std::make_shared<Handler>(std::move(handler)), alive, {}, false});
    return ObserverToken(alive);
}

void NotificationCenter::addObserver(const Owner& owner, const std::string& name, Handler handler) {
    if (owner.expired()) return;
    entries_.push_back(Entry{name, std::make_shared<Handler>(std::move(handler)), std::make_shared<bool>(true), owner,
                             true});
}

void NotificationCenter::removeObserver(const Owner& owner) {
    // Marked, not erased, since a handler may be calling this; the entries go when the outermost
    // post ends.
    for (auto& e : entries_)
        if (e.isOf(owner)) *e.alive = false;
    if (delivering_ == 0) compact();
}

void NotificationCenter::removeObserver(const Owner& owner, const std::string& name) {
    for (auto& e : entries_)
        if (e.isOf(owner) && e.name == name) *e.alive = false;
    if (delivering_ == 0) compact();
}

size_t NotificationCenter::observationCount(const Owner& owner) const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.isOf(owner) && e.isLive(); }));
}

void NotificationCenter::post(const std::string& name) { post(Notification{name, {}, nullptr}); }

void NotificationCenter::post(const std::string& name, std::any object) {
    post(Notification{name, std::move(object), nullptr});
}

void NotificationCenter::post(const std::string& name, std::any object,
                              const nlohmann::json& userInfo) {
    post(Notification{name, std::move(object), std::make_shared<const nlohmann::json>(userInfo)});
}

void NotificationCenter::post(Notification n) {
    // Snapshot, so that observers added while delivering wait for the next
    // post, and check liveness before each call.
    std::vector<Entry> targets;
    for (auto& e : entries_)
        if (e.isLive() && e.name == n.name) targets.push_back(e);
    // Counts nested posts: a handler that posts raises it to 2, and the inner post, back at 1,
    // leaves compacting to the outer one.
    ++delivering_;
    for (auto& e : targets) {
        if (!*e.alive) continue;
        std::shared_ptr<const void> keep;
        // The owner may have gone since the snapshot; the lock both tests for that and holds it
        // until the handler returns.
        if (e.owned && !(keep = e.owner.lock())) continue;
        (*e.handler)(n);
    }
    --delivering_;
    if (delivering_ == 0) compact();
}

void NotificationCenter::compact() {
    // The dropped handlers are destroyed once the list is whole again: what
    // they hold may observe or remove observations as it goes.
    std::vector<Entry> dropped;
    // Stable, so that the live observers keep the order in which they are called.
    auto firstDead = std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return e.isLive(); });
    dropped.assign(std::make_move_iterator(firstDead), std::make_move_iterator(entries_.end()));
    entries_.erase(firstDead, entries_.end());
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.isLive() && e.name == name;
    }));
}

void NotificationCenter::resetForTesting() {
    // Tokens and the copies in a running post share these flags, so outstanding tokens turn
    // inactive and the rest of that post is skipped.
    for (auto& e : entries_) *e.alive = false;
    if (delivering_ == 0) compact();
}

} // namespace platform

namespace platform::typednotification_detail {

void logMismatch(const char* name) {
    ZPLOG_WARN("notification {}: its object is not of the name's type; not delivered", name);
}

} // namespace platform::typednotification_detail
