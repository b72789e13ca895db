#include "emojiViewController.h"

#include "Screen.h"

std::shared_ptr<emojiViewController> emojiViewController::initWithFrame(const platform::Rect& frame) {
    return std::make_shared<emojiViewController>(frame);
}

emojiViewController::emojiViewController(const platform::Rect& frame) : View(frame) {
    setBackgroundColor(platform::Color::fromRgb(0xF4F4F6));
}

platform::Rect emojiViewController::standardFrame() {
    const double h = platform::Screen::statusBarHeight() > 20 ? kTallHeight : kHeight;
    return platform::Rect(0, platform::Screen::height() - h, platform::Screen::width(), h);
}
