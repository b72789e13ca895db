#pragma once

#include "Geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class AudioPlayer;
class ImageView;
class Label;
class View;
} // namespace platform
class QV_ZPCustomButton;
class TGBaseViewController;

// What the outgoing and the incoming call screens share: the dark page with
// the other side's large avatar, name and a status line near the middle
// (viewTop), the row of round action buttons below (viewBottom), and the
// looping ring "dial.m4a" of the app's resources. Main thread only.
struct ZPCallScreenViews {
    static constexpr double kTopHeight = 86;
    static constexpr double kAvatarSide = 86;
    static constexpr double kNameHeight = 43;
    static constexpr double kStatusHeight = 29;
    static constexpr double kGap = 10;
    // The ring plays this many times again after the first.
    static constexpr int kRingLoops = 10000;
    static constexpr const char* kRingFile = "dial.m4a";

    std::shared_ptr<platform::View> viewTop;
    std::shared_ptr<platform::ImageView> headerImage;
    std::shared_ptr<platform::Label> labelRemoteParty;
    std::shared_ptr<platform::Label> labelStatus;
    std::shared_ptr<platform::View> viewBottom;

    // Fills `body` (sized to the screen, painted the page colour) with the
    // top views: the user's full-size avatar, the name and the status.
    static ZPCallScreenViews build(platform::View& body, const std::string& userId, const std::string& name,
                                   const std::string& status);
    // The screen's base set-up (the back button, no bars, the key window's
    // bounds, its frame built), then build() on its body.
    static ZPCallScreenViews buildScreen(TGBaseViewController& screen, const std::string& userId,
                                         const std::string& name, const std::string& status);
    // A round action button of the bottom row: the picture of that name, the
    // title under it, `action` on a tap; `width` wide, 100 high, the
    // picture `imageWidth` square centred at the top. Added to viewBottom.
    std::shared_ptr<QV_ZPCustomButton> createBottomButton(const std::string& image, const std::string& title,
                                                          std::function<void()> action, double width,
                                                          double imageWidth, platform::Point origin) const;

    // The ring, started (looping), unless that user's conversation is
    // muted (offlineNoPushMsg 1) or the file does not play: then null.
    static std::shared_ptr<platform::AudioPlayer> startRing(const std::string& userId);
    // Stops the ring and drops it.
    static void stopRing(std::shared_ptr<platform::AudioPlayer>& ring);
};
