// The bound-phone screen: the form, the captcha, the code request with its
// countdown and the bind ("user/otherBindPhonePassWord").

#include "QV_ChangeTheBoundPhoneNumber_QVViewController.h"

#include "AppDelegate.h"
#include "Button.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ProgressHud.h"
#include "QV_CountryCodeViewController.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "SecureStore.h"
#include "TextField.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "Utf16.h"
#include "ZPAccountNotifications.h"
#include "ZPEndpoints.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer+Account.h"
#include "ZPServer+OpenAuth.h"
#include "ZPSmsCodeSupport.h"

#include <nlohmann/json.hpp>

namespace {

using platform::Color;
using platform::Font;
using platform::Rect;

const Color kBoundPhoneSendTitleColor = Color::fromRgb(0x8F9CBB);     // 143, 156, 187
const Color kBoundPhoneSendBackground = Color::fromRgb(0xEDEFF1);     // 237, 239, 241
const Color kBoundPhoneBindBackground = Color::fromRgb(0xEF3C34);     // 239, 60, 52
constexpr double kBoundPhoneRowHeight = 50;
constexpr double kBoundPhoneTwoRowCardHeight = 100.5;
constexpr double kBoundPhoneSendWidth = 115;

Font boundPhoneFieldFont() { return Font::named("PingFangSC-Regular", 15); }

// The configuration's registration kind (absent: 0).
int64_t boundPhoneRegisterKind() {
    const auto& config = ZPServer::sharedServer().config;
    return config ? ZPInteger(config->regeditPhoneOrName) : 0;
}

} // namespace

QV_ChangeTheBoundPhoneNumber_QVViewController::QV_ChangeTheBoundPhoneNumber_QVViewController() = default;

QV_ChangeTheBoundPhoneNumber_QVViewController::~QV_ChangeTheBoundPhoneNumber_QVViewController() {
    if (timer) timer->invalidate();
    if (smsProgress_) smsProgress_->hide();
    zpsms::cancelCaptchas(this);
    ZPServer::sharedServer().stopConnection(static_cast<ZPServerResult*>(this));
}

bool QV_ChangeTheBoundPhoneNumber_QVViewController::isSetMode() const { return topTitle == kSetModeTitle; }

std::weak_ptr<ZPServerResult> QV_ChangeTheBoundPhoneNumber_QVViewController::asResult() {
    return std::static_pointer_cast<QV_ChangeTheBoundPhoneNumber_QVViewController>(shared_from_this());
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    // The two titles the openers pass are shown in the interface language;
    // any other title as it is given.
    if (topTitle == kSetModeTitle)
        setTitle(localized("ZPBinding_SetPhoneTitle"));
    else if (topTitle == kChangeModeTitle)
        setTitle(localized("ZPBinding_ChangePhoneTitle"));
    else
        setTitle(topTitle);
    qv_isGotoBack = true;
    createHeadAndFoot();
    createContentView();
}

std::shared_ptr<platform::View> QV_ChangeTheBoundPhoneNumber_QVViewController::createViewWithFrame(
    const Rect& frame, Color background, double borderWidth) {
    const auto& style = UIFactory::sharedUIFactory();
    auto card = std::make_shared<platform::View>(frame);
    card->setBackgroundColor(background);
    card->setCornerRadius(style.cardCornerRadius);
    card->setClipsToBounds(true);
    card->setBorderWidth(borderWidth);
    if (borderWidth > 0) card->setBorderColor(style.cardBorderColor);
    qv_tableBody->addSubview(card);
    return card;
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::addSeparator(platform::View& card, double y) {
    auto line = std::make_shared<platform::View>(Rect(0, y, card.bounds().width(), 0.5));
    line->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    card.addSubview(line);
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::createContentView() {
    const auto& style = UIFactory::sharedUIFactory();
    const double inset = style.globelEdgeInset;
    const double width = qv_tableBody->bounds().width();
    std::weak_ptr<QV_ChangeTheBoundPhoneNumber_QVViewController> weak =
        std::static_pointer_cast<QV_ChangeTheBoundPhoneNumber_QVViewController>(shared_from_this());
    const Color grey = Color::white(0.2);

    platform::TextFieldDelegate fieldDelegate;
    fieldDelegate.shouldBeginEditing = [weak](platform::TextField& field) {
        // Every edit of the captcha starts with a fresh one.
        auto self = weak.lock();
        if (self && &field == self->imgCode.get()) self->getImgCodeImg();
        return true;
    };
    fieldDelegate.shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return true;
    };

    // Card 1: the calling code and the number, then the captcha.
    const double cardWidth = width - 2 * inset;
    auto card = createViewWithFrame(Rect(inset, 12, cardWidth, kBoundPhoneTwoRowCardHeight), Color::whiteColor(),
                                    style.cardBorderWithd);
    addSeparator(*card, kBoundPhoneRowHeight);
    areaCodeBtn = std::make_shared<platform::Button>(Rect(16, 0, 50, kBoundPhoneRowHeight));
    areaCodeBtn->setTitle(zpsms::savedAreaCodeTitle());
    areaCodeBtn->titleLabel()->setFont(boundPhoneFieldFont());
    areaCodeBtn->setTitleColor(grey);
    UIControl_QV_Custom::setCustom_acceptEventInterval(*areaCodeBtn, 1);
    resetBtnEdgeInsets();
    areaCodeBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->areaCodeBtnClick();
    });
    card->addSubview(areaCodeBtn);

    phone = UIFactory::QV_create_QVTextFieldWith(Rect(76, 0, cardWidth - 76 - inset, kBoundPhoneRowHeight),
                                                 fieldDelegate, platform::ReturnKeyType::Next, false,
                                                 localized("ZPBinding_NewPhonePlaceholder"), boundPhoneFieldFont());
    phone->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    phone->setBorderStyle(platform::TextBorderStyle::None);
    phone->setTextColor(grey);
    phone->setKeyboardType(boundPhoneRegisterKind() == 1 ? platform::KeyboardType::Default
                                                         : platform::KeyboardType::NumberPad);
    card->addSubview(phone);

    const double captchaY = kBoundPhoneRowHeight + 0.5;
    imgCode = UIFactory::QV_create_QVTextFieldWith(Rect(16, captchaY, cardWidth - 104, kBoundPhoneRowHeight),
                                                   fieldDelegate, platform::ReturnKeyType::Next, false,
                                                   localized("ZP_inputImgCode"), boundPhoneFieldFont());
    imgCode->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    card->addSubview(imgCode);
    graphicButton = std::make_shared<platform::Button>(
        Rect(16 + cardWidth - 104 + 12, captchaY + (kBoundPhoneRowHeight - 35) / 2, 70, 35));
    graphicButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->refreshGraphicAction();
    });
    card->addSubview(graphicButton);

    // Card 2: the SMS code, the send button beside it.
    const double codeY = card->frame().maxY() + 12;
    auto codeCard = createViewWithFrame(Rect(inset, codeY, width - 3 * inset - kBoundPhoneSendWidth, kBoundPhoneRowHeight),
                                        Color::whiteColor(), style.cardBorderWithd);
    code = std::make_shared<platform::TextField>(Rect(16, 0, codeCard->bounds().width() - 16, kBoundPhoneRowHeight));
    code->delegate() = fieldDelegate;
    code->setEnablesReturnKeyAutomatically(true);
    code->setFont(boundPhoneFieldFont());
    code->setReturnKeyType(platform::ReturnKeyType::Done);
    code->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    code->setPlaceholder(localized("ZPBinding_SmsCodePlaceholder"));
    codeCard->addSubview(code);

    send = UIFactory::QV_create_QVButtonWithTitleTitleFontTitleColorNormalHighlight(
        localized("ZP_Send"), Font::named("PingFangSC-Medium", 15), kBoundPhoneSendTitleColor, std::nullopt,
        std::nullopt);
    send->setFrame(Rect(codeCard->frame().maxX() + inset, codeY, kBoundPhoneSendWidth, kBoundPhoneRowHeight));
    send->setBackgroundColor(kBoundPhoneSendBackground);
    send->setBorderColor(style.cardBorderColor);
    send->setBorderWidth(style.cardBorderWithd);
    send->setCornerRadius(style.cardCornerRadius);
    send->setClipsToBounds(true);
    send->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->sendSMS();
    });
    qv_tableBody->addSubview(send);

    double lastBottom = codeCard->frame().maxY();
    if (isSetMode()) {
        // Card 3: the new login password, twice.
        auto passwords = createViewWithFrame(Rect(inset, lastBottom + 12, cardWidth, kBoundPhoneTwoRowCardHeight),
                                             Color::whiteColor(), style.cardBorderWithd);
        addSeparator(*passwords, kBoundPhoneRowHeight);
        const auto passwordField = [&](double y, const std::string& placeholder) {
            auto field = std::make_shared<platform::TextField>(Rect(16, y, cardWidth - inset, kBoundPhoneRowHeight));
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
    if (areaCodeBtn) zpsms::placeTitleBeforeImage(*areaCodeBtn);
}

std::string QV_ChangeTheBoundPhoneNumber_QVViewController::areaCodeDigits() const {
    return areaCodeBtn ? zpsms::callingCodeDigits(areaCodeBtn->title()) : std::string("86");
}

// ---- calling code ---------------------------------------------------------------------------------

void QV_ChangeTheBoundPhoneNumber_QVViewController::areaCodeBtnClick() {
    endEditingInKeyWindow();
    auto picker = std::make_shared<QV_CountryCodeViewController>();
    picker->qv_telAreaDelegate = std::static_pointer_cast<QV_ChangeTheBoundPhoneNumber_QVViewController>(shared_from_this());
    picker->qv_didSelect = &QV_ChangeTheBoundPhoneNumber_QVViewController::didSelectTelArea;
    if (auto nav = AppDelegate::shared().navigation) nav->pushViewController(picker, true);
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::didSelectTelArea(const std::string& areaCode) {
    if (!areaCodeBtn) return;
    areaCodeBtn->setTitle("+" + zpsms::callingCodeDigits(areaCode));
    resetBtnEdgeInsets();
}

// ---- captcha -------------------------------------------------------------------------------------------

void QV_ChangeTheBoundPhoneNumber_QVViewController::refreshGraphicAction() { getImgCodeImg(); }

void QV_ChangeTheBoundPhoneNumber_QVViewController::getImgCodeImg() {
    if (!phone || phone->text().empty()) {
        AppDelegate::shared().showAlert(localized("ZP_InputPhone"));
        return;
    }
    const auto url = ZPServer::sharedServer().accounts().getImgCode(phone->text(), areaCodeDigits());
    if (!url) return;
    std::weak_ptr<QV_ChangeTheBoundPhoneNumber_QVViewController> weak =
        std::static_pointer_cast<QV_ChangeTheBoundPhoneNumber_QVViewController>(shared_from_this());
    zpsms::loadCaptcha(*url, this, [weak](const zpsms::CaptchaResult& result) {
        auto self = weak.lock();
        if (!self) return;
        if (!result.error.empty()) {
            AppDelegate::shared().showAlert(result.error);
        } else if (!result.image) {
            AppDelegate::shared().showAlert(localized("ZP_ImageCodeFailed"));
        } else {
            self->graphicImage = result.image;
            self->graphicButton->setImage(result.image);
        }
    });
}

// ---- the SMS code -------------------------------------------------------------------------------

void QV_ChangeTheBoundPhoneNumber_QVViewController::sendSMS() {
    for (const auto& field : {phone, imgCode, code})
        if (field) field->resignFirstResponder();
    send->setEnabled(false);
    if (platform::utf16Length(imgCode->text()) > kShortestCaptcha) {
        onSend();
        return;
    }
    AppDelegate::shared().showAlert(localized("ZP_inputImgCode"));
    send->setEnabled(true);
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::onSend() {
    if (send->isSelected()) {
        // A countdown runs: no new code; the button stays as the countdown
        // left it.
        send->setEnabled(true);
        return;
    }
    if (phone->text().empty()) {
        // The client sends nothing without a number: say so rather than
        // wait for a reply that never comes.
        AppDelegate::shared().showAlert(localized("ZP_InputPhone"));
        send->setEnabled(true);
        return;
    }
    hideSmsProgress();
    smsProgress_ = platform::ProgressHud::show();
    ZPServer::sharedServer().accounts().QV_sendSMSCodeWithTel(phone->text(), areaCodeDigits(), false,
                                                              imgCode->text(), asResult());
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::hideSmsProgress() {
    if (smsProgress_) smsProgress_->hide();
    smsProgress_.reset();
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::showTime() {
    --seconds;
    zpsms::showCountdownSeconds(*send, seconds);
    if (seconds > 0) return;
    zpsms::endCountdown(*send, Color::whiteColor(), timer);
    seconds = zpsms::kCountdownSeconds;
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::stopCountdown() {
    if (timer) timer->invalidate();
    timer.reset();
}

// ---- binding --------------------------------------------------------------------------------------

void QV_ChangeTheBoundPhoneNumber_QVViewController::bindTelephoneMethod() {
    const std::string typed = code->text();
    // A code the send reply carried is compared here; without one the
    // server checks the typed code. Either way a code must have been sent.
    const bool mismatch = smsCode ? typed != *smsCode : (!smsSent || typed.empty());
    if (mismatch) {
        AppDelegate::shared().showAlert(localized("inputPhoneVC_MsgCodeNotOK"));
        return;
    }
    auto& server = ZPServer::sharedServer();
    if (isSetMode()) {
        if (loginPwsTF->text() != loginConfirmPwsTF->text()) {
            AppDelegate::shared().showAlert(localized("ZPBinding_PasswordsDiffer"));
            return;
        }
        server.openAuth().QV_bindPhonePassWord(phone->text(), loginPwsTF->text(), areaCodeDigits(), typed,
                                               "0", asResult());
        return;
    }
    server.openAuth().QV_bindPhonePassWord(phone->text(), std::string(), areaCodeDigits(), typed, "1",
                                           asResult());
}

// ---- results ----------------------------------------------------------------------------------------

void QV_ChangeTheBoundPhoneNumber_QVViewController::QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>&) {
    // The SMS request has its own progress panel; the bind shows none.
    if (wait) wait->stop();
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::QV_didServerResult_QVSucces(
    const std::shared_ptr<QV_ZPConnection>& aDownload, const nlohmann::json& dict, const nlohmann::json&) {
    if (!aDownload) return;
    const std::string& action = aDownload->action;
    if (action == zpendpoints::kBasicRandcodeSendSms) {
        hideSmsProgress();
        ZPMyTools::showTipView(localized("ZPAlert_SendOK"));
        smsSent = true;
        smsCode = ZPIdText(ZPEntry(dict, "code"));
        if (smsCode && smsCode->empty()) smsCode.reset();
        seconds = zpsms::kCountdownSeconds;
        zpsms::beginCountdown(*send, kBoundPhoneSendBackground, timer,
                              std::static_pointer_cast<QV_ChangeTheBoundPhoneNumber_QVViewController>(shared_from_this()),
                              &QV_ChangeTheBoundPhoneNumber_QVViewController::showTime);
        return;
    }
    if (action != zpendpoints::kUserOtherBindPhonePassWord) return;
    AppDelegate::shared().showAlert(localized("ZP_BindingSuccessfully"));
    auto& server = ZPServer::sharedServer();
    if (isSetMode()) {
        // What later password logins send: the digest, never the text.
        const auto digest = ZPServer::QV_getMD5StringWithStr(loginPwsTF->text());
        if (digest) {
            platform::registerSecret(*digest);
            platform::SecureStore::app().set("myUserPassword", *digest);
            platform::SecureStore::shared().set("myShareExtensionPassword", *digest);
            if (server.myself) server.myself->password = *digest;
        }
    }
    if (server.myself) server.myself->phone = phone->text();
    actionQuit();
    platform::NotificationCenter::defaultCenter().post(zpaccount::kChangeTheBoundPhoneNumberNotification);
}

int QV_ChangeTheBoundPhoneNumber_QVViewController::QV_didServerResult_QVFailed(
    const std::shared_ptr<QV_ZPConnection>& aDownload, const nlohmann::json&) {
    if (wait) wait->stop();
    if (aDownload && aDownload->action == zpendpoints::kBasicRandcodeSendSms) {
        hideSmsProgress();
        send->setEnabled(true);
        send->setTitle(localized("ZP_Send"));
        getImgCodeImg();
    }
    return 1;
}

int QV_ChangeTheBoundPhoneNumber_QVViewController::QV_didServerConnect_QVError(
    const std::shared_ptr<QV_ZPConnection>& aDownload, const ZPConnectionError&) {
    if (wait) wait->stop();
    if (aDownload && aDownload->action == zpendpoints::kBasicRandcodeSendSms) {
        hideSmsProgress();
        send->setEnabled(true);
    }
    return 1;
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::actionQuit() {
    stopCountdown();
    hideSmsProgress();
    zpsms::cancelCaptchas(this);
    TGBaseViewController::actionQuit();
}
