/*
 * Lays out a row of title buttons and animates it open and shut against a fixed right edge.
 * initWithPoint() stores the titles and icon names, and QV_setupViews() turns them into buttons
 * from left to right, adding up the total width in w. That width then drives both animations:
 * growing moves the left edge out by w, collapsing moves it back. A tap passes from the button's
 * handler to didCellView(), which starts the collapse and then reports the button's tag to the
 * delegate.
 */
#include "QV_ZPMenuView.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Photo.h"
#include "QV_SkinManage.h"
#include "Screen.h"
#include "TextLayout.h"

#include <cmath>

// Creation takes two steps because QV_setupViews() calls shared_from_this(), which works only once
// a shared_ptr owns the bar and so not in the constructor.
std::shared_ptr<QV_ZPMenuView> QV_ZPMenuView::initWithPoint(platform::Point point, std::vector<std::string> titles,
                                                            std::vector<std::string> images) {
    auto menu = std::make_shared<QV_ZPMenuView>();
    menu->point = point;
    menu->images = std::move(images);
    menu->qv_titles = std::move(titles);
    menu->QV_setupViews();
    return menu;
}

QV_ZPMenuView::QV_ZPMenuView() = default;

QV_ZPMenuView::~QV_ZPMenuView() = default;

void QV_ZPMenuView::QV_setupViews() {
    setBackgroundColor(barColor());
    setCornerRadius(kCornerRadius);
    setClipsToBounds(true);
    // Old buttons go first, so a further call after changing the titles rebuilds the row instead
    // of adding to it.
    for (const auto& button : buttons_) button->removeFromSuperview();
    buttons_.clear();

    const platform::Font font = platform::Font::systemFont(kFontSize);
    const platform::ImageRef clear = Photo::createImageWithColor(platform::Color::clearColor());
    const platform::ImageRef pressed = Photo::createImageWithColor(platform::Color::blackColor());
    // The bar owns its buttons and they own their handlers, so the handlers hold the bar weakly to
    // avoid a cycle.
    std::weak_ptr<QV_ZPMenuView> weak = std::static_pointer_cast<QV_ZPMenuView>(shared_from_this());
    double x = 0;
    for (size_t i = 0; i < qv_titles.size(); ++i) {
        const platform::Size text = platform::TextLayout::measure(qv_titles[i], font, 0);
        // The icon list may be shorter than the titles: with three titles and two images the third
        // button has no icon. Surplus images are ignored.
        const bool withIcon = !images.empty() && i < images.size();
        auto button = std::make_shared<platform::Button>(
            platform::Rect(x, 0, text.width + (withIcon ? kIconPadding : kPadding), kHeight));
        auto label = std::make_shared<platform::Label>();
        label->setFont(font);
        label->setTextColor(platform::Color::whiteColor());
        label->setText(qv_titles[i]);
        // The label and the icon let touches through, so that the button beneath receives the tap.
        label->setUserInteractionEnabled(false);
        const double labelTop = (kHeight - text.height) * 0.5;
        if (withIcon) {
            auto icon =
                std::make_shared<platform::ImageView>(platform::Rect(kIconLeft, kIconTop, kIconSize, kIconSize));
            icon->setImage(QV_SkinManage::imageNamed(images[i]));
            icon->setUserInteractionEnabled(false);
            button->addSubview(icon);
            // The icon spans x 16 to 30, so the title starts at 34; with kIconPadding of 46 that
            // leaves 12 points to its right.
            label->setFrame(platform::Rect(icon->frame().maxX() + kIconGap, labelTop, text.width, text.height));
        } else {
            label->setFrame(platform::Rect(0, labelTop, button->frame().width(), text.height));
            label->setTextAlignment(platform::TextAlignment::Center);
        }
        button->addSubview(label);
        button->setBackgroundColor(platform::Color::clearColor());
        // The tag is the position in qv_titles, which didCellView() passes on as the index.
        button->setTag(static_cast<int>(i));
        button->setBackgroundImage(clear, platform::ControlState::Normal);
        button->setBackgroundImage(pressed, platform::ControlState::Highlighted);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            auto self = weak.lock();
            auto* tapped = dynamic_cast<platform::Button*>(&control);
            if (self && tapped) self->didCellView(*tapped);
        });
        // The rule sits on a button's left edge, so the first has none and the bar shows no line
        // at either end.
        if (i > 0) {
            auto rule = std::make_shared<platform::View>(platform::Rect(0, 5, 0.5, 28));
            rule->setBackgroundColor(ruleColor());
            rule->setUserInteractionEnabled(false);
            button->addSubview(rule);
        }
        addSubview(button);
        buttons_.push_back(button);
        // Rounding down keeps each start on a whole point: two buttons 60.4 wide start at 0 and
        // 60, and w becomes 120. The fraction of a point is overlapped by the next button.
        x = std::floor(x + button->frame().width());
    }
    w = x;
    const double screenWidth = platform::Screen::width();
    // The right edge stays put while the bar grows. On a screen 320 wide with w at 120, x goes
    // from 276 to 156 and the width from 0 to 120.
    setFrame(platform::Rect(screenWidth - kRightInset, point.y, 0, kHeight));
    platform::View::animate(kGrowDuration, [this, screenWidth] {
        setFrame(platform::Rect(screenWidth - w - kRightInset, point.y, w, kHeight));
    });
}

void QV_ZPMenuView::didCellView(platform::Button& button) {
    // Checked before anything else, so a tap without a delegate leaves the bar open.
    auto d = delegate.lock();
    if (!d) return;
    // Keeps the bar alive through the delegate's call, even if the delegate drops its own
    // reference.
    auto self = std::static_pointer_cast<QV_ZPMenuView>(shared_from_this());
    const int index = button.tag();
    dismissBaseView();
    d->didMenuView(*self, index);
}

void QV_ZPMenuView::dismissBaseView() {
    auto self = std::static_pointer_cast<QV_ZPMenuView>(shared_from_this());
    const platform::Rect frame = this->frame();
    // Both closures hold the bar strongly, so it outlives its owner's reference until the
    // animation ends. Removal waits for the completion, as the collapse would not be seen
    // otherwise.
    platform::View::animate(
        kCollapseDuration,
        [self, frame] { self->setFrame(platform::Rect(frame.x() + self->w, frame.y(), 0, kHeight)); },
        [self](bool) { self->removeFromSuperview(); });
}
