/*
 * Builds the row of QQ and WeChat buttons from the server configuration and turns a tap back into
 * a login kind. loadSubViews() fills images in display order and tags each button with 100 plus
 * its index. thirdLoginMethod() goes the other way, from tag to index to image name to kind, and
 * hands the kind to thirdLoginBlock. The order of images must therefore stay as it was when the
 * buttons were made.
 */
#include "ThirdLoginView.h"

#include "Button.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

std::shared_ptr<ThirdLoginView> ThirdLoginView::initWithFrame(const platform::Rect& frame) {
    auto view = std::make_shared<ThirdLoginView>(frame);
    // Kept out of the constructor because weak_from_this() is empty until a shared_ptr owns the
    // view, and the taps would then find no view.
    view->loadSubViews();
    return view;
}

ThirdLoginView::ThirdLoginView(const platform::Rect& frame) : platform::View(frame) {}

void ThirdLoginView::loadSubViews() {
    images.clear();
    if (auto& config = ZPServer::sharedServer().config) {
        if (ZPInteger(config->qqLoginStatus) == 1) images.emplace_back(kQQImage);
        if (ZPInteger(config->wechatLoginStatus) == 1) images.emplace_back(kWeChatImage);
    }
    if (images.empty()) return;

    const double h = bounds().height();
    const double screenWidth = platform::Screen::bounds().width();
    // The block is 85 high: caption 20, gap 20, button 45. A height of 200 puts the caption at 59;
    // a height of 120 is too short for that, so the block is centred at 17.5.
    const double captionY = h - 141 > 0 ? h - 141 : (h - 85) / 2;
    caption_ = std::make_shared<platform::Label>(platform::Rect(0, captionY, screenWidth, 20));
    caption_->setText(localized("ZPLogin_ThirdPartyCaption"));
    caption_->setTextColor(platform::Color::fromRgb(0xB5C0D2));
    caption_->setFont(platform::Font::named("PingFangSC-Medium", 12));
    caption_->setTextAlignment(platform::TextAlignment::Center);
    addSubview(caption_);

    const auto n = static_cast<double>(images.size());
    // The width left over beside the group; half of it is the left margin. Two buttons on a
    // 375-point screen leave 375 - 90 - 60 = 225, so they start at 112.5 and 217.5.
    const double v = images.size() == 1 ? screenWidth - kButtonSize
                                        : screenWidth - kButtonSize * n - 60 * (n - 1);
    std::weak_ptr<platform::View> weak = weak_from_this();
    for (size_t i = 0; i < images.size(); ++i) {
        const platform::Rect frame(v / 2 + kButtonStep * static_cast<double>(i), captionY + 20 + 20, kButtonSize,
                                   kButtonSize);
        auto button = std::make_shared<platform::Button>(frame);
        button->setImage(QV_SkinManage::imageNamed(images[i]));
        button->setTag(kFirstButtonTag + static_cast<int>(i));
        button->setAccessibilityLabel(images[i]);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            auto self = std::static_pointer_cast<ThirdLoginView>(weak.lock());
            if (self) self->thirdLoginMethod(static_cast<platform::Button&>(control));
        });
        addSubview(button);
        buttons_.push_back(button);
    }
}

void ThirdLoginView::thirdLoginMethod(platform::Button& sender) {
    const int index = sender.tag() - kFirstButtonTag;
    if (index < 0 || static_cast<size_t>(index) >= images.size()) return;
    const std::string& name = images[static_cast<size_t>(index)];
    int kind = 0;
    if (name == kQQImage) kind = kQQ;
    else if (name == kWeChatImage) kind = kWeChat;
    else return;
    if (thirdLoginBlock) thirdLoginBlock(kind);
}
