/*
 * Keeps one process-wide list of screens with their conversations, oldest first, and names the
 * last one's conversation to ZPOpenChat. Both ways of changing the list end in the same publish
 * step, which is told the conversation the changed screen held before. A screen that switches to
 * another conversation keeps its place in the list, so an older one does not move above a newer
 * one.
 */
#include "ZPChatOpenOrder.h"

#include "ZPOpenChat.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using ZPChatOpenOrderEntries = std::vector<std::pair<const void*, std::string>>;

ZPChatOpenOrderEntries& zpChatOpenOrderEntries() {
    // Built at the first call, so no other static's start-up order matters.
    static ZPChatOpenOrderEntries entries;
    return entries;
}

// The newest screen's conversation becomes the open one; with none left,
// a conversation the closing screen had named is cleared.
void zpChatOpenOrderPublish(const std::string& closedId) {
    auto& entries = zpChatOpenOrderEntries();
    if (!entries.empty()) {
        ZPOpenChat::setOpenChatUserId(entries.back().second);
    } else if (ZPOpenChat::isOpen(closedId)) {
        ZPOpenChat::clearOpenChatUserId();
    }
}

} // namespace

void ZPChatOpenOrder::setConversation(const void* screen, const std::string& userId) {
    auto& entries = zpChatOpenOrderEntries();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == screen; });
    std::string previous;
    if (it != entries.end()) {
        previous = it->second;
        if (userId.empty()) {
            entries.erase(it);
        } else {
            it->second = userId;
        }
    } else if (!userId.empty()) {
        entries.emplace_back(screen, userId);
    }
    zpChatOpenOrderPublish(previous);
}

void ZPChatOpenOrder::remove(const void* screen) {
    auto& entries = zpChatOpenOrderEntries();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == screen; });
    if (it == entries.end()) return;
    // Copied first: erase() destroys the string the iterator points to.
    const std::string closed = it->second;
    entries.erase(it);
    zpChatOpenOrderPublish(closed);
}

void ZPChatOpenOrder::resetForTesting() { zpChatOpenOrderEntries().clear(); }
