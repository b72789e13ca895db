/*
 * Takes a phone number or an account name with a password, checks them and passes them to the
 * profile step, or binds them to the present user. registType picks the kind and drives both the
 * layout and the checks, while isBindPhonePws switches to binding. Fields copy their text into
 * userName and imgCodeStr when editing ends, so the code ends editing before it reads these. For a
 * phone, the number leads to a captcha, the captcha to an SMS code, and the code to the account
 * check. Only a successful check creates the user object that handOver gives to the next screen.
 */
#include "QV_RegisterViewController.h"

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
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer+Account.h"
#include "ZPServer+OpenAuth.h"
#include "ZPSettingsKeys.h"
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
    // Continuation bytes in UTF-8 have the form 10xxxxxx and are skipped, so each character counts
    // once whatever its length: "ab" followed by one three-byte character is 5 bytes but gives 3.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool registerIsEmptyValue(const std::string& text) { return ZPIsMissing(std::optional<std::string>(text)); }

// True only for a non-empty text made of digits alone: "12345" passes, "-1234" and "12a45" do not.
// The lambda takes unsigned char because isdigit is undefined for negative values, which the bytes
// of non-ASCII text can be.
bool registerIsWholeInteger(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Accepts exactly eleven digits: a 1, a second digit from 3 to 9 and nine more. A number written
// with spaces or with its country code in front fails. The pattern is static, so it is compiled
// once.
bool registerIsMainlandMobile(const std::string& text) {
    static const std::regex pattern("^1[3456789]\\d{9}$");
    return std::regex_match(text, pattern);
}

// A setting the server did not send counts as 0, so callers can compare the number without
// checking for its presence.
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
    // An empty spacer that stands to the left of an account name, where the phone kind shows the
    // area code button.
    std::shared_ptr<platform::View> accountLeftView;
    // Stays false until init() has created every control. relayoutForKind returns at once before
    // that, since it would use null views.
    bool built = false;
    // Tells the first placement, which must not animate, from later changes of kind.
    bool laidOut = false;
};

QV_RegisterViewController::QV_RegisterViewController()
    : TGBaseViewController(kScreenDefaults), impl_(std::make_shared<Impl>()) {}

QV_RegisterViewController::~QV_RegisterViewController() = default;

// Without a chosen area the number is taken as a mainland one. The format checks and the requests
// all use this result, so they agree on the area.
std::string QV_RegisterViewController::areaDigits() const {
    const std::string digits = sms.areaCodeDigits("");
    return digits.empty() ? std::string("86") : digits;
}

// registType, isBindPhonePws and the server's configuration are read here to decide which controls
// exist, so they have to be set before the call. The controls below the card get a provisional y
// of 0 and are placed by relayoutForKind at the end.
void QV_RegisterViewController::init() {
    auto& factory = UIFactory::sharedUIFactory();
    const bool tallBar = TGBaseViewController::standardHeaderHeight() > TGBaseViewController::kHeaderHeight;
    // A close button of its own instead of the back button.
    qv_isGotoBack = false;
    const auto config = registerConfig();
    // The kind can be switched only when the server's setting is 2, and not while binding. The
    // switch then takes the place of the title in the header.
    const bool bothKinds = config && registerSwitch(config->regeditPhoneOrName) == 2 && !isBindPhonePws;
    if (!bothKinds)
        setTitle(localized(isBindPhonePws ? "BindID" : (registType == 1 ? "AccountRegist" : "REGISTERS")));
    createHeadAndFoot();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Gives the handlers below the screen, or null once it is gone. They capture a weak reference
    // because the controls that store them belong to the screen.
    auto self = [weak]() -> QV_RegisterViewController* {
        auto strong = weak.lock();
        return strong ? static_cast<QV_RegisterViewController*>(strong.get()) : nullptr;
    };
    // Turns a method without arguments into a tap handler, so that each button needs only the
    // method's name and the check for a closed screen is written once.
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
            ZPHouseStyle::kHouseRed);
        // The switch lists account first and phone second, the reverse of registType: index 0 is
        // registType 1 and index 1 is registType 0. segmentChanged makes the same swap in the
        // other direction.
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

    // Made with three rows, as the phone kind needs. relayoutForKind cuts it to two for an account
    // name, and clipping then hides whatever lies in the third.
    card = std::make_shared<platform::View>(platform::Rect(inset, 12, cardWidth, 3 * kCellHeight));
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setCornerRadius(factory.cardCornerRadius);
    card->setBorderWidth(factory.cardBorderWithd);
    card->setBorderColor(factory.cardBorderColor);
    card->setClipsToBounds(true);
    qv_tableBody->addSubview(card);

    // Row 1: the phone number or account name.
    sms.phone = std::make_shared<platform::TextField>(platform::Rect(0, 0, cardWidth, kCellHeight));
    sms.phone->setReturnKeyType(platform::ReturnKeyType::Next);
    sms.phone->setFont(registerRegular(15));
    sms.phone->setTextColor(textColor);
    sms.phone->setPlaceholderColor(placeholderColor);
    sms.phone->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    sms.phone->setBorderStyle(platform::TextBorderStyle::None);
    sms.phone->setLeftViewMode(platform::TextFieldViewMode::Always);
    sms.phone->setAccessibilityLabel("register.phone");
    // Leaving the field records userName and, for a phone, checks the format and loads a captcha.
    // The return key only gives up focus and so leads here as well.
    sms.phone->delegate().didEndEditing = [self](platform::TextField&) {
        if (auto* s = self()) s->phoneFieldEnded();
    };
    sms.phone->delegate().shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return true;
    };
    card->addSubview(sms.phone);

    sms.areaCodeBtn = std::make_shared<platform::Button>(platform::Rect(0, 0, 50, kCellHeight));
    sms.areaCodeBtn->setTitle(zpsms::savedAreaCodeTitle());
    sms.areaCodeBtn->setTitleColor(textColor);
    sms.areaCodeBtn->titleLabel()->setFont(registerRegular(15));
    sms.areaCodeBtn->setAccessibilityLabel("register.areaCode");
    UIControl_QV_Custom::setCustom_acceptEventInterval(*sms.areaCodeBtn, 1);
    sms.areaCodeBtn->addTarget(platform::ControlEvent::TouchUpInside,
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

    // This line and the two controls of the third row are created here but not yet added to the
    // card; relayoutForKind adds them when the phone kind is first shown.
    impl_->line2 =
        std::make_shared<platform::View>(platform::Rect(0, 2 * kCellHeight, cardWidth, factory.cardBorderWithd));
    impl_->line2->setBackgroundColor(factory.globalBgColor);

    // Row 3 (phone kind): the image code and its captcha.
    const double imgWidth = width - 2 * inset - 104;
    // In a body 375 wide with an inset of 10, the field is 375 - 20 - 104 = 251 wide. The captcha
    // button then starts at 16 + 251 + 12 = 279 and ends at 349, inside the card's 355.
    sms.imgCode = std::make_shared<platform::TextField>(platform::Rect(16, 2 * kCellHeight, imgWidth, kCellHeight));
    sms.imgCode->setReturnKeyType(platform::ReturnKeyType::Next);
    sms.imgCode->setFont(registerRegular(15));
    sms.imgCode->setTextColor(textColor);
    sms.imgCode->setPlaceholder(localized("ZP_inputImgCode"));
    sms.imgCode->setPlaceholderColor(placeholderColor);
    sms.imgCode->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    sms.imgCode->setAccessibilityLabel("register.imgCode");
    // registerMethod checks this copy, and verifySMSByLocal compares it with the field to notice a
    // later change.
    sms.imgCode->delegate().didEndEditing = [self](platform::TextField& field) {
        if (auto* s = self()) s->imgCodeStr = field.text();
    };
    sms.imgCode->delegate().shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return true;
    };
    sms.graphicButton = std::make_shared<platform::Button>(
        platform::Rect(16 + imgWidth + 12, 2 * kCellHeight + (kCellHeight - 35) / 2, 70, 35));
    sms.graphicButton->setAccessibilityLabel("register.captcha");
    sms.graphicButton->addTarget(platform::ControlEvent::TouchUpInside,
                             onTap(&QV_RegisterViewController::refreshGraphicAction));

    // The SMS row (phone kind).
    smsRow = std::make_shared<platform::View>(platform::Rect(inset, 0, cardWidth, kCellHeight));
    smsRow->setBackgroundColor(factory.globalBgColor);
    sms.code = std::make_shared<platform::TextField>(platform::Rect(0, 0, cardWidth - 125, kCellHeight));
    sms.code->setBackgroundColor(platform::Color::whiteColor());
    sms.code->setCornerRadius(factory.cardCornerRadius);
    sms.code->setBorderWidth(factory.cardBorderWithd);
    sms.code->setBorderColor(factory.cardBorderColor);
    sms.code->setLeftView(std::make_shared<platform::View>(platform::Rect(0, 0, 16, kCellHeight)));
    sms.code->setLeftViewMode(platform::TextFieldViewMode::Always);
    sms.code->setKeyboardType(platform::KeyboardType::NumberPad);
    sms.code->setReturnKeyType(platform::ReturnKeyType::Done);
    sms.code->setEnablesReturnKeyAutomatically(true);
    sms.code->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    sms.code->setFont(registerRegular(15));
    sms.code->setTextColor(textColor);
    sms.code->setPlaceholder(localized("ZP_InputMessageCode"));
    sms.code->setPlaceholderColor(placeholderColor);
    sms.code->setAccessibilityLabel("register.smsCode");
    sms.code->delegate().shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return true;
    };
    smsRow->addSubview(sms.code);
    // The code field is 125 narrower than the card and this button is 115 wide, which leaves a gap
    // of 10: in a card 355 wide the field ends at 230 and the button starts at 240.
    sms.send = std::make_shared<platform::Button>(platform::Rect(cardWidth - 115, 0, 115, kCellHeight));
    sms.send->setBackgroundColor(platform::Color::whiteColor());
    sms.send->setBorderWidth(factory.cardBorderWithd);
    sms.send->setBorderColor(factory.cardBorderColor);
    sms.send->setCornerRadius(factory.cardCornerRadius);
    sms.send->setTitle(localized("GET_VERIFICATION_CODE"));
    sms.send->titleLabel()->setFont(registerMedium(15));
    sms.send->setTitleColor(registerRgb(143, 156, 187));
    sms.send->setAccessibilityLabel("register.send");
    sms.send->addTarget(platform::ControlEvent::TouchUpInside, onTap(&QV_RegisterViewController::sendSMS));
    smsRow->addSubview(sms.send);
    qv_tableBody->addSubview(smsRow);

    // The invite code, when the server asks for one.
    if (config && registerSwitch(config->registerInviteCode) != 0) {
        // inviteField stays null when the server asks for no code. The layout, the checks and the
        // hand-over test the pointer instead of reading the setting again.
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

    const platform::Color red = ZPHouseStyle::kHouseRed;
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

    // Binding offers no way to the login screen, so loginButton stays null there and
    // relayoutForKind has to test it.
    if (!isBindPhonePws) {
        loginButton = std::make_shared<platform::Button>(platform::Rect(inset, 0, cardWidth, 44));
        loginButton->setBackgroundColor(platform::Color::whiteColor());
        loginButton->setTitleColor(ZPHouseStyle::kCaptionGrey);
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
    // The label lies on top of the button, so it must let touches through or a tap on the text
    // would not open the agreement.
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

    // Has to be set before the first relayoutForKind, which would otherwise return without placing
    // anything.
    impl_->built = true;
    relayoutForKind();
    getImgCodeImg();
}

// Arranges the form for the present registType and can be repeated without harm: frames are
// computed from the card's fixed origin and views are added only when they have no parent yet.
// Init, a change of kind and each appearance of the screen call it.
void QV_RegisterViewController::relayoutForKind() {
    if (!impl_->built) return;
    auto& factory = UIFactory::sharedUIFactory();
    const bool phone = registType == 0;
    const platform::Rect cardFrame = card->frame();
    const double cardBottom = cardFrame.y() + (phone ? 3 : 2) * kCellHeight;
    const double inset = factory.globelEdgeInset;
    // Kept as one function so that the animated and the immediate placement cannot differ.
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
        // Starts 20 below the card and makes room of 67 for each extra row. With the card ending
        // at 180, a phone form with an invite code puts the register button at 180 + 20 + 134 =
        // 334 and the login button at 334 + 56 = 390; an account form without one starts at its
        // own card's bottom plus 20.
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
        // The parent is tested because this branch also runs when the phone kind is already shown,
        // and the views are then in the card.
        if (!impl_->line2->superview()) card->addSubview(impl_->line2);
        if (!sms.imgCode->superview()) card->addSubview(sms.imgCode);
        if (!sms.graphicButton->superview()) card->addSubview(sms.graphicButton);
        impl_->line2->setHidden(false);
        smsRow->setHidden(false);
        sms.phone->setPlaceholder(localized("ZP_InputPhone"));
        sms.phone->setKeyboardType(platform::KeyboardType::NumberPad);
        // The left view changes with the kind: the area code button goes with a phone number, and
        // the plain spacer set in the other branch with an account name.
        sms.phone->setLeftView(sms.areaCodeBtn);
    } else {
        // The image code field needs no call of its own. It stays in the card at the height of the
        // third row, which the shortened, clipping card no longer shows.
        impl_->line2->setHidden(true);
        sms.graphicButton->removeFromSuperview();
        // Behind the card, out of sight.
        smsRow->setHidden(true);
        sms.phone->setPlaceholder(localized("SetAccountName"));
        sms.phone->setKeyboardType(platform::KeyboardType::Default);
        sms.phone->setLeftView(impl_->accountLeftView);
    }
}

void QV_RegisterViewController::segmentChanged(int segment) {
    // A phone number makes no sense as an account name or the other way round, so both texts are
    // dropped before the kind changes.
    sms.phone->setText("");
    passwordField->setText("");
    registType = segment == 0 ? 1 : 0;
    relayoutForKind();
}

// ---- the captcha -------------------------------------------------------------------------------

void QV_RegisterViewController::getImgCodeImg() {
    // The captcha is requested for the typed number, so there is nothing to ask for while the
    // field is empty.
    if (!sms.phone || sms.phone->text().empty()) return;
    // Only the newest captcha counts.
    sms.loadCaptcha(
        weak_from_this(), areaDigits(),
        [this](const zpsms::CaptchaResult& result) {
            // graphicImage changes only when the result could be shown, so it stays in step with
            // the picture on the button.
            if (zpsms::showCaptcha(result, *sms.graphicButton)) graphicImage = result.image;
        },
        true);
}

void QV_RegisterViewController::refreshGraphicAction() { getImgCodeImg(); }

void QV_RegisterViewController::phoneFieldEnded() {
    // Recorded for both kinds, before the test below, because registerMethod judges an account
    // name by userName as well.
    userName = sms.phone->text();
    if (registType != 0) return;
    // Only area 86 has a known pattern. For another area a number that is present is enough, and
    // the server decides on the rest.
    if (registerIsEmptyValue(userName) || (areaDigits() == "86" && !registerIsMainlandMobile(userName))) {
        registerTip("PhoneRegistFormatError");
        return;
    }
    getImgCodeImg();
}

// ---- the SMS code ------------------------------------------------------------------------------

void QV_RegisterViewController::sendSMS() {
    sms.resignFields();
    // Disabled before anything else so that a second tap cannot start a second request. Each path
    // that ends without a sent code therefore has to enable the button again.
    sms.send->setEnabled(false);
    // An image code needs at least three characters: "ab" is turned down here, without a request.
    if (registerCharCount(sms.imgCode->text()) <= 2) {
        registerTip("ZP_inputImgCode");
        sms.send->setEnabled(true);
        return;
    }
    onSend();
}

// Success starts the countdown and leaves the button disabled until it ends. A refusal by the
// server shows its message and loads a new captcha, while a failed connection only frees the
// button, so the same image code can be sent again.
void QV_RegisterViewController::onSend() {
    startWaiting();
    ZPServer::sharedServer().accounts().QV_sendSMSCodeWithTel(sms.phone->text(), areaDigits(), true, sms.imgCode->text(),
                                                  reply()
                                                      .onOk([this](const json& dict) { codeSent(dict); })
                                                      .onFail([this](const json& dict) {
                                                          stopWaiting();
                                                          // The button is made ready for another try before
                                                          // the alert is shown; a refusal without a text
                                                          // message gives an alert with an empty text.
                                                          sms.sendAgain("ZP_Send");
                                                          const json message =
                                                              dict.is_object() ? dict.value("resultMsg", json()) : json();
                                                          AppDelegateHooks::shared().showAlert(
                                                              message.is_string() ? message.get<std::string>() : std::string());
                                                          getImgCodeImg();
                                                          return 0;
                                                      })
                                                      .onError([this] {
                                                          stopWaiting();
                                                          sms.send->setEnabled(true);
                                                          return 0;
                                                      }));
}

void QV_RegisterViewController::codeSent(const json& dict) {
    stopWaiting();
    ZPMyTools::showTipView(localized("ZPAlert_SendOK"));
    sms.send->setEnabled(false);
    sms.send->setBackgroundColor(registerRgb(237, 239, 241));
    sms.smsSent = true;
    // Forgets the code of an earlier SMS. If this reply carries none, the typed code would
    // otherwise be compared with an outdated one.
    sms.smsCode.reset();
    // The reply may hold no code, which leaves smsCode unset and the check to the server. A code
    // sent as a number is turned into text, 123456 into "123456", because it is compared with
    // typed text.
    if (auto code = dict.is_object() ? dict.find("code") : dict.end(); code != dict.end() && !ZPIsMissing(*code))
        sms.smsCode = code->is_string() ? code->get<std::string>() : code->dump();
    sms.send->setTitle(std::to_string(kCountdownSeconds) + "s");
    sms.seconds = kCountdownSeconds;
    // A timer left from an earlier SMS would go on calling showTime, and the two together would
    // count down twice as fast.
    if (sms.timer) sms.timer->invalidate();
    // The timer's callback can be due after the screen has gone, so it holds the screen weakly and
    // then does nothing.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    sms.timer = platform::RunLoop::main().scheduleTimer(1, true, [weak] {
        if (auto strong = weak.lock()) static_cast<QV_RegisterViewController&>(*strong).showTime();
    });
    // Keeps the number the code was requested for; verifySMSByLocal compares it with the field.
    userName = sms.phone->text();
}

// Runs once a second. At 2 the title becomes "1s" and the method returns; at the next call the
// count reaches 0, the button is freed with its "send again" title and the timer is stopped. The
// count is put back to its start for the next SMS.
void QV_RegisterViewController::showTime() {
    --sms.seconds;
    sms.send->setTitle(std::to_string(sms.seconds) + "s");
    if (sms.seconds > 0) return;
    sms.send->setEnabled(true);
    sms.send->setBackgroundColor(platform::Color::whiteColor());
    sms.send->setTitle(localized("ZP_SendAngin"));
    if (sms.timer) sms.timer->invalidate();
    sms.timer.reset();
    sms.seconds = kCountdownSeconds;
}

// ---- registering -------------------------------------------------------------------------------

bool QV_RegisterViewController::isShouldRegist(const std::string& text) {
    // Shows the tip for the present kind itself, so the caller only has to stop on false.
    if (!text.empty() && !registerIsEmptyValue(text)) return true;
    registerTip(registType == 0 ? "ZP_InputPhone" : "ZP_InputUserAccount");
    return false;
}

// Runs the checks in the order of the form and stops at the first failure with a tip, so no
// request leaves with data that would be refused here. After them the work splits into binding,
// which ends here, and registration, which first asks the server whether the account can be used.
void QV_RegisterViewController::registerMethod() {
    // Ending the edit triggers the fields' callbacks, which bring userName and imgCodeStr up to
    // date for the checks below. Without it a value still being typed would be missed.
    TGBaseViewController::endEditingInKeyWindow();
    const std::string phone = sms.phone->text();
    // The tip for an empty field appears here, but the result is used only after the other checks,
    // just before the wait starts.
    const bool hasPhone = isShouldRegist(phone);
    const std::string typedSms = sms.code->text();
    if (registType == 1) {
        // The length is counted in characters, not bytes, and 5 to 16 are allowed: "abcd" is too
        // short, "abcde" passes, and "12345" is long enough but fails the next check as a pure
        // number.
        const size_t length = registerCharCount(userName);
        if (length < 5 || length > 16) return registerTip("UsernameRegistFomatError");
        if (registerIsWholeInteger(userName)) return registerTip("UsernameShoudnotPureInt");
    } else {
        if (registerIsEmptyValue(userName)) return registerTip("PhoneRegistFormatError");
        if (areaDigits() == "86" && !registerIsMainlandMobile(userName)) return registerTip("PhoneRegistFormatError");
        // The server checks the typed code; a code the SMS reply carried is
        // compared here first.
        const bool codeMismatch = sms.smsCode ? typedSms != *sms.smsCode : !sms.smsSent;
        // If the reply carried 123456, only that text passes. If it carried none, it is enough
        // that an SMS was sent and six or more characters were typed. A code typed before any SMS
        // was requested is refused.
        if (registerCharCount(typedSms) <= 5 || codeMismatch) return registerTip("inputPhoneVC_MsgCodeNotOK");
        if (imgCodeStr.empty() || registerIsEmptyValue(imgCodeStr)) return registerTip("ZP_ImageCodeErrorGetAgain");
    }
    if (registerCharCount(passwordField->text()) < 6) return registerTip("PasswordRegistFomatError");
    const auto config = registerConfig();
    const std::string invite = inviteField ? inviteField->text() : std::string();
    // The invite field is shown for any setting other than 0, but only 1 makes it compulsory. With
    // another value it may stay empty.
    if (config && registerSwitch(config->registerInviteCode) == 1 && invite.empty())
        return registerTip("ZP_EnterInvitationCode");
    if (!hasPhone) return;
    startWaiting();
    // Binding adds a phone and password to an existing user, so it skips the account check and the
    // profile step and finishes in bound().
    if (isBindPhonePws) {
        ZPServer::sharedServer().openAuth().QV_bindPhonePassWord(phone, passwordField->text(), areaDigits(), typedSms, "0",
                                                     reply().onOk([this] { bound(); }));
        return;
    }
    // The account's check, then the profile step.
    auto checked = reply().onOk([this] {
        stopWaiting();
        const auto config = registerConfig();
        // The local comparison needs SMS codes switched on, a server that does not limit
        // registration to account names, and the phone kind. If one of these fails, the form goes
        // straight to the profile step.
        const bool localCheck = config && registerSwitch(config->isOpenSMSCode) != 0 &&
                                registerSwitch(config->regeditPhoneOrName) != 1 && registType == 0;
        if (localCheck)
            verifySMSByLocal();
        else
            pushToBasicInfoViewController();
    });
    // Both kinds share the reply prepared above and differ only in the request. For a phone an
    // invite code that is missing is left out of the fields, while the account check receives the
    // text as it is, empty or not.
    if (registType == 0) {
        json fields = {{"telephone", phone}, {"smsCode", typedSms}, {"areaCode", areaDigits()}};
        if (!registerIsEmptyValue(invite)) fields["inviteCode"] = invite;
        ZPServer::sharedServer().accounts().checkPhoneNum(fields, checked);
    } else {
        ZPServer::sharedServer().accounts().checkUser(phone, invite, checked);
    }
}

// Runs after the server has accepted the binding and brings the local copies in line with it. Both
// stores and the loaded profile receive the same digest, never the typed password, and the profile
// is skipped when no user is loaded.
void QV_RegisterViewController::bound() {
    stopWaiting();
    AppDelegateHooks::shared().showAlert(localized("ZPRegister_BindSucceeded"));
    const std::string digest = platform::md5Hex(passwordField->text());
    platform::SecureStore::app().set("myUserPassword", digest);
    platform::SecureStore::shared().set("myShareExtensionPassword", digest);
    auto& server = ZPServer::sharedServer();
    if (server.myself) {
        server.myself->profile().phone = sms.phone->text();
        server.myself->profile().password = digest;
    }
    actionQuit();
}

// Compares the form once more with what the SMS was sent for, since the fields can change while
// the account check is under way. The success case comes first; the tips after it name the first
// thing that differs: the number, then the image code, and otherwise the SMS code.
void QV_RegisterViewController::verifySMSByLocal() {
    const std::string phone = sms.phone->text();
    const std::string typed = sms.code->text();
    if (phone.empty()) return registerTip("ZP_InputPhone");
    if (registerCharCount(typed) <= 5) return registerTip("inputPhoneVC_MsgCodeNotOK");
    // Without a code in the SMS reply the server checks the typed one.
    if (sms.smsCode && registerCharCount(*sms.smsCode) <= 5) {
        ZPMyTools::showTipView(localized("ZPRegister_WrongSmsCode"));
        return;
    }
    if (userName == phone && (!sms.smsCode || *sms.smsCode == typed)) {
        TGBaseViewController::endEditingInKeyWindow();
        // Has to be set before setUserInfo, because handOver(false) copies this flag to the next
        // screen.
        isSmsRegister = true;
        setUserInfo();
        return;
    }
    if (userName != phone) return registerTip("ZP_No.Changed,Again");
    if (imgCodeStr != sms.imgCode->text()) return registerTip("ZP_ImageCodeErrorGetAgain");
    registerTip("inputPhoneVC_MsgCodeNotOK");
}

void QV_RegisterViewController::pushToBasicInfoViewController() { handOver(true); }

void QV_RegisterViewController::setUserInfo() { handOver(false); }

// Builds the new user and the profile step from the fields, then replaces this screen with it.
// With full the SMS flag follows from registType and the account is remembered as the login name;
// without it the flag set by verifySMSByLocal is used and no name is stored.
void QV_RegisterViewController::handOver(bool full) {
    const std::string account = sms.phone->text();
    auto user = std::make_shared<QV_ZPUserObject>();
    user->profile().telephone = account;
    // Only the digest of the password goes on to the next screen.
    user->profile().password = platform::md5Hex(passwordField->text());
    user->profile().areaCode = areaDigits();
    auto step = std::make_shared<QV_PSRegisterBaseVC>();
    step->user = user;
    step->registType = registType;
    step->isSmsRegister = full ? registType == 0 : isSmsRegister;
    // The typed code and the invite code go with both hand-overs: the server
    // checks the code, and a required invite code must reach it.
    step->inviteCode = inviteField ? inviteField->text() : std::string();
    if (registType == 0) step->smsCode = sms.code->text();
    step->iswWxinLogin = iswWxinLogin;
    if (full) platform::UserDefaults::standard().set(zpdefaults::kMyUserLoginName, account);
    // The step's init() comes after its properties are set and before the push, the order its
    // class asks for.
    step->init();
    ZPNavigation::push(step);
    actionQuit();
}

// ---- other buttons -----------------------------------------------------------------------------

void QV_RegisterViewController::areaCodeBtnClick() {
    TGBaseViewController::endEditingInKeyWindow();
    ZPSmsCodeForm::pickAreaCode(std::static_pointer_cast<QV_RegisterViewController>(shared_from_this()),
                                &QV_RegisterViewController::didSelectTelArea);
}

void QV_RegisterViewController::didSelectTelArea(const std::string& digits) { sms.showAreaCode(digits); }

std::string QV_RegisterViewController::protocolUrl() const { return zpsms::agreementUrl(); }

void QV_RegisterViewController::agrementMethod() {
    auto page = std::make_shared<QV_webpage_QVVC>();
    page->url = protocolUrl();
    page->isSend = false;
    page->qv_isGotoBack = true;
    page->init();
    ZPNavigation::push(page);
}

void QV_RegisterViewController::goLoginMethod() {
    auto nav = ZPNavigation::sharedInstance();
    if (!nav) return;
    const auto& stack = nav->subViews();
    if (stack.empty()) return;
    // The screen just below this one is the target: with three on the stack that is index 1. When
    // this is the only screen, the first entry is the screen itself.
    const auto& target = stack.size() >= 2 ? stack[stack.size() - 2] : stack.front();
    if (!target) return;
    // The navigation finds its target by type. Applying typeid to a reference gives the screen's
    // actual class, while applying it to the pointer would give only the pointer's type.
    const platform::ViewController& below = *target;
    nav->popToViewController(typeid(below), true);
}

void QV_RegisterViewController::goBackMethod() { actionQuit(); }

void QV_RegisterViewController::viewWillAppear(bool animated) {
    TGBaseViewController::viewWillAppear(animated);
    // Places the form again for registType, which may have been set since the last time. When the
    // kind is unchanged, nothing moves and no animation runs.
    relayoutForKind();
}

// The close button, a finished binding and the hand-over all leave through here, so the SMS
// support is stopped in one place before the base class closes the screen.
void QV_RegisterViewController::actionQuit() {
    sms.stop();
    TGBaseViewController::actionQuit();
}
