// The bound-phone screen: the form, the captcha, the code request with its
// countdown and the bind ("user/otherBindPhonePassWord").

#include "QV_ChangeTheBoundPhoneNumber_QVViewController.h"

#include "Button.h"
#include "AppDelegateHooks.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ProgressHud.h"
#include "QV_CountryCodeViewController.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "SecureStore.h"
#include "TextField.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "ZPAccountNotifications.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPServer+Account.h"
#include "ZPServer+OpenAuth.h"
#include "ZPSmsCodeSupport.h"

#include <nlohmann/json.hpp>

namespace {

using platform::Color;
using platform::Font;
using platform::Rect;

const Color kBoundPhoneSendBackground = Color::fromRgb(0xEDEFF1);     // 237, 239, 241
const Color kBoundPhoneBindBackground = ZPHouseStyle::kHouseRed;     // 239, 60, 52
// Height of one form row. The card below adds up to two such rows and the 0.5-point separator
// between them: 50 + 0.5 + 50 = 100.5.
constexpr double kBoundPhoneRowHeight = 50;
constexpr double kBoundPhoneTwoRowCardHeight = 100.5;
// Subtracted from the width of the code card as well, so that the send button fits beside it.
constexpr double kBoundPhoneSendWidth = 115;

Font boundPhoneFieldFont() { return Font::named("PingFangSC-Regular", 15); }

// The configuration's registration kind (absent: 0).
int64_t boundPhoneRegisterKind() {
    const auto& config = ZPServer::sharedServer().config;
    // With no configuration loaded the result is also 0, which gives the number pad for the phone
    // field.
    return config ? ZPInteger(config->regeditPhoneOrName) : 0;
}

} // namespace

QV_ChangeTheBoundPhoneNumber_QVViewController::QV_ChangeTheBoundPhoneNumber_QVViewController()
    : TGBaseViewController(kScreenDefaults) {}

QV_ChangeTheBoundPhoneNumber_QVViewController::~QV_ChangeTheBoundPhoneNumber_QVViewController() {
    // The panel is held apart from the form's views, so a screen destroyed while a code request is
    // running has to take it down itself.
    if (smsProgress_) smsProgress_->hide();
}

// The title doubles as the mode switch and is compared as exact text; any title other than
// kSetModeTitle means change mode. It must be set before the view loads and stay the same
// afterwards, because the password fields are created only if this is true at that time and
// bindTelephoneMethod() relies on them.
bool QV_ChangeTheBoundPhoneNumber_QVViewController::isSetMode() const { return topTitle == kSetModeTitle; }

void QV_ChangeTheBoundPhoneNumber_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    // The two titles the openers pass are shown in the interface language;
    // any other title as it is given.
    if (topTitle == kSetModeTitle)
        setTitle(localized("ZPBinding_SetPhoneTitle"));
    else if (topTitle == kChangeModeTitle)
        setTitle(localized("ZPBinding_ChangePhoneTitle"));
    else
        setTitle(topTitle);
    // The content is sized by qv_tableBody and added to it, so the page frame has to be built
    // before createContentView().
    createHeadAndFoot();
    createContentView();
}

std::shared_ptr<platform::View> QV_ChangeTheBoundPhoneNumber_QVViewController::createViewWithFrame(
    const Rect& frame, Color background, double borderWidth) {
    const auto& style = UIFactory::sharedUIFactory();
    auto card = std::make_shared<platform::View>(frame);
    card->setBackgroundColor(background);
    card->setCornerRadius(style.cardCornerRadius);
    // Clipping keeps the separators and fields inside the rounded corners.
    card->setClipsToBounds(true);
    card->setBorderWidth(borderWidth);
    if (borderWidth > 0) card->setBorderColor(style.cardBorderColor);
    // The card is already in the body when it is returned; callers just add their rows to it, in
    // the card's own coordinates.
    qv_tableBody->addSubview(card);
    return card;
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::addSeparator(platform::View& card, double y) {
    // Spans the card's full width; y is the bottom of the row above, so the next row starts at y +
    // 0.5.
    auto line = std::make_shared<platform::View>(Rect(0, y, card.bounds().width(), 0.5));
    line->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    card.addSubview(line);
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::createContentView() {
    const auto& style = UIFactory::sharedUIFactory();
    const double inset = style.globelEdgeInset;
    const double width = qv_tableBody->bounds().width();
    // The handlers below are stored in views the screen owns, so they hold a weak reference; a
    // strong one would keep the screen alive through its own fields.
    std::weak_ptr<QV_ChangeTheBoundPhoneNumber_QVViewController> weak =
        std::static_pointer_cast<QV_ChangeTheBoundPhoneNumber_QVViewController>(shared_from_this());
    const Color grey = Color::white(0.2);

    platform::TextFieldDelegate fieldDelegate;
    fieldDelegate.shouldBeginEditing = [weak](platform::TextField& field) {
        // Every edit of the captcha starts with a fresh one.
        auto self = weak.lock();
        // One delegate serves several fields, so the captcha field is recognised by its address.
        // Editing begins in any case: with no phone number typed, getImgCodeImg() shows its alert
        // and requests nothing.
        if (self && &field == self->sms.imgCode.get()) self->getImgCodeImg();
        return true;
    };
    // Return closes the keyboard for each of these fields, including those whose key reads "Next";
    // the focus does not move on.
    fieldDelegate.shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return true;
    };

    // Card 1: the calling code and the number, then the captcha.
    const double cardWidth = width - 2 * inset;
    auto card = createViewWithFrame(Rect(inset, 12, cardWidth, kBoundPhoneTwoRowCardHeight), Color::whiteColor(),
                                    style.cardBorderWithd);
    addSeparator(*card, kBoundPhoneRowHeight);
    sms.areaCodeBtn = std::make_shared<platform::Button>(Rect(16, 0, 50, kBoundPhoneRowHeight));
    sms.areaCodeBtn->setTitle(zpsms::savedAreaCodeTitle());
    sms.areaCodeBtn->titleLabel()->setFont(boundPhoneFieldFont());
    sms.areaCodeBtn->setTitleColor(grey);
    UIControl_QV_Custom::setCustom_acceptEventInterval(*sms.areaCodeBtn, 1);
    // Called once the title and its font are set, as the placement concerns the finished title.
    resetBtnEdgeInsets();
    sms.areaCodeBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->areaCodeBtnClick();
    });
    card->addSubview(sms.areaCodeBtn);

    // The calling-code button ends at 16 + 50 = 66, so the number starts 10 points after it and
    // ends one inset before the card's edge.
    sms.phone = UIFactory::QV_create_QVTextFieldWith(Rect(76, 0, cardWidth - 76 - inset, kBoundPhoneRowHeight),
                                                 fieldDelegate, platform::ReturnKeyType::Next, false,
                                                 localized("ZPBinding_NewPhonePlaceholder"), boundPhoneFieldFont());
    sms.phone->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    sms.phone->setBorderStyle(platform::TextBorderStyle::None);
    sms.phone->setTextColor(grey);
    // Registration kind 1 gets the full keyboard, every other value the number pad.
    sms.phone->setKeyboardType(boundPhoneRegisterKind() == 1 ? platform::KeyboardType::Default
                                                         : platform::KeyboardType::NumberPad);
    card->addSubview(sms.phone);

    const double captchaY = kBoundPhoneRowHeight + 0.5;
    sms.imgCode = UIFactory::QV_create_QVTextFieldWith(Rect(16, captchaY, cardWidth - 104, kBoundPhoneRowHeight),
                                                   fieldDelegate, platform::ReturnKeyType::Next, false,
                                                   localized("ZP_inputImgCode"), boundPhoneFieldFont());
    sms.imgCode->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    card->addSubview(sms.imgCode);
    // The button starts 12 points after the captcha field, at cardWidth - 76, and ends 6 points
    // before the card's edge. Its 35 points are centred in the row: 50.5 + (50 - 35) / 2 = 58.
    sms.graphicButton = std::make_shared<platform::Button>(
        Rect(16 + cardWidth - 104 + 12, captchaY + (kBoundPhoneRowHeight - 35) / 2, 70, 35));
    sms.graphicButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->refreshGraphicAction();
    });
    card->addSubview(sms.graphicButton);

    // Card 2: the SMS code, the send button beside it.
    const double codeY = card->frame().maxY() + 12;
    // Card, gap and send button share the row, with one inset at either side and one between. With
    // a width of 375 and an inset of 10 the card is 375 - 30 - 115 = 230 wide, and the button runs
    // from 250 to 365.
    auto codeCard = createViewWithFrame(Rect(inset, codeY, width - 3 * inset - kBoundPhoneSendWidth, kBoundPhoneRowHeight),
                                        Color::whiteColor(), style.cardBorderWithd);
    sms.code = ZPSmsCodeForm::makeCodeField(Rect(16, 0, codeCard->bounds().width() - 16, kBoundPhoneRowHeight),
                                            fieldDelegate, boundPhoneFieldFont(),
                                            localized("ZPBinding_SmsCodePlaceholder"));
    codeCard->addSubview(sms.code);

    sms.send = ZPSmsCodeForm::makeSendButton(
        localized("ZP_Send"),
        Rect(codeCard->frame().maxX() + inset, codeY, kBoundPhoneSendWidth, kBoundPhoneRowHeight),
        kBoundPhoneSendBackground, [weak](platform::Control&) {
            if (auto self = weak.lock()) self->sendSMS();
        });
    qv_tableBody->addSubview(sms.send);

    // Follows the bottom of the lowest card, so the bind button sits 20 points below it in both
    // modes.
    double lastBottom = codeCard->frame().maxY();
    if (isSetMode()) {
        // Card 3: the new login password, twice.
        auto passwords = createViewWithFrame(Rect(inset, lastBottom + 12, cardWidth, kBoundPhoneTwoRowCardHeight),
                                             Color::whiteColor(), style.cardBorderWithd);
        addSeparator(*passwords, kBoundPhoneRowHeight);
        // Captures by reference, which is fine because it is called only within this block and is
        // not stored.
        const auto passwordField = [&](double y, const std::string& placeholder) {
            auto field = std::make_shared<platform::TextField>(Rect(16, y, cardWidth - inset, kBoundPhoneRowHeight));
            // The shared delegate gives the password fields the same Return behaviour; its captcha
            // test does not match them.
            field->delegate() = fieldDelegate;
            field->setSecureTextEntry(true);
            field->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
            field->setBorderStyle(platform::TextBorderStyle::None);
            field->setTextColor(grey);
            field->setFont(boundPhoneFieldFont());
            field->setPlaceholder(placeholder);
            passwords->addSubview(field);
            return field;
        };
        // These two fields stay null in change mode, so code that uses them must check isSetMode()
        // first.
        loginPwsTF = passwordField(0, localized("ZP_InputPassWord"));
        loginConfirmPwsTF = passwordField(kBoundPhoneRowHeight + 0.5, localized("ZPBinding_ConfirmPasswordPlaceholder"));
        lastBottom = passwords->frame().maxY();
    }

    bindButton = std::make_shared<platform::Button>(Rect(inset, lastBottom + 20, width - 2 * inset, 44));
    bindButton->setBackgroundColor(kBoundPhoneBindBackground);
    bindButton->setTitle(localized(isSetMode() ? "BIND" : "ZPBinding_ChangeBinding"));
    bindButton->setTitleColor(Color::whiteColor());
    bindButton->titleLabel()->setFont(Font::named("PingFangSC", 16));
    bindButton->setCornerRadius(style.cardCornerRadius);
    bindButton->setClipsToBounds(true);
    bindButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->bindTelephoneMethod();
    });
    qv_tableBody->addSubview(bindButton);
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::resetBtnEdgeInsets() {
    // Tolerates a call made before the button exists.
    if (sms.areaCodeBtn) zpsms::placeTitleBeforeImage(*sms.areaCodeBtn);
}

std::string QV_ChangeTheBoundPhoneNumber_QVViewController::areaCodeDigits() const { return sms.areaCodeDigits("86"); }

// ---- calling code ---------------------------------------------------------------------------------

void QV_ChangeTheBoundPhoneNumber_QVViewController::areaCodeBtnClick() {
    // Closes the keyboard before the list of calling codes opens.
    endEditingInKeyWindow();
    // The picker hands its choice to didSelectTelArea() through the member pointer, so that
    // method's signature has to fit.
    ZPSmsCodeForm::pickAreaCode(
        std::static_pointer_cast<QV_ChangeTheBoundPhoneNumber_QVViewController>(shared_from_this()),
        &QV_ChangeTheBoundPhoneNumber_QVViewController::didSelectTelArea);
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::didSelectTelArea(const std::string& areaCode) {
    // Changes the shown code without loading a new captcha. Later requests read the code through
    // areaCodeDigits() at the time they are made, so they use the new one.
    sms.showAreaCode(areaCode);
}

// ---- captcha -------------------------------------------------------------------------------------------

void QV_ChangeTheBoundPhoneNumber_QVViewController::refreshGraphicAction() { getImgCodeImg(); }

void QV_ChangeTheBoundPhoneNumber_QVViewController::getImgCodeImg() {
    // The captcha is requested for a particular number, so without one the user is asked for it
    // and no request goes out. The same path serves the captcha button, the start of a captcha
    // edit and a failed send.
    if (!sms.phone || sms.phone->text().empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZP_InputPhone"));
        return;
    }
    sms.loadCaptcha(weak_from_this(), areaCodeDigits(), [this](const zpsms::CaptchaResult& result) {
        // graphicImage is replaced only when the result could be shown on the button; otherwise
        // the previous image is kept.
        if (zpsms::showCaptcha(result, *sms.graphicButton)) graphicImage = result.image;
    });
}

// ---- the SMS code -------------------------------------------------------------------------------

void QV_ChangeTheBoundPhoneNumber_QVViewController::sendSMS() {
    // The tap has to pass the form's check with the shortest captcha length before a request is
    // considered; onSend() then applies its own test.
    if (sms.takeSendTap(kShortestCaptcha)) onSend();
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::onSend() {
    if (!sms.readyToAsk()) return;
    // Takes down a panel left from an earlier request. Overwriting smsProgress_ without this would
    // lose the handle needed to hide the old one.
    hideSmsProgress();
    smsProgress_ = platform::ProgressHud::show();
    // The SMS request has its own progress panel.
    ZPServer::sharedServer().accounts().QV_sendSMSCodeWithTel(sms.phone->text(), areaCodeDigits(), false, sms.imgCode->text(),
                                                   reply()
                                                       .onStart([this] { stopWaiting(); })
                                                       .onOk([this](const nlohmann::json& dict) { codeSent(dict); })
                                                       .onFail([this] {
                                                           // A refused request makes the button usable again
                                                           // with its first title and loads a fresh captcha for
                                                           // the next try.
                                                           stopWaiting();
                                                           hideSmsProgress();
                                                           sms.sendAgain("ZP_Send");
                                                           getImgCodeImg();
                                                           return 1;
                                                       })
                                                       .onError([this] {
                                                           // Here the button is just enabled again; the captcha
                                                           // and the typed text stay, so the user can repeat
                                                           // the same request.
                                                           stopWaiting();
                                                           hideSmsProgress();
                                                           sms.send->setEnabled(true);
                                                           return 1;
                                                       }));
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::codeSent(const nlohmann::json& dict) {
    hideSmsProgress();
    ZPMyTools::showTipView(localized("ZPAlert_SendOK"));
    // Hands the reply to the form, whose smsCode and smsSent bindTelephoneMethod() checks later.
    // The countdown on the send button starts after that.
    sms.codeSent(dict);
    sms.beginCountdown(kBoundPhoneSendBackground, Color::whiteColor(), weak_from_this());
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::hideSmsProgress() {
    if (smsProgress_) smsProgress_->hide();
    // Dropping the handle makes a second call harmless, which matters because sending, each
    // outcome and closing the screen all call this.
    smsProgress_.reset();
}

// ---- binding --------------------------------------------------------------------------------------

void QV_ChangeTheBoundPhoneNumber_QVViewController::bindTelephoneMethod() {
    const std::string typed = sms.code->text();
    // A code the send reply carried is compared here; without one the
    // server checks the typed code. Either way a code must have been sent.
    const bool mismatch = sms.smsCode ? typed != *sms.smsCode : (!sms.smsSent || typed.empty());
    if (mismatch) {
        AppDelegateHooks::shared().showAlert(localized("inputPhoneVC_MsgCodeNotOK"));
        return;
    }
    // Decides three things at once: whether the passwords are compared, whether a password is sent
    // or an empty text, and whether the last argument is "0" (set) or "1" (change).
    const bool setMode = isSetMode();
    // The mode test must stay first, since the password fields are null in change mode.
    if (setMode && loginPwsTF->text() != loginConfirmPwsTF->text()) {
        AppDelegateHooks::shared().showAlert(localized("ZPBinding_PasswordsDiffer"));
        return;
    }
    // The bind shows no indicator.
    ZPServer::sharedServer().openAuth().QV_bindPhonePassWord(sms.phone->text(), setMode ? loginPwsTF->text() : std::string(),
                                                  areaCodeDigits(), typed, setMode ? "0" : "1",
                                                  reply().onStart([this] { stopWaiting(); }).onOk([this] { bound(); }));
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::bound() {
    AppDelegateHooks::shared().showAlert(localized("ZP_BindingSuccessfully"));
    // The text fields are still read below, so the values are saved before the screen closes.
    auto& server = ZPServer::sharedServer();
    if (isSetMode()) {
        // What later password logins send: the digest, never the text.
        const auto digest = ZPServer::QV_getMD5StringWithStr(loginPwsTF->text());
        // Without a digest no stored password is touched, but the phone is still recorded and the
        // screen still closes.
        if (digest) {
            // Registered as a secret before it is stored anywhere.
            platform::registerSecret(*digest);
            platform::SecureStore::app().set("myUserPassword", *digest);
            // The shared store keeps a second copy under its own key. The two stores and the
            // profile are updated together so that they hold the same digest.
            platform::SecureStore::shared().set("myShareExtensionPassword", *digest);
            if (server.myself) server.myself->profile().password = *digest;
        }
    }
    // Applies to both modes, and the number is saved as typed, without the calling code.
    // BindTelephoneChecker::nextStep() reads this field, so after a successful bind it no longer
    // asks a third-party login for a phone.
    if (server.myself) server.myself->profile().phone = sms.phone->text();
    actionQuit();
    // Posted after the profile is updated and the screen told to close, so observers find the new
    // number in place.
    platform::post(zpaccount::kChangeTheBoundPhoneNumberNotification);
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::actionQuit() {
    // The form's running work and the progress panel are ended before the base class closes the
    // screen. A successful bind leaves through here too.
    sms.stop();
    hideSmsProgress();
    TGBaseViewController::actionQuit();
}
