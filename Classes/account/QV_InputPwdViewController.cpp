// The new-password screen: the reset after a security-question check, or
// the password step of a registration.

#include "QV_InputPwdViewController.h"

#include "Button.h"
#include "AppDelegateHooks.h"
#include "Label.h"
#include "Log.h"
#include "QV_ForgetPwdForUserViewController.h"
#include "QV_LoginTextField.h"
#include "QV_PSRegisterBaseVC.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "TapGestureRecognizer.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "UserDefaults.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer+Account.h"
#include "ZPSettingsKeys.h"
#include "ZPSmsCodeSupport.h"

namespace {

using platform::Color;
using platform::Font;
using platform::Rect;

const Color kInputPwdDescriptionColor = Color::fromRgb(0x8F9CBB);

// An absent optional and an empty string count as the same thing here, so a field never edited and
// one cleared again are refused alike. A true result also means the optional may be dereferenced.
bool inputPwdHasText(const std::optional<std::string>& value) { return value && !value->empty(); }

} // namespace

QV_InputPwdViewController::QV_InputPwdViewController() : TGBaseViewController(kScreenDefaults) {}

void QV_InputPwdViewController::init() {
    qv_isNotCreateqv_tableBody = true;
    // resetPass picks the texts here and again in loadSubViews, so it must be set before init();
    // changing it later alters what the button does but not what the screen says.
    setTitle(localized(resetPass ? "SetLoginPwd" : "ZP_PassWord"));
    createHeadAndFoot();
    loadSubViews();
}

// Builds one of the two fields and adds it to the view. The controller must already be owned by a
// shared_ptr, because shared_from_this() is called here; this is why the views are built from
// init() and not from the constructor.
std::shared_ptr<QV_LoginTextField> QV_InputPwdViewController::makePasswordField(double y, int tag,
                                                                               const std::string& placeholder) {
    const double inset = UIFactory::sharedUIFactory().globelEdgeInset;
    auto field = QV_LoginTextField::initWithFrame(Rect(inset, y, view()->bounds().width() - 2 * inset, 55));
    field->setFieldType(QV_LoginTextField::kFieldPassword);
    field->setTag(tag);
    QV_ForgetPwdForUserViewController::customLayerCornerStyleWithGlobalParams(*field);
    field->setCustomAttributePlaceHolder(placeholder);
    std::weak_ptr<QV_InputPwdViewController> weak =
        std::static_pointer_cast<QV_InputPwdViewController>(shared_from_this());
    // The weak pointer keeps the field, which this controller owns, from owning the controller in
    // return. The tag picks the target: kNewPasswordTag fills newPwd, whatever else fills
    // confirmPwd, so a third field would need its own branch.
    field->delegate().didEndEditing = [weak](platform::TextField& f) {
        auto s = weak.lock();
        if (!s) return;
        if (f.tag() == kNewPasswordTag)
            s->newPwd = f.text();
        else
            s->confirmPwd = f.text();
    };
    field->delegate().shouldReturn = [](platform::TextField& f) {
        f.resignFirstResponder();
        return true;
    };
    view()->addSubview(field);
    return field;
}

void QV_InputPwdViewController::loadSubViews() {
    const auto& style = UIFactory::sharedUIFactory();
    const double inset = style.globelEdgeInset;
    const double width = view()->bounds().width();
    view()->setBackgroundColor(style.globalBgColor);
    std::weak_ptr<QV_InputPwdViewController> weak =
        std::static_pointer_cast<QV_InputPwdViewController>(shared_from_this());

    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // Lets touches still reach the fields and the button while the tap closes the keyboard.
    tap->cancelsTouchesInView = false;
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto s = weak.lock()) s->tapAction();
    });
    view()->addGestureRecognizer(tap);

    // The description takes the height of its text, so that it shows.
    descriptionLabel = std::make_shared<platform::Label>(Rect(inset, qv_heightHeader + 20, width - 2 * inset, 0));
    descriptionLabel->setNumberOfLines(0);
    descriptionLabel->setText(localized("LoginPassDes"));
    descriptionLabel->setFont(Font::named("PingFangSC-Medium", 14));
    descriptionLabel->setTextColor(kInputPwdDescriptionColor);
    // The text is measured at the label's final width, with 400 as the height offered for
    // wrapping. This has to come before the fields are made, since their positions follow from the
    // label's bottom edge.
    const double textHeight = descriptionLabel->sizeThatFits(platform::Size(width - 2 * inset, 400)).height;
    descriptionLabel->setFrame(Rect(inset, qv_heightHeader + 20, width - 2 * inset, textHeight));
    view()->addSubview(descriptionLabel);

    // Each control hangs from the one above it. With a description ending at y = 200, this field
    // starts at 212 and, 55 high, ends at 267; the second spans 279 to 334 and the button 354 to
    // 398.
    newPwdField = makePasswordField(descriptionLabel->frame().maxY() + 12, kNewPasswordTag,
                                    localized(resetPass ? "SetNewPass" : "ZP_InputPassWord"));
    confirmPwdField = makePasswordField(newPwdField->frame().maxY() + 12, kConfirmPasswordTag,
                                        localized(resetPass ? "ConfirmLoginPwd" : "ZP_ConfirmPassWord"));

    confirmButton = QV_ForgetPwdForUserViewController::makeStepButton(
        Rect(inset, confirmPwdField->frame().maxY() + 20, width - 2 * inset, kButtonHeight),
        localized(resetPass ? "ZP_Confirm" : "ZP_NextStep"));
    UIControl_QV_Custom::setCustom_acceptEventInterval(*confirmButton, kTapInterval);
    confirmButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->onClick();
    });
    view()->addSubview(confirmButton);
}

void QV_InputPwdViewController::tapAction() { endEditingInKeyWindow(); }

void QV_InputPwdViewController::onClick() {
    // Must come before the checks: newPwd and confirmPwd are filled only when a field ends
    // editing, so text still being typed would otherwise be missed.
    endEditingInKeyWindow();
    if (!inputPwdHasText(newPwd)) {
        ZPMyTools::showTipView(localized("ZP_InputPassWord"));
        return;
    }
    if (!inputPwdHasText(confirmPwd)) {
        ZPMyTools::showTipView(localized("ZP_ConfirmPassWord"));
        return;
    }
    // Both optionals are known to hold text by now. The comparison is exact, so "abc1" and "Abc1"
    // differ.
    if (*newPwd != *confirmPwd) {
        ZPMyTools::showTipView(localized("ZP_PasswordFiled"));
        return;
    }
    if (!resetPass) {
        setUserInfo();
        return;
    }
    startWaiting();
    // Both outcomes call stopWaiting(), pairing the startWaiting() above. After a connection error
    // the typed passwords stay in place, so another tap can send them again.
    ZPServer::sharedServer().accounts().resetPwd(telephone, "", std::string(), *newPwd, 1,
                                      reply().onOk([this] { passwordReset(); }).onError([this](const ZPConnectionError& error) {
                                          stopWaiting();
                                          ZPLOG_INFO("new password: user/password/reset did not connect: {}",
                                                     error.localizedDescription);
                                          return 1;
                                      }));
}

// Fills the shared record and passes that same object on, so the profile step sees these values
// without a copy. The next screen gets its properties before init() and is pushed before this one
// quits.
void QV_InputPwdViewController::setUserInfo() {
    auto record = QV_ZPUserObject::sharedUserInstance();
    record->profile().telephone = telephone;
    // Without a digest an empty string is stored; onClick() has already ruled out an empty
    // password.
    record->profile().password = zpsms::passwordDigest(newPwd).value_or(std::string());
    record->companyId = isCompany ? 1 : 0;
    auto next = std::make_shared<QV_PSRegisterBaseVC>();
    next->registType = static_cast<int>(registTYpe);
    next->user = record;
    next->init();
    ZPNavigation::push(next);
    actionQuit();
}

void QV_InputPwdViewController::passwordReset() {
    AppDelegateHooks::shared().showAlert(localized("ZP_UpdatePassWordOK"));
    stopWaiting();
    auto& defaults = platform::UserDefaults::standard();
    defaults.set(zpdefaults::kPasswordHasModifyed, true);
    defaults.synchronize();
    // The flag is written before leaving. Without a navigator the screen stays open, but the flag
    // is still set.
    if (const auto nav = ZPNavigation::appNavigator()) nav->popToRootViewController();
}
