#pragma once

#include "Image.h"
#include "View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace platform {
class Button;
class ImageView;
}

// The launch advert: the advert picture filling the view (aspect fill,
// clipped) and a round countdown button at the upper right whose title
// follows the count ("2s"). The button shows only with a skip button;
// tapping it ends the advert.
//
// Main thread only.
class QV_AdvertisingView : public platform::View {
public:
    // The advert's picture, or its address to load.
    using AdImage = std::variant<platform::ImageRef, std::string>;

    // Made with its subviews.
    static std::shared_ptr<QV_AdvertisingView> initWithFrame(const platform::Rect& frame, AdImage image,
                                                             bool showSkipButton);
    QV_AdvertisingView(const platform::Rect& frame, AdImage image, bool showSkipButton);
    std::string className() const override { return "QV_AdvertisingView"; }

    void bulidSubviews();
    // Keeps the count and shows it on the button ("3s").
    void setCountTime(int64_t count);
    // Runs skipAdBlock, then leaves the superview.
    void skipAction();

    bool showSkipButton = false;
    std::function<void()> skipAdBlock;
    int64_t countTime = 0;
    AdImage adImage;
    std::shared_ptr<platform::Button> timeButton;
    // The picture's view (made by bulidSubviews).
    std::shared_ptr<platform::ImageView> imageView;

    static constexpr double kTimeButtonSize = 40;
};
