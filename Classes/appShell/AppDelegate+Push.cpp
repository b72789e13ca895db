/*
 * Carries push registration and deliveries from the push service to the app delegate. Registration
 * results and payloads arrive through a bridge object; tokens go into the user defaults as hex
 * text, and a payload is stored there too, to be acted on at once if it was tapped while the chat
 * is signed in. VoIP pushes take a path of their own, where the call type decides between waking
 * the chat connection and showing a desktop notification. The delegate's uuid field carries the
 * state from one such push to the next.
 */
#include "AppDelegate.h"

#include "AppInfo.h"
#include "BuildSettings.h"
#include "DesktopNotifications.h"
#include "Hex.h"
#include "Log.h"
#include "PushService.h"
#include "QV_ZPConstant.h"
#include "QV_ZPDidPushObj.h"
#include "UserDefaults.h"
#include "Uuid.h"
#include "ZPServer+User.h"
#include "ZPJsonRead.h"
#include "ZPSettingsKeys.h"
#include "ZPXMPP.h"

// The push service's registration delegate and push handler on behalf of
// the app delegate (held weakly by the service).
class AppDelegate::PushBridge : public platform::PushRegistrationDelegate, public platform::PushHandler {
public:
    // The delegate owns the bridge through pushBridge, so the way back is weak; a strong pointer
    // would keep both alive for good. Deliveries after the delegate is gone are dropped.
    explicit PushBridge(std::weak_ptr<AppDelegate> app) : app_(std::move(app)) {}

    void didRegisterForRemoteNotifications(const std::string& deviceToken) override {
        if (auto app = app_.lock()) app->didRegisterForRemoteNotificationsWithDeviceToken(deviceToken);
    }
    void didFailToRegisterForRemoteNotifications(const std::string& error) override {
        if (auto app = app_.lock()) app->didFailToRegisterForRemoteNotificationsWithError(error);
    }
    void didReceiveRemoteNotification(const nlohmann::json& payload, platform::PushDelivery delivery) override {
        auto app = app_.lock();
        if (!app) return;
        if (delivery == platform::PushDelivery::Tapped)
            app->didTapRemoteNotification(payload);
        else
            app->didReceiveRemoteNotification(payload);
    }

private:
    std::weak_ptr<AppDelegate> app_;
};

namespace {

// The bundle the VoIP pushes are issued for unless the build says otherwise.
constexpr const char* kProductBundleFallback = "com.zpchat.app";

// There is one slot for the payload, so a newer push replaces one not yet acted on. The result
// tells the caller whether anything was stored.
bool storePushPayload(const nlohmann::json& payload) {
    if (!payload.is_object()) {
        ZPLOG_WARN("push: a payload that is no dictionary is dropped");
        return false;
    }
    auto& defaults = platform::UserDefaults::standard();
    defaults.set(QV_ZPDidPushObj::kStoredPayloadKey, QV_ZPDidPushObj::keptPayload(payload));
    defaults.synchronize();
    return true;
}

// The type may come as a number or as text: 100 and "100" both give 100.
int64_t voipCallType(const nlohmann::json& payload) {
    const nlohmann::json& type = ZPValueIn(payload, "messageType");
    return type.is_string() ? ZPIntegerOfText(type.get_ref<const std::string&>()) : ZPInteger(type);
}

} // namespace

void AppDelegate::startPushDidFinishLaunchingWithOptions(const nlohmann::json& launchOptions) {
    if (!pushBridge) pushBridge = std::make_shared<PushBridge>(weak_from_this());
    auto& push = platform::PushService::shared();
    push.setServiceUrl(BuildSettings::shared().string("pushServiceUrl"));
    // The bridge is set as delegate and handler before registration is requested further down, so
    // an answer that comes at once finds a receiver.
    push.setRegistrationDelegate(pushBridge);
    push.setHandler(pushBridge);
    // Desktop notifications ask no permission: the settings are there at once.
    didRegisterUserNotificationSettings();
    if (launchOptions.is_object() && launchOptions.contains("remoteNotification"))
        ZPLOG_INFO("push: launched for a notification; it is kept for the next chat login");
    platform::Application::shared().setApplicationIconBadgeNumber(0);
}

void AppDelegate::didRegisterUserNotificationSettings() {
    platform::PushService::shared().registerForRemoteNotifications();
}

// The token arrives as raw bytes and is kept as hex, two characters for each byte. It is stored
// whether or not someone is signed in, so a later sign-in can find it.
void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken) {
    auto& defaults = platform::UserDefaults::standard();
    const std::string token = platform::hexEncode(deviceToken);
    defaults.set(zpdefaults::kApnsToken, token);
    defaults.synchronize();
    // The push channel is the service's own id of this install
    // (PushService::channelId()); the sign-in binds it with the token. A
    // token that comes after the sign-in is bound now, or this account
    // would get no pushes until it signs in again.
    auto& server = ZPServer::sharedServer();
    if (server.isLogin) server.users().pkpushSetToken(token, std::string(), false, {});
}

// Only logged: a token stored by an earlier registration stays as it is.
void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(const std::string& error) {
    ZPLOG_INFO("push: no device token ({})", error);
}

void AppDelegate::didReceiveRemoteNotification(const nlohmann::json& payload) { storePushPayload(payload); }

void AppDelegate::didTapRemoteNotification(const nlohmann::json& payload) {
    // Storing comes first because didReceiveRemoteNotif() is given no payload and relies on the
    // stored one. A payload that was refused must not set it off, or it would act on an older
    // push.
    if (!storePushPayload(payload)) return;
    // Offline, the next chat login acts on it.
    if (ZPXMPP::sharedInstance().isLogined == 1) QV_ZPDidPushObj::sharedInstance()->didReceiveRemoteNotif();
}

void AppDelegate::startVoIPPush() {
    if (!didPushObj) didPushObj = QV_ZPDidPushObj::sharedInstance();
    const std::string product = BuildSettings::shared().string("productBundleIdentifier", kProductBundleFallback);
    // Under the product's own bundle the stored VoIP token stays; under another bundle it is
    // removed, so no token from an earlier run is left in use. The fallback applies when the build
    // settings name no product bundle.
    if (platform::AppInfo::bundleIdentifier() == product) return;
    platform::UserDefaults::standard().remove(zpdefaults::kVoipToken);
}

void AppDelegate::pushRegistryDidUpdatePushCredentials(const std::string& credentials, const std::string& type) {
    (void)type;
    // Empty credentials leave the earlier token in place instead of overwriting it with empty
    // text.
    if (credentials.empty()) return;
    platform::UserDefaults::standard().set(zpdefaults::kVoipToken, platform::hexEncode(credentials));
}

// Two pushes can work together here. In the background with uuid empty, a first push of type 100
// sets uuid, runs the foreground steps so the chat signs in, and shows nothing; a second one
// clears uuid and shows the notification. Types 110, 115 and 120 clear uuid and notify straight
// away, and other types change nothing.
void AppDelegate::pushRegistryDidReceiveIncomingPushWithPayload(const nlohmann::json& payload,
                                                                const std::string& type) {
    if (type != kPushTypeVoIP || !payload.is_object()) return;
    std::string name;
    if (auto it = payload.find("fromUserName"); it != payload.end() && it->is_string()) name = it->get<std::string>();
    // A missing, empty or non-text sender name falls back to the app's name, so the notification
    // still has a second line.
    if (name.empty()) name = platform::AppInfo::displayName();
    const int64_t call = voipCallType(payload);
    // Chooses the wording only: 100 and 120 are announced as voice chat, 110 and 115 as video
    // chat.
    const bool isAudio = call == 100 || call == 120;

    if (platform::Application::shared().state() != platform::ApplicationState::Background) {
        if (!uuid.empty()) endCall();
        return;
    }
    if (call == 100) {
        if (uuid.empty()) {
            // Only whether uuid is empty is tested in this method, not its value. It is set before
            // the foreground steps, so it already marks the call while they run.
            uuid = platform::Uuid::random();
            applicationWillEnterForeground();
            return;
        }
        uuid.clear();
        meetingLocalNotifiIsAudio(name, isAudio);
    } else if (call == 110 || call == 115 || call == 120) {
        uuid.clear();
        meetingLocalNotifiIsAudio(name, isAudio);
    }
}

// The app's name is the heading, and the body holds the kind of chat, a line break and the
// caller's name.
void AppDelegate::meetingLocalNotifiIsAudio(const std::string& name, bool isAudio) {
    platform::DesktopNotification notification;
    notification.summary = platform::AppInfo::displayName();
    notification.body = isAudio ? localized("Quvo_ZPMeetingObject_VoiceChat") + " \n " + name
                                : localized("Quvo_ZPMeetingObject_VideoChat") + "\n " + name;
    platform::DesktopNotifications::shared().show(notification, {});
}
