#include "QV_ZPVerifyPay_QVVC.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "TextField.h"
#include "UIFactory.h"
#include "Utf16.h"

#include <algorithm>

using platform::Rect;

namespace {

constexpr double kVerifyPayPanelTop = 120;
constexpr double kVerifyPayPanelInset = 20;
constexpr double kVerifyPayTitleHeight = 50;
constexpr double kVerifyPayBoxesTop = 80;
const platform::Color kVerifyPayBoxBorder = platform::Color::fromRgb(0xDBE0E7);

// The sheet's card: once it is in a window the hidden field takes the
// typing.
class QV_ZPVerifyPayPanel : public platform::View {
public:
    std::weak_ptr<platform::TextField> field;
    void didMoveToWindow() override {
        if (!window()) return;
        if (auto f = field.lock()) f->becomeFirstResponder();
    }
};

bool verifyPayAllDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

void QV_ZPVerifyPaySelector::performOnMainThread(const std::weak_ptr<ZPSelectorTarget>& delegate,
                                                  std::string password) const {
    if (!call_) return;
    platform::RunLoop::main().post([call = call_, delegate, password = std::move(password)] {
        if (auto target = delegate.lock()) call(*target, password);
    });
}

QV_ZPVerifyPay_QVVC::QV_ZPVerifyPay_QVVC() = default;
QV_ZPVerifyPay_QVVC::~QV_ZPVerifyPay_QVVC() = default;

void QV_ZPVerifyPay_QVVC::viewDidLoad() {
    ViewController::viewDidLoad();
    auto cover = view();
    cover->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.4));
    const double width = cover->bounds().width();

    const double panelWidth = width - 2 * kVerifyPayPanelInset;
    auto card = std::make_shared<QV_ZPVerifyPayPanel>();
    card->setFrame(Rect(kVerifyPayPanelInset, kVerifyPayPanelTop, panelWidth, kPanelHeight));
    panel = card;
    panel->setBackgroundColor(platform::Color::whiteColor());
    panel->setCornerRadius(UIFactory::sharedUIFactory().cardCornerRadius);
    panel->setClipsToBounds(true);
    cover->addSubview(panel);

    titleLabel = std::make_shared<platform::Label>(Rect(50, 0, panelWidth - 100, kVerifyPayTitleHeight));
    titleLabel->setText(localized(kTitleKey));
    titleLabel->setFont(platform::Font::named("PingFangSC-Medium", 16));
    titleLabel->setTextAlignment(platform::TextAlignment::Center);
    panel->addSubview(titleLabel);

    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    closeButton = std::make_shared<platform::Button>(Rect(0, 0, kVerifyPayTitleHeight, kVerifyPayTitleHeight));
    closeButton->setTitle(kCloseTitle);
    closeButton->setTitleColor(platform::Color::fromRgb(0x333333));
    closeButton->titleLabel()->setFont(platform::Font::systemFont(24));
    closeButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPVerifyPay_QVVC&>(*self).closeAction();
    });
    panel->addSubview(closeButton);

    passwordField = std::make_shared<platform::TextField>(Rect(0, 0, 1, 1));
    passwordField->setHidden(true);
    passwordField->setKeyboardType(platform::KeyboardType::NumberPad);
    passwordField->setSecureTextEntry(true);
    passwordField->delegate().shouldChangeCharactersInRange = [](platform::TextField& field, platform::TextRange range,
                                                                 const std::string& replacement) {
        const size_t length = platform::utf16Length(field.text());
        const size_t kept = length - std::min(length, range.length);
        return verifyPayAllDigits(replacement) && kept + replacement.size() <= kPasswordLength;
    };
    passwordField->delegate().didChange = [weak](platform::TextField&) {
        if (auto self = weak.lock()) static_cast<QV_ZPVerifyPay_QVVC&>(*self).passwordDidChange();
    };
    panel->addSubview(passwordField);
    card->field = passwordField;

    // The boxes, side by side in the middle; a tap on them brings the
    // typing back to the field.
    const double boxesWidth = kBoxSide * kPasswordLength;
    const double boxesLeft = (panelWidth - boxesWidth) / 2;
    for (size_t i = 0; i < kPasswordLength; ++i) {
        auto box = std::make_shared<platform::Label>(
            Rect(boxesLeft + kBoxSide * static_cast<double>(i), kVerifyPayBoxesTop, kBoxSide, kBoxSide));
        box->setTextAlignment(platform::TextAlignment::Center);
        box->setFont(platform::Font::systemFont(18));
        box->setBorderWidth(1);
        box->setBorderColor(kVerifyPayBoxBorder);
        panel->addSubview(box);
        boxes[i] = box;
    }
    auto focus = std::make_shared<platform::Button>(Rect(boxesLeft, kVerifyPayBoxesTop, boxesWidth, kBoxSide));
    focus->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        auto self = weak.lock();
        if (self) static_cast<QV_ZPVerifyPay_QVVC&>(*self).passwordField->becomeFirstResponder();
    });
    panel->addSubview(focus);
}

void QV_ZPVerifyPay_QVVC::passwordDidChange() {
    if (!passwordField) return;
    const std::string password = passwordField->text();
    for (size_t i = 0; i < kPasswordLength; ++i) boxes[i]->setText(i < password.size() ? kDot : "");
    if (password.size() == kPasswordLength) didVerifyPay.performOnMainThread(delegate, password);
}

void QV_ZPVerifyPay_QVVC::closeAction() {
    if (passwordField) passwordField->resignFirstResponder();
    auto target = delegate.lock();
    if (auto* owner = dynamic_cast<QV_ZPVerifyPay_QVVCDelegate*>(target.get())) owner->QV_dismiss_QVVerifyPayVC();
}
