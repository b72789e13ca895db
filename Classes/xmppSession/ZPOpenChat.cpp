/*
 * Keeps one process-wide conversation id; isOpen() rejects an empty id, which would otherwise
 * match the cleared state.
 */
#include "ZPOpenChat.h"

namespace {
std::string& slot() {
    static std::string id;
    return id;
}
} // namespace

const std::string& ZPOpenChat::openChatUserId() { return slot(); }

void ZPOpenChat::setOpenChatUserId(const std::string& userId) { slot() = userId; }

bool ZPOpenChat::isOpen(const std::string& userId) { return !userId.empty() && slot() == userId; }
