#pragma once

#include <optional>
#include <string>

namespace platform {

// The share component's registration: for each of its platforms (1 WeChat
// chat, 2 WeChat moments, ...) the app key and redirect address the app
// registered at launch (settings). Registration only: nothing is shared
// through it, so the app secret is taken and not kept. Main thread only.
class ShareComponent {
public:
    struct Registration {
        std::string appKey;
        std::string redirectUrl;
    };

    // Registering a platform again replaces its registration.
    static void setPlatform(int platform, const std::string& appKey, const std::string& appSecret,
                            const std::string& redirectUrl);
    static std::optional<Registration> registration(int platform);
    static void resetForTesting();
};

} // namespace platform
