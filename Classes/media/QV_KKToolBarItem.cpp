/*
 * Builds a toolbar button from an icon, a title and a tap callback. The constructor only creates
 * and fills the parts; attachParts adds them to the view and connects the tap, and it must run
 * once a shared pointer owns the item. Both make() and the first move to a superview call it, and
 * a flag lets only the first call take effect. The layout depends on the width alone, so the icon
 * and title stay centred when the item is resized.
 */
#include "QV_KKToolBarItem.h"

#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_KKImageToolRegistry.h"
#include "TapGestureRecognizer.h"

QV_KKToolBarItem::QV_KKToolBarItem(platform::Rect frame, std::function<void(QV_KKToolBarItem&)> tapped,
                                   std::shared_ptr<QV_KKImageToolInfo> info)
    : platform::View(frame), imgToolInfo(std::move(info)), tapped_(std::move(tapped)) {
    iconView = std::make_shared<platform::ImageView>(
        platform::Rect((frame.width() - kIconSide) / 2, kIconTop, kIconSide, kIconSide));
    iconView->setCornerRadius(kIconCornerRadius);
    iconView->setContentMode(platform::ImageContentMode::AspectFill);
    iconView->setClipsToBounds(true);
    titleLabel = std::make_shared<platform::Label>(
        platform::Rect(0, kIconTop + kIconSide + 2, frame.width(), kTitleHeight));
    titleLabel->setBackgroundColor(platform::Color::clearColor());
    titleLabel->setTextColor(platform::Color::whiteColor());
    titleLabel->setFont(platform::Font::systemFont(kTitleFontSize));
    titleLabel->setTextAlignment(platform::TextAlignment::Center);
    // The title and icon are copied over once, here; a later change to the record's fields does
    // not reach the views.
    if (imgToolInfo) {
        titleLabel->setText(imgToolInfo->title);
        iconView->setImage(imgToolInfo->iconImage);
    }
}

std::shared_ptr<QV_KKToolBarItem> QV_KKToolBarItem::make(platform::Rect frame,
                                                         std::function<void(QV_KKToolBarItem&)> tapped,
                                                         std::shared_ptr<QV_KKImageToolInfo> info) {
    auto item = std::make_shared<QV_KKToolBarItem>(frame, std::move(tapped), std::move(info));
    // Not possible in the constructor: weak_from_this() would be empty there and taps would find
    // no item.
    item->attachParts();
    return item;
}

QV_KKToolBarItem::~QV_KKToolBarItem() = default;

void QV_KKToolBarItem::attachParts() {
    // Without this check the move to a superview after make() would add a second recogniser, and
    // one tap would call the callback twice.
    if (attached_) return;
    attached_ = true;
    addSubview(iconView);
    addSubview(titleLabel);
    tapGesture = std::make_shared<platform::TapGestureRecognizer>();
    std::weak_ptr<platform::View> weak = weak_from_this();
    tapGesture->addTarget([weak](platform::GestureRecognizer& g) {
        if (g.state() != platform::GestureRecognizer::State::Ended) return;
        // The cast of an expired pointer gives null, so the test below covers both a released item
        // and an absent callback.
        auto self = std::static_pointer_cast<QV_KKToolBarItem>(weak.lock());
        if (self && self->tapped_) self->tapped_(*self);
    });
    addGestureRecognizer(tapGesture);
}

void QV_KKToolBarItem::didMoveToSuperview() { attachParts(); }

void QV_KKToolBarItem::layoutSubviews() {
    const double width = bounds().width();
    iconView->setFrame(platform::Rect((width - kIconSide) / 2, kIconTop, kIconSide, kIconSide));
    // The title starts at 4 + 24 + 2 = 30 and ends at 45, so a lower item does not hold it whole.
    titleLabel->setFrame(platform::Rect(0, iconView->frame().maxY() + 2, width, kTitleHeight));
}

std::string QV_KKToolBarItem::visibleText() const { return titleLabel ? titleLabel->visibleText() : std::string(); }
