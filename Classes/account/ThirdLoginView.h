#pragma once

#include "View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
} // namespace platform

// The bar of external-account buttons under the login form: a caption and
// one 45-point button per external login the server's configuration offers
// (QQ when qqLoginStatus is 1, then WeChat when wechatLoginStatus is 1),
// spaced 105 points apart and centred as a group. A tap reports the kind
// (kQQ or kWeChat) to thirdLoginBlock. Built once, when it is made; empty
// when nothing is offered. Main thread only.
class ThirdLoginView : public platform::View {
public:
    static constexpr int kQQ = 1;
    static constexpr int kWeChat = 2;
    static constexpr const char* kQQImage = "QV_QQ";
    static constexpr const char* kWeChatImage = "QV_WeiXin";
    static constexpr int kFirstButtonTag = 100;
    static constexpr double kButtonSize = 45;
    static constexpr double kButtonStep = 105;

    // The bar with its caption and buttons.
    static std::shared_ptr<ThirdLoginView> initWithFrame(const platform::Rect& frame);
    explicit ThirdLoginView(const platform::Rect& frame);
    std::string className() const override { return "ThirdLoginView"; }

    // The button images in display order.
    std::vector<std::string> images;
    std::function<void(int kind)> thirdLoginBlock;

    const std::shared_ptr<platform::Label>& captionLabel() const { return caption_; }
    const std::vector<std::shared_ptr<platform::Button>>& buttons() const { return buttons_; }

    void loadSubViews();
    // A button's tap: the kind of the image at its tag less 100.
    void thirdLoginMethod(platform::Button& sender);

private:
    std::shared_ptr<platform::Label> caption_;
    std::vector<std::shared_ptr<platform::Button>> buttons_;
};
