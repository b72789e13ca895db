// The SMS sign-in screen: the form, the captcha, the code request with its
// countdown and the sign-in with the typed code.

#include "QV_SMSLogin_QVViewController.h"

#include "Button.h"
#include "AppDelegateHooks.h"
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
#include "ZPAccountLogin.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPServer+Account.h"
#include "ZPSmsCodeSupport.h"


namespace {

using platform::Color;
using platform::Font;
using platform::Rect;

const Color kSmsLoginButtonColor = ZPHouseStyle::kHouseRed;

// The configuration's registration kind as an integer (absent: 0).
int64_t smsLoginRegisterKind() {
    // A missing configuration gives 0. The screen tests the result against 1 (sign-in with an
    // account name) and treats every other value as sign-in with a phone number.
    const auto& config = ZPServer::sharedServer().config;
    return config ? ZPInteger(config->regeditPhoneOrName) : 0;
}

} // namespace

QV_SMSLogin_QVViewController::QV_SMSLogin_QVViewController() : TGBaseViewController(kScreenDefaults) {}

QV_SMSLogin_QVViewController::~QV_SMSLogin_QVViewController() = default;

void QV_SMSLogin_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    setTitle(localized(kTitle));
    // The head and foot come first because createContentView takes its measurements from
    // qv_tableBody, which has to exist with its final width by then.
    createHeadAndFoot();
    createContentView();
}

std::shared_ptr<platform::View> QV_SMSLogin_QVViewController::createViewWithOrginY(double y, double width,
                                                                                   double height) {
    // The card sits at the edge inset in qv_tableBody's coordinates, so the caller must already
    // have taken both insets off the width. Fields added to the returned card use the card's own
    // coordinates, starting at 0.
    auto card = std::make_shared<platform::View>(Rect(UIFactory::sharedUIFactory().globelEdgeInset, y, width, height));
    UIFactory::sharedUIFactory().setViewCardStyle(*card);
    card->setBackgroundColor(Color::whiteColor());
    qv_tableBody->addSubview(card);
    return card;
}

void QV_SMSLogin_QVViewController::createContentView() {
    const auto& style = UIFactory::sharedUIFactory();
    const double inset = style.globelEdgeInset;
    const double width = qv_tableBody->bounds().width();
    // The screen owns the controls through sms and qv_loginButton, and the controls own their
    // handlers. A strong pointer in a handler would close that circle and keep the screen alive,
    // so each handler locks this weak one. shared_from_this also needs the screen to be held by a
    // shared_ptr already.
    std::weak_ptr<QV_SMSLogin_QVViewController> weak =
        std::static_pointer_cast<QV_SMSLogin_QVViewController>(shared_from_this());
    const Font regular15 = Font::named("PingFangSC-Regular", 15);

    platform::TextFieldDelegate fieldDelegate;
    // All three fields share this delegate, so the address tells which one was left. Leaving the
    // phone field loads a captcha for the number just typed; leaving the captcha or code field
    // loads nothing.
    fieldDelegate.didEndEditing = [weak](platform::TextField& field) {
        auto self = weak.lock();
        if (self && &field == self->sms.phone.get()) self->getImgCodeImg();
    };
    fieldDelegate.shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return true;
    };

    // Card 1: the number with its calling code, then the captcha.
    const double cardWidth = width - 2 * inset;
    // The height of 110 is two rows of 55: the phone field at y 0 and the captcha at y 55, with
    // the separator between them.
    auto card = createViewWithOrginY(12, cardWidth, 110);
    sms.phone = UIFactory::QV_create_QVTextFieldWith(Rect(16, 0, cardWidth - 28, 55), fieldDelegate,
                                                     platform::ReturnKeyType::Next, false, localized("ZP_InputPhone"),
                                                     regular15);
    sms.phone->setKeyboardType(platform::KeyboardType::NumberPad);
    // The holder is 70 wide and the button 65, which leaves 5 points between the calling code and
    // the typed number.
    auto left = std::make_shared<platform::View>(Rect(0, 0, 70, 55));
    sms.areaCodeBtn = std::make_shared<platform::Button>(Rect(0, 0, 65, 55));
    sms.areaCodeBtn->setTitle(zpsms::savedAreaCodeTitle());
    sms.areaCodeBtn->titleLabel()->setFont(regular15);
    sms.areaCodeBtn->setTitleColor(Color::white(0.2));
    sms.areaCodeBtn->setImage(QV_SkinManage::imageNamed(kAreaArrowImage));
    // Called once title, font and image are set, because the arrangement concerns the title and
    // the image together.
    resetBtnEdgeInsets();
    UIControl_QV_Custom::setCustom_acceptEventInterval(*sms.areaCodeBtn, 1);
    sms.areaCodeBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->areaCodeBtnClick();
    });
    left->addSubview(sms.areaCodeBtn);
    sms.phone->setLeftView(left);
    sms.phone->setLeftViewMode(platform::TextFieldViewMode::Always);
    card->addSubview(sms.phone);

    sms.imgCode = UIFactory::QV_create_QVTextFieldWith(Rect(16, 55, cardWidth - 104, 55), fieldDelegate,
                                                       platform::ReturnKeyType::Next, false,
                                                       localized("ZP_inputImgCode"), regular15);
    card->addSubview(sms.imgCode);
    // The button starts 12 points after the captcha field and is centred in the second row. With a
    // card width of 351 the field covers x 16 to 263 and the button 275 to 345; vertically it runs
    // from 65 to 100 within the row from 55 to 110.
    sms.graphicButton = std::make_shared<platform::Button>(Rect(16 + cardWidth - 104 + 12, 55 + (55 - 35) / 2.0, 70, 35));
    sms.graphicButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->refreshGraphicAction();
    });
    card->addSubview(sms.graphicButton);
    ZPSmsCodeForm::addSeparator(*card, 55, cardWidth);

    // Card 2: the SMS code, with the send button beside it.
    const double codeY = 12 + 110 + 12;
    // The 125 taken off the width are the send button's 115 and a gap of 10. The button is added
    // to qv_tableBody rather than to this card, so its frame below is in body coordinates.
    auto codeCard = createViewWithOrginY(codeY, width - 2 * inset - 125, 55);
    sms.code = ZPSmsCodeForm::makeCodeField(Rect(16, 0, codeCard->bounds().width(), 55), fieldDelegate,
                                            Font::systemFont(16), localized("ZP_InputMessageCode"));
    codeCard->addSubview(sms.code);

    sms.send = ZPSmsCodeForm::makeSendButton(localized("ZP_Send"), Rect(width - inset - 115, codeY, 115, 55),
                                             Color::whiteColor(), [weak](platform::Control&) {
                                                 if (auto self = weak.lock()) self->sendSMS();
                                             });
    qv_tableBody->addSubview(sms.send);

    qv_loginButton = std::make_shared<platform::Button>(Rect(inset, codeY + 55 + 20, width - 2 * inset, 44));
    qv_loginButton->setTitle(localized(kLoginTitle));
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
    if (sms.areaCodeBtn) zpsms::placeTitleBeforeImage(*sms.areaCodeBtn);
}

// The captcha request, the code request and the sign-in record all read the calling code through
// here, so they agree on what the button shows.
std::string QV_SMSLogin_QVViewController::areaCodeDigits() const { return sms.areaCodeDigits("86"); }

// ---- calling code -------------------------------------------------------------------------

void QV_SMSLogin_QVViewController::areaCodeBtnClick() {
    // The picker reports back through the member pointer: didSelectTelArea puts the chosen code on
    // the button, and areaCodeDigits finds it there at the next request.
    ZPSmsCodeForm::pickAreaCode(std::static_pointer_cast<QV_SMSLogin_QVViewController>(shared_from_this()),
                                &QV_SMSLogin_QVViewController::didSelectTelArea);
}

void QV_SMSLogin_QVViewController::didSelectTelArea(const std::string& code) { sms.showAreaCode(code); }

// ---- captcha ----------------------------------------------------------------------------------

void QV_SMSLogin_QVViewController::refreshGraphicAction() { getImgCodeImg(); }

void QV_SMSLogin_QVViewController::getImgCodeImg() {
    // Reached from leaving the phone field and from tapping the captcha image. The captcha goes
    // with a number, so without one nothing is requested and the present image stays.
    if (!sms.phone || sms.phone->text().empty()) return;
    // The lambda holds a bare this, which is why a weak reference to the screen is handed over
    // along with it.
    sms.loadCaptcha(weak_from_this(), areaCodeDigits(),
                    [this](const zpsms::CaptchaResult& result) { zpsms::showCaptcha(result, *sms.graphicButton); });
}

// ---- the SMS code -------------------------------------------------------------------------

void QV_SMSLogin_QVViewController::sendSMS() {
    // The first of two gates, the captcha's length: "ab" is too short, "abc" passes. The second
    // gate, readyToAsk, is in onSend, so it also holds for a direct call of onSend.
    if (sms.takeSendTap(kShortestCaptcha)) onSend();
}

void QV_SMSLogin_QVViewController::onSend() {
    if (!sms.readyToAsk()) return;
    // Started after the readiness check, so a refused attempt leaves no indicator behind.
    startWaiting();
    // Read once, so that the record and the request carry the same digits even if the button
    // changes later.
    const std::string digits = areaCodeDigits();
    if (qv_user) qv_user->profile().areaCode = digits;
    // The indicator closes as soon as the request is queued.
    ZPServer::sharedServer().accounts().QV_sendSMSCodeWithTel(
        sms.phone->text(), digits, false, sms.imgCode->text(),
        reply()
            .onStart([this] { stopWaiting(); })
            .onOk([this] {
                stopWaiting();
                // The countdown starts when the server has accepted the request. After a refusal
                // or a lost connection the user can ask again without waiting for it.
                sms.beginCountdown(Color::whiteColor(), Color::whiteColor(), weak_from_this());
            })
            .onFail([this] {
                stopWaiting();
                sms.sendAgain("ZP_SendAngin");
                return 1;
            })
            .onError([this](const ZPConnectionError& error) { return didNotConnect("basic/randcode/sendSms", error); }));
}

// Shared by the code request, the configuration fetch and the sign-in; path serves the log line
// alone.
int QV_SMSLogin_QVViewController::didNotConnect(const char* path, const ZPConnectionError& error) {
    stopWaiting();
    ZPLOG_INFO("sms sign-in: {} did not connect: {}", path, error.localizedDescription);
    sms.send->setEnabled(true);
    return 1;
}

// ---- signing in -----------------------------------------------------------------------------

void QV_SMSLogin_QVViewController::loginMethod() {
    // The number is the one thing checked here. An empty or wrong code still goes out, and the
    // server judges it.
    if (sms.phone->text().empty()) {
        AppDelegateHooks::shared().showAlert(localized(smsLoginRegisterKind() == 1 ? "ZP_InputUserAccount" : "ZP_InputPhone"));
        return;
    }
    endEditingInKeyWindow();
    if (qv_user) {
        qv_user->profile().verificationCode = sms.code->text();
        qv_user->profile().telephone = sms.phone->text();
        qv_user->profile().areaCode = areaCodeDigits();
    }
    // The record the sign-in goes out with: the opener's, or one of its own.
    loggingIn_ = qv_user ? qv_user : std::make_shared<QV_ZPUserObject>();
    loggingIn_->profile().verificationCode = sms.code->text();
    loggingIn_->profile().telephone = sms.phone->text();
    loggingIn_->profile().phone = sms.phone->text();
    loggingIn_->profile().areaCode = areaCodeDigits();
    // Marks that the next configuration reply should lead on to the sign-in. The reply clears it
    // before signing in, so two quick taps that fetch the configuration twice still send one
    // login: the second reply finds the flag down and just updates the form.
    loginPending_ = true;
    if (wait) wait->start(localized("ZP_Logining"));
    // The indicator closes as soon as the fetch is queued.
    ZPServer::sharedServer().getSetting(reply()
                                            .onStart([this] { stopWaiting(); })
                                            .onOk([this](const nlohmann::json& dict) {
                                                stopWaiting();
                                                // Stored before actionConfig and sendCodeLogin run,
                                                // since both take the registration kind from the
                                                // server object's configuration.
                                                if (auto& config = ZPServer::sharedServer().config) config->didReceive(dict);
                                                actionConfig();
                                                if (loginPending_) {
                                                    loginPending_ = false;
                                                    sendCodeLogin();
                                                }
                                            })
                                            .onFail([this] {
                                                stopWaiting();
                                                // Lowered on failure too, so a later configuration
                                                // reply cannot start a sign-in the user has not
                                                // asked for again.
                                                loginPending_ = false;
                                                return 1;
                                            })
                                            .onError([this](const ZPConnectionError& error) {
                                                loginPending_ = false;
                                                return didNotConnect("config", error);
                                            }));
}

void QV_SMSLogin_QVViewController::actionConfig() {
    qv_myToken = platform::SecureStore::app().get("myToken");
    // Kind 1 hides the calling code and allows letters; any other kind restores the number form.
    // Both directions are set each time because a new configuration may change the kind.
    const bool account = smsLoginRegisterKind() == 1;
    sms.areaCodeBtn->setHidden(account);
    sms.phone->setKeyboardType(account ? platform::KeyboardType::Default : platform::KeyboardType::NumberPad);
    sms.phone->setPlaceholder(localized(account ? "ZP_InputUserAccount" : "ZP_InputPhone"));
    const auto& config = ZPServer::sharedServer().config;
    if (config && ZPInteger(config->isOpenPositionService) == 0) {
        qv_isFirstLocation = true;
        qv_location = std::make_shared<QV_ZPLocation>();
        // The delegate and the shared location are in place before locate() is called, so the
        // first position already has its receiver.
        qv_location->delegate = std::static_pointer_cast<QV_SMSLogin_QVViewController>(shared_from_this());
        ZPServer::sharedServer().location = qv_location;
        ZPServer::sharedServer().locate();
    }
}

void QV_SMSLogin_QVViewController::sendCodeLogin() {
    // A successful reply moves the record out of loggingIn_, so a call without a sign-in under way
    // ends here.
    if (!loggingIn_) return;
    const int kind = smsLoginRegisterKind() == 1 ? 1 : 0;
    // In account mode the name was typed into the phone field and stored as telephone; the account
    // entry is filled from there.
    if (kind == 1) loggingIn_->profile().account = loggingIn_->profile().telephone;
    auto& server = ZPServer::sharedServer();
    server.isLogin = false;
    if (wait) wait->start(localized("ZP_Logining"));
    // The indicator stays until the reply.
    server.login(*loggingIn_, kind,
                 reply()
                     .onOk([this](const nlohmann::json& dict) {
                         stopWaiting();
                         // Moved out so that the screen lets go of the record and
                         // completeUserLogin works with its own reference. The completion closes
                         // the screen if it still exists by then.
                         auto user = std::move(loggingIn_);
                         std::weak_ptr<QV_SMSLogin_QVViewController> weak =
                             std::static_pointer_cast<QV_SMSLogin_QVViewController>(shared_from_this());
                         zpaccount::completeUserLogin(dict, user, smsLoginRegisterKind() == 1 ? 1 : 0, [weak] {
                             if (auto self = weak.lock()) self->actionQuit();
                         });
                     })
                     .onError([this](const ZPConnectionError& error) { return didNotConnect("user/login", error); }));
}

void QV_SMSLogin_QVViewController::actionQuit() {
    // Stops the form's own work before the base class closes the screen.
    sms.stop();
    TGBaseViewController::actionQuit();
}
