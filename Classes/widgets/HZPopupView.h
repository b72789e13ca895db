#pragma once

#include "Color.h"
#include "View.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class PopoverView;
} // namespace platform

class HZPopupView;
class HZZanButton;
class QV_WeiboCell;

// Told which item of a post's pop-over bar was tapped, with the post and
// comment context the screen stored on the bar.
class HZPopupDelegate {
public:
    virtual ~HZPopupDelegate() = default;
    virtual void popupView(HZPopupView& popupView, int index, const std::string& userName, const std::string& text,
                           const std::string& feedId, const std::string& commentId, platform::Button& btn,
                           const std::shared_ptr<QV_WeiboCell>& cell) = 0;
};

// The like / comment / collect / report bar of a feed post: a row of
// equal-width item buttons, split by thin separators, in a dark pop-over
// bubble (platform::PopoverView) whose arrow points at the point half-way
// down the left edge of the bar's frame (window coordinates). A tap tells
// the delegate (held weakly) the item's index and the context; the bar
// never closes itself: the screen calls dismiss() (the back key fades the
// bubble out, as PopoverView does). Main thread only.
class HZPopupView : public platform::View {
public:
    static constexpr double kTitleFontSize = 14;
    static constexpr double kCornerRadius = 6;
    // The separators leave this much free above and below.
    static constexpr double kSeparatorInset = 8;
    static constexpr double kSeparatorWidth = 1;
    // (55, 61, 64).
    static platform::Color separatorColor() { return platform::Color::fromRgb(0x373D40); }

    // The bar at `frame` (window coordinates) with one button per item: a
    // text (the title), or a dictionary with "title" and "icon" (an image
    // name); anything else gives an empty button. The arrow direction is a
    // platform::PopoverArrowDirection number.
    static std::shared_ptr<HZPopupView> initWithFrame(const platform::Rect& frame, const nlohmann::json& items,
                                                      int arrowDirection);

    // Use initWithFrame(): the bubble is built once the bar is owned.
    explicit HZPopupView(const platform::Rect& frame);
    ~HZPopupView() override;
    std::string className() const override { return "HZPopupView"; }

    std::weak_ptr<HZPopupDelegate> delegate;
    std::string qv_userName;
    std::string qv_text;
    std::string qv_feedId;
    std::string qv_commentId;
    std::shared_ptr<QV_WeiboCell> qv_weiboCell;
    std::shared_ptr<platform::PopoverView> popView;

    // Shows the bubble in the key window; takes it away again.
    void popup();
    void dismiss();
    void buttonAction(platform::Button& button);

    const std::vector<std::shared_ptr<HZZanButton>>& buttons() const { return buttons_; }

private:
    void build(const nlohmann::json& items, int arrowDirection);

    std::vector<std::shared_ptr<HZZanButton>> buttons_;
};
