/*
 * Makes the one app delegate on first use, runs the launch sequence, and swaps the navigator's
 * root between the sign-in screen and the main tab screen. Launch registers the hooks and builds
 * the window, navigator and meeting object before it shows the sign-in screen, since the screen
 * methods work on those members. showMainUI later replaces that root and, with a lock code stored,
 * lays the device lock over the key window. Alert requests pass through to AppDelegateHooks and
 * appear through the entries registered at launch.
 */
#include "AppDelegate.h"

#include "QV_ZPDidPushObj.h"

#include "AppInfo.h"
#include "BuildSettings.h"
#include "Log.h"
#include "QV_LoginViewController.h"
#include "QV_NumLock_QVViewController.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPShareManager.h"
#include "QV_webpage_QVVC.h"
#include "Screen.h"
#include "ShareComponent.h"
#include "UserDefaults.h"
#include "VendorServices.h"
#include "WeChatComponent.h"
#include "WebEngine.h"
#include "Window.h"
#include "ZPNavigation.h"
#include "ZPNetworkMonitor.h"
#include "ZPOpenScreenSwitch.h"
#include "ZPSharedDatabaseCopy.h"
#include "emojiViewController.h"
#include "ZPChatCellTable.h"

#include <csignal>

namespace {

// Returns the slot itself by reference, so sharedPointer() can fill it and resetForTesting() can
// empty it. The static is built on the first call.
std::shared_ptr<AppDelegate>& appDelegateSlot() {
    static std::shared_ptr<AppDelegate> instance;
    return instance;
}

} // namespace

AppDelegate& AppDelegate::shared() { return *sharedPointer(); }

std::shared_ptr<AppDelegate> AppDelegate::sharedPointer() {
    auto& slot = appDelegateSlot();
    if (!slot) {
        // The constructor is private, which rules out make_shared. The slot is filled before the
        // two set-up calls because shared_from_this() works only once a shared_ptr owns the
        // object, and because a call to shared() from inside them must find this instance instead
        // of making another.
        slot = std::shared_ptr<AppDelegate>(new AppDelegate());
        slot->observeApplication();
        installAppDelegateSources();
    }
    return slot;
}

std::shared_ptr<AppDelegate> AppDelegate::sharedIfMade() { return appDelegateSlot(); }

void AppDelegate::resetForTesting() {
    auto& slot = appDelegateSlot();
    if (!slot) return;
    // Emptying the slot first means sharedIfMade() already answers null while the old delegate is
    // taken down. The old delegate is destroyed on return unless someone else still holds it.
    auto old = std::move(slot);
    old->endTask();
    old->observers_.clear();
    if (old->window) old->window->setRootViewController(nullptr);
}

AppDelegate::AppDelegate() = default;

// The body runs before the members are destroyed, so the meeting object is still whole when it is
// stopped. It is null when launch never ran.
AppDelegate::~AppDelegate() {
    if (meetingObject) meetingObject->QV_stopMeeting();
}

// ---- launch -------------------------------------------------------------------------------------

bool AppDelegate::didFinishLaunchingWithOptions(const nlohmann::json& launchOptions) {
    // A peer that closes a socket must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    installDesktopAppDelegateHooks();
    ZPChatCellTable::registerHeights();

    window = std::make_shared<platform::Window>(platform::Screen::bounds());
    window->makeKeyAndVisible();
    platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default);
    // Must be set before showLoginUI() below, which uses the navigator without a null check.
    navigation = ZPNavigation::sharedInstance();
    didPushObj = QV_ZPDidPushObj::sharedInstance();
    meetingObject = std::make_shared<QV_ZPMeetingObject>();
    meetingObject->init();
    startVoIPPush();
    showLoginUI();
    startPushDidFinishLaunchingWithOptions(launchOptions);
    registerUrlHandlers();

    ZPLOG_INFO("launch: no map component in this build; the map manager is left out");
    auto& settings = BuildSettings::shared();
    const std::string weChatId = settings.string("wechatAppId");
    if (!weChatId.empty())
        platform::WeChatComponent::registerApp(weChatId, settings.string("wechatUniversalLink"));
    else
        ZPLOG_INFO("launch: no WeChat app id set; WeChat is not registered");
    // Whether the WeChat app is there to ask for payments (its pay row),
    // and where the vendors' servers answer (the local stack plays them).
    platform::WeChatComponent::setWXAppInstalled(settings.value("wechatAppInstalled") == true);
    // An empty setting leaves the vendor services' address as it was.
    const std::string vendorServers = settings.string("vendorServicesBaseUrl");
    if (!vendorServers.empty()) platform::VendorServices::setBaseUrl(vendorServers);
    for (int sharePlatform : {1, 2})
        platform::ShareComponent::setPlatform(sharePlatform, settings.string("shareAppKey"),
                                              settings.string("shareAppSecret"), settings.string("shareRedirectUrl"));
    QV_ZPShareManager::installStandInShareScreen();
    registerAPN();
    setUserAgent();

    auto& defaults = platform::UserDefaults::standard();
    // The options are const, and operator[] on a const json must not be given a missing key, hence
    // the contains() test first. Without the key the payload is a null json.
    const nlohmann::json payload =
        launchOptions.is_object() && launchOptions.contains("remoteNotification") ? launchOptions["remoteNotification"]
                                                                                  : nlohmann::json();
    // Launching with {"remoteNotification": {...}} stores the inner object. Launching with {}, or
    // with a value there that is not an object, removes the key, so a payload kept by an earlier
    // launch is not taken for this one's.
    if (payload.is_object())
        defaults.set(kLaunchPayloadKey, payload);
    else
        defaults.remove(kLaunchPayloadKey);
    defaults.synchronize();
    // Set last, so isLaunched() still answers false to code called from the steps above.
    launched_ = true;
    return true;
}

void AppDelegate::registerAPN() {
    // Desktop notifications need no permission; the remote registration
    // and its token belong to the push handling.
    ZPLOG_INFO("launch: notifications need no permission on the desktop");
}

void AppDelegate::setUserAgent() {
    // The engine answers its agent only where it can run (a display).
    if (!platform::WebEngine::isAvailable()) {
        ZPLOG_INFO("launch: no web engine here; the web user agent is left as it is");
        return;
    }
    const std::string agent = platform::WebEngine::systemUserAgent();
    // Without an agent to extend, nothing is registered; otherwise the default would hold the
    // suffix alone. An agent "X" becomes "X app-zintuapp".
    if (agent.empty()) return;
    platform::UserDefaults::standard().registerDefaults(
        {{platform::WebEngine::kUserAgentDefaultsKey, agent + " " + kUserAgentSuffix}});
}

void AppDelegate::showLoginUI() {
    auto login = std::make_shared<QV_LoginViewController>();
    login->isSwitchUser = false;
    login->init();
    navigation->setRootViewController(login);
}

// Differs from showLoginUI() in marking the screen as entered by a push, before init() runs, and
// in fetching the navigator itself, so it also works when launch has not set one yet.
void AppDelegate::showLoginUIPushEntering() {
    if (!navigation) navigation = ZPNavigation::sharedInstance();
    auto login = std::make_shared<QV_LoginViewController>();
    login->isPushEntering = true;
    login->init();
    navigation->setRootViewController(login);
}

// The root is the first entry of the navigator's stack, and it is recognised by its type. A
// missing navigator or an empty stack counts as not being on the sign-in screen.
bool AppDelegate::rootIsLoginScreen() const {
    if (!navigation || navigation->subViews().empty()) return false;
    return std::dynamic_pointer_cast<QV_LoginViewController>(navigation->subViews().front()) != nullptr;
}

// Needs the navigator from launch. The new root is in place before the switch's screen is opened
// on the navigator, and the lock comes last so that it is added to the window after both.
void AppDelegate::showMainUI() {
    mainVc = std::make_shared<QV_ZPMain_QVViewController>();
    mainVc->init();
    navigation->setRootViewController(mainVc);
    faceView = emojiViewController::initWithFrame(emojiViewController::standardFrame());
    // The development switch's screen (zpchat --open-screen), when armed.
    ZPOpenScreenSwitch::mainTabsShown(*navigation);
    if (hasDeviceLockCode()) showDeviceLock();
}

bool AppDelegate::hasDeviceLockCode() const {
    return QV_NumLock_QVViewController::hasStoredCode();
}

void AppDelegate::showDeviceLock() {
    // The flag keeps a second request from stacking another lock over the first. It is set only
    // once a key window is found, so a call that fails for lack of one can be repeated later.
    if (isShowDeviceLock) return;
    platform::Window* key = platform::Window::keyWindow();
    if (!key) {
        ZPLOG_WARN("device lock: no key window to show it on");
        return;
    }
    isShowDeviceLock = true;
    numLockVC = std::make_shared<QV_NumLock_QVViewController>();
    numLockVC->isClose = false;
    numLockVC->view()->setFrame(key->bounds());
    key->addSubview(numLockVC->view());
}

void AppDelegate::showWebPage(const std::string& url, const std::string& title) {
    QV_webpage_QVVC::pushWebPage(url, title);
}

// Only the call that makes the view adds it to the key window; later calls return the same view
// and leave its place alone. With no key window at that moment, the view is still kept and
// returned, unattached. After setSubWindow(nullptr) the next call starts afresh.
std::shared_ptr<platform::View> AppDelegate::subWindow() {
    if (!subWindow_) {
        subWindow_ = std::make_shared<platform::View>(platform::Rect(100, 200, 80, 80));
        if (platform::Window* key = platform::Window::keyWindow()) key->addSubview(subWindow_);
    }
    return subWindow_;
}

void AppDelegate::hideSubTopWindow() {
    if (subTopWindow) subTopWindow->setHidden(true);
}

// ---- alerts and the shared container ----------------------------------------------------------

void AppDelegate::showAlert(const std::string& text) { AppDelegateHooks::shared().showAlert(text); }

// Passes tag 0 and two buttons, so the delegate is told index 0 for cancel and 1 for confirm.
std::shared_ptr<AppAlert> AppDelegate::showAlertDelegate(const std::string& message,
                                                         std::weak_ptr<AppAlertDelegate> delegate) {
    return showAlertDelegateTagOnlyConfirm(message, std::move(delegate), 0, false);
}

std::shared_ptr<AppAlert> AppDelegate::showAlertDelegateTagOnlyConfirm(const std::string& message,
                                                                       std::weak_ptr<AppAlertDelegate> delegate,
                                                                       long tag, bool onlyConfirm) {
    return AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(message, std::move(delegate), tag, onlyConfirm);
}

void AppDelegate::copyDbWithUserId(const std::string& userId) { AppDelegateHooks::shared().copyDbWithUserId(userId); }
