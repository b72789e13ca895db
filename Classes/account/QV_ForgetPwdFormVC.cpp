// The password screen shared by the reset and the change: the form (init),
// the captcha, the SMS code with its countdown, the field checks, the
// requests and their replies, the notice to my other devices and the
// sign-out after a change. What differs between the named screens is read
// from the variant.

#include "QV_ForgetPwdFormVC.h"

#include "AlertView.h"
#include "AppDelegateHooks.h"
#include "AppDelegateState.h"
#include "Button.h"
#include "Clock.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_CountryCodeViewController.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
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
#include "ZPJsonRead.h"
#include "ZPMultipleLogin.h"
#include "ZPServer+Account.h"
#include "ZPSessionNotifications.h"
#include "ZPSettingsKeys.h"
#include "ZPSmsCodeSupport.h"
#include "ZPXMPP.h"

#include <regex>

namespace {

using platform::Color;
using platform::Font;
using platform::Rect;

// Counts UTF-16 units, not visible characters: a character outside the basic plane, such as many
// emoji, counts as two. The minimum lengths of the captcha and the SMS code are measured this way.
size_t forgetPwdCharacters(const std::string& text) { return platform::utf16Length(text); }

void forgetPwdToast(const std::string& text) { AppDelegateHooks::shared().showAlert(text); }

// The "resultMsg" a refused change or reset shows: the one inside the
// reply's data (unless `ownFirst`), else the reply's own, else a text of
// ours.
std::string forgetPwdRefusalText(const nlohmann::json& reply, bool ownFirst = false) {
    // With ownFirst the data is left out altogether, not just moved back. For a reply with "A" of
    // its own and "B" inside data the result is "B", or "A" with ownFirst. If data has no text,
    // the loop goes on to the reply's own.
    const nlohmann::json* data = ownFirst ? nullptr : ZPEntry(reply, "data");
    for (const nlohmann::json* holder : {data, &reply}) {
        if (!holder) continue;
        const std::string text = ZPTextOrEmpty(ZPEntry(*holder, "resultMsg"));
        if (!text.empty()) return text;
    }
    return localized("ZPPassword_NotChanged");
}

} // namespace

QV_ForgetPwdFormVC::QV_ForgetPwdFormVC(QV_ForgetPwdVariant variant)
    : TGBaseViewController(kScreenDefaults), variant_(variant) {}

QV_ForgetPwdFormVC::~QV_ForgetPwdFormVC() = default;

// Works only while a shared_ptr owns the screen, so it cannot be used in the constructor. Handlers
// take a weak pointer from it.
std::shared_ptr<QV_ForgetPwdFormVC> QV_ForgetPwdFormVC::self() {
    return std::static_pointer_cast<QV_ForgetPwdFormVC>(shared_from_this());
}

// 0 means a phone number and 1 an account name; the form, the checks and the reset request depend
// on it. It is worked out anew at each call, so with the server as source the answer follows the
// current configuration. Without a configuration it falls back to 0.
int64_t QV_ForgetPwdFormVC::identifierKind() const {
    if (variant_.kindSource == QV_ForgetPwdVariant::KindSource::ServerConfiguration) {
        const auto& config = ZPServer::sharedServer().config;
        return config ? ZPInteger(config->regeditPhoneOrName) : 0;
    }
    return entryKind();
}

// ---- the form -------------------------------------------------------------------------------

std::shared_ptr<platform::View> QV_ForgetPwdFormVC::createViewWithOrginY(double y, double width, double height) {
    // Adds the card to qv_tableBody itself, so y is measured there, and the rows put in the card
    // use the card's own coordinates.
    const auto& style = UIFactory::sharedUIFactory();
    auto card = std::make_shared<platform::View>(Rect(style.globelEdgeInset, y, width, height));
    style.setViewCardStyle(*card);
    card->setBackgroundColor(Color::whiteColor());
    card->setClipsToBounds(true);
    qv_tableBody->addSubview(card);
    return card;
}

// Builds the form from top to bottom, one of two layouts. With gap G and row height R, a reset has
// the identifier and captcha card at G, the SMS code at 2G+2R and two password rows at 3G+3R. A
// change has the identifier at G and three password rows at 2G+R. The captcha, SMS code and send
// views exist only in a reset and oldPwd only in a change, so code used by both modes must test
// for them or for the mode.
void QV_ForgetPwdFormVC::init() {
    const bool modify = modifyMode();
    setTitle(localized(modify ? "ZP_UpdatePassWord" : "ZP_ForgetPassWord"));
    user = QV_ZPUserObject::sharedUserInstance();
    createHeadAndFoot();
    const auto& style = UIFactory::sharedUIFactory();
    const double width = qv_tableBody->bounds().width();
    const double cardWidth = width - 2 * style.globelEdgeInset;
    std::weak_ptr<QV_ForgetPwdFormVC> weak = self();

    // One delegate serves the phone, captcha and SMS code fields, hence the comparison by address:
    // only leaving the phone field asks for a captcha. In a change getImgCodeImg returns at once,
    // as there is no captcha button.
    platform::TextFieldDelegate fieldDelegate;
    fieldDelegate.didEndEditing = [weak](platform::TextField& field) {
        auto s = weak.lock();
        if (s && &field == s->sms.phone.get()) s->getImgCodeImg();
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
    ZPSmsCodeForm::addSeparator(*passwords, kRowHeight, cardWidth);
    if (modify) ZPSmsCodeForm::addSeparator(*passwords, 2 * kRowHeight, cardWidth);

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
        sms.phone->setText(prefill);
        // A prefilled identifier is locked, so the change applies to the account shown. If nothing
        // could be prefilled, the field stays open for typing unless the variant locks it in every
        // case.
        sms.phone->setEnabled(!(variant_.phoneAlwaysDisabledInChange || !prefill.empty()));
    } else if (!sms.phone->text().empty()) {
        getImgCodeImg();
    }
}

void QV_ForgetPwdFormVC::buildIdentifierRow(platform::View& card, double cardWidth,
                                            const platform::TextFieldDelegate& delegate) {
    const int64_t kind = identifierKind();
    const Font regular15 = Font::named("PingFangSC-Regular", 15);
    sms.phone = UIFactory::QV_create_QVTextFieldWith(
        Rect(kFieldInset, 0, cardWidth - variant_.phoneWidthInset, kRowHeight), delegate,
        platform::ReturnKeyType::Next, false, localized(kind == 1 ? "ZP_InputUserAccount" : "ZP_InputPhone"),
        regular15);
    card.addSubview(sms.phone);
    // Only a phone number has a calling code. For other kinds sms.areaCodeBtn stays null, which
    // isMobileNumber and resetBtnEdgeInsets test for.
    if (kind != 0) return;

    std::weak_ptr<QV_ForgetPwdFormVC> weak = self();
    // The holder is 5 wider than the button, which leaves a gap between the calling code and the
    // number.
    auto left = std::make_shared<platform::View>(Rect(0, 0, 70, kRowHeight));
    sms.areaCodeBtn = std::make_shared<platform::Button>(Rect(0, 0, 65, kRowHeight));
    sms.areaCodeBtn->setTitle(zpsms::savedAreaCodeTitle());
    sms.areaCodeBtn->titleLabel()->setFont(regular15);
    sms.areaCodeBtn->setTitleColor(Color::fromRgb(0x333333));
    sms.areaCodeBtn->setImage(QV_SkinManage::imageNamed(kAreaArrowImage));
    UIControl_QV_Custom::setCustom_acceptEventInterval(*sms.areaCodeBtn, 1);
    sms.areaCodeBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->areaCodeBtnClick();
    });
    // Comes after the title, font and image are set, because the placing of the title before the
    // image depends on their sizes.
    resetBtnEdgeInsets();
    left->addSubview(sms.areaCodeBtn);
    sms.phone->setLeftView(left);
    sms.phone->setLeftViewMode(platform::TextFieldViewMode::Always);
}

void QV_ForgetPwdFormVC::buildCodeRows(platform::View& card, double cardWidth, double width,
                                       const platform::TextFieldDelegate& delegate) {
    const auto& style = UIFactory::sharedUIFactory();
    std::weak_ptr<QV_ForgetPwdFormVC> weak = self();
    // The captcha field gives up imgCodeWidthInset of the card's width. The picture button starts
    // 12 after the field and takes 70, so the inset has to leave room for both.
    const double imgWidth = cardWidth - variant_.imgCodeWidthInset;
    sms.imgCode = UIFactory::QV_create_QVTextFieldWith(Rect(kFieldInset, kRowHeight, imgWidth, kRowHeight), delegate,
                                                   platform::ReturnKeyType::Next, false, localized("ZP_inputImgCode"),
                                                   Font::named("PingFangSC-Regular", 15));
    card.addSubview(sms.imgCode);
    // Centres a button 35 high in the second row: in a row of 55 it would have 10 above and 10
    // below.
    sms.graphicButton = std::make_shared<platform::Button>(
        Rect(kFieldInset + imgWidth + 12, kRowHeight + (kRowHeight - 35) / 2, 70, 35));
    sms.graphicButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->refreshGraphicAction();
    });
    card.addSubview(sms.graphicButton);
    ZPSmsCodeForm::addSeparator(card, kRowHeight, cardWidth);

    // Card 2: the SMS code, with the send button beside it.
    const double y = kCardGap + 2 * kRowHeight + kCardGap;
    // The card is narrower by the send button and the gap. The button beside it starts at width
    // minus inset minus its own width, so the pair ends at the same right edge as the other cards.
    auto codeCard = createViewWithOrginY(y, width - 2 * style.globelEdgeInset - kSendButtonWidth - kSendButtonGap,
                                         kRowHeight);
    sms.code = ZPSmsCodeForm::makeCodeField(
        Rect(kFieldInset, 0, codeCard->bounds().width() - variant_.codeWidthInset, kRowHeight), delegate,
        Font::systemFont(16), localized("ZP_InputMessageCode"));
    sms.code->setKeyboardType(variant_.codeKeyboard);
    codeCard->addSubview(sms.code);

    sms.send = ZPSmsCodeForm::makeSendButton(
        localized("GET_VERIFICATION_CODE"),
        Rect(width - style.globelEdgeInset - kSendButtonWidth, y, kSendButtonWidth, kRowHeight), Color::whiteColor(),
        [weak](platform::Control&) {
            if (auto s = weak.lock()) s->sendSMS();
        });
    qv_tableBody->addSubview(sms.send);
}

// The caller gives the row's y inside the card and keeps the returned field. These fields have a
// return handler of their own and not the shared delegate, so leaving one does not touch the
// captcha.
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

// Gives the text for the identifier field of a change; an empty result means nothing is known. One
// kind of variant takes the account or phone from the signed-in profile according to
// identifierKind. The other goes by the last login type and the saved settings.
std::string QV_ForgetPwdFormVC::changePrefillText() const {
    const auto& me = ZPServer::sharedServer().myself;
    if (variant_.changePrefill == QV_ForgetPwdVariant::ChangePrefill::AccountOrTelephone) {
        const int64_t kind = identifierKind();
        if (!me) return {};
        if (kind == 1) return ZPIsMissing(me->profile().account) ? std::string() : ZPTextOrEmpty(&me->profile().account);
        if (kind == 0) return me->profile().telephone;
        return {};
    }
    auto& defaults = platform::UserDefaults::standard();
    const auto& config = ZPServer::sharedServer().config;
    // After a login of type 1 the saved login name is returned as it is, with no calling code cut
    // off. A name that was not saved gives an empty text.
    if (config && config->lastLoginType().value_or(0) == 1) return defaults.string(zpdefaults::kMyUserLoginName).value_or("");
    if (!me) return {};
    const auto saved = defaults.string(zpdefaults::kMyUserAreacode);
    // Without a saved calling code "86" is assumed.
    const std::string prefix = saved && !ZPIsMissing(saved) ? *saved : "86";
    const std::string& telephone = me->profile().telephone;
    // Searching from position 0 only makes this a test for a leading prefix. With prefix "86",
    // "8612345" becomes "12345", while "12345" is returned whole. The calling code is cut because
    // it has its own button and is sent separately.
    if (!prefix.empty() && telephone.rfind(prefix, 0) == 0) return telephone.substr(prefix.size());
    return telephone;
}

void QV_ForgetPwdFormVC::resetBtnEdgeInsets() {
    if (sms.areaCodeBtn) zpsms::placeTitleBeforeImage(*sms.areaCodeBtn);
}

std::string QV_ForgetPwdFormVC::areaCodeDigits() const { return sms.areaCodeDigits(""); }

// ---- calling code -------------------------------------------------------------------------

void QV_ForgetPwdFormVC::areaCodeBtnClick() {
    // Ending the edit before the picker opens also runs didEndEditing, so leaving the phone field
    // this way loads a captcha in a reset.
    endEditingInKeyWindow();
    ZPSmsCodeForm::pickAreaCode(self(), &QV_ForgetPwdFormVC::didSelectTelArea);
}

void QV_ForgetPwdFormVC::didSelectTelArea(const std::string& chosen) { sms.showAreaCode(chosen); }

// Tells whether the number may be sent, and shows the reason itself when not, so callers just
// stop. The empty test reads the field and not the argument; both callers pass that field's text.
bool QV_ForgetPwdFormVC::isMobileNumber(const std::string& number) {
    if (sms.phone->text().empty()) {
        auto alert = platform::AlertView::make(localized("ZP_Tip"), localized("ZP_InputPhone"), {},
                                               localized("ZP_Confirm"), {});
        alert->show();
        return false;
    }
    // The pattern covers numbers under +86 only. With another calling code, or without the button,
    // a number that is not empty passes unchecked.
    if (!sms.areaCodeBtn || sms.areaCodeBtn->title() != "+86") return true;
    // Static, so the pattern is compiled at the first check and reused. regex_match needs the
    // whole text to fit, so extra characters before or after the number fail.
    static const std::regex mobile(kMobilePattern);
    if (std::regex_match(number, mobile)) return true;
    forgetPwdToast(localized(variant_.phoneCheckKey));
    return false;
}

// ---- captcha ----------------------------------------------------------------------------------

void QV_ForgetPwdFormVC::getImgCodeImg() {
    // Runs whenever the phone field is left, so it must bear an empty number. The missing button
    // is the case of a change, which has no captcha.
    if (!sms.phone || sms.phone->text().empty() || !sms.graphicButton) return;
    sms.loadCaptcha(weak_from_this(), areaCodeDigits(),
                    [this](const zpsms::CaptchaResult& result) { zpsms::showCaptcha(result, *sms.graphicButton); });
}

// ---- the SMS code -------------------------------------------------------------------------

void QV_ForgetPwdFormVC::sendSMS() {
    if (!sms.send) return;
    sms.resignFields();
    // Disabled before the checks so that a second tap cannot start another request. Each early
    // return below has to enable it again, or the user could not retry. When the checks pass it
    // stays disabled, and onSend and its reply handlers take over.
    sms.send->setEnabled(false);
    // The number goes to the server with the code request: it must be one.
    const int64_t kind = identifierKind();
    // For a phone number this also covers the empty field, with an alert. The empty test that
    // follows is therefore reached only by the other kinds.
    if (kind == 0 && !isMobileNumber(sms.phone->text())) {
        sms.send->setEnabled(true);
        return;
    }
    if (sms.phone->text().empty()) {
        forgetPwdToast(localized(kind == 1 ? "ZP_InputUserAccount" : "ZP_InputPhone"));
        sms.send->setEnabled(true);
        return;
    }
    // A captcha that is too short is refused here, which saves a request; whether a longer one is
    // right is left to the server.
    if (forgetPwdCharacters(sms.imgCode->text()) < kShortestCaptcha) {
        forgetPwdToast(localized("ZP_inputImgCode"));
        sms.send->setEnabled(true);
        return;
    }
    onSend();
}

void QV_ForgetPwdFormVC::onSend() {
    // A selected button sends nothing. It has to be enabled again here, because sendSMS has just
    // disabled it.
    if (sms.send->isSelected()) {
        sms.send->setEnabled(true);
        return;
    }
    startWaiting();
    const std::string digits = areaCodeDigits();
    // user is the shared user object taken in init, so the chosen calling code is visible outside
    // this screen as well.
    if (user) user->profile().areaCode = digits;
    ZPServer::sharedServer().accounts().QV_sendSMSCodeWithTel(
        sms.phone->text(), digits, false, sms.imgCode->text(),
        answer()
            .onOk([this](const nlohmann::json& dict) {
                stopWaiting();
                sms.codeSent(dict);
                sms.beginCountdown(Color::whiteColor(), Color::whiteColor(), weak_from_this());
            })
            .onFail([this] {
                stopWaiting();
                sms.sendAgain("ZP_SendAngin");
                // Returning 1 leaves the server's message to be shown by the reply handling, 0
                // suppresses it. The variant decides, and the button offers another try in both
                // cases.
                return variant_.smsFailureShowsServerMessage ? 1 : 0;
            }));
}

ZPReplyBuilder QV_ForgetPwdFormVC::answer() {
    // Every request closes the indicator as soon as it is queued.
    return reply().onStart([this] { stopWaiting(); }).onError([this](const ZPReply::Request& request, const ZPConnectionError& error) {
        stopWaiting();
        ZPLOG_INFO("reset and change screen: {} did not connect: {}", request->action, error.localizedDescription);
        // sendSMS leaves the button disabled, so a failed connection must release it here. This
        // handler also serves the change, where there is no send button.
        if (sms.send) sms.send->setEnabled(true);
        return 1;
    });
}

// ---- submitting -----------------------------------------------------------------------------

std::optional<std::string> QV_ForgetPwdFormVC::fieldCheckFailure() const {
    const bool modify = modifyMode();
    if (sms.phone->text().empty()) return localized(identifierKind() == 1 ? "ZP_InputUserAccount" : "ZP_InputPhone");
    // The mode must be tested first in this line and the next: sms.code is null in a change and
    // oldPwd is null in a reset, and the short circuit keeps them from being used.
    if (!modify && forgetPwdCharacters(sms.code->text()) < kShortestSmsCode) return localized("ZP_InputMessageCode");
    if ((modify && oldPwd->text().empty()) || pwd->text().empty()) return localized("ZP_InputPassWord");
    if (repeat->text().empty()) return localized("ZP_ConfirmPassWord");
    if (pwd->text() != repeat->text()) return localized("ZP_PasswordFiled");
    // Reached only when both new entries agree, so comparing one of them with the old password is
    // enough.
    if (modify && pwd->text() == oldPwd->text()) return localized("ZP_PasswordOriginal");
    return std::nullopt;
}

void QV_ForgetPwdFormVC::submit() {
    // One tap a second, whatever comes of it.
    submitButton->setEnabled(false);
    // The weak pointer lets the button go if the screen closes during the pause. As the timer
    // alone enables it again, the early returns below need not do so.
    std::weak_ptr<platform::Button> button = submitButton;
    platform::RunLoop::main().postAfter(kSubmitPause, [button] {
        if (auto b = button.lock()) b->setEnabled(true);
    });

    if (const auto failure = fieldCheckFailure()) {
        forgetPwdToast(*failure);
        return;
    }
    endEditingInKeyWindow();
    // The number is checked after the other fields, so its message appears only once the rest is
    // filled in. Account names skip it.
    if (identifierKind() == 0 && !isMobileNumber(sms.phone->text())) return;
    // A change is proved by the old password and leaves here, before the comparison of the SMS
    // code, whose field it does not have.
    if (modifyMode()) {
        sendChange();
        return;
    }
    // A returned code must match; without one the server decides.
    if (sms.smsCode && sms.code->text() != *sms.smsCode) {
        forgetPwdToast(localized(variant_.wrongCodeKey));
        return;
    }
    sendReset();
}

// fieldCheckFailure has passed by now, so the old password is present and differs from the new
// one. After a refusal the form stays as filled in, so the user can correct it.
void QV_ForgetPwdFormVC::sendChange() {
    startWaiting();
    ZPServer::sharedServer().accounts().QV_updatePwd(sms.phone->text(), areaCodeDigits(), oldPwd->text(), pwd->text(),
                                          answer().onOk([this] { changedOrReset(); }).onFail([this](const nlohmann::json& dict) {
                                              stopWaiting();
                                              forgetPwdToast(forgetPwdRefusalText(dict));
                                              // The text has just been shown, so 0 keeps the reply
                                              // handling from showing a second one.
                                              return 0;
                                          }));
}

void QV_ForgetPwdFormVC::sendReset() {
    startWaiting();
    auto reset = answer().onOk([this] { changedOrReset(); });
    // The builder is kept in a variable so that this handler can be left out. Without it a refusal
    // goes to the default handling of the reply; the indicator is no concern there, as answer()
    // closes it when the request is queued.
    if (!variant_.resetFailureShowsServerMessage)
        reset.onFail([this](const nlohmann::json& dict) {
            stopWaiting();
            // The data's message when the reply's code says so, else the reply's.
            const bool fromData = ZPInteger(ZPValueIn(dict, "resultCode")) != 0;
            forgetPwdToast(forgetPwdRefusalText(dict, !fromData));
            return 0;
        });
    auto& server = ZPServer::sharedServer();
    // Both calls send the same four values; this one adds the kind of identifier, for variants
    // that tell the server whether it is a phone number or an account name.
    if (variant_.resetSendsRegisterType)
        server.accounts().resetPwd(sms.phone->text(), areaCodeDigits(), sms.code->text(), pwd->text(),
                        static_cast<int>(identifierKind()), reset);
    else
        server.accounts().QV_resetPwd(sms.phone->text(), areaCodeDigits(), sms.code->text(), pwd->text(), reset);
}

// The common end of a successful change and reset.
void QV_ForgetPwdFormVC::changedOrReset() {
    stopWaiting();
    succeeded();
}

// The order matters. The digest is taken from the password field, then the notice goes out while
// the session is still up, then the screen closes, and last a change signs out. A reset stops
// after closing.
void QV_ForgetPwdFormVC::succeeded() {
    forgetPwdToast(localized("ZP_UpdatePassWordOK"));
    const bool modify = modifyMode();
    // A reset (signed out) keeps nothing on the device; a change keeps the
    // new digest until the sign-out below takes it.
    if (modify) {
        // If no digest can be made, an empty text is stored. The profile and both stores get the
        // same value, so they do not disagree with each other.
        const std::string digest = zpsms::passwordDigest(pwd->text()).value_or(std::string());
        if (auto& me = ZPServer::sharedServer().myself) me->profile().password = digest;
        platform::SecureStore::app().set("myUserPassword", digest);
        platform::SecureStore::shared().set("myShareExtensionPassword", digest);
    }
    // Must come before relogin, which clears isLogin and closes the XMPP session: the notice is
    // skipped without the first and sent over the second.
    if (variant_.sendsProfileChangedNotice) updateUserInfoSentToServer();
    // Closing may release the last outside reference to the screen, while relogin still runs on
    // it. This local pointer keeps it alive until the method ends.
    auto keep = self();
    actionQuit();
    if (modify) relogin();
}

// Sends one notice to each of my devices that is online. With nobody signed in, or no device list,
// it does nothing and the caller carries on.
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
        // Empty entries and devices whose isOnLine is not 1 are passed over. Each of the others
        // gets a message object of its own, so the receiver of one cannot be overwritten by the
        // next.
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

// Signs out on this device after a change, so that the user logs in with the new password.
// Credentials and state go first, then the listeners are told, then the connection and the screens
// are taken down.
void QV_ForgetPwdFormVC::relogin() {
    auto& server = ZPServer::sharedServer();
    server.clearLoginCredentials();
    // Signed out: a late refusal of the old token raises no expiry alert.
    server.isLogin = false;
    // Posted after isLogin is false, so an observer that looks at the server object finds it
    // signed out.
    platform::post(zpsession::kSystemLogoutNotification);
    ZPXMPP::sharedInstance().logout();
    // The main screen is dropped before the login screen becomes the root.
    AppDelegateState::dropMainScreen();
    doQuit();
    AppDelegateHooks::shared().setLoginScreenAsRoot();
    // Both the indicator and a running meeting may be absent, hence the tests. A meeting would
    // otherwise outlive the session it was started in.
    if (wait) wait->stop();
    if (const auto meeting = QV_ZPMeetingObject::appMeeting()) meeting->QV_stopMeeting();
}

void QV_ForgetPwdFormVC::actionQuit() {
    // Stopped before the base class closes the screen, so that the SMS code handling does not go
    // on for a form that is gone. succeeded also leaves through here.
    sms.stop();
    TGBaseViewController::actionQuit();
}
