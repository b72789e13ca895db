#pragma once

#include "RunLoop.h"
#include "ViewController.h"
#include "ZPSettingsKeys.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QV_AdvertisingView;
namespace platform {
class ImageView;
}

// The start-up screen with the launch advert: the launch image over the
// whole screen, the advert picture the API names over its upper 85 % once
// the reply is in, and a countdown of three seconds on the run loop's clock
// after which the screen ends (skipActionBlock tells whoever shows it).
//
// Each screen counts from 3 on its own; once it has ended, a late advert
// reply adds no advert. Main thread only.
class QV_AdvertisingViewController : public platform::ViewController {
public:
    QV_AdvertisingViewController();
    ~QV_AdvertisingViewController() override;

    void viewDidLoad() override;
    void buildSubviews();
    void buildAdversitingView();
    void requestStartupImage();
    // One tick of the countdown.
    void adTimeCountAction();
    // Ends the screen: stops the countdown and runs skipActionBlock.
    void skipAction();
    // The launch image for this screen's size and orientation, from the
    // "launchImages" list of the built-in settings: entries with
    // "UILaunchImageName", "UILaunchImageSize" ("{375, 812}") and
    // "UILaunchImageOrientation" ("Portrait" or "Landscape"); the last match
    // wins. Nullopt when none matches (the desktop build ships no list).
    static std::optional<std::string> getLaunchImageName();

    // Whether the screen has ended (skipAction ran).
    bool isEnded() const { return ended_; }
    // The count the next tick starts from.
    int64_t remainingCount() const { return count_; }

    platform::TimerToken adTimer;
    std::shared_ptr<platform::ImageView> lunchImageView;
    std::shared_ptr<QV_AdvertisingView> advertisingView;
    std::function<void()> skipActionBlock;

    // The user-defaults keys this screen writes.
    static constexpr const char* kAdvertisingImageUrlKey = "advertisingImageUrl";
    static constexpr const char* kThirdLoginAutoKey = zpdefaults::kThirdLoginAuto;
    // The share of the screen's height the advert covers.
    static constexpr double kAdvertHeightShare = 0.85;
    static constexpr int64_t kCountdownSeconds = 3;

private:
    int64_t count_ = kCountdownSeconds;
    bool ended_ = false;

    // The advert's reply: remembers its address and shows it.
    void advertCame(const nlohmann::json& array);
};
