#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Image;

// The share component's registration: for each of its platforms (1 WeChat
// chat, 2 WeChat moments, ...) the app key and redirect address the app
// registered at launch (settings); the app secret is taken and not kept.
//
// Sharing goes to the share screen: whoever stands in for the outside
// share app on this machine (the window's stand-in, a test). It receives
// each request with a completion and answers shared, cancelled or failed,
// whenever it likes; the sharer hears the answer on a later run loop turn,
// never inside share(). With no share screen set every share fails.
// Main thread only.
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

    struct ShareRequest {
        int platform = 0;
        std::string title;
        std::string text;
        std::string url;
        std::shared_ptr<const Image> image; // may be empty: shared without a thumbnail
    };
    enum class ShareResult { Shared, Cancelled, Failed };
    // `error` names the failure (empty unless Failed).
    using ShareCompletion = std::function<void(ShareResult result, const std::string& error)>;
    using ShareScreen = std::function<void(const ShareRequest& request, ShareCompletion answer)>;

    // The screen that answers shares (empty: none). Answering more than once
    // counts the first answer only.
    static void setShareScreen(ShareScreen screen);
    static bool hasShareScreen();
    // Hands a web-page card to the share screen; `completion` runs once, on
    // a later run loop turn.
    static void share(const ShareRequest& request, ShareCompletion completion);

    static void resetForTesting();
};

} // namespace platform
