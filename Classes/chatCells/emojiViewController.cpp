#include "emojiViewController.h"

#include "QV_ZPConstant.h"
#include "Screen.h"

#include <nlohmann/json.hpp>

std::shared_ptr<emojiViewController> emojiViewController::initWithFrame(const platform::Rect& frame) {
    return std::make_shared<emojiViewController>(frame);
}

emojiViewController::emojiViewController(const platform::Rect& frame) : View(frame) {
    setBackgroundColor(platform::Color::fromRgb(0xF4F4F6));
    readEmojiTable();
}

void emojiViewController::readEmojiTable() {
    for (const auto& row : QV_ZPConstant::sharedConstant().emojiArray()) {
        imageArray.push_back(row.value("filename", ""));
        shortNameArrayE.push_back("[" + row.value("english", "") + "]");
        shortNameArrayC.push_back("[" + row.value("chinese", "") + "]");
    }
}

platform::Rect emojiViewController::standardFrame() {
    const double h = platform::Screen::statusBarHeight() > 20 ? kTallHeight : kHeight;
    return platform::Rect(0, platform::Screen::height() - h, platform::Screen::width(), h);
}
