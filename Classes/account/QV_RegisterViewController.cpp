#include "QV_RegisterViewController.h"

#include "AppDelegate.h"
#include "AppDelegateHooks.h"
#include "AttributedString.h"
#include "Button.h"
#include "Label.h"
#include "Log.h"
#include "Md5.h"
#include "QV_LoginTextField.h"
#include "QV_CountryCodeViewController.h"
#include "QV_PSRegisterBaseVC.h"
#include "QV_SegmentSwitch.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "QV_webpage_QVVC.h"
#include "RunLoop.h"
#include "ScrollView.h"
#include "SecureStore.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "UserDefaults.h"
#include "View.h"
#include "Window.h"
#include "ZPEndpoints.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer+Account.h"
#include "ZPServer+OpenAuth.h"
#include "ZPSmsCodeSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <regex>

using json = nlohmann::json;

namespace {

platform::Color registerRgb(int r, int g, int b) {
    return platform::Color::rgba(r / 255.0, g / 255.0, b / 255.0);
}

// Characters (code points) of a UTF-8 text.
size_t registerCharCount(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool registerIsEmptyValue(const std::string& text) { return ZPIsMissing(std::optional<std::string>(text)); }

bool registerIsWholeInteger(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool registerIsMainlandMobile(const std::string& text) {
    static const std::regex pattern("^1[3456789]\\d{9}$");
    return std::regex_match(text, pattern);
}

int64_t registerSwitch(const json& value) { return ZPIsMissing(value) ? 0 : ZPInteger(value); }

std::shared_ptr<QV_VersionManageTool> registerConfig() { return ZPServer::sharedServer().config; }

platform::Font registerRegular(double size) { return platform::Font::named("PingFangSC-Regular", size); }
platform::Font registerMedium(double size) { return platform::Font::named("PingFangSC-Medium", size); }

void registerTip(const std::string& key) { ZPMyTools::showTipView(localized(key)); }

} // namespace

// What the screen keeps besides its public state: the captcha download and
// the layout values.
struct QV_RegisterViewController::Impl {
    std::shared_ptr<platform::View> line1;
    std::shared_ptr<platform::View> line2;
    std::shared_ptr<platform::View> accountLeftView;
    bool built = false;
    bool laidOut = false;
};

QV_RegisterViewController::QV_RegisterViewController() : impl_(std::make_shared<Impl>()) {}

QV_RegisterViewController::~QV_RegisterViewController() {
    if (timer) timer->invalidate();
    zpsms::cancelCaptchas(this);
    ZPServer::sharedServer().stopConnection(this);
}

std::weak_ptr<ZPServerResult> QV_RegisterViewController::asResult() {
    return std::static_pointer_cast<QV_RegisterViewController>(shared_from_this());
}

std::string QV_RegisterViewController::areaDigits() const {
    const std::string digits = areaCodeButton ? zpsms::callingCodeDigits(areaCodeButton->title()) : std::string();
    return digits.empty() ? std::string("86") : digits;
}

void QV_RegisterViewController::init() {
    auto& factory = UIFactory::sharedUIFactory();
    const bool tallBar = TGBaseViewController::standardHeaderHeight() > TGBaseViewController::kHeaderHeight;
    qv_heightHeader = TGBaseViewController::standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = false;
    const auto config = registerConfig();
    const bool bothKinds = config && registerSwitch(config->regeditPhoneOrName) == 2 && !isBindPhonePws;
    if (!bothKinds)
        setTitle(localized(isBindPhonePws ? "BindID" : (registType == 1 ? "AccountRegist" : "REGISTERS")));
    createHeadAndFoot();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto self = [weak]() -> QV_RegisterViewController* {
        auto strong = weak.lock();
        return strong ? static_cast<QV_RegisterViewController*>(strong.get()) : nullptr;
    };
    auto onTap = [self](void (QV_RegisterViewController::*method)()) {
        return [self, method](platform::Control&) {
            if (auto* s = self()) (s->*method)();
        };
    };

    // The close button.
    auto close = std::make_shared<platform::Button>(
        platform::Rect(factory.globelEdgeInset, tallBar ? 52 : 28, 28, 28));
    close->setImage(QV_SkinManage::imageNamed("QV_Close_Blue"));
    close->setImage(QV_SkinManage::imageNamed("QV_Close_Blue"), platform::ControlState::Highlighted);
    close->setAccessibilityLabel("close");
    close->addTarget(platform::ControlEvent::TouchUpInside, onTap(&QV_RegisterViewController::goBackMethod));
    if (qv_tableHeader) qv_tableHeader->addSubview(close);

    if (bothKinds) {
        kindSwitch = QV_SegmentSwitch::initWithFrameTitlesSlideColor(
            platform::Rect(92, tallBar ? 52 : 28, 192, 28), {localized("AccountRegist"), localized("PhoneNoRegist")},
            registerRgb(239, 60, 52));
        kindSwitch->setQv_currentIndex(registType == 1 ? 0 : 1);
        kindSwitch->QV_onClickBtn = [self](int64_t index) {
            if (auto* s = self()) s->segmentChanged(static_cast<int>(index));
        };
        if (qv_tableHeader) qv_tableHeader->addSubview(kindSwitch);
    }

    // A tap on the body ends editing (and lets the tap through).
    auto endEditing = std::make_shared<platform::TapGestureRecognizer>();
    endEditing->cancelsTouchesInView = false;
    endEditing->addTarget([](platform::GestureRecognizer&) { TGBaseViewController::endEditingInKeyWindow(); });
    qv_tableBody->addGestureRecognizer(endEditing);

    const double width = qv_tableBody->bounds().width();
    const double inset = factory.globelEdgeInset;
    const double cardWidth = width - 2 * inset;
    const platform::Color textColor = registerRgb(51, 51, 51);
    const platform::Color placeholderColor = registerRgb(204, 204, 204);

    card = std::make_shared<platform::View>(platform::Rect(inset, 12, cardWidth, 3 * kCellHeight));
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setCornerRadius(factory.cardCornerRadius);
    card->setBorderWidth(factory.cardBorderWithd);
    card->setBorderColor(factory.cardBorderColor);
    card->setClipsToBounds(true);
    qv_tableBody->addSubview(card);

    // Row 1: the phone number or account name.
    phoneField = std::make_shared<platform::TextField>(platform::Rect(0, 0, cardWidth, kCellHeight));
    phoneField->setReturnKeyType(platform::ReturnKeyType::Next);
    phoneField->setFont(registerRegular(15));
    phoneField->setTextColor(textColor);
    phoneField->setPlaceholderColor(placeholderColor);
    phoneField->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    phoneField->setBorderStyle(platform::TextBorderStyle::None);
    phoneField->setLeftViewMode(platform::TextFieldViewMode::Always);
    phoneField->setAccessibilityLabel("register.phone");
    phoneField->delegate().didEndEditing = [self](platform::TextField&) {
        if (auto* s = self()) s->phoneFieldEnded();
    };
    phoneField->delegate().shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return true;
    };
    card->addSubview(phoneField);

    areaCodeButton = std::make_shared<platform::Button>(platform::Rect(0, 0, 50, kCellHeight));
    areaCodeButton->setTitle(zpsms::savedAreaCodeTitle());
    areaCodeButton->setTitleColor(textColor);
    areaCodeButton->titleLabel()->setFont(registerRegular(15));
    areaCodeButton->setAccessibilityLabel("register.areaCode");
    UIControl_QV_Custom::setCustom_acceptEventInterval(*areaCodeButton, 1);
    areaCodeButton->addTarget(platform::ControlEvent::TouchUpInside,
                              onTap(&QV_RegisterViewController::areaCodeBtnClick));
    impl_->accountLeftView = std::make_shared<platform::View>(platform::Rect(0, 0, 16, kCellHeight));

    impl_->line1 = std::make_shared<platform::View>(platform::Rect(0, kCellHeight, cardWidth, factory.cardBorderWithd));
    impl_->line1->setBackgroundColor(factory.globalBgColor);
    card->addSubview(impl_->line1);

    // Row 2: the password.
    auto password = QV_LoginTextField::initWithFrame(platform::Rect(0, kCellHeight, cardWidth, kCellHeight));
    password->setFieldType(2);
    passwordField = password;
    passwordField->setReturnKeyType(platform::ReturnKeyType::Done);
    passwordField->setFont(registerRegular(15));
    passwordField->setPlaceholder(localized("RegistSetPass"));
    passwordField->setPlaceholderColor(placeholderColor);
    passwordField->setAccessibilityLabel("register.password");
    passwordField->delegate().shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return true;
    };
    card->addSubview(passwordField);

    impl_->line2 =
        std::make_shared<platform::View>(platform::Rect(0, 2 * kCellHeight, cardWidth, factory.cardBorderWithd));
    impl_->line2->setBackgroundColor(factory.globalBgColor);

    // Row 3 (phone kind): the image code and its captcha.
    const double imgWidth = width - 2 * inset - 104;
    imgCodeField = std::make_shared<platform::TextField>(platform::Rect(16, 2 * kCellHeight, imgWidth, kCellHeight));
    imgCodeField->setReturnKeyType(platform::ReturnKeyType::Next);
    imgCodeField->setFont(registerRegular(15));
    imgCodeField->setTextColor(textColor);
    imgCodeField->setPlaceholder(localized("ZP_inputImgCode"));
    imgCodeField->setPlaceholderColor(placeholderColor);
    imgCodeField->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    imgCodeField->setAccessibilityLabel("register.imgCode");
    imgCodeField->delegate().didEndEditing = [self](platform::TextField& field) {
        if (auto* s = self()) s->imgCodeStr = field.text();
    };
    imgCodeField->delegate().shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return true;
    };
    captchaButton = std::make_shared<platform::Button>(
        platform::Rect(16 + imgWidth + 12, 2 * kCellHeight + (kCellHeight - 35) / 2, 70, 35));
    captchaButton->setAccessibilityLabel("register.captcha");
    captchaButton->addTarget(platform::ControlEvent::TouchUpInside,
                             onTap(&QV_RegisterViewController::refreshGraphicAction));

    // The SMS row (phone kind).
    smsRow = std::make_shared<platform::View>(platform::Rect(inset, 0, cardWidth, kCellHeight));
    smsRow->setBackgroundColor(factory.globalBgColor);
    smsField = std::make_shared<platform::TextField>(platform::Rect(0, 0, cardWidth - 125, kCellHeight));
    smsField->setBackgroundColor(platform::Color::whiteColor());
    smsField->setCornerRadius(factory.cardCornerRadius);
    smsField->setBorderWidth(factory.cardBorderWithd);
    smsField->setBorderColor(factory.cardBorderColor);
    smsField->setLeftView(std::make_shared<platform::View>(platform::Rect(0, 0, 16, kCellHeight)));
    smsField->setLeftViewMode(platform::TextFieldViewMode::Always);
    smsField->setKeyboardType(platform::KeyboardType::NumberPad);
    smsField->setReturnKeyType(platform::ReturnKeyType::Done);
    smsField->setEnablesReturnKeyAutomatically(true);
    smsField->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    smsField->setFont(registerRegular(15));
    smsField->setTextColor(textColor);
    smsField->setPlaceholder(localized("ZP_InputMessageCode"));
    smsField->setPlaceholderColor(placeholderColor);
    smsField->setAccessibilityLabel("register.smsCode");
    smsField->delegate().shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return true;
    };
    smsRow->addSubview(smsField);
    sendButton = std::make_shared<platform::Button>(platform::Rect(cardWidth - 115, 0, 115, kCellHeight));
    sendButton->setBackgroundColor(platform::Color::whiteColor());
    sendButton->setBorderWidth(factory.cardBorderWithd);
    sendButton->setBorderColor(factory.cardBorderColor);
    sendButton->setCornerRadius(factory.cardCornerRadius);
    sendButton->setTitle(localized("GET_VERIFICATION_CODE"));
    sendButton->titleLabel()->setFont(registerMedium(15));
    sendButton->setTitleColor(registerRgb(143, 156, 187));
    sendButton->setAccessibilityLabel("register.send");
    sendButton->addTarget(platform::ControlEvent::TouchUpInside, onTap(&QV_RegisterViewController::sendSMS));
    smsRow->addSubview(sendButton);
    qv_tableBody->addSubview(smsRow);

    // The invite code, when the server asks for one.
    if (config && registerSwitch(config->registerInviteCode) != 0) {
        auto invite = QV_LoginTextField::initWithFrame(platform::Rect(10, 0, width - 20, kCellHeight));
        invite->setFieldType(5);
        inviteField = invite;
        inviteField->setCornerRadius(factory.cardCornerRadius);
        inviteField->setBorderWidth(factory.cardBorderWithd);
        inviteField->setBorderColor(factory.cardBorderColor);
        inviteField->setAccessibilityLabel("register.invite");
        inviteField->delegate().shouldReturn = [](platform::TextField& field) {
            field.resignFirstResponder();
            return true;
        };
        qv_tableBody->addSubview(inviteField);
    }

    const platform::Color red = registerRgb(239, 60, 52);
    registerButton = std::make_shared<platform::Button>(platform::Rect(inset, 0, cardWidth, 44));
    registerButton->setBackgroundColor(red);
    registerButton->setTitleColor(platform::Color::whiteColor());
    registerButton->titleLabel()->setFont(registerMedium(16));
    registerButton->setCornerRadius(factory.cardCornerRadius);
    registerButton->setTitle(localized(isBindPhonePws ? "BIND" : "REGISTERS"));
    registerButton->setAccessibilityLabel("register.submit");
    registerButton->addTarget(platform::ControlEvent::TouchUpInside,
                              onTap(&QV_RegisterViewController::registerMethod));
    qv_tableBody->addSubview(registerButton);

    if (!isBindPhonePws) {
        loginButton = std::make_shared<platform::Button>(platform::Rect(inset, 0, cardWidth, 44));
        loginButton->setBackgroundColor(platform::Color::whiteColor());
        loginButton->setTitleColor(registerRgb(140, 154, 184));
        loginButton->titleLabel()->setFont(registerMedium(16));
        loginButton->setCornerRadius(factory.cardCornerRadius);
        loginButton->setBorderWidth(factory.cardBorderWithd);
        loginButton->setBorderColor(factory.cardBorderColor);
        loginButton->setTitle(localized("ZP_HaveAccountLogin"));
        loginButton->setAccessibilityLabel("register.login");
        loginButton->addTarget(platform::ControlEvent::TouchUpInside,
                               onTap(&QV_RegisterViewController::goLoginMethod));
        qv_tableBody->addSubview(loginButton);
    }

    // The agreement line, at a fixed place on the screen.
    const double screenHeight = view()->bounds().height();
    agreementButton = std::make_shared<platform::Button>(
        platform::Rect(0, screenHeight - (tallBar ? 206 : 138), view()->bounds().width(), 40));
    agreementButton->setAccessibilityLabel("register.agreement");
    auto agreementText = std::make_shared<platform::Label>(platform::Rect(0, 10, view()->bounds().width(), 20));
    agreementText->setUserInteractionEnabled(false);
    agreementText->setTextAlignment(platform::TextAlignment::Center);
    agreementText->setNumberOfLines(0);
    platform::TextAttributes plain;
    plain.font = registerRegular(9);
    plain.foregroundColor = registerRgb(150, 150, 150);
    platform::TextAttributes link = plain;
    link.foregroundColor = red;
    link.link = "privacy://";
    platform::AttributedString agreement(localized("ZP_ByRegisteringYouAgree") + " ", plain);
    agreement.append(localized("《Privacy Policy and Terms of Service》"), link);
    agreementText->setAttributedText(agreement);
    agreementButton->addSubview(agreementText);
    agreementButton->addTarget(platform::ControlEvent::TouchUpInside,
                               onTap(&QV_RegisterViewController::agrementMethod));
    view()->addSubview(agreementButton);

    impl_->built = true;
    relayoutForKind();
    getImgCodeImg();
}

void QV_RegisterViewController::relayoutForKind() {
    if (!impl_->built) return;
    auto& factory = UIFactory::sharedUIFactory();
    const bool phone = registType == 0;
    const platform::Rect cardFrame = card->frame();
    const double cardBottom = cardFrame.y() + (phone ? 3 : 2) * kCellHeight;
    const double inset = factory.globelEdgeInset;
    auto place = [&] {
        card->setFrame(platform::Rect(cardFrame.x(), cardFrame.y(), cardFrame.width(), (phone ? 3 : 2) * kCellHeight));
        if (phone) {
            smsRow->setFrame(platform::Rect(inset, cardBottom + 12, cardFrame.width(), kCellHeight));
            if (inviteField)
                inviteField->setFrame(platform::Rect(10, cardBottom + 12 + kCellHeight + 12, inviteField->frame().width(),
                                                     kCellHeight));
        } else if (inviteField) {
            inviteField->setFrame(platform::Rect(10, cardBottom + 12, inviteField->frame().width(), kCellHeight));
        }
        double top = cardBottom + 20 + (phone ? 67 : 0) + (inviteField ? 67 : 0);
        registerButton->setFrame(platform::Rect(inset, top, cardFrame.width(), 44));
        if (loginButton) loginButton->setFrame(platform::Rect(inset, top + 44 + 12, cardFrame.width(), 44));
    };
    // A change of kind moves the form over 0.3 s; the first layout, and one
    // that changes nothing, is placed at once (moving views take no taps).
    const bool kindChanged = cardFrame.height() != (phone ? 3 : 2) * kCellHeight;
    if (impl_->laidOut && kindChanged)
        platform::View::animate(0.3, place);
    else
        place();
    impl_->laidOut = true;
    if (phone) {
        if (!impl_->line2->superview()) card->addSubview(impl_->line2);
        if (!imgCodeField->superview()) card->addSubview(imgCodeField);
        if (!captchaButton->superview()) card->addSubview(captchaButton);
        impl_->line2->setHidden(false);
        smsRow->setHidden(false);
        phoneField->setPlaceholder(localized("ZP_InputPhone"));
        phoneField->setKeyboardType(platform::KeyboardType::NumberPad);
        phoneField->setLeftView(areaCodeButton);
    } else {
        impl_->line2->setHidden(true);
        captchaButton->removeFromSuperview();
        // Behind the card, out of sight.
        smsRow->setHidden(true);
        phoneField->setPlaceholder(localized("SetAccountName"));
        phoneField->setKeyboardType(platform::KeyboardType::Default);
        phoneField->setLeftView(impl_->accountLeftView);
    }
}

void QV_RegisterViewController::segmentChanged(int segment) {
    phoneField->setText("");
    passwordField->setText("");
    registType = segment == 0 ? 1 : 0;
    relayoutForKind();
}

// ---- the captcha -------------------------------------------------------------------------------

void QV_RegisterViewController::getImgCodeImg() {
    if (!phoneField || phoneField->text().empty()) return;
    const auto address = ZPServer::sharedServer().accounts().getImgCode(phoneField->text(), areaDigits());
    if (!address) return;
    // Only the newest captcha counts.
    zpsms::cancelCaptchas(this);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    zpsms::loadCaptcha(*address, this, [weak](const zpsms::CaptchaResult& result) {
        auto strong = weak.lock();
        if (!strong) return;
        auto& self = static_cast<QV_RegisterViewController&>(*strong);
        if (!result.image) {
            AppDelegateHooks::shared().showAlert(result.error.empty() ? localized("ZP_ImageCodeFailed") : result.error);
            return;
        }
        self.graphicImage = result.image;
        if (self.captchaButton) self.captchaButton->setImage(result.image);
    });
}

void QV_RegisterViewController::refreshGraphicAction() { getImgCodeImg(); }

void QV_RegisterViewController::phoneFieldEnded() {
    userName = phoneField->text();
    if (registType != 0) return;
    if (registerIsEmptyValue(userName) || (areaDigits() == "86" && !registerIsMainlandMobile(userName))) {
        registerTip("PhoneRegistFormatError");
        return;
    }
    getImgCodeImg();
}

// ---- the SMS code ------------------------------------------------------------------------------

void QV_RegisterViewController::sendSMS() {
    phoneField->resignFirstResponder();
    imgCodeField->resignFirstResponder();
    smsField->resignFirstResponder();
    sendButton->setEnabled(false);
    if (registerCharCount(imgCodeField->text()) <= 2) {
        registerTip("ZP_inputImgCode");
        sendButton->setEnabled(true);
        return;
    }
    onSend();
}

void QV_RegisterViewController::onSend() {
    if (wait) wait->start();
    ZPServer::sharedServer().accounts().QV_sendSMSCodeWithTel(phoneField->text(), areaDigits(), true,
                                                              imgCodeField->text(), asResult());
}

void QV_RegisterViewController::showTime() {
    --seconds;
    sendButton->setTitle(std::to_string(seconds) + "s");
    if (seconds > 0) return;
    sendButton->setEnabled(true);
    sendButton->setBackgroundColor(platform::Color::whiteColor());
    sendButton->setTitle(localized("ZP_SendAngin"));
    if (timer) timer->invalidate();
    timer.reset();
    seconds = kCountdownSeconds;
}

// ---- registering -------------------------------------------------------------------------------

bool QV_RegisterViewController::isShouldRegist(const std::string& text) {
    if (!text.empty() && !registerIsEmptyValue(text)) return true;
    registerTip(registType == 0 ? "ZP_InputPhone" : "ZP_InputUserAccount");
    return false;
}

void QV_RegisterViewController::registerMethod() {
    TGBaseViewController::endEditingInKeyWindow();
    const std::string phone = phoneField->text();
    const bool hasPhone = isShouldRegist(phone);
    const std::string typedSms = smsField->text();
    if (registType == 1) {
        const size_t length = registerCharCount(userName);
        if (length < 5 || length > 16) return registerTip("UsernameRegistFomatError");
        if (registerIsWholeInteger(userName)) return registerTip("UsernameShoudnotPureInt");
    } else {
        if (registerIsEmptyValue(userName)) return registerTip("PhoneRegistFormatError");
        if (areaDigits() == "86" && !registerIsMainlandMobile(userName)) return registerTip("PhoneRegistFormatError");
        // The server checks the typed code; a code the SMS reply carried is
        // compared here first.
        const bool codeMismatch = smsCode ? typedSms != *smsCode : !smsSent;
        if (registerCharCount(typedSms) <= 5 || codeMismatch) return registerTip("inputPhoneVC_MsgCodeNotOK");
        if (imgCodeStr.empty() || registerIsEmptyValue(imgCodeStr)) return registerTip("ZP_ImageCodeErrorGetAgain");
    }
    if (registerCharCount(passwordField->text()) < 6) return registerTip("PasswordRegistFomatError");
    const auto config = registerConfig();
    const std::string invite = inviteField ? inviteField->text() : std::string();
    if (config && registerSwitch(config->registerInviteCode) == 1 && invite.empty())
        return registerTip("ZP_EnterInvitationCode");
    if (!hasPhone) return;
    if (isBindPhonePws) {
        if (wait) wait->start();
        ZPServer::sharedServer().openAuth().QV_bindPhonePassWord(phone, passwordField->text(), areaDigits(),
                                                                 typedSms, "0", asResult());
        return;
    }
    if (wait) wait->start();
    if (registType == 0) {
        json fields = {{"telephone", phone}, {"smsCode", typedSms}, {"areaCode", areaDigits()}};
        if (!registerIsEmptyValue(invite)) fields["inviteCode"] = invite;
        ZPServer::sharedServer().accounts().checkPhoneNum(fields, asResult());
    } else {
        ZPServer::sharedServer().accounts().checkUser(phone, invite, asResult());
    }
}

void QV_RegisterViewController::verifySMSByLocal() {
    const std::string phone = phoneField->text();
    const std::string typed = smsField->text();
    if (phone.empty()) return registerTip("ZP_InputPhone");
    if (registerCharCount(typed) <= 5) return registerTip("inputPhoneVC_MsgCodeNotOK");
    // Without a code in the SMS reply the server checks the typed one.
    if (smsCode && registerCharCount(*smsCode) <= 5) {
        ZPMyTools::showTipView(localized("ZPRegister_WrongSmsCode"));
        return;
    }
    if (userName == phone && (!smsCode || *smsCode == typed)) {
        TGBaseViewController::endEditingInKeyWindow();
        isSmsRegister = true;
        setUserInfo();
        return;
    }
    if (userName != phone) return registerTip("ZP_No.Changed,Again");
    if (imgCodeStr != imgCodeField->text()) return registerTip("ZP_ImageCodeErrorGetAgain");
    registerTip("inputPhoneVC_MsgCodeNotOK");
}

void QV_RegisterViewController::pushToBasicInfoViewController() { handOver(true); }

void QV_RegisterViewController::setUserInfo() { handOver(false); }

void QV_RegisterViewController::handOver(bool full) {
    const std::string account = phoneField->text();
    auto user = std::make_shared<QV_ZPUserObject>();
    user->telephone = account;
    user->password = platform::md5Hex(passwordField->text());
    user->areaCode = areaDigits();
    auto step = std::make_shared<QV_PSRegisterBaseVC>();
    step->user = user;
    step->registType = registType;
    step->isSmsRegister = full ? registType == 0 : isSmsRegister;
    // The typed code and the invite code go with both hand-overs: the server
    // checks the code, and a required invite code must reach it.
    step->inviteCode = inviteField ? inviteField->text() : std::string();
    if (registType == 0) step->smsCode = smsField->text();
    step->iswWxinLogin = iswWxinLogin;
    if (full) platform::UserDefaults::standard().set("myUserLoginName", account);
    step->init();
    if (auto nav = ZPNavigation::sharedInstance()) nav->pushViewController(step, true);
    actionQuit();
}

// ---- other buttons -----------------------------------------------------------------------------

void QV_RegisterViewController::areaCodeBtnClick() {
    TGBaseViewController::endEditingInKeyWindow();
    auto picker = std::make_shared<QV_CountryCodeViewController>();
    picker->qv_telAreaDelegate = std::static_pointer_cast<QV_RegisterViewController>(shared_from_this());
    picker->qv_didSelect = &QV_RegisterViewController::didSelectTelArea;
    if (auto nav = ZPNavigation::sharedInstance()) nav->pushViewController(picker, true);
}

void QV_RegisterViewController::didSelectTelArea(const std::string& digits) {
    areaCodeButton->setTitle("+" + zpsms::callingCodeDigits(digits));
    zpsms::placeTitleBeforeImage(*areaCodeButton);
}

std::string QV_RegisterViewController::protocolUrl() const { return zpsms::agreementUrl(); }

void QV_RegisterViewController::agrementMethod() {
    auto page = std::make_shared<QV_webpage_QVVC>();
    page->url = protocolUrl();
    page->isSend = false;
    page->qv_isGotoBack = true;
    page->init();
    if (auto nav = ZPNavigation::sharedInstance()) nav->pushViewController(page, true);
}

void QV_RegisterViewController::goLoginMethod() {
    auto nav = ZPNavigation::sharedInstance();
    if (!nav) return;
    const auto& stack = nav->subViews();
    if (stack.empty()) return;
    const auto& target = stack.size() >= 2 ? stack[stack.size() - 2] : stack.front();
    if (!target) return;
    const platform::ViewController& below = *target;
    nav->popToViewController(typeid(below), true);
}

void QV_RegisterViewController::goBackMethod() { actionQuit(); }

void QV_RegisterViewController::viewWillAppear(bool animated) {
    TGBaseViewController::viewWillAppear(animated);
    relayoutForKind();
}

void QV_RegisterViewController::actionQuit() {
    if (timer) timer->invalidate();
    timer.reset();
    zpsms::cancelCaptchas(this);
    TGBaseViewController::actionQuit();
}

// ---- results -----------------------------------------------------------------------------------

void QV_RegisterViewController::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                            const json& dict, const json&) {
    if (wait) wait->stop();
    if (!aDownload) return;
    const std::string& action = aDownload->action;
    if (action == zpendpoints::kBasicRandcodeSendSms) {
        ZPMyTools::showTipView(localized("ZPAlert_SendOK"));
        sendButton->setEnabled(false);
        sendButton->setBackgroundColor(registerRgb(237, 239, 241));
        smsSent = true;
        smsCode.reset();
        if (auto code = dict.is_object() ? dict.find("code") : dict.end(); code != dict.end() && !ZPIsMissing(*code))
            smsCode = code->is_string() ? code->get<std::string>() : code->dump();
        sendButton->setTitle(std::to_string(kCountdownSeconds) + "s");
        seconds = kCountdownSeconds;
        if (timer) timer->invalidate();
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        timer = platform::RunLoop::main().scheduleTimer(1, true, [weak] {
            if (auto strong = weak.lock()) static_cast<QV_RegisterViewController&>(*strong).showTime();
        });
        userName = phoneField->text();
    } else if (action == zpendpoints::kVerifyTelephone) {
        const auto config = registerConfig();
        const bool localCheck = config && registerSwitch(config->isOpenSMSCode) != 0 &&
                                registerSwitch(config->regeditPhoneOrName) != 1 && registType == 0;
        if (localCheck)
            verifySMSByLocal();
        else
            pushToBasicInfoViewController();
    } else if (action == zpendpoints::kUserOtherBindPhonePassWord) {
        AppDelegateHooks::shared().showAlert(localized("ZPRegister_BindSucceeded"));
        const std::string digest = platform::md5Hex(passwordField->text());
        platform::SecureStore::app().set("myUserPassword", digest);
        platform::SecureStore::shared().set("myShareExtensionPassword", digest);
        auto& server = ZPServer::sharedServer();
        if (server.myself) {
            server.myself->phone = phoneField->text();
            server.myself->password = digest;
        }
        actionQuit();
    }
}

int QV_RegisterViewController::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                           const json& dict) {
    if (wait) wait->stop();
    if (aDownload && aDownload->action == zpendpoints::kBasicRandcodeSendSms) {
        sendButton->setEnabled(true);
        sendButton->setTitle(localized("ZP_Send"));
        const json message = dict.is_object() ? dict.value("resultMsg", json()) : json();
        AppDelegateHooks::shared().showAlert(message.is_string() ? message.get<std::string>() : std::string());
        getImgCodeImg();
        return 0;
    }
    return 1;
}

int QV_RegisterViewController::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                           const ZPConnectionError&) {
    if (wait) wait->stop();
    if (aDownload && aDownload->action == zpendpoints::kBasicRandcodeSendSms) {
        sendButton->setEnabled(true);
        return 0;
    }
    return 1;
}
