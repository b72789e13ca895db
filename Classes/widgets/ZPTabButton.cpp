/*
 * Builds a tab's icon, title and badge and keeps them in step with the button's state. The text
 * setters store their value and pass it on if the views exist, so they work before and after
 * show(). Changes of state go through stateDidChange() to applySelectedLook(), which picks the
 * icon and colour, and showIcon() then takes the image from the skin or loads it from an address.
 */
#include "ZPTabButton.h"

#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPBadgeView.h"
#include "UIFactory.h"
#include "ZPImageLoader.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

ZPTabButton::ZPTabButton(platform::Rect frame) : Button(frame) {}

ZPTabButton::~ZPTabButton() = default;

void ZPTabButton::show() {
    const platform::Size size = bounds().size;
    icon = std::make_shared<platform::ImageView>(
        platform::Rect((size.width - kIconSize) / 2, kIconTop, kIconSize, kIconSize));
    icon->setUserInteractionEnabled(false);

    lbTitle = std::make_shared<platform::Label>(
        platform::Rect(0, size.height - kTitleBottomOffset, size.width, kTitleHeight));
    lbTitle->setUserInteractionEnabled(false);
    lbTitle->setText(text_);
    lbTitle->setFont(platform::Font::systemFont(kTitleFontSize));
    lbTitle->setTextAlignment(platform::TextAlignment::Center);

    const double badgeSize = UIFactory::sharedUIFactory().badgeWidthHeight;
    // In a button 80 wide the icon starts at 28 and ends at 52, so the badge starts at 45.
    lbBage = QV_ZPBadgeView::initWithFrame(
        platform::Rect(icon->frame().x() + kIconSize - kBadgeOverlap, kBadgeTop, badgeSize, badgeSize));
    lbBage->setQv_badgeString(bage_);
    lbBage->setUserInteractionEnabled(true);
    // Copied once: a selector, delegate or tag given to the button after show() does not reach the
    // badge.
    lbBage->qv_didDragout = qv_onDragout;
    lbBage->qv_delegate = qv_delegate;
    lbBage->setTag(tag());

    if (!qv_backgroundImageName.empty())
        setBackgroundImage(QV_SkinManage::imageNamed(qv_backgroundImageName), platform::ControlState::Normal);
    if (!qv_selectedBackgroundImageName.empty())
        setBackgroundImage(QV_SkinManage::imageNamed(qv_selectedBackgroundImageName), platform::ControlState::Selected);

    // An empty lookSelected_ equals neither true nor false, so the next call cannot be skipped and
    // the new icon gets its image. Both icon and lbTitle must exist by then.
    lookSelected_.reset();
    applySelectedLook(isSelected());
    addSubview(icon);
    addSubview(lbTitle);
    addSubview(lbBage);
}

void ZPTabButton::setQv_text(std::string text) {
    text_ = std::move(text);
    if (lbTitle) lbTitle->setText(text_);
}

void ZPTabButton::setQv_bage(const std::string& text) {
    const int64_t count = ZPIntegerOfText(text);
    // "7" stays "7", "150" becomes the overflow text and "0" clears the badge.
    if (count >= QV_ZPBadgeView::kOverflowCount)
        bage_ = QV_ZPBadgeView::kOverflowText;
    else if (count <= 0)
        bage_.clear();
    else
        bage_ = text;
    if (lbBage) lbBage->setQv_badgeString(bage_);
}

void ZPTabButton::stateDidChange() {
    Button::stateDidChange();
    applySelectedLook(isSelected());
}

void ZPTabButton::applySelectedLook(bool selected) {
    // Before show() nothing is recorded. Afterwards, a state change that leaves the selection as
    // it was stops here, so the icon is not loaded again.
    if (!icon || lookSelected_ == selected) return;
    lookSelected_ = selected;
    if (selected)
        showIcon(qv_selectedIconName, kSelectedIconPlaceholder);
    else
        showIcon(qv_iconName, kIconPlaceholder);
    lbTitle->setTextColor(selected ? qv_selectedTextColor : qv_textColor);
}

bool ZPTabButton::isIconUrl(const std::string& name) {
    return name.starts_with("http://") || name.starts_with("https://");
}

void ZPTabButton::showIcon(const std::string& name, const char* placeholder) {
    if (!isIconUrl(name)) {
        icon->setImage(QV_SkinManage::sharedInstance().themeImage(name));
        return;
    }
    platform::ImageRef stand = QV_SkinManage::imageNamed(placeholder);
    // Without a loader the placeholder stays as the icon.
    if (auto loader = ZPServer::sharedServer().imageLoader)
        loader->setImageWithUrl(icon, name, stand, ZPImageLoader::None, {});
    else
        icon->setImage(stand);
}
