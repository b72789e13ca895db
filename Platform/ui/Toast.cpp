/*
 * Builds a toast's panel and label, places them near the bottom, enters the panel in the
 * presentation list and starts the timer that ends it. The timer and a caller both end the toast
 * through dismiss(). A shared_ptr must own the toast before showIn() runs, because the list entry
 * is made from shared_from_this().
 */
#include "Toast.h"

#include "Label.h"
#include "Screen.h"
#include "Window.h"

#include <algorithm>

namespace platform {

std::shared_ptr<Toast> Toast::show(std::string text, double duration, Window* window) {
    auto toast = std::make_shared<Toast>(std::move(text), duration);
    toast->showIn(window);
    return toast;
}

Toast::Toast(std::string text, double duration) : text_(std::move(text)), duration_(duration) {}

Toast::~Toast() = default;

void Toast::showIn(Window* window) {
    if (isShown()) return;
    if (!window) window = Window::keyWindow();
    const Rect bounds = window ? window->bounds() : Screen::bounds();

    auto label = std::make_shared<Label>();
    label->setText(text_);
    label->setFont(Font::systemFont(15));
    label->setTextColor(Color::whiteColor());
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    // In a 320-point window the text gets at most 240 points and the panel 272, leaving 24 free on
    // each side.
    const double maxWidth = std::max(40.0, bounds.width() - 80);
    const Size textSize = label->sizeThatFits({maxWidth, 0});
    const double width = std::min(maxWidth, textSize.width) + 32;
    const double height = textSize.height + 20;

    auto panel = std::make_shared<View>();
    panel->setBackgroundColor(Color::rgba(0, 0, 0, 0.75));
    panel->setCornerRadius(8);
    panel->setUserInteractionEnabled(false);
    panel->setAccessibilityLabel(text_);
    const double bottom = bounds.height() - Screen::current().safeAreaInsets.bottom - kBottomMargin;
    panel->setFrame(Rect((bounds.width() - width) / 2, bottom - height, width, height));
    panel->setAutoresizingMask(kFlexibleLeftMargin | kFlexibleRightMargin | kFlexibleTopMargin);
    label->setFrame(Rect(16, 10, width - 32, textSize.height));
    panel->addSubview(label);

    enterList(shared_from_this(), panel, window, false);
    // The timer holds a weak reference, so waiting for it does not keep the toast alive.
    std::weak_ptr<Toast> weak = weak_from_this();
    timer_ = RunLoop::main().postAfter(duration_, [weak] {
        if (auto toast = weak.lock()) toast->dismiss();
    });
}

void Toast::dismiss() {
    timer_.reset();
    if (!isShown()) return;
    // Leaving the list may drop the last other reference; this one keeps the object alive until
    // the call returns.
    auto keep = shared_from_this();
    leaveList();
}

} // namespace platform
