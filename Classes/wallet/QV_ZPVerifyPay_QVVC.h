#pragma once

#include "ViewController.h"
#include "ZPSelector.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
class TextField;
class View;
} // namespace platform

// What the pay-password sheet's delegate does besides taking the digits:
// it closes the sheet (takes its view away) when the sheet asks.
class QV_ZPVerifyPay_QVVCDelegate : public ZPSelectorTarget {
public:
    virtual void QV_dismiss_QVVerifyPayVC() = 0;
};

// The method of the sheet's delegate that takes the typed pay password
// (six digits, as text). Named by a member function of the delegate's
// class; the delegate answers it when it is of that class. Sent from the
// main run loop, not waiting, and only while the delegate lives.
//
//     sheet->delegate = self;
//     sheet->didVerifyPay = &QV_ZPSecuritySetting_QVVC::QV_didVerifyPay;
class QV_ZPVerifyPaySelector {
public:
    QV_ZPVerifyPaySelector() = default;
    template <class Target>
        requires std::derived_from<Target, ZPSelectorTarget>
    QV_ZPVerifyPaySelector(void (Target::*method)(const std::string&))
        : call_([method](ZPSelectorTarget& target, const std::string& password) {
              auto* receiver = dynamic_cast<Target*>(&target);
              if (!receiver) return false;
              (receiver->*method)(password);
              return true;
          }) {}

    explicit operator bool() const { return static_cast<bool>(call_); }
    // Queues the call; the delegate is held weakly until it runs, and one
    // that is gone or of another class gets nothing.
    void performOnMainThread(const std::weak_ptr<ZPSelectorTarget>& delegate, std::string password) const;

private:
    std::function<bool(ZPSelectorTarget&, const std::string&)> call_;
};

// The pay-password sheet: a card near the top of a dimmed cover (clear of
// the keyboard) with six boxes that show a dot for each digit typed (the
// digits themselves are never shown). Typing goes to a hidden field that
// takes digits only, at most six; the sixth hands the six digits to the
// delegate's didVerifyPay. The close button asks the delegate to close the
// sheet. The opener adds the sheet's view over its screen (or the key
// window) and, as the delegate, takes it away in QV_dismiss_QVVerifyPayVC.
//
// Create with std::make_shared, set delegate and didVerifyPay, add view().
class QV_ZPVerifyPay_QVVC : public platform::ViewController {
public:
    static constexpr std::size_t kPasswordLength = 6;
    static constexpr double kPanelHeight = 160;
    static constexpr double kBoxSide = 45;
    static constexpr const char* kTitleKey = "ZPSecurity_VerifyPayTitle";
    static constexpr const char* kCloseTitle = "×";
    static constexpr const char* kDot = "●";

    QV_ZPVerifyPay_QVVC();
    ~QV_ZPVerifyPay_QVVC() override;

    std::weak_ptr<ZPSelectorTarget> delegate;
    QV_ZPVerifyPaySelector didVerifyPay;

    // ---- views (built when the view loads)
    std::shared_ptr<platform::View> panel;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Button> closeButton;
    // The hidden field that takes the digits; first responder while the
    // sheet is in a window.
    std::shared_ptr<platform::TextField> passwordField;
    std::array<std::shared_ptr<platform::Label>, kPasswordLength> boxes;

    // Shows as many dots as digits typed; at six, sends them.
    void passwordDidChange();
    // The close button: asks the delegate to close the sheet.
    void closeAction();

protected:
    void viewDidLoad() override;
};
