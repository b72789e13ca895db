// The SMS sign-in screen: the form, the captcha, the code request with its
// countdown and the sign-in with the typed code.

#include "QV_SMSLogin_QVViewController.h"

#include "AppDelegate.h"
#include "Button.h"
#include "Log.h"
#include "QV_CountryCodeViewController.h"
#include "QV_SkinManage.h"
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
#include "ZPAccountLogin.h"
#include "ZPEndpoints.h"
#include "ZPNavigation.h"
#include "ZPServer+Account.h"
#include "ZPSmsCodeSupport.h"


namespace {

using platform::Color;
using platform::Font;
using platform::Rect;

const Color kSmsLoginSendTitleColor = Color::fromRgb(0x8F9CBB);
const Color kSmsLoginButtonColor = Color::fromRgb(0xEF3C34);

// The configuration's registration kind as an integer (absent: 0).
int64_t smsLoginRegisterKind() {
    const auto& config = ZPServer::sharedServer().config;
    return config ? ZPInteger(config->regeditPhoneOrName) : 0;
}

size_t smsLoginCharacters(const std::string& text) { return platform::utf16Length(text); }

} // namespace

QV_SMSLogin_QVViewController::QV_SMSLogin_QVViewController() = default;

QV_SMSLogin_QVViewController::~QV_SMSLogin_QVViewController() {
    if (qv_timer) qv_timer->invalidate();
    zpsms::cancelCaptchas(this);
    ZPServer::sharedServer().stopConnection(static_cast<ZPServerResult*>(this));
}

std::weak_ptr<ZPServerResult> QV_SMSLogin_QVViewController::asResult() {
    return std::static_pointer_cast<QV_SMSLogin_QVViewController>(shared_from_this());
}

void QV_SMSLogin_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    qv_heightHeader = standardHeaderHeight();
    setTitle(kTitle);
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    createContentView();
}

std::shared_ptr<platform::View> QV_SMSLogin_QVViewController::createViewWithOrginY(double y, double width,
                                                                                   double height) {
    auto card = std::make_shared<platform::View>(Rect(UIFactory::sharedUIFactory().globelEdgeInset, y, width, height));
    UIFactory::sharedUIFactory().setViewCardStyle(*card);
    card->setBackgroundColor(Color::whiteColor());
    qv_tableBody->addSubview(card);
    return card;
}

void QV_SMSLogin_QVViewController::createLineViewWithOrighY(platform::View& card, double y, double width) {
    const auto& style = UIFactory::sharedUIFactory();
    auto line = std::make_shared<platform::View>(Rect(0, y, width, style.cardBorderWithd));
    line->setBackgroundColor(style.globalBgColor);
    card.addSubview(line);
}

void QV_SMSLogin_QVViewController::createContentView() {
    const auto& style = UIFactory::sharedUIFactory();
    const double inset = style.globelEdgeInset;
    const double width = qv_tableBody->bounds().width();
    std::weak_ptr<QV_SMSLogin_QVViewController> weak =
        std::static_pointer_cast<QV_SMSLogin_QVViewController>(shared_from_this());
    const Font regular15 = Font::named("PingFangSC-Regular", 15);

    platform::TextFieldDelegate fieldDelegate;
    fieldDelegate.didEndEditing = [weak](platform::TextField& field) {
        auto self = weak.lock();
        if (self && &field == self->qv_phone.get()) self->getImgCodeImg();
    };
    fieldDelegate.shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return true;
    };

    // Card 1: the number with its calling code, then the captcha.
    const double cardWidth = width - 2 * inset;
    auto card = createViewWithOrginY(12, cardWidth, 110);
    qv_phone = UIFactory::QV_create_QVTextFieldWith(Rect(16, 0, cardWidth - 28, 55), fieldDelegate,
                                                     platform::ReturnKeyType::Next, false, localized("ZP_InputPhone"),
                                                     regular15);
    qv_phone->setKeyboardType(platform::KeyboardType::NumberPad);
    auto left = std::make_shared<platform::View>(Rect(0, 0, 70, 55));
    qv_areaCodeBtn = std::make_shared<platform::Button>(Rect(0, 0, 65, 55));
    qv_areaCodeBtn->setTitle(zpsms::savedAreaCodeTitle());
    qv_areaCodeBtn->titleLabel()->setFont(regular15);
    qv_areaCodeBtn->setTitleColor(Color::white(0.2));
    qv_areaCodeBtn->setImage(QV_SkinManage::imageNamed(kAreaArrowImage));
    resetBtnEdgeInsets();
    UIControl_QV_Custom::setCustom_acceptEventInterval(*qv_areaCodeBtn, 1);
    qv_areaCodeBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->areaCodeBtnClick();
    });
    left->addSubview(qv_areaCodeBtn);
    qv_phone->setLeftView(left);
    qv_phone->setLeftViewMode(platform::TextFieldViewMode::Always);
    card->addSubview(qv_phone);

    qv_imgCode = UIFactory::QV_create_QVTextFieldWith(Rect(16, 55, cardWidth - 104, 55), fieldDelegate,
                                                       platform::ReturnKeyType::Next, false,
                                                       localized("ZP_inputImgCode"), regular15);
    card->addSubview(qv_imgCode);
    qv_graphicButton = std::make_shared<platform::Button>(Rect(16 + cardWidth - 104 + 12, 55 + (55 - 35) / 2.0, 70, 35));
    qv_graphicButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->refreshGraphicAction();
    });
    card->addSubview(qv_graphicButton);
    createLineViewWithOrighY(*card, 55, cardWidth);

    // Card 2: the SMS code, with the send button beside it.
    const double codeY = 12 + 110 + 12;
    auto codeCard = createViewWithOrginY(codeY, width - 2 * inset - 125, 55);
    qv_code = std::make_shared<platform::TextField>(Rect(16, 0, codeCard->bounds().width(), 55));
    qv_code->delegate() = fieldDelegate;
    qv_code->setReturnKeyType(platform::ReturnKeyType::Done);
    qv_code->setEnablesReturnKeyAutomatically(true);
    qv_code->setFont(Font::systemFont(16));
    qv_code->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    qv_code->setPlaceholder(localized("ZP_InputMessageCode"));
    codeCard->addSubview(qv_code);

    qv_send = UIFactory::QV_create_QVButtonWithTitleTitleFontTitleColorNormalHighlight(
        localized("ZP_Send"), Font::named("PingFangSC-Medium", 15), kSmsLoginSendTitleColor, std::nullopt,
        std::nullopt);
    qv_send->setBackgroundColor(Color::whiteColor());
    qv_send->setFrame(Rect(width - inset - 115, codeY, 115, 55));
    qv_send->setCornerRadius(style.cardCornerRadius);
    qv_send->setBorderColor(style.cardBorderColor);
    qv_send->setBorderWidth(style.cardBorderWithd);
    qv_send->setClipsToBounds(true);
    qv_send->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->sendSMS();
    });
    qv_tableBody->addSubview(qv_send);

    qv_loginButton = std::make_shared<platform::Button>(Rect(inset, codeY + 55 + 20, width - 2 * inset, 44));
    qv_loginButton->setTitle(kLoginTitle);
    qv_loginButton->setTitleColor(Color::whiteColor());
    qv_loginButton->setBackgroundColor(kSmsLoginButtonColor);
    qv_loginButton->titleLabel()->setFont(Font::named("PingFangSC-Medium", 16));
    qv_loginButton->setCornerRadius(style.cardCornerRadius);
    qv_loginButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->loginMethod();
    });
    qv_tableBody->addSubview(qv_loginButton);
}

void QV_SMSLogin_QVViewController::resetBtnEdgeInsets() {
    if (qv_areaCodeBtn) zpsms::placeTitleBeforeImage(*qv_areaCodeBtn);
}

std::string QV_SMSLogin_QVViewController::areaCodeDigits() const {
    return qv_areaCodeBtn ? zpsms::callingCodeDigits(qv_areaCodeBtn->title()) : std::string("86");
}

// ---- calling code -------------------------------------------------------------------------

void QV_SMSLogin_QVViewController::areaCodeBtnClick() {
    auto picker = std::make_shared<QV_CountryCodeViewController>();
    picker->qv_telAreaDelegate = std::static_pointer_cast<QV_SMSLogin_QVViewController>(shared_from_this());
    picker->qv_didSelect = &QV_SMSLogin_QVViewController::didSelectTelArea;
    if (auto nav = AppDelegate::shared().navigation) nav->pushViewController(picker, true);
}

void QV_SMSLogin_QVViewController::didSelectTelArea(const std::string& code) {
    if (!qv_areaCodeBtn) return;
    qv_areaCodeBtn->setTitle("+" + zpsms::callingCodeDigits(code));
    resetBtnEdgeInsets();
}

// ---- captcha ----------------------------------------------------------------------------------

void QV_SMSLogin_QVViewController::refreshGraphicAction() { getImgCodeImg(); }

void QV_SMSLogin_QVViewController::getImgCodeImg() {
    if (!qv_phone || qv_phone->text().empty()) return;
    const auto url = ZPServer::sharedServer().accounts().getImgCode(qv_phone->text(), areaCodeDigits());
    if (!url) return;
    std::weak_ptr<QV_SMSLogin_QVViewController> weak =
        std::static_pointer_cast<QV_SMSLogin_QVViewController>(shared_from_this());
    zpsms::loadCaptcha(*url, this, [weak](const zpsms::CaptchaResult& result) {
        auto self = weak.lock();
        if (!self) return;
        if (!result.error.empty())
            AppDelegate::shared().showAlert(result.error);
        else if (result.image)
            self->qv_graphicButton->setImage(result.image);
        else
            AppDelegate::shared().showAlert(localized("ZP_ImageCodeFailed"));
    });
}

// ---- the SMS code -------------------------------------------------------------------------

void QV_SMSLogin_QVViewController::sendSMS() {
    for (const auto& field : {qv_phone, qv_imgCode, qv_code})
        if (field) field->resignFirstResponder();
    qv_send->setEnabled(false);
    if (smsLoginCharacters(qv_imgCode->text()) > kShortestCaptcha) {
        onSend();
        return;
    }
    AppDelegate::shared().showAlert(localized("ZP_inputImgCode"));
    qv_send->setEnabled(true);
}

void QV_SMSLogin_QVViewController::onSend() {
    if (qv_send->isSelected()) {
        // A countdown runs: no new code, and the button stays usable.
        qv_send->setEnabled(true);
        return;
    }
    if (qv_phone->text().empty()) {
        // The client sends nothing without a number; say so rather than
        // leave the button waiting for a reply that never comes.
        AppDelegate::shared().showAlert(localized("ZP_InputPhone"));
        qv_send->setEnabled(true);
        return;
    }
    if (wait) wait->start();
    const std::string digits = areaCodeDigits();
    if (qv_user) qv_user->areaCode = digits;
    ZPServer::sharedServer().accounts().QV_sendSMSCodeWithTel(qv_phone->text(), digits, false,
                                                              qv_imgCode->text(), asResult());
}

void QV_SMSLogin_QVViewController::showTime() {
    --qv_seconds;
    zpsms::showCountdownSeconds(*qv_send, qv_seconds);
    if (qv_seconds > 0) return;
    zpsms::endCountdown(*qv_send, Color::whiteColor(), qv_timer);
    qv_seconds = zpsms::kCountdownSeconds;
}

void QV_SMSLogin_QVViewController::stopCountdown() {
    if (qv_timer) qv_timer->invalidate();
    qv_timer.reset();
}

// ---- signing in -----------------------------------------------------------------------------

void QV_SMSLogin_QVViewController::loginMethod() {
    if (qv_phone->text().empty()) {
        AppDelegate::shared().showAlert(localized(smsLoginRegisterKind() == 1 ? "ZP_InputUserAccount" : "ZP_InputPhone"));
        return;
    }
    endEditingInKeyWindow();
    if (qv_user) {
        qv_user->verificationCode = qv_code->text();
        qv_user->telephone = qv_phone->text();
        qv_user->areaCode = areaCodeDigits();
    }
    // The record the sign-in goes out with: the opener's, or one of its own.
    loggingIn_ = qv_user ? qv_user : std::make_shared<QV_ZPUserObject>();
    loggingIn_->verificationCode = qv_code->text();
    loggingIn_->telephone = qv_phone->text();
    loggingIn_->phone = qv_phone->text();
    loggingIn_->areaCode = areaCodeDigits();
    loginPending_ = true;
    if (wait) wait->start(localized("ZP_Logining"));
    ZPServer::sharedServer().getSetting(asResult());
}

void QV_SMSLogin_QVViewController::actionConfig() {
    qv_myToken = platform::SecureStore::app().get("myToken");
    const bool account = smsLoginRegisterKind() == 1;
    qv_areaCodeBtn->setHidden(account);
    qv_phone->setKeyboardType(account ? platform::KeyboardType::Default : platform::KeyboardType::NumberPad);
    qv_phone->setPlaceholder(localized(account ? "ZP_InputUserAccount" : "ZP_InputPhone"));
    const auto& config = ZPServer::sharedServer().config;
    if (config && ZPInteger(config->isOpenPositionService) == 0) {
        qv_isFirstLocation = true;
        qv_location = std::make_shared<QV_ZPLocation>();
        qv_location->delegate = std::static_pointer_cast<QV_SMSLogin_QVViewController>(shared_from_this());
        ZPServer::sharedServer().location = qv_location;
        ZPServer::sharedServer().locate();
    }
}

void QV_SMSLogin_QVViewController::sendCodeLogin() {
    if (!loggingIn_) return;
    const int kind = smsLoginRegisterKind() == 1 ? 1 : 0;
    if (kind == 1) loggingIn_->account = loggingIn_->telephone;
    auto& server = ZPServer::sharedServer();
    server.isLogin = false;
    if (wait) wait->start(localized("ZP_Logining"));
    server.login(*loggingIn_, kind, asResult());
}

// ---- results ------------------------------------------------------------------------------

void QV_SMSLogin_QVViewController::QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>& aDownload) {
    // The code request and the configuration fetch close the indicator as
    // soon as they are queued; the sign-in keeps it until its reply.
    if (!aDownload || aDownload->action != zpendpoints::kUserLogin)
        if (wait) wait->stop();
}

void QV_SMSLogin_QVViewController::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                               const nlohmann::json& dict, const nlohmann::json&) {
    if (wait) wait->stop();
    if (!aDownload) return;
    const std::string& action = aDownload->action;
    if (action == zpendpoints::kBasicRandcodeSendSms) {
        qv_seconds = zpsms::kCountdownSeconds;
        zpsms::beginCountdown(*qv_send, Color::whiteColor(), qv_timer,
                              std::static_pointer_cast<QV_SMSLogin_QVViewController>(shared_from_this()),
                              &QV_SMSLogin_QVViewController::showTime);
    } else if (action == zpendpoints::kConfig) {
        if (auto& config = ZPServer::sharedServer().config) config->didReceive(dict);
        actionConfig();
        if (loginPending_) {
            loginPending_ = false;
            sendCodeLogin();
        }
    } else if (action == zpendpoints::kUserLogin) {
        auto user = std::move(loggingIn_);
        std::weak_ptr<QV_SMSLogin_QVViewController> weak =
            std::static_pointer_cast<QV_SMSLogin_QVViewController>(shared_from_this());
        zpaccount::completeUserLogin(dict, user, smsLoginRegisterKind() == 1 ? 1 : 0, [weak] {
            if (auto self = weak.lock()) self->actionQuit();
        });
    }
}

int QV_SMSLogin_QVViewController::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                              const nlohmann::json&) {
    if (wait) wait->stop();
    if (aDownload && aDownload->action == zpendpoints::kBasicRandcodeSendSms) {
        qv_send->setTitle(localized("ZP_SendAngin"));
        qv_send->setEnabled(true);
    }
    if (aDownload && aDownload->action == zpendpoints::kConfig) loginPending_ = false;
    return 1;
}

int QV_SMSLogin_QVViewController::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                              const ZPConnectionError& error) {
    if (wait) wait->stop();
    ZPLOG_INFO("sms sign-in: {} did not connect: {}", aDownload ? aDownload->action : std::string(),
               error.localizedDescription);
    if (aDownload && aDownload->action == zpendpoints::kConfig) loginPending_ = false;
    qv_send->setEnabled(true);
    return 1;
}

void QV_SMSLogin_QVViewController::actionQuit() {
    stopCountdown();
    zpsms::cancelCaptchas(this);
    TGBaseViewController::actionQuit();
}
