#pragma once

#include <string>

// The conversation open on screen, for the whole process: the chat screen
// sets the partner's id while a chat is shown and clears it when it closes
// (or is given no partner, or the same partner again); the contacts screen
// sets "10001" while its new-friends page is shown. Messages of that
// conversation do not raise its unread count, and the last-chat merge
// compares with it. Empty when no conversation is open. Main thread only.
class ZPOpenChat {
public:
    static const std::string& openChatUserId();
    static void setOpenChatUserId(const std::string& userId);
    static void clearOpenChatUserId() { setOpenChatUserId(std::string()); }
    // True when `userId` is not empty and names the open conversation.
    static bool isOpen(const std::string& userId);

    static void resetForTesting() { clearOpenChatUserId(); }
};
