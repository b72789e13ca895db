#pragma once

#include "AppDelegateHooks.h"
#include "Application.h"
#include "Geometry.h"
#include "NotificationCenter.h"
#include "RunLoop.h"
#include "ZPSettingsKeys.h"
#include "ZPSharedInContent.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class PanGestureRecognizer;
class View;
class Window;
}
class QV_NumLock_QVViewController;
class QV_ZPDidPushObj;
class QV_ZPMain_QVViewController;
class QV_ZPMeetingObject;
class ZPNavigation;
class emojiViewController;

// The application's delegate: builds what exists before anyone signs in
// (the window, the navigator, the meeting object), shows the sign-in
// screen, and holds the app-wide objects other subsystems reach (the
// window, the navigator, the main tab screen, the shared emoji panel, the
// meeting object, the floating container). It reacts to the application's
// state (platform::Application's notifications), to network changes
// (ZPNetworkMonitor), and serves every entry of AppDelegateHooks, all
// registered in installDesktopAppDelegateHooks().
//
// One instance for the process (shared()). Main thread only.
//
// The sources: AppDelegate.cpp (launch, the screens, alerts, the shared
// container's copy), AppDelegate+Lifecycle.cpp (the state handlers, the
// background task, the network). Push handling, opened URLs and the
// floating window keep their handlers in sources of their own
// (AppDelegate+Push.cpp, AppDelegate+Urls.cpp, AppDelegate+FloatWindow.cpp)
// and their declarations in the marked sections below.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
public:
    // The height of the shared emoji panel with a status bar taller than
    // 20 points, and otherwise.
    static constexpr double kFacePanelTallHeight = 253;
    static constexpr double kFacePanelHeight = 218;
    // What is appended to the web engine's agent for the "UserAgent" default.
    static constexpr const char* kUserAgentSuffix = "app-zintuapp";
    // The user-defaults key of the notification that launched the app.
    static constexpr const char* kLaunchPayloadKey = zpdefaults::kDidReceiveRemoteDic;
    static constexpr double kBackgroundTimerSeconds = 1;

    static AppDelegate& shared();
    static std::shared_ptr<AppDelegate> sharedPointer();
    // The shared delegate when one has been made, without making one.
    static std::shared_ptr<AppDelegate> sharedIfMade();
    // Drops the instance (its observers and timers); the next shared()
    // makes a new one.
    static void resetForTesting();

    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // ---- launch and the screens (AppDelegate.cpp) ----------------------------
    // The launch sequence; `launchOptions` may hold the launching
    // notification under "remoteNotification". True.
    bool didFinishLaunchingWithOptions(const nlohmann::json& launchOptions);
    // A new sign-in screen (not switching users) as the navigator's root.
    void showLoginUI();
    // The sign-in screen after the server signed the person out.
    void showLoginUIPushEntering();
    bool rootIsLoginScreen() const;
    // A new main tab screen as the root, a new shared emoji panel, the
    // screen of the development switch when armed (ZPOpenScreenSwitch), the
    // lock when a lock code is set.
    void showMainUI();
    // The device lock over the key window, once.
    void showDeviceLock();
    void setUserAgent();
    void registerAPN();
    // A web page screen on top.
    void showWebPage(const std::string& url, const std::string& title);
    // The floating container, made on first use.
    std::shared_ptr<platform::View> subWindow();
    // Drops the floating container (its holder took it off the window); the
    // next subWindow() makes a new one.
    void setSubWindow(std::shared_ptr<platform::View> view) { subWindow_ = std::move(view); }
    void hideSubTopWindow();

    // ---- alerts ----------------------------------------------------------------
    void showAlert(const std::string& text);
    // Cancel and confirm.
    std::shared_ptr<AppAlert> showAlertDelegate(const std::string& message, std::weak_ptr<AppAlertDelegate> delegate);
    std::shared_ptr<AppAlert> showAlertDelegateTagOnlyConfirm(const std::string& message,
                                                              std::weak_ptr<AppAlertDelegate> delegate, long tag,
                                                              bool onlyConfirm);

    // Copies the user's database into the shared container (coalesced).
    void copyDbWithUserId(const std::string& userId);

    // ---- lifecycle (AppDelegate+Lifecycle.cpp) -----------------------------------
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationWillResignActive() {}
    void applicationWillTerminate();
    void applicationDidReceiveMemoryWarning();
    // Ends the background task and its timer.
    void endTask();
    // A call ended: in the background, the background steps once more.
    void endCall();
    // The background timer's tick.
    void longTimeTask() {}
    // Starts the network monitor with the app delegate's handler.
    void networkStatusChange();
    // The handler: what a network status means for the chat connection.
    void onNetworkStatus(int status);

    // ---- pushes (AppDelegate+Push.cpp) --------------------------------------------
    // Launch step: the push service's address, delegate and handler; the
    // notification settings (on the desktop nothing to ask), which lead to
    // the remote registration; icon badge 0.
    void startPushDidFinishLaunchingWithOptions(const nlohmann::json& launchOptions);
    // Registers with the push service for the device token.
    void didRegisterUserNotificationSettings();
    // Keeps the token (raw bytes) as lower-case hex under "apnsToken" for
    // the sign-in to bind.
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken);
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& error);
    // A payload that reached the running app: kept for the next chat login.
    void didReceiveRemoteNotification(const nlohmann::json& payload);
    // A notification the person clicked: kept, and opened at once when the
    // chat connection is online.
    void didTapRemoteNotification(const nlohmann::json& payload);
    // Launch step: takes the push-tap router; "voipToken" goes unless this
    // is the product's own bundle.
    void startVoIPPush();
    static constexpr const char* kPushTypeVoIP = "PKPushTypeVoIP";
    // The VoIP push registry's callbacks (credentials: the token's bytes).
    void pushRegistryDidUpdatePushCredentials(const std::string& credentials, const std::string& type);
    void pushRegistryDidReceiveIncomingPushWithPayload(const nlohmann::json& payload, const std::string& type);
    // The local notification of an incoming call from `name`.
    void meetingLocalNotifiIsAudio(const std::string& name, bool isAudio);
    std::shared_ptr<QV_ZPDidPushObj> didPushObj;
    // The incoming audio call a VoIP push announced; empty: none.
    std::string uuid;
    class PushBridge;
    std::shared_ptr<PushBridge> pushBridge;
    // ---- opened URLs and content shared in (AppDelegate+Urls.cpp) ------------------
    // Pasteboard types a partner app hands data over in (zpsharein's): its
    // icon for the consent screen, and a shared picture.
    static constexpr const char* kShareInLoginImageType = zpsharein::kLoginImagePasteboardType;
    static constexpr const char* kShareInImageType = zpsharein::kImagePasteboardType;
    // Content shared in: the marker and the JSON after "RVL/".
    static constexpr const char* kShareInMarker = "RVL";
    // User-defaults keys: where older builds kept a login consent waiting
    // for a sign-in (dropped at launch: it held the partner's secret), and
    // the product link's query the conversation list acts on after the
    // login.
    static constexpr const char* kPendingAuthKey = "beAuth";
    static constexpr const char* kShareInfoKey = zpdefaults::kShareInfo;
    // The tag of the alert that asks before a product link is kept.
    static constexpr long kShareInfoAlertTag = 10310;
    static constexpr const char* kSharedImageFileName = "sharedImage.png";
    // Registers applicationOpenURLOptions with platform::Application for
    // every scheme of the setting "appUrlSchemes", the WeChat app id and
    // registerUrlScheme's, and sends the vendor components' answers to
    // Application::openURL. The launch calls it.
    void registerUrlHandlers();
    // One more scheme routed here ("tencent<QQ app id>" once it is known).
    void registerUrlScheme(const std::string& scheme);
    // The three entries of an opened URL; each answers what the platform
    // expects (WeChat's answer, or QQ's for a QQ answer URL).
    bool applicationHandleOpenURL(const std::string& url);
    bool applicationOpenURLSourceApplicationAnnotation(const std::string& url, const std::string& sourceApplication,
                                                       const nlohmann::json& annotation);
    bool applicationOpenURLOptions(const std::string& url, const nlohmann::json& options);
    // Content shared in ("RVL/" and a JSON object): a login consent, or a
    // record to forward through the forward picker.
    void handleRVLShareWithUrl(const std::string& url);
    void handleLoginWithInfoDic(const nlohmann::json& infoDic, const std::string& url);
    // A partner's sign-in request that came while nobody was signed in,
    // {"info": the request's "info", "url": the opened URL}: held in memory
    // only (it carries the partner's secret), for the consent screen the
    // conversation list opens after the next sign-in. A later request
    // replaces it; taking it leaves none.
    bool hasPendingAuthRequest() const { return pendingAuthRequest_.has_value(); }
    std::optional<nlohmann::json> takePendingAuthRequest();
    // The record to forward for each kind of shared content; null when the
    // content is refused (a file path outside the app's own folders and the
    // shared container, or no content).
    std::shared_ptr<class QV_ZPMessageObject> handleTextWithInfoDic(const nlohmann::json& infoDic,
                                                                    const std::string& url);
    std::shared_ptr<class QV_ZPMessageObject> handleLinkWithInfoDic(const nlohmann::json& infoDic,
                                                                    const std::string& url);
    std::shared_ptr<class QV_ZPMessageObject> handleImageWithInfoDic(const nlohmann::json& infoDic,
                                                                     const std::string& url);
    std::shared_ptr<class QV_ZPMessageObject> handleAudioWithInfoDic(const nlohmann::json& infoDic,
                                                                     const std::string& url);
    std::shared_ptr<class QV_ZPMessageObject> handleVideoWithInfoDic(const nlohmann::json& infoDic,
                                                                     const std::string& url);
    std::shared_ptr<class QV_ZPMessageObject> handleFileWithInfoDic(const nlohmann::json& infoDic,
                                                                    const std::string& url);
    // The forward picker with the record, presented from the top screen.
    void pushToRelayViewController(const std::shared_ptr<class QV_ZPMessageObject>& message, const std::string& url);
    // Writes the pasteboard's "RVLImage" picture as "sharedImage.png" in the
    // documents folder; its path, empty when there was none or it failed.
    std::string saveImageToDocument();
    // Asks before a product link's query is kept under "shareInfo".
    class ShareInfoConsent;
    std::shared_ptr<ShareInfoConsent> shareInfoConsent;
    // ---- floating web window and capture (AppDelegate+FloatWindow.cpp) -------------
    static constexpr double kFloatPageDuration = 0.25;
    static constexpr double kHandleSnapDuration = 0.5;
    // The handle's distance from the screen's edges after a drag.
    static constexpr double kHandleMargin = 10;
    static constexpr const char* kCloseFloatWindowImage = "closefloatWindow";
    // Shows the server tab's page over the whole app, or hides it when shown.
    void showFloatWindow();
    void hideWebOnWindow();
    // The handle's pan gesture: follows the finger, snaps to a side.
    void panAction(platform::PanGestureRecognizer& gesture);
    // PNG of every app window as on screen, at the screen's scale.
    std::string imageDataScreenShot();
    // The handle's icon.
    std::shared_ptr<platform::ImageView> imgV;
    // The floating page, built by the first showFloatWindow and kept.
    std::shared_ptr<class QV_webpage_QVVC> floatWebPage;

    // ---- app-wide objects and values ---------------------------------------------
    platform::Rect subWindowFrame;
    platform::Rect subWindowInitFrame;
    bool isINTopWindow = false;
    bool isShowDeviceLock = false;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<emojiViewController> faceView;
    std::shared_ptr<QV_ZPMain_QVViewController> mainVc;
    // The call signalling service, made at launch (zpMeeting() names it too).
    std::shared_ptr<QV_ZPMeetingObject> meetingObject;
    const std::shared_ptr<QV_ZPMeetingObject>& zpMeeting() const { return meetingObject; }
    std::shared_ptr<platform::View> subTopWindow;
    std::shared_ptr<QV_NumLock_QVViewController> numLockVC;
    std::shared_ptr<ZPNavigation> navigation;
    platform::Application::BackgroundTaskId taskId = platform::Application::kInvalidBackgroundTask;
    platform::TimerRef timer;
    bool isLaunched() const { return launched_; }

private:
    AppDelegate();
    void observeApplication();
    bool hasDeviceLockCode() const;

    std::shared_ptr<platform::View> subWindow_;
    std::optional<nlohmann::json> pendingAuthRequest_;
    bool launched_ = false;
    std::vector<platform::ObserverToken> observers_;
};

// Names, for the screens below the app shell, where the app delegate keeps
// what they reach (AppDelegateState's sources, the shared emoji panel, the
// meeting object): each answers for AppDelegate::shared(). The app
// delegate calls it when it is made (AppDelegate+Hooks.cpp).
void installAppDelegateSources();

// Registers every entry of AppDelegateHooks with this desktop app's views and
// its app delegate: the one place they are registered (AppDelegate+Hooks.cpp);
// the app delegate's launch calls it.
void installDesktopAppDelegateHooks();
