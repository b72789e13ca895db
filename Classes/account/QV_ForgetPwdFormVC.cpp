// The password screen shared by the reset and the change: the form (init),
// the captcha, the SMS code with its countdown, the field checks, the
// requests and their replies, the notice to my other devices and the
// sign-out after a change. What differs between the named screens is read
// from the variant.

#include "QV_ForgetPwdFormVC.h"

#include "AlertView.h"
#include "AppDelegate.h"
#include "Button.h"
#include "Clock.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_CountryCodeViewController.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "SecureStore.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "UserDefaults.h"
#include "Utf16.h"
#include "ZPDevice.h"
#include "ZPEndpoints.h"
#include "ZPJsonRead.h"
#include "ZPMultipleLogin.h"
#include "ZPNavigation.h"
#include "ZPServer+Account.h"
#include "ZPSessionNotifications.h"
#include "ZPSmsCodeSupport.h"
#include "ZPXMPP.h"

#include <regex>

namespace {

using platform::Color;
using platform::Font;
using platform::Rect;

const Color kForgetPwdSendTitleColor = Color::fromRgb(0x8F9CBB);

size_t forgetPwdCharacters(const std::string& text) { return platform::utf16Length(text); }

void forgetPwdToast(const std::string& text) { AppDelegate::shared().showAlert(text); }

// The "resultMsg" a refused change or reset shows: the one inside the
// reply's data (unless `ownFirst`), else the reply's own, else a text of
// ours.
std::string forgetPwdRefusalText(const nlohmann::json& reply, bool ownFirst = false) {
    const nlohmann::json* data = ownFirst ? nullptr : ZPEntry(reply, "data");
    for (const nlohmann::json* holder : {data, &reply}) {
        if (!holder) continue;
        const std::string text = ZPTextOrEmpty(ZPEntry(*holder, "resultMsg"));
        if (!text.empty()) return text;
    }
    return localized("ZPPassword_NotChanged");
}

} // namespace

QV_ForgetPwdFormVC::QV_ForgetPwdFormVC(QV_ForgetPwdVariant variant) : variant_(variant) {}

QV_ForgetPwdFormVC::~QV_ForgetPwdFormVC() {
    if (timer) timer->invalidate();
    zpsms::cancelCaptchas(this);
    ZPServer::sharedServer().stopConnection(static_cast<ZPServerResult*>(this));
}

std::shared_ptr<QV_ForgetPwdFormVC> QV_ForgetPwdFormVC::self() {
    return std::static_pointer_cast<QV_ForgetPwdFormVC>(shared_from_this());
}

std::weak_ptr<ZPServerResult> QV_ForgetPwdFormVC::asResult() { return self(); }

int64_t QV_ForgetPwdFormVC::identifierKind() const {
    if (variant_.kindSource == QV_ForgetPwdVariant::KindSource::ServerConfiguration) {
        const auto& config = ZPServer::sharedServer().config;
        return config ? ZPInteger(config->regeditPhoneOrName) : 0;
    }
    return entryKind();
}

// ---- the form -------------------------------------------------------------------------------

std::shared_ptr<platform::View> QV_ForgetPwdFormVC::createViewWithOrginY(double y, double width, double height) {
    const auto& style = UIFactory::sharedUIFactory();
    auto card = std::make_shared<platform::View>(Rect(style.globelEdgeInset, y, width, height));
    style.setViewCardStyle(*card);
    card->setBackgroundColor(Color::whiteColor());
    card->setClipsToBounds(true);
    qv_tableBody->addSubview(card);
    return card;
}

void QV_ForgetPwdFormVC::createLineViewWithOrighY(platform::View& card, double y, double width) {
    const auto& style = UIFactory::sharedUIFactory();
    auto line = std::make_shared<platform::View>(Rect(0, y, width, style.cardBorderWithd));
    line->setBackgroundColor(style.globalBgColor);
    card.addSubview(line);
}

void QV_ForgetPwdFormVC::init() {
    const bool modify = modifyMode();
    setTitle(localized(modify ? "ZP_UpdatePassWord" : "ZP_ForgetPassWord"));
    user = QV_ZPUserObject::sharedUserInstance();
    seconds = 0;
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    qv_heightHeader = standardHeaderHeight();
    createHeadAndFoot();
    const auto& style = UIFactory::sharedUIFactory();
    qv_tableBody->setBackgroundColor(style.globalBgColor);
    const double width = qv_tableBody->bounds().width();
    const double cardWidth = width - 2 * style.globelEdgeInset;
    std::weak_ptr<QV_ForgetPwdFormVC> weak = self();

    platform::TextFieldDelegate fieldDelegate;
    fieldDelegate.didEndEditing = [weak](platform::TextField& field) {
        auto s = weak.lock();
        if (s && &field == s->phone.get()) s->getImgCodeImg();
    };
    fieldDelegate.shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return true;
    };

    // Card 1: the identifier, and in reset mode the captcha under it.
    auto card = createViewWithOrginY(kCardGap, cardWidth, modify ? kRowHeight : 2 * kRowHeight);
    buildIdentifierRow(*card, cardWidth, fieldDelegate);
    double y = kCardGap + card->bounds().height() + kCardGap;
    if (!modify) {
        buildCodeRows(*card, cardWidth, width, fieldDelegate);
        y += kRowHeight + kCardGap;
    }

    // Card 3: the passwords.
    auto passwords = createViewWithOrginY(y, cardWidth, (modify ? 3 : 2) * kRowHeight);
    double row = 0;
    if (modify) {
        oldPwd = makePasswordField(*passwords, row, cardWidth, localized("ZP_InputOldPassWord"));
        row += kRowHeight;
    }
    pwd = makePasswordField(*passwords, row, cardWidth, localized("ZP_InputNewPassWord"));
    repeat = makePasswordField(*passwords, row + kRowHeight, cardWidth, localized("ZP_ConfirmNewPassWord"));
    createLineViewWithOrighY(*passwords, kRowHeight, cardWidth);
    if (modify) createLineViewWithOrighY(*passwords, 2 * kRowHeight, cardWidth);

    submitButton = UIFactory::QV_create_QVCommonButton(localized("ZP_UpdatePassWord"), [weak](platform::Control&) {
        if (auto s = weak.lock()) s->submit();
    });
    submitButton->setFrame(
        Rect(style.globelEdgeInset, y + passwords->bounds().height() + 20, cardWidth, kButtonHeight));
    submitButton->titleLabel()->setFont(Font::named("PingFangSC-Medium", 16));
    submitButton->setCornerRadius(style.cardCornerRadius);
    submitButton->setClipsToBounds(true);
    qv_tableBody->addSubview(submitButton);

    if (modify) {
        const std::string prefill = changePrefillText();
        phone->setText(prefill);
        phone->setEnabled(!(variant_.phoneAlwaysDisabledInChange || !prefill.empty()));
    } else if (!phone->text().empty()) {
        getImgCodeImg();
    }
}

void QV_ForgetPwdFormVC::buildIdentifierRow(platform::View& card, double cardWidth,
                                            const platform::TextFieldDelegate& delegate) {
    const int64_t kind = identifierKind();
    const Font regular15 = Font::named("PingFangSC-Regular", 15);
    phone = UIFactory::QV_create_QVTextFieldWith(
        Rect(kFieldInset, 0, cardWidth - variant_.phoneWidthInset, kRowHeight), delegate,
        platform::ReturnKeyType::Next, false, localized(kind == 1 ? "ZP_InputUserAccount" : "ZP_InputPhone"),
        regular15);
    card.addSubview(phone);
    if (kind != 0) return;

    std::weak_ptr<QV_ForgetPwdFormVC> weak = self();
    auto left = std::make_shared<platform::View>(Rect(0, 0, 70, kRowHeight));
    areaCodeBtn = std::make_shared<platform::Button>(Rect(0, 0, 65, kRowHeight));
    areaCodeBtn->setTitle(zpsms::savedAreaCodeTitle());
    areaCodeBtn->titleLabel()->setFont(regular15);
    areaCodeBtn->setTitleColor(Color::fromRgb(0x333333));
    areaCodeBtn->setImage(QV_SkinManage::imageNamed(kAreaArrowImage));
    UIControl_QV_Custom::setCustom_acceptEventInterval(*areaCodeBtn, 1);
    areaCodeBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->areaCodeBtnClick();
    });
    resetBtnEdgeInsets();
    left->addSubview(areaCodeBtn);
    phone->setLeftView(left);
    phone->setLeftViewMode(platform::TextFieldViewMode::Always);
}

void QV_ForgetPwdFormVC::buildCodeRows(platform::View& card, double cardWidth, double width,
                                       const platform::TextFieldDelegate& delegate) {
    const auto& style = UIFactory::sharedUIFactory();
    std::weak_ptr<QV_ForgetPwdFormVC> weak = self();
    const double imgWidth = cardWidth - variant_.imgCodeWidthInset;
    imgCode = UIFactory::QV_create_QVTextFieldWith(Rect(kFieldInset, kRowHeight, imgWidth, kRowHeight), delegate,
                                                   platform::ReturnKeyType::Next, false, localized("ZP_inputImgCode"),
                                                   Font::named("PingFangSC-Regular", 15));
    card.addSubview(imgCode);
    graphicButton = std::make_shared<platform::Button>(
        Rect(kFieldInset + imgWidth + 12, kRowHeight + (kRowHeight - 35) / 2, 70, 35));
    graphicButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->refreshGraphicAction();
    });
    card.addSubview(graphicButton);
    createLineViewWithOrighY(card, kRowHeight, cardWidth);

    // Card 2: the SMS code, with the send button beside it.
    const double y = kCardGap + 2 * kRowHeight + kCardGap;
    auto codeCard = createViewWithOrginY(y, width - 2 * style.globelEdgeInset - kSendButtonWidth - kSendButtonGap,
                                         kRowHeight);
    code = std::make_shared<platform::TextField>(
        Rect(kFieldInset, 0, codeCard->bounds().width() - variant_.codeWidthInset, kRowHeight));
    code->delegate() = delegate;
    code->setKeyboardType(variant_.codeKeyboard);
    code->setReturnKeyType(platform::ReturnKeyType::Done);
    code->setEnablesReturnKeyAutomatically(true);
    code->setFont(Font::systemFont(16));
    code->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    code->setPlaceholder(localized("ZP_InputMessageCode"));
    codeCard->addSubview(code);

    send = UIFactory::QV_create_QVButtonWithTitleTitleFontTitleColorNormalHighlight(
        localized("GET_VERIFICATION_CODE"), Font::named("PingFangSC-Medium", 15), kForgetPwdSendTitleColor,
        std::nullopt, std::nullopt);
    send->setFrame(Rect(width - style.globelEdgeInset - kSendButtonWidth, y, kSendButtonWidth, kRowHeight));
    send->setBackgroundColor(Color::whiteColor());
    send->setCornerRadius(style.cardCornerRadius);
    send->setBorderColor(style.cardBorderColor);
    send->setBorderWidth(style.cardBorderWithd);
    send->setClipsToBounds(true);
    send->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->sendSMS();
    });
    qv_tableBody->addSubview(send);
}

std::shared_ptr<platform::TextField> QV_ForgetPwdFormVC::makePasswordField(platform::View& card, double y,
                                                                           double width,
                                                                           const std::string& placeholder) {
    auto field = std::make_shared<platform::TextField>(Rect(kFieldInset, y, width - 2 * kFieldInset, kRowHeight));
    field->setSecureTextEntry(true);
    field->setReturnKeyType(platform::ReturnKeyType::Done);
    field->setEnablesReturnKeyAutomatically(true);
    field->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    field->setFont(Font::named("PingFangSC-Regular", 15));
    field->setPlaceholder(placeholder);
    field->delegate().shouldReturn = [](platform::TextField& f) {
        f.resignFirstResponder();
        return true;
    };
    card.addSubview(field);
    return field;
}

std::string QV_ForgetPwdFormVC::changePrefillText() const {
    const auto& me = ZPServer::sharedServer().myself;
    if (variant_.changePrefill == QV_ForgetPwdVariant::ChangePrefill::AccountOrTelephone) {
        const int64_t kind = identifierKind();
        if (!me) return {};
        if (kind == 1) return ZPIsMissing(me->account) ? std::string() : ZPTextOrEmpty(&me->account);
        if (kind == 0) return me->telephone;
        return {};
    }
    auto& defaults = platform::UserDefaults::standard();
    const auto& config = ZPServer::sharedServer().config;
    if (config && config->lastLoginType().value_or(0) == 1) return defaults.string("myUserLoginName").value_or("");
    if (!me) return {};
    const auto saved = defaults.string("myUserAreacode");
    const std::string prefix = saved && !ZPIsMissing(saved) ? *saved : "86";
    const std::string& telephone = me->telephone;
    if (!prefix.empty() && telephone.rfind(prefix, 0) == 0) return telephone.substr(prefix.size());
    return telephone;
}

void QV_ForgetPwdFormVC::resetBtnEdgeInsets() {
    if (areaCodeBtn) zpsms::placeTitleBeforeImage(*areaCodeBtn);
}

std::string QV_ForgetPwdFormVC::areaCodeDigits() const {
    return areaCodeBtn ? zpsms::callingCodeDigits(areaCodeBtn->title()) : std::string();
}

// ---- calling code -------------------------------------------------------------------------

void QV_ForgetPwdFormVC::areaCodeBtnClick() {
    endEditingInKeyWindow();
    auto picker = std::make_shared<QV_CountryCodeViewController>();
    picker->qv_telAreaDelegate = self();
    picker->qv_didSelect = &QV_ForgetPwdFormVC::didSelectTelArea;
    if (auto nav = AppDelegate::shared().navigation) nav->pushViewController(picker, true);
}

void QV_ForgetPwdFormVC::didSelectTelArea(const std::string& chosen) {
    if (!areaCodeBtn) return;
    areaCodeBtn->setTitle("+" + zpsms::callingCodeDigits(chosen));
    resetBtnEdgeInsets();
}

bool QV_ForgetPwdFormVC::isMobileNumber(const std::string& number) {
    if (phone->text().empty()) {
        auto alert = platform::AlertView::make(localized("ZP_Tip"), localized("ZP_InputPhone"), {},
                                               localized("ZP_Confirm"), {});
        alert->show();
        return false;
    }
    if (!areaCodeBtn || areaCodeBtn->title() != "+86") return true;
    static const std::regex mobile(kMobilePattern);
    if (std::regex_match(number, mobile)) return true;
    forgetPwdToast(localized(variant_.phoneCheckKey));
    return false;
}

// ---- captcha ----------------------------------------------------------------------------------

void QV_ForgetPwdFormVC::getImgCodeImg() {
    if (!phone || phone->text().empty() || !graphicButton) return;
    const auto url = ZPServer::sharedServer().accounts().getImgCode(phone->text(), areaCodeDigits());
    if (!url) return;
    std::weak_ptr<QV_ForgetPwdFormVC> weak = self();
    zpsms::loadCaptcha(*url, this, [weak](const zpsms::CaptchaResult& result) {
        auto s = weak.lock();
        if (!s) return;
        if (!result.error.empty())
            forgetPwdToast(result.error);
        else if (result.image)
            s->graphicButton->setImage(result.image);
        else
            forgetPwdToast(localized("ZP_ImageCodeFailed"));
    });
}

// ---- the SMS code -------------------------------------------------------------------------

void QV_ForgetPwdFormVC::sendSMS() {
    if (!send) return;
    for (const auto& field : {phone, imgCode, code}) field->resignFirstResponder();
    send->setEnabled(false);
    // The number goes to the server with the code request: it must be one.
    const int64_t kind = identifierKind();
    if (kind == 0 && !isMobileNumber(phone->text())) {
        send->setEnabled(true);
        return;
    }
    if (phone->text().empty()) {
        forgetPwdToast(localized(kind == 1 ? "ZP_InputUserAccount" : "ZP_InputPhone"));
        send->setEnabled(true);
        return;
    }
    if (forgetPwdCharacters(imgCode->text()) < kShortestCaptcha) {
        forgetPwdToast(localized("ZP_inputImgCode"));
        send->setEnabled(true);
        return;
    }
    onSend();
}

void QV_ForgetPwdFormVC::onSend() {
    if (send->isSelected()) {
        send->setEnabled(true);
        return;
    }
    if (wait) wait->start();
    const std::string digits = areaCodeDigits();
    if (user) user->areaCode = digits;
    ZPServer::sharedServer().accounts().QV_sendSMSCodeWithTel(phone->text(), digits, false, imgCode->text(),
                                                              asResult());
}

void QV_ForgetPwdFormVC::showTime() {
    --seconds;
    zpsms::showCountdownSeconds(*send, seconds);
    if (seconds > 0) return;
    zpsms::endCountdown(*send, Color::whiteColor(), timer);
    seconds = zpsms::kCountdownSeconds;
}

void QV_ForgetPwdFormVC::stopCountdown() {
    if (timer) timer->invalidate();
    timer.reset();
}

// ---- submitting -----------------------------------------------------------------------------

std::optional<std::string> QV_ForgetPwdFormVC::fieldCheckFailure() const {
    const bool modify = modifyMode();
    if (phone->text().empty()) return localized(identifierKind() == 1 ? "ZP_InputUserAccount" : "ZP_InputPhone");
    if (!modify && forgetPwdCharacters(code->text()) < kShortestSmsCode) return localized("ZP_InputMessageCode");
    if ((modify && oldPwd->text().empty()) || pwd->text().empty()) return localized("ZP_InputPassWord");
    if (repeat->text().empty()) return localized("ZP_ConfirmPassWord");
    if (pwd->text() != repeat->text()) return localized("ZP_PasswordFiled");
    if (modify && pwd->text() == oldPwd->text()) return localized("ZP_PasswordOriginal");
    return std::nullopt;
}

void QV_ForgetPwdFormVC::submit() {
    // One tap a second, whatever comes of it.
    submitButton->setEnabled(false);
    std::weak_ptr<platform::Button> button = submitButton;
    platform::RunLoop::main().postAfter(kSubmitPause, [button] {
        if (auto b = button.lock()) b->setEnabled(true);
    });

    if (const auto failure = fieldCheckFailure()) {
        forgetPwdToast(*failure);
        return;
    }
    endEditingInKeyWindow();
    if (identifierKind() == 0 && !isMobileNumber(phone->text())) return;
    if (modifyMode()) {
        sendChange();
        return;
    }
    // A returned code must match; without one the server decides.
    if (smsCode && code->text() != *smsCode) {
        forgetPwdToast(localized(variant_.wrongCodeKey));
        return;
    }
    sendReset();
}

void QV_ForgetPwdFormVC::sendChange() {
    if (wait) wait->start();
    ZPServer::sharedServer().accounts().QV_updatePwd(phone->text(), areaCodeDigits(), oldPwd->text(),
                                                     pwd->text(), asResult());
}

void QV_ForgetPwdFormVC::sendReset() {
    if (wait) wait->start();
    auto& server = ZPServer::sharedServer();
    if (variant_.resetSendsRegisterType)
        server.accounts().resetPwd(phone->text(), areaCodeDigits(), code->text(), pwd->text(),
                                   static_cast<int>(identifierKind()), asResult());
    else
        server.accounts().QV_resetPwd(phone->text(), areaCodeDigits(), code->text(), pwd->text(), asResult());
}

void QV_ForgetPwdFormVC::succeeded() {
    forgetPwdToast(localized("ZP_UpdatePassWordOK"));
    const bool modify = modifyMode();
    // A reset (signed out) keeps nothing on the device; a change keeps the
    // new digest until the sign-out below takes it.
    if (modify) {
        const std::string digest = zpsms::passwordDigest(pwd->text()).value_or(std::string());
        if (auto& me = ZPServer::sharedServer().myself) me->password = digest;
        platform::SecureStore::app().set("myUserPassword", digest);
        platform::SecureStore::shared().set("myShareExtensionPassword", digest);
    }
    if (variant_.sendsProfileChangedNotice) updateUserInfoSentToServer();
    auto keep = self();
    actionQuit();
    if (modify) relogin();
}

void QV_ForgetPwdFormVC::updateUserInfoSentToServer() {
    auto& server = ZPServer::sharedServer();
    const auto& me = server.myself;
    if (!server.isLogin || !me || me->userId.empty()) {
        ZPLOG_INFO("reset and change screen: nobody is signed in; no profile notice for other devices");
        return;
    }
    const auto& devices = ZPMultipleLogin::sharedInstance()->deviceArr();
    if (!devices) return;
    // Copied first: sending may touch the list.
    const auto targets = *devices;
    for (const auto& device : targets) {
        if (!device || ZPInteger(device->isOnLine) != 1) continue;
        auto notice = std::make_shared<QV_ZPMessageObject>();
        notice->setTimeSend(platform::wallNow());
        notice->fromUserId = me->userId;
        notice->fromUserName = me->userNickname;
        notice->isGroup = false;
        notice->type = QV_ZPMessageObject::kTypeUserProfileChanged;
        // "<me>_<kind>": my own account, to that device's resource.
        notice->toUserId = device->userId;
        ZPXMPP::sharedInstance().sendMessage(notice, std::nullopt);
    }
}

void QV_ForgetPwdFormVC::relogin() {
    auto& server = ZPServer::sharedServer();
    server.clearLoginCredentials();
    // Signed out: a late refusal of the old token raises no expiry alert.
    server.isLogin = false;
    platform::NotificationCenter::defaultCenter().post(zpsession::kSystemLogoutNotification);
    ZPXMPP::sharedInstance().logout();
    auto& app = AppDelegate::shared();
    if (app.mainVc) {
        if (app.mainVc->isViewLoaded()) app.mainVc->view()->removeFromSuperview();
        app.mainVc.reset();
    }
    doQuit();
    app.showLoginUIPushEntering();
    if (wait) wait->stop();
    if (app.meetingObject) app.meetingObject->QV_stopMeeting();
}

// ---- results ------------------------------------------------------------------------------

void QV_ForgetPwdFormVC::QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>&) {
    if (wait) wait->stop();
}

void QV_ForgetPwdFormVC::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                     const nlohmann::json& dict, const nlohmann::json&) {
    if (wait) wait->stop();
    if (!aDownload) return;
    const std::string& action = aDownload->action;
    if (action == zpendpoints::kBasicRandcodeSendSms) {
        const auto returned = ZPIdText(ZPEntry(dict, "code"));
        smsCode = returned && !returned->empty() ? returned : std::nullopt;
        seconds = zpsms::kCountdownSeconds;
        zpsms::beginCountdown(*send, Color::whiteColor(), timer, self(), &QV_ForgetPwdFormVC::showTime);
    } else if (action == zpendpoints::kUserPasswordUpdate || action == zpendpoints::kUserPasswordReset) {
        succeeded();
    }
}

int QV_ForgetPwdFormVC::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                    const nlohmann::json& dict) {
    if (wait) wait->stop();
    const std::string action = aDownload ? aDownload->action : std::string();
    if (action == zpendpoints::kBasicRandcodeSendSms) {
        send->setTitle(localized("ZP_SendAngin"));
        send->setEnabled(true);
        return variant_.smsFailureShowsServerMessage ? 1 : 0;
    }
    if (action == zpendpoints::kUserPasswordUpdate) {
        forgetPwdToast(forgetPwdRefusalText(dict));
        return 0;
    }
    if (action == zpendpoints::kUserPasswordReset && !variant_.resetFailureShowsServerMessage) {
        // The data's message when the reply's code says so, else the reply's.
        const bool fromData = ZPInteger(ZPValueIn(dict, "resultCode")) != 0;
        forgetPwdToast(forgetPwdRefusalText(dict, !fromData));
        return 0;
    }
    return 1;
}

int QV_ForgetPwdFormVC::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                    const ZPConnectionError& error) {
    if (wait) wait->stop();
    ZPLOG_INFO("reset and change screen: {} did not connect: {}", aDownload ? aDownload->action : std::string(),
               error.localizedDescription);
    if (send) send->setEnabled(true);
    return 1;
}

void QV_ForgetPwdFormVC::actionQuit() {
    stopCountdown();
    zpsms::cancelCaptchas(this);
    TGBaseViewController::actionQuit();
}
