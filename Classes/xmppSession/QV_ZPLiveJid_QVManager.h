#pragma once

#include "RunLoop.h"

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <vector>

// The room JIDs of the live rooms the user is in at the moment, one list
// for the process. Handlers meant for ordinary conversations (the call
// signalling, the conversation list, the chat screen, the reminders of the
// store) skip a message whose receiver or sender is listed; the live room
// adds its JID when it gets it and takes it out again a while after the
// user left (removeAfterLeaving), so late messages of the room stay out of
// the ordinary chats and later ones are handled as usual again.
//
// Entries compare as strings; the same JID may stand in the list more than
// once, and each removal takes out one entry. Main thread only.
class QV_ZPLiveJid_QVManager {
public:
    // How long a JID stays listed after its room was left.
    static constexpr double kRemoveAfterLeavingDelay = 30;
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    // The one registry, empty on first use.
    static QV_ZPLiveJid_QVManager& shareArray();

    // Appends the JID, even when it is listed already.
    void add(const std::string& jid);
    // Takes out the first entry equal to the JID; nothing when there is none.
    void remove(const std::string& jid);
    // The position of the first entry equal to the JID, or kNotFound.
    std::size_t indexOfFirst(const std::string& jid) const;
    // Whether the JID is listed; a missing JID never is.
    bool contains(const std::optional<std::string>& jid) const;
    // remove(jid) kRemoveAfterLeavingDelay seconds from now, on the main
    // run loop's clock.
    void removeAfterLeaving(const std::string& jid);

    // shareArray().contains(jid).
    static bool containsJid(const std::string& jid);
    // Empties the list and drops the pending removals.
    static void resetForTesting();

    std::vector<std::string> liveJidArray;

private:
    QV_ZPLiveJid_QVManager() = default;
    std::list<platform::TimerToken> pendingRemovals_;
};
