/*
 * Builds a one-text editor in code and returns its text through a callback. init() lays out a card
 * with the text view and its placeholder, and a check box below. Each proposed edit passes through
 * shouldChangeText, which turns Return into a confirmation and, in limited mode, refuses edits
 * that would be too long. The header button and Return share onConfirm, which stores the text in
 * the screen, posts the callback to the main run loop and closes. The callback gets the screen
 * itself, so it reads the text and the check box state from its fields.
 */
#include "QV_ZPInputValue_QVVC.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TextView.h"
#include "UIFactory.h"
#include "Utf16.h"
#include "ZPHouseStyle.h"

QV_ZPInputValue_QVVC::QV_ZPInputValue_QVVC() : TGBaseViewController(kScreenDefaults) {}
QV_ZPInputValue_QVVC::~QV_ZPInputValue_QVVC() = default;

// The button keeps the action for as long as it lives, so an action that holds the button's owner
// strongly would form a cycle; init() passes one with a weak pointer.
std::shared_ptr<platform::Button> QV_ZPInputValue_QVVC::makeHeaderButton(const std::string& title,
                                                                         std::function<void()> action) {
    auto button = std::make_shared<platform::Button>();
    button->setTitle(title);
    button->setTitleColor(platform::Color::whiteColor());
    button->titleLabel()->setFont(platform::Font::systemFont(14));
    button->setBackgroundColor(ZPHouseStyle::kHouseRed);
    button->setCornerRadius(kHeaderButtonRadius);
    button->addTarget(platform::ControlEvent::TouchUpInside,
                      [action = std::move(action)](platform::Control&) { action(); });
    return button;
}

// Needs a screen already owned by a shared_ptr, because shared_from_this is used here; that is why
// this work is not in the constructor. The opener's value and title must be set before, as both
// are read once here.
void QV_ZPInputValue_QVVC::init() {
    if (title().empty()) setTitle(localized("ZPRoomMemberVC_UpdateAdv"));
    // The views belong to the screen and store these callbacks, so a strong pointer in them would
    // keep the screen alive for good.
    std::weak_ptr<QV_ZPInputValue_QVVC> weak = std::static_pointer_cast<QV_ZPInputValue_QVVC>(shared_from_this());
    confirmButton = makeHeaderButton(localized("ZP_Confirm"), [weak] {
        if (auto self = weak.lock()) self->onConfirm();
    });
    setRightBarButtonItem(platform::BarButtonItem::initWithCustomView(confirmButton));
    createHeadAndFoot();
    qv_tableBody->setScrollEnabled(false);

    const UIFactory& style = UIFactory::sharedUIFactory();
    const double inset = style.globelEdgeInset;
    const double width = platform::Screen::width() - 2 * inset;
    card = std::make_shared<platform::View>(platform::Rect(inset, kCardTop, width, kCardHeight));
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setCornerRadius(style.cardCornerRadius);
    card->setBorderWidth(style.cardBorderWithd);
    card->setBorderColor(style.cardBorderColor);
    qv_tableBody->addSubview(card);

    const platform::Font font = platform::Font::named("PingFangSC-Regular", 16);
    textView = std::make_shared<platform::TextView>(
        platform::Rect(kTextInset, kTextInset, width - 2 * kTextInset, kCardHeight - 2 * kTextInset));
    textView->setFont(font);
    textView->setTextColor(ZPHouseStyle::kBodyText);
    textView->setEditable(true);
    textView->setScrollEnabled(true);
    textView->setReturnKeyType(platform::ReturnKeyType::Done);
    textView->setText(value);
    textView->delegate().shouldChangeTextInRange = [weak](platform::TextView&, platform::TextRange range,
                                                          const std::string& replacement) {
        auto self = weak.lock();
        return self && self->shouldChangeText(range, replacement);
    };
    textView->delegate().didBeginEditing = [weak](platform::TextView&) {
        if (auto self = weak.lock()) self->textDefaultLabel->setHidden(true);
    };
    card->addSubview(textView);

    // Shifted by the text view's line padding so that the placeholder starts where typed text
    // does. It lies above the text view, so interaction is off to let taps through.
    textDefaultLabel = std::make_shared<platform::Label>(
        platform::Rect(kTextInset + platform::TextView::kLineFragmentPadding, kTextInset, width - 2 * kTextInset, 22));
    textDefaultLabel->setText(localized("ZPInputValue_NoticePlaceholder"));
    textDefaultLabel->setFont(font);
    textDefaultLabel->setTextColor(platform::Color::white(150 / 255.0));
    textDefaultLabel->setUserInteractionEnabled(false);
    textDefaultLabel->setHidden(!value.empty());
    card->addSubview(textDefaultLabel);

    // Placed from the card's lower edge: 16 + 230 + 20 puts the box at y = 266.
    checkButton = std::make_shared<platform::Button>(
        platform::Rect(inset, card->frame().maxY() + kBoxGap, width, kBoxHeight));
    checkButton->setTitle("  " + localized("ZP_StrongReminderPrompt"));
    checkButton->setTitleColor(platform::Color::white(89 / 255.0));
    checkButton->titleLabel()->setFont(platform::Font::systemFont(15));
    checkButton->setImage(QV_SkinManage::imageNamed(kBoxOffImage));
    checkButton->setImage(QV_SkinManage::imageNamed(kBoxOnImage), platform::ControlState::Selected);
    checkButton->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Left);
    checkButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->onCheck();
    });
    qv_tableBody->addSubview(checkButton);
}

// Only a replacement that is exactly one line break confirms; a pasted text with line breaks among
// other characters is treated as ordinary input.
bool QV_ZPInputValue_QVVC::shouldChangeText(platform::TextRange range, const std::string& replacement) {
    if (replacement == "\n") {
        textView->resignFirstResponder();
        onConfirm();
        // Refusing the change keeps the line break out of the text, also when onConfirm leaves the
        // screen open because the text is empty.
        return false;
    }
    if (!isLimit) return true;
    if (limitLen <= 0) limitLen = kDefaultLimit;
    // A deletion always goes in, even above the limit.
    if (replacement.empty()) return true;
    const size_t now = platform::utf16Length(textView->text());
    // The replaced range counts against the current length, so swapping a selection is judged by
    // its result. With a limit of 30 and 30 units present, replacing 2 units by 3 gives 31 and is
    // refused; replacing 2 by 2 passes. The clamp keeps the unsigned subtraction from wrapping.
    const size_t replaced = std::min(range.length, now);
    const size_t after = now - replaced + platform::utf16Length(replacement);
    if (after <= static_cast<size_t>(limitLen)) return true;
    // isShow mutes the message until the timer clears it; the edit itself is refused whether or
    // not a message appears.
    if (!isShow) {
        isShow = true;
        AppDelegateHooks::shared().showAlert(localized("ZP_InputLimit"));
        std::weak_ptr<QV_ZPInputValue_QVVC> weak = std::static_pointer_cast<QV_ZPInputValue_QVVC>(shared_from_this());
        platform::RunLoop::main().postAfter(kLimitToastSeconds, [weak] {
            if (auto self = weak.lock()) self->isShow = false;
        });
    }
    return false;
}

void QV_ZPInputValue_QVVC::onCheck() {
    checkButton->setSelected(!checkButton->isSelected());
    allowForceNotice = checkButton->isSelected();
}

void QV_ZPInputValue_QVVC::onConfirm() {
    const std::string text = textView ? textView->text() : std::string();
    if (text.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZPInputValue_EmptyNotice"));
        if (textDefaultLabel) textDefaultLabel->setHidden(false);
        return;
    }
    // Set before the callback is posted, since didSelect reads the result from the screen.
    value = text;
    if (!delegate.expired() && didSelect) {
        auto self = std::static_pointer_cast<QV_ZPInputValue_QVVC>(shared_from_this());
        // The strong self keeps the screen alive until the posted call runs, although actionQuit
        // below may already have closed it. The delegate stays weak and is tested again, because
        // it can go away between the post and the call.
        platform::RunLoop::main().post([self, delegate = delegate] {
            if (!delegate.expired() && self->didSelect) self->didSelect(*self);
        });
    }
    actionQuit();
}
