// The phone-input step of registration: the form (init), the input rules of
// the first field, the captcha, the SMS code with its countdown, the three
// roads to the profile step (register, skip, after an SMS code) and the
// terms.

#include "QV_InputPhoneStepVC.h"

#include "Button.h"
#include "AppDelegateHooks.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "ProgressHud.h"
#include "QV_CountryCodeViewController.h"
#include "QV_PSRegisterBaseVC.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "QV_webpage_QVVC.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "TextLayout.h"
#include "UIFactory.h"
#include "Utf16.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer+Account.h"
#include "ZPSmsCodeSupport.h"

#include <algorithm>

namespace {

using platform::Color;
using platform::Font;
using platform::Rect;

const Color kInputPhoneUnderlineColor = Color::fromRgb(0xD6D6D6);
const Color kInputPhoneGreyText = Color::fromRgb(0x666666);
// Between the agreement text and the terms link.
constexpr double kInputPhoneTermsGap = 3;
// How long the hud's text tip stays.
constexpr double kInputPhoneTipSeconds = 1.5;

// Every element's y, in SMS mode and otherwise.
struct InputPhoneRows {
    double phone = 165, pwd = 219, imgCode = 273, code = 327, send = 331;
    double invite, links, registerButton, termsLabels, termsBoxes;
};
// SMS mode shows two more rows, the captcha and the SMS code, 54 points each. Everything from the
// invite row down therefore sits 108 points lower: the register button is at 499 instead of 391.
// The first five positions are the same in both modes. When a row is added above the invite code,
// both numbers of each pair must move.
InputPhoneRows inputPhoneRows(bool smsMode) {
    InputPhoneRows rows;
    rows.invite = smsMode ? 391 : 283;
    rows.links = smsMode ? 445 : 337;
    rows.registerButton = smsMode ? 499 : 391;
    rows.termsLabels = smsMode ? 563 : 455;
    rows.termsBoxes = smsMode ? 566 : 458;
    return rows;
}

// Lengths are counted in UTF-16 units, not in bytes or visible characters: an accented letter such
// as é counts 1 as a single code point, while an emoji outside the basic plane counts 2.
size_t inputPhoneCharacters(const std::string& text) { return platform::utf16Length(text); }

// The limit of 10000 points is far wider than a button title, so the text is measured on one line.
double inputPhoneTextWidth(const std::string& text, const Font& font) {
    return platform::TextLayout::measure(text, font, 1e4).width;
}

// The configuration may be null. Each mode check tests it first and answers false without it,
// which gives the phone form without SMS rows and an optional invite code.
const std::shared_ptr<QV_VersionManageTool>& inputPhoneConfig() { return ZPServer::sharedServer().config; }

} // namespace

QV_InputPhoneStepVC::QV_InputPhoneStepVC(QV_InputPhoneVariant variant)
    : TGBaseViewController(kScreenDefaults), variant_(variant) {}

QV_InputPhoneStepVC::~QV_InputPhoneStepVC() = default;

std::shared_ptr<QV_InputPhoneStepVC> QV_InputPhoneStepVC::self() {
    // shared_from_this needs a shared_ptr that already owns the screen, so self() cannot be used
    // in the constructor. That is why the form is built in init().
    return std::static_pointer_cast<QV_InputPhoneStepVC>(shared_from_this());
}

// Only the value 1 selects account names. The configuration is read at each call, so nothing is
// cached here.
bool QV_InputPhoneStepVC::isAccountMode() {
    const auto& config = inputPhoneConfig();
    return config && ZPInteger(config->regeditPhoneOrName) == 1;
}

// Account mode wins over the SMS switch: with isOpenSMSCode 1 and regeditPhoneOrName 1 the answer
// is false, because there is no number to send a code to.
bool QV_InputPhoneStepVC::isSmsMode() {
    const auto& config = inputPhoneConfig();
    return config && ZPInteger(config->isOpenSMSCode) != 0 && !isAccountMode();
}

bool QV_InputPhoneStepVC::isInviteCodeRequired() {
    const auto& config = inputPhoneConfig();
    return config && ZPInteger(config->registerInviteCode) == 1;
}

// Takes a localization key, not finished text, and shows the message as an alert through the app
// delegate.
void QV_InputPhoneStepVC::showToast(const std::string& key) { AppDelegateHooks::shared().showAlert(localized(key)); }

// ---- the form -------------------------------------------------------------------------------

std::shared_ptr<platform::TextField> QV_InputPhoneStepVC::makeRowField(double y, double width,
                                                                       const std::string& placeholder,
                                                                       const std::string& icon, bool themedIcon,
                                                                       double iconSide) {
    // The screen holds the field and the field holds its delegate, so a strong pointer here would
    // keep the screen alive for good. The other callbacks of the form take the same weak pointer.
    std::weak_ptr<QV_InputPhoneStepVC> weak = self();
    platform::TextFieldDelegate delegate;
    delegate.shouldReturn = [weak](platform::TextField&) {
        if (auto s = weak.lock()) s->hideKeyBoardToView();
        return true;
    };
    auto field = UIFactory::QV_create_QVTextFieldWith(Rect(kSideMargin, y, width, kRowHeight), delegate,
                                                      platform::ReturnKeyType::Done, false, placeholder,
                                                      Font::systemFont(16));
    field->setBorderStyle(platform::TextBorderStyle::None);
    // An empty icon name leaves the field without a left view, as for the captcha. Otherwise the
    // icon is centred vertically in a 44 point square: a side of 22 gives y 11, a side of 15 gives
    // 14.5.
    if (!icon.empty()) {
        auto left = std::make_shared<platform::View>(Rect(0, 0, 44, 44));
        auto image = std::make_shared<platform::ImageView>(Rect(2, (44 - iconSide) / 2, iconSide, iconSide));
        image->setImage(themedIcon ? QV_SkinManage::sharedInstance().themeImage(icon) : QV_SkinManage::imageNamed(icon));
        left->addSubview(image);
        field->setLeftView(left);
        field->setLeftViewMode(platform::TextFieldViewMode::Always);
    }
    // The underline: 4 points above the bottom of the row, as wide as the
    // form; it comes and goes with its field.
    auto line = std::make_shared<platform::View>(
        Rect(0, kRowHeight - 4, qv_tableBody->bounds().width() - 2 * kSideMargin, 0.5));
    line->setBackgroundColor(kInputPhoneUnderlineColor);
    // The line can reach under neighbouring controls, so it must not take their touches.
    line->setUserInteractionEnabled(false);
    field->addSubview(line);
    qv_tableBody->addSubview(field);
    return field;
}

void QV_InputPhoneStepVC::init() {
    setTitle(localized("ZP_Register"));
    createHeadAndFootWithColor(Color::whiteColor());
    qv_tableBody->setBackgroundColor(Color::whiteColor());
    const double width = qv_tableBody->bounds().width();
    std::weak_ptr<QV_InputPhoneStepVC> weak = self();

    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The tap only closes the keyboard. It must not cancel the touch, or the buttons and fields on
    // the form would miss their own taps.
    tap->cancelsTouchesInView = false;
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto s = weak.lock()) s->hideKeyBoardToView();
    });
    qv_tableBody->addGestureRecognizer(tap);

    auto logo = std::make_shared<platform::ImageView>(Rect((width - 110) / 2, 40, 110, 57));
    logo->setImage(QV_SkinManage::sharedInstance().themeImage("logo"));
    qv_tableBody->addSubview(logo);
    auto slogan = std::make_shared<platform::Label>(Rect(0, 40 + 57 + 5, width, 15));
    slogan->setText(localized("ZP_ProductSlogan"));
    slogan->setFont(Font::systemFont(12));
    slogan->setTextColor(kInputPhoneGreyText);
    slogan->setTextAlignment(platform::TextAlignment::Center);
    qv_tableBody->addSubview(slogan);

    // The SMS mode is decided once for the layout and passed down, so the rows and the hidden
    // state of the SMS controls agree with each other.
    buildFields(width, isSmsMode());
}

// Creates the controls from top to bottom with fixed frames. The SMS controls are built in both
// modes and merely hidden when unused, so methods such as sendSMS and onClick can read them
// without null checks.
void QV_InputPhoneStepVC::buildFields(double width, bool smsMode) {
    const InputPhoneRows rows = inputPhoneRows(smsMode);
    const double fieldWidth = width - 2 * kSideMargin;
    const bool account = isAccountMode();
    std::weak_ptr<QV_InputPhoneStepVC> weak = self();

    // The first field: number or account name, filtered as it is typed.
    sms.phone = makeRowField(rows.phone, fieldWidth,
                         localized(inputPhoneConfig() && ZPInteger(inputPhoneConfig()->regeditPhoneOrName) != 0
                                       ? "ZP_InputUserAccount"
                                       : "ZP_InputPhone"),
                         "user", true, 15);
    // makeRowField gives every field a Done key, so the fields that differ change it afterwards.
    sms.phone->setReturnKeyType(platform::ReturnKeyType::Next);
    sms.phone->setPlaceholderColor(Color::lightGrayColor());
    sms.phone->setKeyboardType(account ? platform::KeyboardType::Default : platform::KeyboardType::NumberPad);
    // The filter sees only the inserted text. The length is handled separately in didChange, once
    // the field holds its new text.
    sms.phone->delegate().shouldChangeCharactersInRange = [](platform::TextField&, platform::TextRange,
                                                         const std::string& replacement) {
        return QV_InputPhoneStepVC::validateNumber(replacement);
    };
    sms.phone->delegate().didChange = [weak](platform::TextField&) {
        if (auto s = weak.lock()) s->textFieldDidChanged();
    };
    // In SMS mode, leaving the number field loads a captcha for the number just typed. If the
    // field is empty, getImgCodeImg shows the missing-number alert and loads nothing.
    sms.phone->delegate().didEndEditing = [weak](platform::TextField&) {
        if (auto s = weak.lock(); s && isSmsMode()) s->getImgCodeImg();
    };
    auto right = std::make_shared<platform::View>(Rect(fieldWidth - 44, 0, 54, 44));
    sms.areaCodeBtn = std::make_shared<platform::Button>(Rect(2, 11, 60, 22));
    sms.areaCodeBtn->titleLabel()->setFont(Font::systemFont(15));
    sms.areaCodeBtn->setTitleColor(Color::blackColor());
    sms.areaCodeBtn->setTitle(zpsms::savedAreaCodeTitle());
    sms.areaCodeBtn->setImage(QV_SkinManage::imageNamed("down_arrow_black"));
    resetBtnEdgeInsets();
    sms.areaCodeBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->areaCodeBtnClick();
    });
    right->addSubview(sms.areaCodeBtn);
    sms.phone->setRightView(right);
    sms.phone->setRightViewMode(platform::TextFieldViewMode::Always);
    // An account name has no calling code, so both the button and the view that carries it are
    // hidden.
    sms.areaCodeBtn->setHidden(account);
    right->setHidden(account);

    pwd = makeRowField(rows.pwd, fieldWidth, localized("ZP_InputPassWord"),
                       "Password", true, 15);
    pwd->setSecureTextEntry(true);

    // The captcha and the SMS code (SMS mode only).
    sms.imgCode = makeRowField(rows.imgCode, width - 199, localized("ZP_inputImgCode"), {}, false, 0);
    sms.imgCode->setReturnKeyType(platform::ReturnKeyType::Next);
    sms.imgCode->setPlaceholderColor(Color::lightGrayColor());
    const double imageX = kSideMargin + (width - 199) + 10;
    imgCodeImg = std::make_shared<platform::ImageView>(Rect(imageX, rows.imgCode + (kRowHeight - 35) / 2, 70, 35));
    auto imageLine = std::make_shared<platform::View>(Rect(70 - 0.5, 3, 0.5, 35 - 6));
    imageLine->setBackgroundColor(kInputPhoneUnderlineColor);
    imgCodeImg->addSubview(imageLine);
    qv_tableBody->addSubview(imgCodeImg);
    sms.graphicButton = std::make_shared<platform::Button>(Rect(imageX + 70 + 6, rows.imgCode + (kRowHeight - 26) / 2, 26, 26));
    sms.graphicButton->setBackgroundImage(QV_SkinManage::imageNamed("refreshGraphic"));
    sms.graphicButton->setBackgroundImage(QV_SkinManage::imageNamed("refreshGraphic"), platform::ControlState::Highlighted);
    sms.graphicButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->refreshGraphicAction();
    });
    qv_tableBody->addSubview(sms.graphicButton);

    sms.code = makeRowField(rows.code, width - 155, localized("ZP_InputMessageCode"), "code", false, 22);
    sms.send = UIFactory::QV_create_QVButtonWithTitleTitleFontTitleColorNormalHighlight(
        localized("ZP_Send"), Font::systemFont(16), Color::whiteColor(), std::nullopt, std::nullopt);
    sms.send->setFrame(Rect(width - 115, rows.send, 75, 32));
    // As wide as the longest title it shows ("Send again" after a first
    // code), the code's field ending short of it.
    sms.send->setTitle(localized("ZP_SendAngin"));
    UIFactory::widenToTitle(*sms.send, 6);
    sms.send->setTitle(localized("ZP_Send"));
    // Keeps 8 points free before the send button. With the button at x 230 and the field starting
    // at 20, a field that ends beyond 222 is cut to a width of 202. The lower bound of 0 prevents
    // a negative width when the button is very wide.
    if (const Rect field = sms.code->frame(); field.maxX() > sms.send->frame().x() - 8)
        sms.code->setFrame(Rect(field.x(), field.y(), std::max(0.0, sms.send->frame().x() - 8 - field.x()), field.height()));
    sms.send->setBackgroundColor(QV_SkinManage::sharedInstance().themeColor());
    sms.send->setCornerRadius(16);
    sms.send->setClipsToBounds(true);
    sms.send->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->sendSMS();
    });
    qv_tableBody->addSubview(sms.send);
    // One loop hides all five SMS controls together. A control added to these rows belongs in this
    // list, or it would show through the rows that move up when SMS mode is off.
    for (const platform::ViewRef& view : std::initializer_list<platform::ViewRef>{sms.imgCode, imgCodeImg, sms.graphicButton,
                                                                                  sms.code, sms.send})
        view->setHidden(!smsMode);

    // The placeholder tells whether the code is required. The rule itself is applied in
    // checkPhoneNumber.
    inviteCode = makeRowField(rows.invite, fieldWidth,
                              localized(isInviteCodeRequired() ? "ZP_EnterInvitationCode"
                                                               : "ZP_EnterInvitationCodeOptional"),
                              "yaoqingma", true, 15);

    // Have an account, and the skip button.
    const std::string haveText = localized("ZP_HaveAccountLogin");
    haveAccountBtn = std::make_shared<platform::Button>(
        Rect(kSideMargin, rows.links, inputPhoneTextWidth(haveText, Font::systemFont(16)) + 4, kRowHeight));
    haveAccountBtn->setTitle(haveText);
    haveAccountBtn->titleLabel()->setFont(Font::systemFont(14));
    haveAccountBtn->setTitleColor(Color::blackColor());
    haveAccountBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->goToLoginViewController();
    });
    qv_tableBody->addSubview(haveAccountBtn);
    const std::string skipText = localized("ZP_NotGetSMSCode");
    const double skipWidth = inputPhoneTextWidth(skipText, Font::systemFont(16));
    skipBtn = std::make_shared<platform::Button>(Rect(width - kSideMargin - skipWidth, rows.links, skipWidth + 4, kRowHeight));
    skipBtn->setTitle(skipText);
    skipBtn->titleLabel()->setFont(Font::systemFont(16));
    skipBtn->setTitleColor(Color::blackColor());
    // Stays hidden until the countdown in codeSent has run down far enough, so skipping is offered
    // only after a code was sent.
    skipBtn->setHidden(true);
    skipBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->enterNextPage();
    });
    qv_tableBody->addSubview(skipBtn);

    registerBtn = std::make_shared<platform::Button>(Rect(kSideMargin, rows.registerButton, fieldWidth, 40));
    registerBtn->setTitle(localized("REGISTERS"));
    registerBtn->setTitleColor(Color::whiteColor());
    registerBtn->titleLabel()->setFont(Font::systemFont(17));
    registerBtn->setBackgroundImage(UIFactory::resizableImageWithSize(
        {10, 10}, QV_SkinManage::sharedInstance().themeTintImage(QV_SkinManage::kNavBarBackground)));
    registerBtn->setCornerRadius(20);
    registerBtn->setClipsToBounds(true);
    registerBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->checkPhoneNumber();
    });
    qv_tableBody->addSubview(registerBtn);

    // The terms row: the box, "By registering you agree", the terms link.
    const Font small = Font::systemFont(12);
    const std::string agreeText = "  " + localized("ZP_ByRegisteringYouAgree");
    const std::string termsText = localized("《Privacy Policy and Terms of Service》");
    const platform::Size agreeSize = platform::TextLayout::measure(agreeText, small, 1e4);
    const platform::Size termsSize = platform::TextLayout::measure(termsText, small, 1e4);
    // Centres the row roughly and leaves room for the box. With a form 375 wide and texts of 120
    // and 100 points this gives (375 - 120 - 100 - 15) / 2 - 20 = 50, so the first text starts at
    // 60 and the link at 60 + 120 + 3 = 183.
    const double boxX = (width - agreeSize.width - termsSize.width - 15) / 2 - 20;
    agreeNotImgV = std::make_shared<platform::ImageView>(Rect(boxX, rows.termsBoxes, 10, 10));
    agreeNotImgV->setImage(QV_SkinManage::sharedInstance().themeImage("fangkuai"));
    // The form starts with the terms accepted: agreeImgV is visible and agreeNotImgV hidden.
    // handOver reads only agreeImgV, so its hidden flag is the real state.
    agreeNotImgV->setHidden(true);
    agreeImgV = std::make_shared<platform::ImageView>(Rect(boxX, rows.termsBoxes, 10, 10));
    agreeImgV->setImage(QV_SkinManage::imageNamed("fangkuang_select"));
    agreeLabel = std::make_shared<platform::Label>(Rect(boxX + 10, rows.termsLabels, agreeSize.width, agreeSize.height));
    // A small gap keeps the link apart from a text that ends in a letter.
    termsLabel = std::make_shared<platform::Label>(
        Rect(boxX + 10 + agreeSize.width + kInputPhoneTermsGap, rows.termsLabels, termsSize.width, termsSize.height));
    agreeLabel->setText(agreeText);
    termsLabel->setText(termsText);
    for (const auto& label : {agreeLabel, termsLabel}) {
        label->setFont(small);
        label->setTextColor(kInputPhoneGreyText);
        label->setUserInteractionEnabled(true);
    }
    // Both boxes have the same frame and exactly one is shown, so each needs its own recognizer. A
    // tap on the first text toggles the box as well, and only the link opens the terms page.
    for (const platform::ViewRef& view :
         std::initializer_list<platform::ViewRef>{agreeNotImgV, agreeImgV, agreeLabel, termsLabel}) {
        view->setUserInteractionEnabled(true);
        auto boxTap = std::make_shared<platform::TapGestureRecognizer>();
        const bool terms = view == termsLabel;
        boxTap->addTarget([weak, terms](platform::GestureRecognizer&) {
            auto s = weak.lock();
            if (!s) return;
            if (terms)
                s->checkTerms();
            else
                s->didAgree();
        });
        view->addGestureRecognizer(boxTap);
        qv_tableBody->addSubview(view);
    }
}

// The image position depends on the title, so this has to run again whenever the title is changed
// outside the form helper. Without a button it does nothing.
void QV_InputPhoneStepVC::resetBtnEdgeInsets() {
    if (sms.areaCodeBtn) zpsms::placeTitleBeforeImage(*sms.areaCodeBtn);
}

std::string QV_InputPhoneStepVC::areaCodeDigits() const { return sms.areaCodeDigits("86"); }

// ---- input rules ----------------------------------------------------------------------------

bool QV_InputPhoneStepVC::validateNumber(const std::string& replacement) {
    const bool account = isAccountMode();
    // Reading the bytes as unsigned keeps the range comparisons independent of whether plain char
    // is signed.
    for (const unsigned char c : replacement) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!(digit || (account && letter))) return false;
    }
    return true;
}

// Runs after each change and applies the limit of the current mode, so pasted text is covered as
// well as typed text.
void QV_InputPhoneStepVC::textFieldDidChanged() {
    UIFactory::sharedUIFactory().setTextFieldInputLengthLimit(
        *sms.phone, static_cast<unsigned>(isAccountMode() ? kAccountNameLength : kPhoneNumberLength));
}

void QV_InputPhoneStepVC::hideKeyBoardToView() { endEditingInKeyWindow(); }

// Checks only that the field is not empty, and only in SMS mode. Otherwise it answers true for any
// text, the empty one included. It shows the alert itself, so callers just stop on false.
bool QV_InputPhoneStepVC::isMobileNumber() {
    if (!isSmsMode()) return true;
    if (!sms.phone->text().empty()) return true;
    showToast("ZP_InputPhone");
    return false;
}

// ---- captcha --------------------------------------------------------------------------------

void QV_InputPhoneStepVC::getImgCodeImg() {
    if (!isMobileNumber()) return;
    // The callback holds a bare `this`, so it may run only while the weak owner passed beside it
    // is alive. An error takes precedence over an image, and a result with neither leaves the old
    // picture in place.
    sms.loadCaptcha(weak_from_this(), areaCodeDigits(), [this](const zpsms::CaptchaResult& result) {
        if (!result.error.empty())
            AppDelegateHooks::shared().showAlert(result.error);
        else if (result.image)
            imgCodeImg->setImage(result.image);
    });
}

// ---- the SMS code -------------------------------------------------------------------------

void QV_InputPhoneStepVC::sendSMS() {
    for (const auto& field : {sms.phone, pwd, sms.imgCode, sms.code}) field->resignFirstResponder();
    if (!isMobileNumber()) return;
    // The captcha must be longer than kShortestCaptcha; a text of exactly that length is refused.
    if (inputPhoneCharacters(sms.imgCode->text()) <= kShortestCaptcha) {
        showToast("ZP_inputImgCode");
        return;
    }
    // The number check is shared with the register and skip buttons. This flag tells phoneChecked
    // to go on to onSend instead of the profile step, so it must be set before the request leaves.
    isCheckToSMS = true;
    ZPServer::sharedServer().accounts().QV_checkPhoneWithPhoneNumAreaCodeVerifyTypeToView(sms.phone->text(), areaCodeDigits(), 0,
                                                                              phoneChecked());
}

void QV_InputPhoneStepVC::onSend() {
    // A selected send button means no new request, which blocks a second one even if the number
    // check succeeds again.
    if (sms.send->isSelected()) return;
    if (wait) wait->start(localized("ZP_Testing"));
    const std::string digits = areaCodeDigits();
    user = QV_ZPUserObject::sharedUserInstance();
    // The calling code is stored at the moment of sending. In SMS mode handOver does not write it
    // again, so the record keeps the code that was used for the SMS even if another one is chosen
    // later.
    user->profile().areaCode = digits;
    ZPServer::sharedServer().accounts().QV_sendSMSCodeWithTel(
        sms.phone->text(), digits, false, sms.imgCode->text(),
        answer("basic/randcode/sendSms")
            .onOk([this](const nlohmann::json& dict) { codeSent(dict); })
            .onFail([this] {
                stopWaiting();
                sms.send->setTitle(localized("ZP_Send"));
                showToast("ZP_ImageCodeError");
                getImgCodeImg();
                return 0;
            })
            .onError([this](const ZPConnectionError& error) {
                didNotConnect("basic/randcode/sendSms", error);
                sms.send->setTitle(localized("ZP_Send"));
                return 1;
            }));
    // Shown while the request is under way. Both failure handlers above set the title back to
    // "Send"; on success codeSent starts the countdown.
    sms.send->setTitle(localized("ZP_Sending"));
}

void QV_InputPhoneStepVC::codeSent(const nlohmann::json& dict) {
    stopWaiting();
    ZPMyTools::showTipView(localized("ZPAlert_SendOK"));
    // Takes the reply into the form first. onClick later relies on smsSent and the optional
    // smsCode when it judges the typed code.
    sms.codeSent(dict);
    sms.beginCountdown(Color::white(0.5), QV_SkinManage::sharedInstance().themeColor(), weak_from_this(),
                       [this](long left) {
                           // Runs with the seconds left. Only the first tick of the first
                           // countdown hides the skip button; later countdowns leave it as it is,
                           // so once shown it stays through a resend. The test below comes second
                           // so that it wins if both apply in one tick.
                           if (isSendFirst) {
                               isSendFirst = false;
                               skipBtn->setHidden(true);
                           }
                           if (left <= kSkipShownFrom) skipBtn->setHidden(false);
                       });
    // onClick compares the fields with these copies. If the number is edited after the code
    // arrived, registering stops with a message until a code is sent for the new number.
    phoneStr = sms.phone->text();
    imgCodeStr = sms.imgCode->text();
}

// The common start of the screen's replies. `path` is kept as a bare pointer until the reply
// comes, so pass a string literal and not the c_str() of a temporary.
ZPReplyBuilder QV_InputPhoneStepVC::answer(const char* path) {
    // Every request closes the indicator as soon as it is queued.
    return reply().onStart([this] { stopWaiting(); }).onError([this, path](const ZPConnectionError& error) {
        didNotConnect(path, error);
        return 1;
    });
}

// Closes the indicator and writes a log line. It shows no alert, so a caller that wants to tell
// the user must do that itself.
void QV_InputPhoneStepVC::didNotConnect(const char* path, const ZPConnectionError& error) {
    stopWaiting();
    ZPLOG_INFO("phone step: {} did not connect: {}", path, error.localizedDescription);
}

// One reply handler serves three buttons. After a good check, a pending send goes to onSend, SMS
// mode goes to onClick with its code checks, and the other modes go straight to onTest.
ZPReplyBuilder QV_InputPhoneStepVC::phoneChecked() {
    // A refused or failed number check leaves nothing pending: the next
    // check is the button's that sends it.
    return answer("verify/telephone")
        .onOk([this] {
            stopWaiting();
            if (isCheckToSMS) {
                // Cleared before going on, or the next tap on register would be taken for a code
                // request.
                isCheckToSMS = false;
                onSend();
            } else if (isSmsMode()) {
                onClick();
            } else {
                onTest();
            }
        })
        .onFail([this] {
            stopWaiting();
            isCheckToSMS = false;
            return 1;
        })
        .onError([this](const ZPConnectionError& error) {
            didNotConnect("verify/telephone", error);
            isCheckToSMS = false;
            return 1;
        });
}

// ---- the roads to the profile step -------------------------------------------------------

void QV_InputPhoneStepVC::checkPhoneNumber() {
    isSkipSMS = false;
    // The result is used only at the end, so a missing number still lets the password and invite
    // checks report their own problem before the method stops.
    const bool present = isMobileNumber();
    // The password must be longer than kShortestPassword; equal length is refused. This has to be
    // tested on the typed text, since handOver passes on only a digest.
    if (inputPhoneCharacters(pwd->text()) <= kShortestPassword) {
        showToast("ZP_TurePasswordAlert");
        return;
    }
    if (isInviteCodeRequired() && inviteCode->text().empty()) {
        showToast("ZP_EnterInvitationCode");
        return;
    }
    if (!present) return;
    ZPServer::sharedServer().accounts().QV_checkPhoneWithPhoneNumInviteCodeToView(sms.phone->text(), inviteCode->text(),
                                                                      phoneChecked());
}

// The skip button. It takes the same path as registering but sets isSkipSMS, so onClick leaves out
// every code check. The invite code is neither required nor sent with this check, though handOver
// still passes it to the profile step.
void QV_InputPhoneStepVC::enterNextPage() {
    isSkipSMS = true;
    const bool present = isMobileNumber();
    if (inputPhoneCharacters(pwd->text()) <= kShortestPassword) {
        showToast("ZP_TurePasswordAlert");
        return;
    }
    if (!present) return;
    ZPServer::sharedServer().accounts().QV_checkPhoneWithPhoneNumToView(sms.phone->text(), phoneChecked());
}

// The last checks in SMS mode, reached after the server accepted the number. The typed length
// comes first, then whether a code was sent, then whether number and captcha are unchanged, and
// the comparison of the codes last. Each failure shows one message and stops.
void QV_InputPhoneStepVC::onClick() {
    if (sms.phone->text().empty()) {
        showToast("ZP_InputPhone");
        return;
    }
    if (!isSkipSMS) {
        if (inputPhoneCharacters(sms.code->text()) < kSmsCodeLength) {
            showToast(variant_.wrongCodeKey);
            return;
        }
        // No code asked for yet, or a reply whose code is too short to be
        // one.
        if (!sms.smsSent || (sms.smsCode && inputPhoneCharacters(*sms.smsCode) < kSmsCodeLength)) {
            showToast(variant_.noCodeKey);
            return;
        }
        // The code was sent for this number and this captcha.
        if (sms.phone->text() != phoneStr) {
            showToast("ZP_No.Changed,Again");
            return;
        }
        if (sms.imgCode->text() != imgCodeStr) {
            showToast("ZP_ImageCodeErrorGetAgain");
            return;
        }
        // A server that returns the code: it must match first. Without one
        // the server checks the typed code when the account is made.
        if (sms.smsCode && sms.code->text() != *sms.smsCode) {
            showToast(variant_.wrongCodeKey);
            return;
        }
    }
    hideKeyBoardToView();
    // A skipped code means the account is not registered by SMS, so the profile step gets no code.
    // This must be set before setUserInfo, which reads it.
    isSmsRegister = !isSkipSMS;
    setUserInfo();
}

void QV_InputPhoneStepVC::showTermsRefusal() {
    const std::string text = localized("ZP_NotAgreeProtocol");
    if (!variant_.termsTipOnHud) {
        AppDelegateHooks::shared().showAlert(text);
        return;
    }
    // The hud closes by itself after the tip time, so unlike the alert it needs no tap.
    auto hud = platform::ProgressHud::show();
    hud->setMode(platform::ProgressHud::Mode::TextOnly);
    hud->setText(text);
    hud->hideAnimated(kInputPhoneTipSeconds);
}

void QV_InputPhoneStepVC::setUserInfo() { handOver(isSmsRegister); }

// Used when SMS mode is off: there is no code to check or pass on, so the step is told it is not
// an SMS registration.
void QV_InputPhoneStepVC::onTest() { handOver(false); }

// All roads end here: the input goes into the shared user record and the profile step replaces
// this screen. The terms are tested before anything is written, so a refusal leaves the record as
// it was and the user can tick the box and try again.
void QV_InputPhoneStepVC::handOver(bool smsRegistered) {
    if (agreeImgV->isHidden()) {
        showTermsRefusal();
        return;
    }
    auto record = QV_ZPUserObject::sharedUserInstance();
    record->profile().telephone = sms.phone->text();
    // The record receives the digest and not the typed password. If no digest could be made, the
    // field becomes an empty string.
    record->profile().password = zpsms::passwordDigest(pwd->text()).value_or(std::string());
    // In SMS mode onSend has already stored the calling code the SMS was sent with, and it must
    // not be replaced by the button's present one.
    if (!isSmsMode()) record->profile().areaCode = areaCodeDigits();
    // Without a next step the method ends here. The record is already filled, but this screen
    // stays open.
    auto next = makeProfileStep();
    if (!next) return;
    next->isSmsRegister = smsRegistered;
    next->inviteCode = inviteCode->text();
    next->user = record;
    next->registType = isAccountMode() ? 1 : 0;
    // The typed code goes on: the server decides whether it is right.
    if (smsRegistered) next->smsCode = sms.code->text();
    // All fields of the step are set before init(), and it is pushed only once it is built. A new
    // field to pass on belongs above this line.
    next->init();
    ZPNavigation::push(next);
    // Closes this screen after the push, which also stops its countdown through the override
    // below.
    actionQuit();
}

std::shared_ptr<QV_PSRegisterBaseVC> QV_InputPhoneStepVC::makeProfileStep() {
    return std::make_shared<QV_PSRegisterBaseVC>();
}

// ---- terms ----------------------------------------------------------------------------------

void QV_InputPhoneStepVC::didAgree() {
    // Flips the accepted state first, then gives the other box the opposite one. With agreeImgV
    // visible, a tap hides it and shows agreeNotImgV. Swapping the two lines would leave both
    // boxes shown or both hidden.
    agreeImgV->setHidden(!agreeImgV->isHidden());
    agreeNotImgV->setHidden(!agreeImgV->isHidden());
}

std::string QV_InputPhoneStepVC::protocolUrl() const { return zpsms::agreementUrl(); }

void QV_InputPhoneStepVC::checkTerms() {
    auto page = std::make_shared<QV_webpage_QVVC>();
    // The address and the flag are set before init(), the same order handOver uses for the profile
    // step.
    page->url = protocolUrl();
    page->isSend = false;
    page->init();
    ZPNavigation::push(page);
}

// ---- calling code -------------------------------------------------------------------------

void QV_InputPhoneStepVC::areaCodeBtnClick() {
    hideKeyBoardToView();
    // The chosen code comes back through didSelectTelArea, which shows it on the button.
    // areaCodeDigits takes the digits from there for later requests.
    ZPSmsCodeForm::pickAreaCode(self(), &QV_InputPhoneStepVC::didSelectTelArea);
}

void QV_InputPhoneStepVC::didSelectTelArea(const std::string& chosen) { sms.showAreaCode(chosen); }

void QV_InputPhoneStepVC::actionQuit() {
    // The countdown is stopped before the base class closes the screen, so no tick reaches a form
    // that is going away.
    sms.stop();
    TGBaseViewController::actionQuit();
}
