#pragma once

#include <string>
#include <vector>

// The JIDs of the live rooms of this process. Main thread only.
class QV_ZPLiveJid_QVManager {
public:
    // The one list, empty on first use.
    static std::vector<std::string>& shareArray();
    // Whether a room JID is a live room's.
    static bool containsJid(const std::string& jid);
    static void resetForTesting();
};
