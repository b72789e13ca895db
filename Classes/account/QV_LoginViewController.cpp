/*
 * Runs the login screen: it builds the form, under a launch cover unless the screen was pushed,
 * asks for the server configuration, and then either logs in by itself or shows the form.
 * viewDidLoad ends in networkChange; the configuration reply goes through configReceived or
 * configFailed, and both lead to reSetConfigFile, where that choice is made. Password, token and
 * binding requests take their handlers from the reply builders and, on success, end in
 * loginSucceeded or autoLoginSucceeded. loginPending_ and loginDone_ tie these paths together, so
 * that a repeated configuration reply does not send another login. userObject, passWord and
 * currentLoginType carry the form's state between edits, reloads and requests.
 */
#include "QV_LoginViewController.h"

#include "ZPEndpoints.h"
#include "AppDelegateHooks.h"
#include "BuildSettings.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "Md5.h"
#include "NoVek_forgetPwd_NoVekVC.h"
#include "NotificationCenter.h"
#include "QV_AuthViewController.h"
#include "QV_ForgetPwdForUserViewController.h"
#include "QV_LoginTextField.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "SecureStore.h"
#include "TapGestureRecognizer.h"
#include "QV_SkinManage.h"
#include "UIFactory.h"
#include "UIView+CustomAlertView.h"
#include "UserDefaults.h"
#include "Window.h"
#include "ZPAccountNotifications.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPNetworkMonitor.h"
#include "ZPServer.h"
#include "ZPSettingsKeys.h"
#include "ZPXMPP.h"

#include <algorithm>
#include <cctype>

namespace {

// A real text: present, and not one of the nil texts.
bool loginScreenIsRealText(const std::optional<std::string>& text) { return !ZPIsMissing(text); }

// A name or password the person typed: a real text that is not empty.
bool loginScreenHasInput(const std::optional<std::string>& text) { return text && !text->empty(); }
// The profile keeps phone and account as JSON values, so null or a number counts as no input. The
// type test has to come first, because get<std::string>() throws on a value that is not a string.
bool loginScreenHasInput(const nlohmann::json& value) {
    return value.is_string() && !value.get<std::string>().empty();
}

// Digits with an optional sign, nothing else.
bool loginScreenIsInteger(const std::string& text) {
    // A leading sign is skipped, so "+49" is checked from index 1.
    size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    // Catches the empty text and a lone sign: "+" gives i = 1 with size 1. Without this, all_of
    // over an empty range would return true.
    if (i >= text.size()) return false;
    // The unsigned char parameter matters: isdigit is undefined for negative values, which bytes
    // of non-ASCII text can be where char is signed.
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Works on its own copy, so the caller's text keeps its plus: "+86" comes back as "86". A plus is
// removed wherever it stands, not just at the front.
std::string loginScreenWithoutPlus(std::string text) {
    std::erase(text, '+');
    return text;
}

} // namespace

QV_LoginViewController::QV_LoginViewController() = default;

// The network and timer callbacks hold the screen weakly, so they do not keep it alive; stopping
// both here ends their work together with the screen.
QV_LoginViewController::~QV_LoginViewController() {
    if (reachability_) reachability_->stopNotifier();
    if (autoLoginTimer_) autoLoginTimer_->invalidate();
}

// Needs the screen to be owned by a shared_ptr already, since shared_from_this() throws otherwise.
// It can therefore not be called from the constructor.
std::shared_ptr<QV_LoginViewController> QV_LoginViewController::self() {
    return std::static_pointer_cast<QV_LoginViewController>(shared_from_this());
}

// ---- building the screen --------------------------------------------------------------------

void QV_LoginViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    // The order counts: initLoginData picks the login kind and the user record that the form is
    // built from, and customHeader sets the height that loadTableView uses to place the table.
    initLoginData();
    customHeader();
    loadTableView();
    // A tap on the table ends editing.
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The tap only ends editing. With cancelling left on, a recognised tap would take the touch
    // away from the rows and buttons under it.
    tap->cancelsTouchesInView = false;
    // The screen owns the table and the table holds the recognizer, so a strong capture would be
    // an ownership cycle and the screen would never be freed.
    std::weak_ptr<QV_LoginViewController> weak = self();
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->tapGestureAction();
    });
    loginTable->addGestureRecognizer(tap);
    // The cover is added after the table and so lies above it, hiding the form until the start-up
    // decision is made. With no launch image it stays a plain white view.
    if (!isPushEntering) {
        lunchImageView = std::make_shared<platform::ImageView>(view()->bounds());
        lunchImageView->setBackgroundColor(platform::Color::whiteColor());
        const std::string launchImage = getLaunchImageName();
        if (!launchImage.empty()) lunchImageView->setImage(QV_SkinManage::imageNamed(launchImage));
        view()->addSubview(lunchImageView);
    }
    qv_addObserver(zpaccount::kRegistSuccessNotification, [weak](const std::shared_ptr<QV_PSRegisterBaseVC>&) {
        if (auto screen = weak.lock()) screen->onRegistered();
    });
    qv_addObserver(WXApiManager::kWxSendAuthRespNotification,
                   [weak](const std::shared_ptr<platform::WeChatAuthResponse>& answer) {
                       if (auto screen = weak.lock()) screen->authRespNotification(answer);
                   });
    // Last: a reachable network asks for the configuration at once, and
    // its reply finds the screen built.
    networkChange();
}

void QV_LoginViewController::networkChange() {
    // With no probe host in the build settings, general internet reachability is watched instead
    // of the path to one host.
    const std::string probe = BuildSettings::shared().string("reachabilityProbeHost");
    reachability_ = probe.empty() ? platform::NetworkReachability::forInternet()
                                  : platform::NetworkReachability::forHostName(probe);
    if (!reachability_) {
        ZPLOG_WARN("login: no reachability object; the configuration is asked for once");
        ZPServer::sharedServer().getSetting(configReply());
        return;
    }
    std::weak_ptr<QV_LoginViewController> weak = self();
    reachability_->startNotifier([weak](uint32_t flags) {
        auto screen = weak.lock();
        // Only configReceived sets configLoaded_, so after a failed request the next network
        // change asks again, while after a good one further changes are ignored.
        if (!screen || screen->configLoaded_) return;
        if (platform::NetworkReachability::statusForFlags(flags) == platform::NetworkReachability::Status::NotReachable) {
            ZPLOG_INFO("login: the network went away; waiting for it");
            return;
        }
        ZPServer::sharedServer().getSetting(screen->configReply());
    });
    // The first report: the state now.
    if (reachability_->status() != platform::NetworkReachability::Status::NotReachable)
        ZPServer::sharedServer().getSetting(configReply());
    else
        ZPLOG_INFO("login: no network; the configuration is asked for when it comes");
}

// The monitor object is kept, only its notifications stop. configReceived calls this once the
// configuration is in, and actionQuit calls it again on leaving.
void QV_LoginViewController::stopNetworkMonitoring() {
    if (reachability_) reachability_->stopNotifier();
}

void QV_LoginViewController::initLoginData() {
    isRegistSuccess = false;
    isHadLoginName = false;
    setTitle(localized("ZP_Login"));
    auto& server = ZPServer::sharedServer();
    // onRegistered reads this flag to tell whether registration has already completed the login,
    // so it has to start out false.
    server.isLogin = false;
    if (auto nav = ZPNavigation::sharedInstance()) nav->setLastVC(nullptr);
    const auto& config = server.config;
    const nlohmann::json kind = config ? config->regeditPhoneOrName : nlohmann::json();
    const auto last = config ? config->lastLoginType() : std::nullopt;
    // A configured kind other than 2 wins. Kind 2, or no kind, leaves the choice to the last login
    // kind, and without one to 1. So kind 0 gives 0, kind 2 with last kind 0 also gives 0, and
    // kind 2 with no last kind gives 1.
    if (!ZPIsMissing(kind) && ZPInteger(kind) != 2)
        currentLoginType = ZPInteger(kind);
    else if (last)
        currentLoginType = *last;
    else
        currentLoginType = 1;
    // The form starts on the shared record; setUpLoginStatus swaps it for a separate one when
    // there is no remembered user.
    userObject = QV_ZPUserObject::sharedUserInstance();
    resetDataSource();
    WXApiManager::sharedManager()->delegate = std::static_pointer_cast<WXApiManagerDelegate>(self());
}

void QV_LoginViewController::customHeader() {
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = false;
    qv_isNotCreateqv_tableBody = true;
    createHeadAndFoot();
}

void QV_LoginViewController::loadTableView() {
    const platform::Rect bounds = view()->bounds();
    // The table takes what the header leaves: in a view 800 high with a header of 64 it starts at
    // 64 and is 736 high.
    loginTable = std::make_shared<platform::TableView>(
        platform::Rect(0, qv_heightHeader, bounds.width(), bounds.height() - qv_heightHeader),
        platform::TableViewStyle::Plain);
    loginTable->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    loginTable->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self()));
    loginTable->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self()));
    view()->addSubview(loginTable);
    getTableFooterView();
}

std::string QV_LoginViewController::getLaunchImageName() {
    // The desktop bundle lists no launch images.
    return {};
}

// Several replies and the start-up decision call this in no fixed order, so a second call, or one
// on a screen that never had a cover, does nothing.
void QV_LoginViewController::removeLaunchCover() {
    if (!lunchImageView) return;
    lunchImageView->removeFromSuperview();
    lunchImageView.reset();
}

// ---- the configuration and the start-up decision --------------------------------------------

void QV_LoginViewController::configReceived(const nlohmann::json& dict) {
    configLoaded_ = true;
    auto& server = ZPServer::sharedServer();
    // The configuration is stored before setUpDefaultValues runs, because setUpLoginStatus reads
    // the login kind from it.
    if (server.config) server.config->didReceive(dict);
    setUpDefaultValues();
    stopNetworkMonitoring();
    std::weak_ptr<QV_LoginViewController> weak = self();
    // The start-up decision waits for a later turn of the main loop, so it runs after this reply
    // has been handled. The screen may be gone by then, hence the weak pointer.
    platform::RunLoop::main().post([weak] {
        if (auto screen = weak.lock()) screen->reSetConfigFile();
    });
}

// Leaves configLoaded_ false and the network monitor running, so the configuration can still
// arrive later. reSetConfigFile may then run a second time, which is why it checks for a login
// already sent.
void QV_LoginViewController::configFailed() {
    auto& server = ZPServer::sharedServer();
    const auto last = platform::UserDefaults::standard().string(zpdefaults::kLastApiUrl);
    if (server.config && last && !last->empty()) {
        ZPLOG_INFO("login: no configuration; using the last address that worked");
        server.config->apiUrl = *last;
    }
    reSetConfigFile();
}

void QV_LoginViewController::setUpDefaultValues() {
    setUpLoginStatus();
    // location() wrote this entry earlier; it stands in for the position until a new fix arrives.
    // Without it the server object's coordinates stay as they are.
    const auto position = platform::UserDefaults::standard().dictionary("kLocationLogin");
    if (position && position->is_object()) {
        auto& server = ZPServer::sharedServer();
        server.longitude = ZPReal(ZPEntry(*position, "longitude"));
        server.latitude = ZPReal(ZPEntry(*position, "latitude"));
    }
}

void QV_LoginViewController::setUpLoginStatus() {
    const auto& config = ZPServer::sharedServer().config;
    const nlohmann::json kind = config ? config->regeditPhoneOrName : nlohmann::json();
    // Unlike initLoginData, kind 2 or a missing kind changes nothing here, so the kind chosen at
    // start or by the person stays.
    if (!ZPIsMissing(kind) && ZPInteger(kind) != 2) currentLoginType = ZPInteger(kind);
    auto& defaults = platform::UserDefaults::standard();
    const auto name = defaults.string(zpdefaults::kMyUserLoginName);
    const auto userId = defaults.string(zpdefaults::kMyUserId);
    // A user counts as remembered only with both a name and an id stored. switchUser overrules
    // them, so after switchAccount the old user does not come back with the next configuration
    // reply.
    const bool remembered = loginScreenIsRealText(name) && loginScreenIsRealText(userId) && !switchUser &&
                            *userId != kHiddenUserId;
    if (remembered) {
        isHadLoginName = true;
        userObject = QV_ZPUserObject::sharedUserInstance();
        return;
    }
    isHadLoginName = false;
    // A record of the form's own keeps what was typed into it; the shared
    // record of a remembered user is left to its owner.
    if (!userObject || userObject == QV_ZPUserObject::sharedUserInstance())
        userObject = std::make_shared<QV_ZPUserObject>();
}

void QV_LoginViewController::reSetConfigFile() {
    auto& server = ZPServer::sharedServer();
    auto& config = server.config;
    // The position is sought only when the setting is 0 and a domain is configured. The delegate
    // is set before locate() so that the fix reaches location() below.
    if (config && !config->XMPPDomain.empty() && ZPInteger(config->isOpenPositionService) == 0) {
        userLocation = std::make_shared<QV_ZPLocation>();
        userLocation->delegate = std::static_pointer_cast<ZPLocationDelegate>(self());
        server.location = userLocation;
        server.locate();
    }
    const bool autoLoginOn = platform::UserDefaults::standard().boolValue(zpdefaults::kAutoLogin);
    const bool hasToken = loginScreenIsRealText(userToken);
    // A login already on its way, or done, is not sent again.
    const bool mayLogIn = !loginPending_ && !loginDone_;
    // The branches go from most to least automatic: saved token, external binding, then phone and
    // password already entered, else the form. A token with automatic login off leads to the form,
    // even if a password has been typed.
    if (autoLoginOn && hasToken) {
        if (isThirdLogin) {
            if (mayLogIn) sendBinding();
        } else if (mayLogIn) {
            // Marked before the delay, not when the timer fires: a second configuration reply
            // during the wait would otherwise schedule another login.
            markLoginSent();
            std::weak_ptr<QV_LoginViewController> weak = self();
            // The handle is kept so that actionQuit or the destructor can cancel an automatic
            // login that has not started yet.
            autoLoginTimer_ = platform::RunLoop::main().postAfter(kAutoLoginDelay, [weak] {
                if (auto screen = weak.lock()) screen->autoLogin();
            });
        }
    } else if (isThirdLogin) {
        if (mayLogIn) sendBinding();
    } else if (hasToken) {
        // Automatic login is off: the form.
        removeLaunchCover();
    } else if (mayLogIn && !userObject->profile().telephone.empty() && loginScreenHasInput(passWord)) {
        // This login goes out under the last kind used, or as 0 when none is known. The test above
        // has made sure that a telephone is present.
        const auto last = config ? config->lastLoginType() : std::nullopt;
        userObject->profile().password = platform::md5Hex(*passWord);
        markLoginSent();
        server.login(*userObject, static_cast<int>(last.value_or(0)), loginReply());
    } else {
        removeLaunchCover();
    }
    rebuildForm();
}

// The data source is refreshed before the reload, so the table does not draw rows for the earlier
// login kind.
void QV_LoginViewController::rebuildForm() {
    resetDataSource();
    if (loginTable) loginTable->reloadData();
    getTableFooterView();
}

void QV_LoginViewController::autoLogin() {
    // The timer has fired, so its handle is dropped and actionQuit has nothing left to cancel.
    autoLoginTimer_.reset();
    // On false no reply is awaited, so the pending flag and the cover, which the reply handlers
    // would otherwise see to, are dealt with here.
    if (!ZPServer::sharedServer().autoLogin(autoLoginReply())) {
        ZPLOG_INFO("login: no saved token any more; the form");
        loginPending_ = false;
        removeLaunchCover();
    }
}

// While the flag is up, reSetConfigFile and onRegistered send no login. loginMethod does not check
// it: a press on the button sends whatever is pending.
void QV_LoginViewController::markLoginSent() { loginPending_ = true; }

// ---- the password login -------------------------------------------------------------------------

void QV_LoginViewController::textFieldDidEndEditing(platform::TextField& field, uint64_t fieldType) {
    const std::string text = field.text();
    switch (fieldType) {
    case 0:
        // The number is kept twice because the readers differ: loginMethod checks phone, while
        // reSetConfigFile tests telephone and loginSucceeded stores it as the login name.
        userObject->profile().phone = text;
        userObject->profile().telephone = text;
        break;
    case 1:
        userObject->profile().account = text;
        break;
    case 2:
        // The typed password stays outside the profile; the profile only receives its MD5 digest
        // just before a login is sent.
        passWord = text;
        break;
    default:
        break;
    }
}

void QV_LoginViewController::showTip(const std::string& key) { AppDelegateHooks::shared().showAlert(localized(key)); }

// Fills the record first, from the form or from the remembered user, then checks it, then sends.
// The first check that fails shows its tip and returns before anything is marked or sent.
void QV_LoginViewController::loginMethod() {
    auto& server = ZPServer::sharedServer();
    const bool changed = loginTypeChanged();
    const bool remembered = isHadLoginName && !changed;
    // Account logins and remembered users take the area code of the known user, or null if there
    // is none. Otherwise the form's own code is used without its plus, "+86" becoming "86".
    if (currentLoginType == 1 || remembered) {
        userObject->profile().areaCode = server.myself ? server.myself->profile().areaCode : nlohmann::json();
    } else {
        userObject->profile().areaCode = loginScreenWithoutPlus(areaCodeString);
    }
    // A remembered user logs in with the name stored for the kind.
    const auto storedName = platform::UserDefaults::standard().string(zpdefaults::kMyUserLoginName);
    // The two kinds differ: for an account the stored name replaces what the record holds, while
    // for a phone it only fills an empty field, so a newly typed number wins.
    if (remembered && loginScreenIsRealText(storedName)) {
        if (currentLoginType == 1) {
            userObject->profile().account = *storedName;
        } else if (!loginScreenHasInput(userObject->profile().phone)) {
            userObject->profile().phone = *storedName;
            userObject->profile().telephone = *storedName;
        }
    }
    if (currentLoginType != 1 && !loginScreenHasInput(userObject->profile().phone)) return showTip("ZP_InputPhone");
    if (currentLoginType == 1 && !loginScreenHasInput(userObject->profile().account)) return showTip("ZP_InputUserAccount");
    if (!loginScreenHasInput(passWord)) return showTip("ZP_InputPassWord");
    // The phone is known to be a non-empty string here, thanks to the check above, so
    // get<std::string>() cannot throw. "+4912" passes and "49 12" is turned down for its space.
    if (currentLoginType != 1 && !loginScreenIsInteger(userObject->profile().phone.get<std::string>()))
        return showTip("PhoneRegistFormatError");
    // Any text is a password, the nil texts too.
    userObject->profile().password = platform::md5Hex(*passWord);
    startWaiting();
    markLoginSent();
    if (isThirdLogin) {
        // The binding of the external account with this phone and password.
        if (currentLoginType == 1) userObject->profile().telephone = userObject->profile().account.get<std::string>();
        // If sendBinding reports false, the flag is taken back so that a later attempt is not held
        // off.
        if (!sendBinding()) loginPending_ = false;
        return;
    }
    server.login(*userObject, static_cast<int>(currentLoginType), loginReply());
}

// Serves both password logins and bindings. The exits are tried in a fixed order: after
// registration, from an authorisation request, when switching user, the plain password login, and
// last the binding.
void QV_LoginViewController::loginSucceeded(const std::string& action, const nlohmann::json& dict) {
    auto& server = ZPServer::sharedServer();
    auto& defaults = platform::UserDefaults::standard();
    loginPending_ = false;
    loginDone_ = true;
    defaults.set(zpdefaults::kPayPassword, ZPValueIn(dict, "payPassword"));
    if (isRegistSuccess) {
        AppDelegateHooks::shared().showMainUI();
        actionQuit();
        return;
    }
    // The action text is the only thing that tells a binding from a password login, so the text
    // bindingReply passes has to equal this constant.
    const bool external = action == zpendpoints::kUserBindingTelephone;
    if (external) server.openId.clear();
    defaults.set(zpdefaults::kThirdLoginAuto, external);
    // reSetConfigFile reads this setting at the next start, where together with a saved token it
    // leads to the automatic login.
    defaults.set(zpdefaults::kAutoLogin, true);
    // Stores the name that fits the kind, account for 1 and telephone otherwise. loginMethod later
    // reads it back as the remembered user's name.
    if (currentLoginType == 1)
        defaults.set(zpdefaults::kMyUserLoginName, ZPTextOrEmpty(&userObject->profile().account));
    else
        defaults.set(zpdefaults::kMyUserLoginName, userObject->profile().telephone);
    defaults.synchronize();
    server.doLoginOK(dict, userObject);
    if (isFromAuth) {
        auto auth = std::make_shared<QV_AuthViewController>();
        auth->infoDic = ZPValueIn(shareInfoDic, "info");
        auth->sdkImage = sdkImage;
        auth->fromSchema = fromSchema;
        auth->init();
        ZPNavigation::push(auth);
        stopWaiting();
        return;
    }
    if (isSwitchUser) {
        platform::post(zpaccount::kXmppClickLoginNotification);
        if (server.config) server.config->setLastLoginType(currentLoginType);
        platform::post(zpaccount::kUpdateUserNotification, nullptr);
        actionQuit();
        return;
    }
    if (!external) {
        defaults.set(zpdefaults::kIsThirdPartyLogins, false);
        defaults.synchronize();
        if (server.config) server.config->setLastLoginType(currentLoginType);
        if (server.myself) server.myself->profile().password = userObject->profile().password;
        auto shared = QV_ZPUserObject::sharedUserInstance();
        std::weak_ptr<QV_LoginViewController> weak = self();
        // The callback is stored inside this record, so a strong pointer to it would make the
        // record keep itself alive.
        std::weak_ptr<QV_ZPUserObject> record = shared;
        shared->setComplete([weak, record](int, const nlohmann::json&, const ZPConnectionError*) {
            // One answer only: the main screen's own profile fetches must not
            // run this again.
            if (auto r = record.lock()) r->setComplete(nullptr);
            auto screen = weak.lock();
            if (!screen) return;
            AppDelegateHooks::shared().showMainUI();
            screen->actionQuit();
            screen->removeLaunchCover();
        });
        // The callback is set before the fetch starts, so its answer finds it in place. The main
        // screen opens from there, not from here.
        shared->getCurrentUser();
        return;
    }
    AppDelegateHooks::shared().showMainUI();
    actionQuit();
}

// ---- replies ------------------------------------------------------------------------------------

void QV_LoginViewController::didNotConnect(const char* path, const ZPConnectionError& error) {
    removeLaunchCover();
    ZPLOG_INFO("login: {} did not reach the server ({})", path, error.localizedDescription);
}

ZPReplyBuilder QV_LoginViewController::configReply() {
    // A refusal and a lost connection both end in configFailed, so the start-up decision is made
    // even without a fresh configuration.
    return reply()
        .onOk([this](const nlohmann::json& dict) {
            stopWaiting();
            configReceived(dict);
        })
        .onFail([this] {
            stopWaiting();
            configFailed();
            return 0;
        })
        .onError([this](const ZPConnectionError& error) {
            didNotConnect("config", error);
            configFailed();
            return 0;
        });
}

ZPReplyBuilder QV_LoginViewController::loginReply() {
    // Shared by the login button, the start-up password login and the login after registration.
    // Both failure handlers lower loginPending_, so a later configuration reply or registration
    // can send a login again.
    return reply()
        .onOk([this](const nlohmann::json& dict) {
            stopWaiting();
            loginSucceeded("user/login", dict);
        })
        .onFail([this] {
            stopWaiting();
            loginPending_ = false;
            return 1;
        })
        .onError([this](const ZPConnectionError& error) {
            didNotConnect("user/login", error);
            // The credentials stay: the network failed, not the login.
            loginPending_ = false;
            stopWaiting();
            return 1;
        });
}

ZPReplyBuilder QV_LoginViewController::autoLoginReply() {
    // A refusal and a network error are treated differently: only a refusal clears the saved
    // credentials, so a token survives being offline and can be tried at the next start.
    return reply()
        .onOk([this](const nlohmann::json& dict) { autoLoginSucceeded(dict); })
        .onFail([this] {
            stopWaiting();
            // The server refused the saved token: it and the password go.
            loginPending_ = false;
            ZPServer::sharedServer().clearLoginCredentials();
            removeLaunchCover();
            return 1;
        })
        .onError([this](const ZPConnectionError& error) {
            didNotConnect("user/login/auto", error);
            loginPending_ = false;
            stopWaiting();
            return 1;
        });
}

ZPReplyBuilder QV_LoginViewController::externalReply(const char* path) {
    // The handlers keep the path as a bare pointer, not a copy. The text has to outlive the
    // request, as a string literal does.
    return reply()
        .onOk([this, path](const nlohmann::json& dict) {
            stopWaiting();
            externalLoginSucceeded(path, dict);
        })
        .onFail([this, path](const nlohmann::json& dict) {
            stopWaiting();
            return externalLoginFailed(path, dict);
        })
        .onError([this, path](const ZPConnectionError& error) {
            didNotConnect(path, error);
            stopWaiting();
            return 1;
        });
}

ZPReplyBuilder QV_LoginViewController::bindingReply() {
    return reply()
        .onOk([this](const nlohmann::json& dict) {
            stopWaiting();
            loginSucceeded("user/bindingTelephone", dict);
        })
        .onFail([this](const nlohmann::json& dict) {
            stopWaiting();
            return externalLoginFailed("user/bindingTelephone", dict);
        })
        .onError([this](const ZPConnectionError& error) {
            didNotConnect("user/bindingTelephone", error);
            loginPending_ = false;
            // Ends the external attempt: with isThirdLogin down, the next press of the login
            // button sends a plain password login instead of another binding.
            ZPServer::sharedServer().openId.clear();
            isThirdLogin = false;
            stopWaiting();
            return 1;
        });
}

void QV_LoginViewController::autoLoginSucceeded(const nlohmann::json& dict) {
    stopWaiting();
    loginPending_ = false;
    loginDone_ = true;
    removeLaunchCover();
    // A token login has no typed user record to hand over, hence the null.
    ZPServer::sharedServer().doLoginOK(dict, nullptr);
    // An answer without a salt, or with an empty one, leaves the stored salt as it was.
    if (auto salt = ZPIdText(ZPEntry(dict, "salt")); salt && !salt->empty()) {
        auto& defaults = platform::UserDefaults::standard();
        defaults.set(zpdefaults::kMyUserPasswordSalt, *salt);
        defaults.synchronize();
    }
    AppDelegateHooks::shared().showMainUI();
    actionQuit();
}

// ---- registration, password reset, switching account --------------------------------------------

void QV_LoginViewController::onRegistered() {
    // Set before the login below is sent, because loginSucceeded reads it to go straight to the
    // main screen.
    isRegistSuccess = true;
    auto& server = ZPServer::sharedServer();
    // The profile step completed the login with the registration's own
    // reply and shows the main screen: a second login would only replace
    // its token.
    if (server.isLogin) return;
    // The login needs the newly registered user as its credentials and must not run beside one
    // already on its way.
    if (!server.myself || loginPending_) return;
    markLoginSent();
    server.login(*server.myself, static_cast<int>(currentLoginType), loginReply());
}

void QV_LoginViewController::forgetPwdMethod() {
    const auto nav = ZPNavigation::appNavigator();
    if (!nav) return;
    // Kind 1 logs in by account name and gets the account reset from its first step; the other
    // kinds go to the phone reset, which is told the kind.
    if (currentLoginType == 1) {
        auto reset = std::make_shared<QV_ForgetPwdForUserViewController>();
        reset->forgetStep = 1;
        reset->init();
        nav->pushViewController(reset, true);
        return;
    }
    auto reset = std::make_shared<NoVek_forgetPwd_NoVekVC>();
    reset->isModify = false;
    reset->forgetType = currentLoginType;
    reset->init();
    nav->pushViewController(reset, true);
}

void QV_LoginViewController::switchAccount() {
    // Another account: nothing of this one may log in again.
    ZPServer::sharedServer().clearLoginCredentials();
    // Makes setUpLoginStatus ignore a stored name and id from now on, so the form stays empty for
    // the new user.
    switchUser = true;
    clearTextFieldText();
    ZPXMPP::sharedInstance().logout();
    isHadLoginName = false;
    // Kind 0 becomes 1, and whatever else it was becomes 0. This comes before rebuildForm, which
    // lays out the form for the new kind.
    currentLoginType = currentLoginType == 0 ? 1 : 0;
    rebuildForm();
}

void QV_LoginViewController::tapGestureAction() { endEditingInKeyWindow(); }

void QV_LoginViewController::clearTextFieldText() {
    // A new record is made instead of emptying the old one, which may be the shared user record
    // that other code also holds.
    userObject = std::make_shared<QV_ZPUserObject>();
    passWord.reset();
    if (loginTable) loginTable->reloadData();
}

void QV_LoginViewController::buttonAction(const std::string& title, int tag) {
    // Ending the edit first lets textFieldDidEndEditing store the text of the field still in use;
    // loginMethod would otherwise read the value from before the edit.
    endEditingInKeyWindow();
    // The node button is known by its tag and is checked first. The others are matched by their
    // localized title, so a button's title and the key compared here have to stay the same.
    if (tag == kNodeButtonTag) return showNodePicker();
    if (title == localized("ZP_LoginNow")) return loginMethod();
    if (title == localized("ZP_Register") || title == localized("RegistNewAccount")) return registMethod();
    if (title == localized("SwitchAccount")) return switchAccount();
    const bool toAccount = title == localized("LoginWithUserName");
    const bool toPhone = title == localized("LoginWithPhoneNo");
    if (!toAccount && !toPhone) return;
    currentLoginType = toAccount ? 1 : 0;
    isHadLoginName = false;
    resetDataSource();
    clearTextFieldText();
    getTableFooterView();
}

// ---- the location -------------------------------------------------------------------------------

void QV_LoginViewController::location(QV_ZPLocation&, const std::optional<std::string>& countryCode,
                                      const std::optional<std::string>& cityName,
                                      const std::optional<std::string>& cityId,
                                      const std::optional<std::string>& address, double latitude, double longitude) {
    auto& server = ZPServer::sharedServer();
    // Missing texts become empty and a missing city id becomes 0, so nothing from an earlier
    // position is left beside the new coordinates.
    server.countryCode = countryCode.value_or(std::string());
    server.cityName = cityName.value_or(std::string());
    server.cityId = static_cast<int>(cityId ? ZPIntegerOfText(*cityId) : 0);
    server.address = address.value_or(std::string());
    server.latitude = latitude;
    server.longitude = longitude;
    auto& defaults = platform::UserDefaults::standard();
    // The key and both field names have to match what setUpDefaultValues reads at the next start.
    defaults.set("kLocationLogin", nlohmann::json{{"latitude", latitude}, {"longitude", longitude}});
    defaults.synchronize();
}

// ---- leaving --------------------------------------------------------------------------------------

void QV_LoginViewController::actionQuit() {
    // The monitor and the timer are stopped before the base class closes the screen, so neither a
    // network change nor a delayed automatic login starts a request for a screen being left.
    stopNetworkMonitoring();
    if (autoLoginTimer_) autoLoginTimer_->invalidate();
    autoLoginTimer_.reset();
    if (inviteDialog_) UIView_CustomAlertView::hideView(inviteDialog_);
    inviteDialog_.reset();
    TGBaseViewController::actionQuit();
}
