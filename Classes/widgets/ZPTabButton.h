#pragma once

#include "Button.h"
#include "Color.h"
#include "ZPSelector.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
class Label;
}

class QV_ZPBadgeView;

// The button of one tab of the bottom tab bar: an icon, the title under it
// and an unread badge at the icon's top right corner. The owner sets the
// icon names, the title, the two title colours, the delegate and the
// drag-out selector, then calls show(). Selecting the button shows the
// selected icon and title colour; icons are the skin's variants of the
// named images (QV_SkinManage::themeImage).
//
// The badge takes touches: a touch that starts on it and ends outside it
// sends qv_onDragout to qv_delegate with the badge (whose tag is the
// button's). Main thread only.
class ZPTabButton : public platform::Button {
public:
    static constexpr double kIconSize = 24;
    static constexpr double kIconTop = 4;
    static constexpr double kBadgeTop = 2;
    // How far the badge reaches left over the icon's right edge.
    static constexpr double kBadgeOverlap = 7;
    static constexpr double kTitleHeight = 12;
    // From the title's top to the button's bottom.
    static constexpr double kTitleBottomOffset = 16;
    static constexpr double kTitleFontSize = 11;
    static constexpr const char* kIconPlaceholder = "guangchangmoren";
    static constexpr const char* kSelectedIconPlaceholder = "guangchangxuanzhong";
    static bool isIconUrl(const std::string& name);

    explicit ZPTabButton(platform::Rect frame = {});
    ~ZPTabButton() override;
    std::string className() const override { return "ZPTabButton"; }

    // Builds the icon, the title and the badge from the properties, in the
    // unselected look. Call once, with the button's frame set.
    void show();
    // The title, shown at once when the button is built.
    void setQv_text(std::string text);
    // The badge's text: QV_ZPBadgeView::kOverflowText ("99+") for a count
    // of 100 or more, the empty text (no badge) for 0 or less, else the
    // text as it is.
    void setQv_bage(const std::string& text);

    // Image names, or "http://" / "https://" addresses loaded with a
    // placeholder (kIconPlaceholder, kSelectedIconPlaceholder).
    std::string qv_iconName;
    std::string qv_selectedIconName;
    // The button's background images for the normal and the selected
    // state; each only when set.
    std::string qv_backgroundImageName;
    std::string qv_selectedBackgroundImageName;
    bool qv_isTabMenu = false;
    platform::Color qv_textColor = platform::Color::blackColor();
    platform::Color qv_selectedTextColor = platform::Color::blackColor();
    std::weak_ptr<ZPSelectorTarget> qv_delegate;
    ZPDelegateSelector qv_onDragout;
    const std::string& qv_text() const { return text_; }
    const std::string& qv_bage() const { return bage_; }

    // Made by show().
    std::shared_ptr<platform::ImageView> icon;
    std::shared_ptr<platform::Label> lbTitle;
    std::shared_ptr<QV_ZPBadgeView> lbBage;

protected:
    // A change of the selected state changes the icon and title colour.
    void stateDidChange() override;

private:
    void applySelectedLook(bool selected);
    void showIcon(const std::string& name, const char* placeholder);

    std::string text_;
    std::string bage_;
    std::optional<bool> lookSelected_;
};
