#pragma once

#include "Image.h"

#include <cstdint>
#include <memory>
#include <string>

// One share of a web-page card to WeChat.
struct QV_ZPShareModel {
    static constexpr uint64_t kShareToWeChatFriend = 0;
    static constexpr uint64_t kShareToWeChatMoments = 1;

    uint64_t shareTo = kShareToWeChatFriend; // other values share nothing
    std::string shareTitle;
    std::string shareContent;
    std::string shareUrl;
    platform::ImageRef shareImage;
    std::string shareImageUrl; // not read by the manager
};

// Told that a share went through.
class QV_ZPShareManagerDelegate {
public:
    virtual ~QV_ZPShareManagerDelegate() = default;
    virtual void didShareSuccess() {}
};

// Hands web-page cards to the share component (WeChat chat or moments) and
// tells the person how it went: shared, the delegate's didShareSuccess and
// the "ShareSuccess" tip; cancelled or failed, a toast. One shared
// instance; main thread only.
class QV_ZPShareManager {
public:
    static QV_ZPShareManager& defaultManager();
    static void resetForTesting();

    // Remembers the delegate (weakly, replacing the last), then shares the
    // payload to its target.
    void shareWith(const QV_ZPShareModel& model, const std::weak_ptr<QV_ZPShareManagerDelegate>& delegate);
    // `platformType` is the share component's (1 WeChat chat, 2 moments).
    void shareWebPageToPlatformType(int platformType, const std::string& url, const std::string& title,
                                    const std::string& content, const platform::ImageRef& image);

    // The window's share screen: no WeChat here, so a toast says the card
    // went to a stand-in, which answers "shared" a second later.
    static void installStandInShareScreen();

    std::weak_ptr<QV_ZPShareManagerDelegate> delegate;
};
