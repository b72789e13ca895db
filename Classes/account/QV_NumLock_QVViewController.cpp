#include "QV_NumLock_QVViewController.h"

#include "AppDelegate.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "SecureStore.h"
#include "View.h"
#include "Window.h"

void QV_NumLock_QVViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(platform::Color::whiteColor());
    const double width = platform::Window::keyWindow() ? platform::Window::keyWindow()->bounds().width() : 375;
    promptLabel_ = std::make_shared<platform::Label>(platform::Rect(20, 110, width - 40, 24));
    promptLabel_->setText(localized("ZPShell_DeviceLockTitle"));
    promptLabel_->setTextAlignment(platform::TextAlignment::Center);
    root->addSubview(promptLabel_);
    dotsLabel_ = std::make_shared<platform::Label>(platform::Rect(20, 150, width - 40, 30));
    dotsLabel_->setFont(platform::Font::systemFont(24));
    dotsLabel_->setTextAlignment(platform::TextAlignment::Center);
    root->addSubview(dotsLabel_);
    showEntered();
    // The keypad: 1 to 9, then 0 in the middle of the last row.
    const double key = 70;
    const double left = (width - 3 * key - 40) / 2;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    for (int digit = 0; digit <= 9; ++digit) {
        const int index = digit == 0 ? 10 : digit - 1;
        const platform::Rect frame(left + (index % 3) * (key + 20), 220 + (index / 3) * (key + 14), key, key);
        auto button = std::make_shared<platform::Button>(frame);
        button->setTitle(std::to_string(digit));
        button->setTitleColor(platform::Color::blackColor());
        button->setBorderColor(platform::Color::lightGrayColor());
        button->setBorderWidth(1);
        button->setCornerRadius(key / 2);
        button->setTag(kDigitButtonTag + digit);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak, digit](platform::Control&) {
            if (auto self = weak.lock()) static_cast<QV_NumLock_QVViewController&>(*self).typeDigit(digit);
        });
        root->addSubview(button);
    }
}

void QV_NumLock_QVViewController::showEntered() {
    if (!dotsLabel_) return;
    std::string dots;
    for (size_t i = 0; i < kCodeLength; ++i) dots += i < entered_.size() ? "●" : "○";
    dotsLabel_->setText(dots);
}

void QV_NumLock_QVViewController::typeDigit(int digit) {
    if (digit < 0 || digit > 9 || entered_.size() >= kCodeLength) return;
    entered_.push_back(static_cast<char>('0' + digit));
    showEntered();
    if (entered_.size() < kCodeLength) return;
    const auto code = platform::SecureStore::app().get(kCodeKey);
    if (!isClose && code && *code == entered_) {
        entered_.clear();
        AppDelegate::shared().isShowDeviceLock = false;
        view()->removeFromSuperview();
        return;
    }
    ++failedAttempts;
    entered_.clear();
    showEntered();
    if (promptLabel_) promptLabel_->setText(localized("ZPShell_DeviceLockWrong"));
}
