/*
 * Keeps the list as a plain vector searched front to back: add appends, while remove and contains
 * go through indexOfFirst. A delayed removal runs on the main run loop, and its timer token waits
 * in pendingRemovals_ until then.
 */
#include "QV_ZPLiveJid_QVManager.h"

#include <algorithm>

QV_ZPLiveJid_QVManager& QV_ZPLiveJid_QVManager::shareArray() {
    // A function-local static: its first initialisation is thread-safe.
    static QV_ZPLiveJid_QVManager* registry = new QV_ZPLiveJid_QVManager();
    return *registry;
}

void QV_ZPLiveJid_QVManager::add(const std::string& jid) { liveJidArray.push_back(jid); }

void QV_ZPLiveJid_QVManager::remove(const std::string& jid) {
    const std::size_t at = indexOfFirst(jid);
    if (at != kNotFound) liveJidArray.erase(liveJidArray.begin() + static_cast<std::ptrdiff_t>(at));
}

std::size_t QV_ZPLiveJid_QVManager::indexOfFirst(const std::string& jid) const {
    const auto found = std::find(liveJidArray.begin(), liveJidArray.end(), jid);
    return found == liveJidArray.end() ? kNotFound : static_cast<std::size_t>(found - liveJidArray.begin());
}

bool QV_ZPLiveJid_QVManager::contains(const std::optional<std::string>& jid) const {
    return jid && indexOfFirst(*jid) != kNotFound;
}

// Someone who leaves and is added again within the 30 s has two entries; the timer takes out one,
// so the JID stays listed.
void QV_ZPLiveJid_QVManager::removeAfterLeaving(const std::string& jid) {
    // The slot exists before the timer so that the callback can erase its own token; list
    // iterators stay valid while other entries come and go.
    auto slot = pendingRemovals_.emplace(pendingRemovals_.end());
    *slot = platform::RunLoop::main().postAfter(kRemoveAfterLeavingDelay, [this, jid, slot] {
        // The registry is never destroyed; the token goes with its timer.
        remove(jid);
        pendingRemovals_.erase(slot);
    });
}

bool QV_ZPLiveJid_QVManager::containsJid(const std::string& jid) { return shareArray().contains(jid); }

void QV_ZPLiveJid_QVManager::resetForTesting() {
    auto& registry = shareArray();
    registry.liveJidArray.clear();
    registry.pendingRemovals_.clear();
}
