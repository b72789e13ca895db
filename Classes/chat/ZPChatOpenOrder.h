#pragma once

#include <string>

// The chat screens alive, in the order they took their conversations, and
// which of them names the open conversation (ZPOpenChat): always the newest.
// A screen that closes drops out; the one below it then names its own
// conversation again, and an older screen closing leaves a newer one's
// conversation open. Screens are told apart by their address only (never
// dereferenced). Main thread only.
class ZPChatOpenOrder {
public:
    // The screen shows `userId` (empty: none; it drops out).
    static void setConversation(const void* screen, const std::string& userId);
    // The screen has closed.
    static void remove(const void* screen);
    static void resetForTesting();
};
