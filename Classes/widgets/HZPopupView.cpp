/*
 * Builds a bubble with a row of item buttons and reports taps on them to the delegate. Only the
 * bubble is put in the window, not the bar itself, and the button handlers hold the bar weakly.
 * The owner must therefore keep the bar alive while the bubble shows, or taps do nothing. The qv_
 * fields are read at the moment of the tap, so they must be filled in by then.
 */
#include "HZPopupView.h"

#include "HZZanButton.h"
#include "Label.h"
#include "Log.h"
#include "PopoverView.h"
#include "QV_SkinManage.h"
#include "Window.h"

#include <nlohmann/json.hpp>

std::shared_ptr<HZPopupView> HZPopupView::initWithFrame(const platform::Rect& frame, const nlohmann::json& items,
                                                        int arrowDirection) {
    auto bar = std::make_shared<HZPopupView>(frame);
    bar->build(items, arrowDirection);
    return bar;
}

HZPopupView::HZPopupView(const platform::Rect& frame) : platform::View(frame) {}

HZPopupView::~HZPopupView() = default;

void HZPopupView::build(const nlohmann::json& items, int arrowDirection) {
    const platform::Rect frame = this->frame();
    const double w = frame.width();
    const double h = frame.height();
    // A frame at (100, 200) that is 40 high puts the arrow's point at (100, 220).
    popView = platform::PopoverView::make(platform::Point(frame.x(), frame.y() + h * 0.5), w, h, arrowDirection);
    popView->setBubbleCornerRadius(kCornerRadius);
    const auto& content = popView->contentView();

    // Anything but an array counts as no items, which gives a bubble without buttons and avoids
    // dividing by zero below.
    const size_t n = items.is_array() ? items.size() : 0;
    const double itemWidth = n ? w / static_cast<double>(n) : 0;
    std::weak_ptr<HZPopupView> weak = std::static_pointer_cast<HZPopupView>(shared_from_this());
    buttons_.clear();
    for (size_t i = 0; i < n; ++i) {
        const nlohmann::json& item = items[i];
        auto button =
            std::make_shared<HZZanButton>(platform::Rect(itemWidth * static_cast<double>(i), 0, itemWidth, h));
        if (item.is_string()) {
            button->setTitle(item.get<std::string>());
        } else if (item.is_object()) {
            auto title = item.find("title");
            // The type is tested first because get<std::string>() throws on any other JSON type.
            if (title != item.end() && title->is_string()) button->setTitle(title->get<std::string>());
            auto icon = item.find("icon");
            if (icon != item.end() && icon->is_string())
                button->setImage(QV_SkinManage::imageNamed(icon->get<std::string>()));
        }
        button->setTitleColor(platform::Color::whiteColor());
        button->titleLabel()->setFont(platform::Font::systemFont(kTitleFontSize));
        // The tag carries the item's index to the delegate.
        button->setTag(static_cast<int>(i));
        // The bar owns the buttons and they own this handler, so a strong capture would keep the
        // bar alive for good.
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            auto self = weak.lock();
            auto* tapped = dynamic_cast<platform::Button*>(&control);
            if (self && tapped) self->buttonAction(*tapped);
        });
        if (n >= 2) {
            // With four items in a width of 200, button 1 starts at 50 and its separator covers 49
            // to 50, over the right edge of button 0. Its touches are off so that it does not take
            // taps meant for that button.
            auto separator = std::make_shared<platform::View>(platform::Rect(
                button->frame().x() - kSeparatorWidth, kSeparatorInset, kSeparatorWidth, h - 2 * kSeparatorInset));
            separator->setBackgroundColor(separatorColor());
            separator->setUserInteractionEnabled(false);
            content->addSubview(separator);
        }
        content->addSubview(button);
        buttons_.push_back(button);
    }
}

void HZPopupView::popup() {
    if (!popView) return;
    platform::Window* window = platform::Window::keyWindow();
    if (!window) {
        ZPLOG_INFO("HZPopupView: no window to show the bar in");
        return;
    }
    popView->showInView(std::static_pointer_cast<platform::View>(window->shared_from_this()));
}

void HZPopupView::dismiss() {
    if (popView) popView->dismiss();
}

void HZPopupView::buttonAction(platform::Button& button) {
    auto d = delegate.lock();
    if (!d) return;
    // The delegate gets references to the bar's own fields; self keeps the bar alive for the call
    // even if the delegate lets go of it.
    auto self = std::static_pointer_cast<HZPopupView>(shared_from_this());
    d->popupView(*self, button.tag(), qv_userName, qv_text, qv_feedId, qv_commentId, button, qv_weiboCell);
}
