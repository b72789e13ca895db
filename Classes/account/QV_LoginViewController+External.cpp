// The login screen's external logins: QQ and WeChat, "user/otherLogin", the
// invite code the server may ask for, and the binding of an external
// account that no account is bound to yet ("user/bindingTelephone").

#include "QV_LoginViewController.h"

#include "AppDelegateHooks.h"
#include "ZPEndpoints.h"
#include "Clock.h"
#include "Hex.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_ContentModification_QVView.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "SecureRandom.h"
#include "UIView+CustomAlertView.h"
#include "UserDefaults.h"
#include "WeChatComponent.h"
#include "ZPAccountNotifications.h"
#include "ZPJsonRead.h"
#include "ZPServer+OpenAuth.h"
#include "ThirdLoginView.h"
#include "ZPSettingsKeys.h"
#include "ZP_QQ_manager.h"

namespace {

// Bytes of randomness in a WeChat request's state.
constexpr size_t kLoginExternalStateBytes = 16;

int64_t loginExternalResultCode(const nlohmann::json& reply) { return ZPInteger(ZPValueIn(reply, "resultCode")); }

} // namespace

// Limits how often an external login may start. A negative lastExternalLogin_ means none has
// started yet, so the first call passes. The monotonic clock keeps a change of the system time
// from blocking or freeing a login.
bool QV_LoginViewController::takeExternalLoginTurn() {
    const double now = platform::monotonicNow();
    if (lastExternalLogin_ >= 0 && now - lastExternalLogin_ < kExternalLoginInterval) {
        ZPLOG_INFO("login: an external login started {} s ago; none started", now - lastExternalLogin_);
        return false;
    }
    // Stored for an accepted start only: refused taps do not push the waiting time further out.
    lastExternalLogin_ = now;
    return true;
}

// Does not call takeExternalLoginTurn, since the QQ manager spaces its own logins. isWXLogin is
// cleared here because sendBinding later reads it to name the kind of external account.
void QV_LoginViewController::qqLoginMethod() {
    isWXLogin = false;
    // One manager for the screen, so that its 3-second rule holds across
    // taps.
    if (!qqManager) qqManager = std::make_shared<ZP_QQ_manager>();
    // The screen owns the manager and the manager holds this callback, so a shared pointer to the
    // screen would form a cycle.
    std::weak_ptr<QV_LoginViewController> weak = self();
    qqManager->loginCallBack = [weak](const std::shared_ptr<platform::QQOAuth>& oauth) {
        auto screen = weak.lock();
        if (!screen || !oauth) return;
        auto& server = ZPServer::sharedServer();
        // The id and kind are stored before the request goes out: if the server refuses with "not
        // bound", sendBinding takes the id from here.
        server.openId = oauth->openId();
        server.thirdType = ThirdLoginView::kQQ;
        server.openAuth().QV_otherLogin(*screen->userObject, ThirdLoginView::kQQ, oauth->openId(),
                             screen->externalReply("user/otherLogin"), oauth->accessToken());
    };
    qqManager->QQ_login();
}

// The turn is taken first, so a tap that comes too early leaves isWXLogin and the state of a
// running request as they are. A new state replaces the old one, after which an answer to the
// earlier request no longer matches. Sixteen random bytes become 32 hex characters.
void QV_LoginViewController::weixinLoginMethod() {
    if (!takeExternalLoginTurn()) return;
    isWXLogin = true;
    // A state of this request alone: only its answer is taken.
    weChatState_ = platform::hexEncode(platform::asStringView(platform::randomBytes(kLoginExternalStateBytes)));
    platform::WeChatAuthRequest request;
    request.scope = "snsapi_userinfo";
    request.state = weChatState_;
    if (!platform::WeChatComponent::sendAuthReq(request)) {
        ZPLOG_WARN("login: WeChat could not be asked (no app registered, or nothing shows its consent)");
        // An empty state means that no request is waiting, and authRespNotification ignores
        // answers then. The turn stays used, so the next try has to wait for the interval too.
        weChatState_.clear();
    }
}

// Takes a WeChat answer if no other handler has marked it as handled and it carries the state of
// the waiting request. The handled flag lives in the shared manager, so it is seen by everyone who
// gets the same answer.
void QV_LoginViewController::authRespNotification(const std::shared_ptr<platform::WeChatAuthResponse>& response) {
    if (!response) return;
    auto manager = WXApiManager::sharedManager();
    if (manager->isHandlerThirdLoginCallback) return;
    // The test for an empty state is needed on its own: an answer with an empty state would
    // otherwise equal the cleared one.
    if (weChatState_.empty() || response->state != weChatState_) {
        ZPLOG_INFO("login: a WeChat answer for another request; ignored");
        return;
    }
    // Marked before the error check, so a refused or cancelled consent counts as handled as well.
    manager->isHandlerThirdLoginCallback = true;
    // One request per answer: the state is used up.
    weChatState_.clear();
    if (response->errorCode != platform::WeChatResponse::kSuccess) {
        ZPLOG_INFO("login: WeChat did not authorise (error {})", response->errorCode);
        return;
    }
    // WeChat never tells the app the open id: the code is what our server
    // verified, so a registration or binding after a "not bound" refusal
    // names the account by it.
    auto& server = ZPServer::sharedServer();
    server.openId = response->code;
    server.thirdType = ThirdLoginView::kWeChat;
    // No access token is passed, unlike for QQ: WeChat has delivered just a code at this point.
    server.openAuth().QV_otherLogin(*userObject, ThirdLoginView::kWeChat, response->code, externalReply("user/otherLogin"),
                         std::nullopt);
}

// Handles the success of both "user/otherLogin" and the invite code request. The first may still
// stop at the invite dialog; the second finishes the login with its own reply.
void QV_LoginViewController::externalLoginSucceeded(const std::string& action, const nlohmann::json& dict) {
    if (action == zpendpoints::kUserOtherSetInviteCode) {
        // The external id has done its work once the invite code is accepted, so it is dropped
        // before the login completes.
        ZPServer::sharedServer().openId.clear();
        setUpThirdLoginWithDict(dict);
        return;
    }
    const std::string inviteStatus = ZPTextOrEmpty(ZPEntry(dict, "inviteStatus"));
    const int64_t registerStatus = ZPInteger(ZPValueIn(dict, "registerStatus"));
    auto& defaults = platform::UserDefaults::standard();
    // Saved ahead of the invite decision, so it is stored even when the dialog comes first.
    defaults.set(zpdefaults::kPayPassword, ZPValueIn(dict, "payPassword"));
    const auto& config = ZPServer::sharedServer().config;
    const int64_t inviteCode = config ? ZPInteger(config->registerInviteCode) : 0;
    // The two modes look at different fields: mode 1 compares the text inviteStatus with "2", mode
    // 2 the number registerStatus with 1. So mode 2 with registerStatus 1 opens the dialog, while
    // mode 1 with inviteStatus "1" logs straight in. Without a configuration the mode is 0 and no
    // dialog appears.
    if ((inviteCode == 1 && inviteStatus == "2") || (inviteCode == 2 && registerStatus == 1)) {
        showInviteCodeAlertView(dict);
        return;
    }
    setUpThirdLoginWithDict(dict);
}

// Returns 0 where the failure is settled here, and 1 where nothing has been shown for it and the
// caller still has to deal with it.
int QV_LoginViewController::externalLoginFailed(const std::string& action, const nlohmann::json& dict) {
    const int64_t code = loginExternalResultCode(dict);
    auto& server = ZPServer::sharedServer();
    if (action == zpendpoints::kUserOtherLogin) {
        if (code != kNotBoundCode) return 1;
        // No account yet: the form binds one with a phone and password.
        isThirdLogin = true;
        // Makes setUpThirdLoginWithDict open the main screen at the end instead of posting the
        // user-change notifications.
        isSwitchUser = false;
        // The external id the binding names (a WeChat login has only its
        // code, so the server hands the id back with the refusal).
        if (auto id = ZPIdText(ZPEntry(ZPValueIn(dict, "data"), "openId")); id && !id->empty()) server.openId = *id;
        AppDelegateHooks::shared().showAlert(localized("ZPLogin_BindAccountTip"));
        // With a remembered name the form can lack its name field, yet sendBinding needs a phone
        // number. The flag is set before the rebuild so that the new form takes it into account.
        if (isHadLoginName) {
            switchUser = true;
            rebuildForm();
        }
        return 0;
    }
    if (action == zpendpoints::kUserOtherSetInviteCode) {
        const nlohmann::json& data = ZPValueIn(dict, "data");
        // The text inside "data" is preferred; the top-level one is the fallback. With neither, no
        // alert appears.
        std::string message = ZPTextOrEmpty(ZPEntry(data, "resultMsg"));
        if (message.empty()) message = ZPTextOrEmpty(ZPEntry(dict, "resultMsg"));
        if (!message.empty()) AppDelegateHooks::shared().showAlert(message);
        return 0;
    }
    // "user/bindingTelephone"
    loginPending_ = false;
    // The phone number has no account, so registration follows. The external id and isThirdLogin
    // stay set on this path, unlike below.
    if (code == kNoAccountCode) {
        registMethod();
        return 0;
    }
    // Nothing is left to bind: the form logs in as it does without an
    // external login (a binding without the id could never succeed).
    server.openId.clear();
    isThirdLogin = false;
    return 1;
}

// Returns false without sending anything while the phone number or password is still empty.
// markLoginSent comes after that check, so a refused call does not leave a login marked as sent.
bool QV_LoginViewController::sendBinding() {
    if (!userObject || userObject->profile().telephone.empty() || userObject->profile().password.empty()) {
        ZPLOG_INFO("login: no phone number and password to bind the external account with yet");
        return false;
    }
    auto& server = ZPServer::sharedServer();
    markLoginSent();
    server.openAuth().QV_thirdLogin(*userObject, isWXLogin ? ThirdLoginView::kWeChat : ThirdLoginView::kQQ, server.openId, false,
                         bindingReply());
    return true;
}

// Asks for the invite code between the external login and its completion. The block keeps a copy
// of the login reply, because the access token, the user id and the final step all come from it.
void QV_LoginViewController::showInviteCodeAlertView(const nlohmann::json& reply) {
    const auto& config = ZPServer::sharedServer().config;
    const bool required = config && ZPInteger(config->registerInviteCode) == 1;
    const platform::Rect screen = platform::Screen::bounds();
    // 228 points high, centred, with 20 points at each side: on a 375 by 667 screen it sits at y
    // 219.5 and is 335 wide.
    auto dialog = QV_ContentModification_QVView::initWithFrameTitleContentIsEditIsLimit(
        platform::Rect(20, (screen.height() - 228) / 2, screen.width() - 40, 228), localized("ZPLogin_InviteCodeTitle"),
        required ? "" : localized("ZPLogin_InviteCodeOptional"), true, true);
    std::weak_ptr<QV_LoginViewController> weak = self();
    // The dialog holds the blocks that use this pointer, so a shared one would keep the dialog
    // alive through itself.
    std::weak_ptr<platform::View> weakDialog = dialog;
    const auto hide = [weakDialog] {
        if (auto shown = weakDialog.lock()) UIView_CustomAlertView::hideView(shown);
    };
    dialog->closeBlock = hide;
    dialog->selectActionBlock = [weak, hide, required, reply](long index, const std::optional<std::string>& text) {
        auto screen = weak.lock();
        if (!screen) return;
        const bool typed = !ZPIsMissing(text) && !text->empty();
        // Index 1 sends the code; an optional one may be sent without any text. Another index
        // declines: that completes the login if the code is optional, and asks for the code if it
        // is required and none was typed.
        if (index == 1) {
            if (!required || typed) {
                // The token and user id are taken from the reply because doLoginOK has not run yet
                // for this user.
                ZPServer::sharedServer().openAuth().QV_otherSetInviteCode(
                    text, ZPTextOrEmpty(ZPEntry(reply, "access_token")), ZPTextOrEmpty(ZPEntry(reply, "userId")),
                    screen->externalReply("user/otherSetInviteCode"));
                hide();
                screen->inviteDialog_.reset();
            } else {
                AppDelegateHooks::shared().showAlert(localized("ZP_EnterInvitationCode"));
            }
            return;
        }
        if (!required) {
            hide();
            screen->inviteDialog_.reset();
            screen->setUpThirdLoginWithDict(reply);
        } else if (!typed) {
            AppDelegateHooks::shared().showAlert(localized("ZP_EnterInvitationCode"));
        }
    };
    inviteDialog_ = dialog;
    UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectView(dialog, UIView_CustomAlertView::kModeFromTop,
                                                                            nullptr, 0.5, false);
}

// The last step of each external login. The settings are written and the pending and done flags
// turned before doLoginOK, so code it triggers finds the login complete. A user switch then tells
// the running app by notifications; otherwise the main screen is opened. The login screen leaves
// in both cases.
void QV_LoginViewController::setUpThirdLoginWithDict(const nlohmann::json& reply) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.set(zpdefaults::kThirdLoginAuto, true);
    defaults.set(zpdefaults::kAutoLogin, true);
    defaults.set(zpdefaults::kIsThirdPartyLogins, true);
    defaults.synchronize();
    loginPending_ = false;
    loginDone_ = true;
    ZPServer::sharedServer().doLoginOK(reply, userObject);
    if (isSwitchUser) {
        platform::post(zpaccount::kXmppClickLoginNotification);
        platform::post(zpaccount::kUpdateUserNotification, nullptr);
    } else {
        AppDelegateHooks::shared().showMainUI();
    }
    actionQuit();
}
