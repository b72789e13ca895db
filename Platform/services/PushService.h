#pragma once

#include <string>

namespace platform {

// The push service client as the app sees it: the channel id this install
// registers with the server after each login. The id is made once per
// install (a random hexadecimal id) and kept in the app's private folder,
// so it stays the same across launches. Main thread only.
class PushService {
public:
    // The install's channel id; made and kept on first use. An id that
    // cannot be kept still holds for this process.
    static std::string channelId();
    // Forgets the id held in memory (the kept file stays).
    static void resetForTesting();
};

} // namespace platform
