#include "QV_ZPPayPassword_QVVC.h"

#include "Application.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "UIFactory.h"
#include "UserDefaults.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPPayPasswordBoxes.h"
#include "ZPServer+Wallet.h"
#include "ZPSettingsKeys.h"
#include "ZPWalletStyle.h"

#include <cxxabi.h>

#include <cstdlib>
#include <optional>
#include <typeinfo>

using platform::Rect;

namespace {

const platform::Color kPayPasswordFieldBorder = ZPWalletStyle::kWalletBoxBorder;
const platform::Color kPayPasswordRuleColor = ZPWalletStyle::kWalletRuleLine;

// The screen's class as its source names it.
std::string payPasswordClassName(const platform::ViewController& screen) {
    const char* mangled = typeid(screen).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

} // namespace

QV_ZPPayPassword_QVVC::QV_ZPPayPassword_QVVC()
    : TGBaseViewController(kScreenDefaults), flow_(std::make_shared<const int>(0)) {}
QV_ZPPayPassword_QVVC::~QV_ZPPayPassword_QVVC() = default;

const char* QV_ZPPayPassword_QVVC::returnClassName(int64_t enterType) {
    switch (enterType) {
    case kEnterWallet: return "QV_MyWallet_QVViewController";
    case kEnterWithdrawal: return "QV_ZPCashWithDraw_QVViewController";
    case kEnterRedPacket: return "QV_ZPSendRedPacket_QVViewController";
    case kEnterTransfer: return "QV_ZPTransfer_QVViewController";
    case kEnterAmountInput: return "QV_ZPInputMoney_QVVC";
    case kEnterWebPage: return "QV_webpage_QVVC";
    case kEnterSecuritySettings:
    case kEnterSecuritySettingsForgot: return "QV_ZPSecuritySetting_QVVC";
    default: return nullptr;
    }
}

void QV_ZPPayPassword_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
    if (qv_gotoBackBtn) {
        // The back button asks first (didDissVC) instead of closing.
        qv_gotoBackBtn->removeTargets(platform::ControlEvent::TouchUpInside);
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        qv_gotoBackBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto self = weak.lock()) static_cast<QV_ZPPayPassword_QVVC&>(*self).didDissVC();
        });
    }
    QV_setupViews();
    initPwdTextField();
    setupTitle();
}

void QV_ZPPayPassword_QVVC::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default);
}

void QV_ZPPayPassword_QVVC::QV_setupViews() {
    const auto& style = UIFactory::sharedUIFactory();
    const double inset = style.globelEdgeInset;
    const double cardWidth = view()->bounds().width() - 2 * inset;
    qv_cView = std::make_shared<platform::View>(
        Rect(inset, qv_heightHeader + inset, cardWidth, type == kRepeat ? kRepeatCardHeight : kCardHeight));
    qv_cView->setBackgroundColor(platform::Color::whiteColor());
    qv_cView->setCornerRadius(style.cardCornerRadius);
    qv_cView->setBorderColor(style.cardBorderColor);
    qv_cView->setBorderWidth(style.cardBorderWithd);
    qv_cView->setClipsToBounds(true);
    view()->addSubview(qv_cView);

    titleLab = std::make_shared<platform::Label>(Rect(0, 0, cardWidth, 0));
    qv_cView->addSubview(titleLab);
    detailLab = std::make_shared<platform::Label>(Rect(0, 0, cardWidth, kPromptHeight));
    detailLab->setFont(platform::Font::named("PingFangSC-Medium", 16));
    detailLab->setTextColor(ZPWalletStyle::kWalletDarkText);
    detailLab->setTextAlignment(platform::TextAlignment::Center);
    qv_cView->addSubview(detailLab);
    auto rule = std::make_shared<platform::View>(Rect(0, kPromptHeight, cardWidth, zppaypassword::kHairline));
    rule->setBackgroundColor(kPayPasswordRuleColor);
    qv_cView->addSubview(rule);

    const Rect field(kFieldInset, kPromptHeight + kFieldGap, cardWidth - 2 * kFieldInset, kFieldHeight);
    dotArray.clear();
    boxView = zppaypassword::makeBoxes(field, kPayPasswordFieldBorder, dotArray);
    qv_cView->addSubview(boxView);

    nextBtn = std::make_shared<platform::Button>(
        Rect(field.x(), field.maxY() + kButtonGap, field.width(), kButtonHeight));
    nextBtn->setTitle(localized(kFinishKey));
    nextBtn->setTitleColor(platform::Color::whiteColor());
    nextBtn->titleLabel()->setFont(platform::Font::systemFont(16));
    nextBtn->setCornerRadius(style.cardCornerRadius);
    nextBtn->setClipsToBounds(true);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    nextBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPPayPassword_QVVC&>(*self).didNextButton();
    });
    qv_cView->addSubview(nextBtn);
    setNextEnabled(false);
}

void QV_ZPPayPassword_QVVC::initPwdTextField() {
    if (!boxView) return;
    textField = zppaypassword::makeField(boxView->frame());
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    textField->delegate().shouldChangeCharactersInRange = [weak](platform::TextField& field, platform::TextRange range,
                                                                 const std::string& replacement) {
        auto self = weak.lock();
        return self &&
               static_cast<QV_ZPPayPassword_QVVC&>(*self).textFieldShouldChangeCharacters(field, range, replacement);
    };
    textField->delegate().didChange = [weak](platform::TextField&) {
        if (auto self = weak.lock()) static_cast<QV_ZPPayPassword_QVVC&>(*self).textFieldDidChange();
    };
    qv_cView->insertSubview(textField, 0);
    zppaypassword::attachField(*boxView, textField);
}

void QV_ZPPayPassword_QVVC::setupTitle() {
    const char* titleKey = nullptr;
    const char* promptKey = nullptr;
    switch (type) {
    case kSetNew:
        titleKey = kSetTitleKey;
        promptKey = kNewPromptKey;
        break;
    case kRepeat:
        titleKey = kSetTitleKey;
        promptKey = kRepeatPromptKey;
        break;
    case kChange:
        titleKey = kChangeTitleKey;
        promptKey = kVerifyPromptKey;
        break;
    default: break;
    }
    setTitle(titleKey ? localized(titleKey) : std::string());
    detailLab->setText(promptKey ? localized(promptKey) : std::string());
    nextBtn->setHidden(type != kRepeat);
}

// ---- typing ------------------------------------------------------------------------------------

bool QV_ZPPayPassword_QVVC::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                            const std::string& replacement) {
    return zppaypassword::acceptsChange(field, range, replacement);
}

void QV_ZPPayPassword_QVVC::textFieldDidChange() {
    if (!textField) return;
    const std::string digits = textField->text();
    zppaypassword::showDots(dotArray, digits.size());
    if (digits.size() < zppaypassword::kDigits) {
        setNextEnabled(false);
        return;
    }
    switch (type) {
    case kSetNew:
        pushStep(kRepeat, digits, qv_oldPsw);
        // Handed on: this step keeps no copy.
        clearField();
        break;
    case kRepeat: setNextEnabled(true); break;
    case kChange: sendCheck(); break;
    default: break;
    }
}

void QV_ZPPayPassword_QVVC::clearField() {
    if (!textField) return;
    textField->setText("");
    zppaypassword::showDots(dotArray, 0);
    setNextEnabled(false);
}

void QV_ZPPayPassword_QVVC::setNextEnabled(bool enabled) {
    if (!nextBtn) return;
    nextBtn->setUserInteractionEnabled(enabled);
    const platform::Color theme = QV_SkinManage::sharedInstance().themeColor();
    nextBtn->setBackgroundColor(enabled ? theme : theme.withAlpha(0.5));
}

// ---- the steps ---------------------------------------------------------------------------------

void QV_ZPPayPassword_QVVC::pushStep(int64_t stepType, std::string lastPsw, std::string oldPsw) {
    auto next = std::make_shared<QV_ZPPayPassword_QVVC>();
    next->type = stepType;
    next->enterType = enterType;
    next->qv_lastPsw = std::move(lastPsw);
    next->qv_oldPsw = std::move(oldPsw);
    next->flow_ = flow_;
    ZPNavigation::push(next);
}

void QV_ZPPayPassword_QVVC::QV_goToSetupTypeVCWithOld(bool withOld) {
    pushStep(kSetNew, "", withOld && textField ? textField->text() : qv_oldPsw);
}

void QV_ZPPayPassword_QVVC::didNextButton() {
    const std::string digits = textField ? textField->text() : std::string();
    if (digits.size() < zppaypassword::kDigits) {
        AppDelegateHooks::shared().showAlert(localized(kShortKey));
        clearField();
        return;
    }
    if (digits != qv_lastPsw) {
        // A new entry on top; this repeat is of no further use.
        AppDelegateHooks::shared().showAlert(localized(kMismatchKey));
        clearField();
        pushStep(kSetNew, "", qv_oldPsw);
        return;
    }
    sendUpdate(digits);
}

void QV_ZPPayPassword_QVVC::sendCheck() {
    QV_ZPUserObject user;
    user.profile().payPassword = textField->text();
    ZPServer::sharedServer().wallet().QV_checkPayPasswordWithUser(
        user, reply()
                  .onStart([this] { startWaiting(); })
                  .onOk([this] {
                      stopWaiting();
                      QV_goToSetupTypeVCWithOld(true);
                      clearField();
                  })
                  .onFail([this] {
                      // A wrong old password: the server's message; the
                      // digits stay for another try.
                      stopWaiting();
                      return 1;
                  }));
}

void QV_ZPPayPassword_QVVC::sendUpdate(const std::string& digits) {
    auto wallet = ZPServer::sharedServer().wallet();
    if (enterType == kEnterSecuritySettingsForgot) {
        // A reset: the login password (when there is one) authorises it.
        wallet.forgetPayPswWithModifyType(
            kForgetModifyType, qv_oldPsw.empty() ? std::nullopt : std::optional<std::string>(qv_oldPsw), digits,
            reply()
                .onStart([this] { startWaiting(); })
                .onOk([this](const nlohmann::json& data) { updateSucceeded(data); })
                .onFail([this] {
                    // A wrong login password: the server's message only.
                    stopWaiting();
                    return 1;
                }));
        return;
    }
    QV_ZPUserObject user;
    user.profile().payPassword = digits;
    // A first setting has no old password: the API client sends "".
    if (!qv_oldPsw.empty()) user.profile().oldPayPassword = qv_oldPsw;
    wallet.QV_updatePayPasswordWithUser(user, reply()
                                                  .onStart([this] { startWaiting(); })
                                                  .onOk([this](const nlohmann::json& data) { updateSucceeded(data); })
                                                  .onFail([this] {
                                                      // The server's message, and a fresh entry.
                                                      stopWaiting();
                                                      clearField();
                                                      QV_goToSetupTypeVCWithOld(false);
                                                      return 1;
                                                  }));
}

void QV_ZPPayPassword_QVVC::updateSucceeded(const nlohmann::json& data) {
    stopWaiting();
    if (textField) textField->resignFirstResponder();
    clearField();
    AppDelegateHooks::shared().showAlert(localized(kSuccessKey));
    // The server's flag as it came; a reply without one still means a pay
    // password is set now.
    const nlohmann::json& sent = ZPValueIn(data, "payPassword");
    const nlohmann::json flag = sent.is_null() ? nlohmann::json(1) : sent;
    if (const auto& me = ZPServer::sharedServer().myself) me->profile().isPayPassword = flag;
    platform::UserDefaults::standard().set(zpdefaults::kPayPassword, flag);
    QV_goBackToVC();
}

// ---- leaving -----------------------------------------------------------------------------------

void QV_ZPPayPassword_QVVC::didDissVC() {
    if (type == kChange) {
        QV_goBackToVC();
        return;
    }
    std::weak_ptr<QV_ZPPayPassword_QVVC> weak = std::static_pointer_cast<QV_ZPPayPassword_QVVC>(shared_from_this());
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(localized(kCancelQuestionKey), weak, 0, false);
}

void QV_ZPPayPassword_QVVC::alertView(const std::shared_ptr<AppAlert>&, long buttonIndex) {
    if (buttonIndex == 1) QV_goBackToVC();
}

void QV_ZPPayPassword_QVVC::QV_goBackToVC() {
    const auto navigation = ZPNavigation::appNavigator();
    if (!navigation) {
        actionQuit();
        return;
    }
    const std::vector<platform::ViewControllerRef> stack = navigation->subViews();
    if (const char* target = returnClassName(enterType)) {
        for (size_t i = stack.size(); i-- > 0;) {
            if (!stack[i] || payPasswordClassName(*stack[i]) != target) continue;
            navigation->popToViewController(stack[i], true);
            return;
        }
    }
    // No screen of that class: back to the screen below the flow's first
    // step still stacked.
    for (size_t i = 0; i < stack.size(); ++i) {
        auto step = std::dynamic_pointer_cast<QV_ZPPayPassword_QVVC>(stack[i]);
        if (!step || step->flow_ != flow_) continue;
        if (i > 0) {
            navigation->popToViewController(stack[i - 1], true);
            return;
        }
        break;
    }
    actionQuit();
}

void QV_ZPPayPassword_QVVC::actionQuit() {
    clearField();
    qv_lastPsw.clear();
    qv_oldPsw.clear();
    TGBaseViewController::actionQuit();
}
