// Opened URLs and content shared in by other apps: the routing order of an
// opened URL (QQ's answers alone; else the conference component, content
// shared in, the product link, the link router and WeChat), the records
// built from shared content and the forward picker they open.
#include "AppDelegate.h"

#include "AppPaths.h"
#include "BuildSettings.h"
#include "ConferenceComponent.h"
#include "FileSystem.h"
#include "Image.h"
#include "Log.h"
#include "Pasteboard.h"
#include "NotificationCenter.h"
#include "PercentEncoding.h"
#include "QQLoginComponent.h"
#include "QV_AuthViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRelay_QVVC.h"
#include "Screen.h"
#include "SharedContainer.h"
#include "TextUtf8.h"
#include "Url.h"
#include "UserDefaults.h"
#include "VendorServices.h"
#include "WXApiManager.h"
#include "WeChatComponent.h"
#include "ZPConversationNotifications.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPAVCallViewController.h"
#include "ZPShareManage.h"
#include "ZPSharedInContent.h"
#include "ZP_QQ_manager.h"

#include <filesystem>

// Keeps a product link's query until the person answers the alert that
// asks whether to join what it names; "confirm" stores it.
class AppDelegate::ShareInfoConsent : public AppAlertDelegate {
public:
    explicit ShareInfoConsent(nlohmann::json info) : info_(std::move(info)) {}
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override {
        (void)alert;
        if (buttonIndex != 1) {
            ZPLOG_INFO("product link: the person declined; nothing kept");
            return;
        }
        auto& defaults = platform::UserDefaults::standard();
        defaults.set(kShareInfoKey, info_);
        defaults.synchronize();
        platform::post(zpconversations::kShareLinkKeptNotification);
    }

private:
    nlohmann::json info_;
};

namespace {

// The text with its percent escapes decoded; nullopt for a malformed escape.
std::optional<std::string> urlTextWithoutEscapes(const std::string& text) {
    return platform::PercentEncoding::decode(text);
}

// A product link's query as the conversation list reads it: "a=b&c" gives
// {"a": "b", "c": ""}; a piece's text past a second "=" is dropped, and so
// is a piece without a key. Empty when the text has no "?".
nlohmann::json productLinkQuery(const std::string& urlText) {
    nlohmann::json info = nlohmann::json::object();
    const size_t mark = urlText.find('?');
    if (mark == std::string::npos) return info;
    // Only the part between the first "?" and the next one counts.
    std::string query = urlText.substr(mark + 1);
    if (const size_t next = query.find('?'); next != std::string::npos) query.resize(next);
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string piece = query.substr(start, end - start);
        const size_t eq = piece.find('=');
        const std::string key = piece.substr(0, eq);
        std::string value;
        if (eq != std::string::npos) {
            value = piece.substr(eq + 1);
            if (const size_t more = value.find('='); more != std::string::npos) value.resize(more);
        }
        if (!key.empty())
            info[key] = value;
        else if (!piece.empty())
            ZPLOG_INFO("product link: a query piece without a key dropped");
        start = end + 1;
    }
    return info;
}

// A record of `type` for a picture, sound, video or file: the accepted
// location as its file name, and as its content the name without folder
// and extension (pictures keep the location as content too).
std::shared_ptr<QV_ZPMessageObject> sharedFileRecord(const nlohmann::json& infoDic, int type, bool contentIsLocation) {
    const auto location = zpsharein::acceptedSharedLocation(zpsharein::contentText(infoDic));
    if (!location) return nullptr;
    auto message = std::make_shared<QV_ZPMessageObject>();
    message->type = type;
    message->content = contentIsLocation ? *location : std::filesystem::path(*location).stem().string();
    message->setFileName(*location);
    return message;
}

std::shared_ptr<QV_ZPMessageObject> sharedTextRecord(const nlohmann::json& infoDic, int type) {
    const std::string content = zpsharein::contentText(infoDic);
    if (content.empty()) {
        ZPLOG_INFO("share-in: no content; nothing to forward");
        return nullptr;
    }
    auto message = std::make_shared<QV_ZPMessageObject>();
    message->type = type;
    message->content = content;
    return message;
}

} // namespace

// ---- routing --------------------------------------------------------------------------------------

void AppDelegate::registerUrlHandlers() {
    auto& settings = BuildSettings::shared();
    const nlohmann::json schemes = settings.value("appUrlSchemes");
    if (schemes.is_array())
        for (const auto& scheme : schemes)
            if (scheme.is_string()) registerUrlScheme(scheme.get<std::string>());
    registerUrlScheme(settings.string("wechatAppId"));
    // Meeting links reach the conference component first; they ask before joining.
    ZPAVCallViewController::registerMeetingLinks();
    // A consent older builds left waiting in the defaults, with the
    // partner's secret in it: dropped unread.
    auto& defaults = platform::UserDefaults::standard();
    if (defaults.contains(kPendingAuthKey)) {
        defaults.remove(kPendingAuthKey);
        defaults.synchronize();
        ZPLOG_INFO("partner sign-in: a consent kept in the defaults by an older build dropped");
    }
    platform::VendorServices::setUrlOpener([](const std::string& url) { platform::Application::shared().openURL(url); });
}

void AppDelegate::registerUrlScheme(const std::string& scheme) {
    if (scheme.empty()) return;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    platform::Application::shared().registerUrlHandler(scheme, [weak](const std::string& url) {
        auto self = weak.lock();
        return self && self->applicationOpenURLOptions(url, nlohmann::json::object());
    });
}

bool AppDelegate::applicationHandleOpenURL(const std::string& url) {
    ZPShareManage::sharedManager().handleOpenURL(url, nullptr);
    return platform::WeChatComponent::handleOpenURL(url, WXApiManager::sharedManager());
}

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(const std::string& url,
                                                                const std::string& sourceApplication,
                                                                const nlohmann::json& annotation) {
    (void)sourceApplication;
    (void)annotation;
    if (platform::QQOAuth::canHandleOpenURL(url)) return platform::QQOAuth::handleOpenURL(url);
    return applicationHandleOpenURL(url);
}

bool AppDelegate::applicationOpenURLOptions(const std::string& url, const nlohmann::json& options) {
    (void)options;
    // QQ's answers go to QQ's component alone (its delegate is the QQ
    // manager, which started the authorisation).
    if (platform::QQOAuth::canHandleOpenURL(url)) return platform::QQOAuth::handleOpenURL(url);

    platform::ConferenceComponent::openURL(url);
    const auto plain = urlTextWithoutEscapes(url);
    if (plain && plain->find(kShareInMarker) != std::string::npos) handleRVLShareWithUrl(url);

    // A product link: exactly the configured host.
    const auto parsed = platform::Url::parse(url);
    const std::string productHost = BuildSettings::shared().string("productLinkHost");
    if (parsed && !productHost.empty() && platform::equalIgnoringCase(parsed->host(), productHost)) {
        nlohmann::json info = productLinkQuery(url);
        if (!info.empty()) {
            // Kept only when the person agrees: the link names a group the
            // account would join after the sign-in.
            shareInfoConsent = std::make_shared<ShareInfoConsent>(std::move(info));
            showAlertDelegateTagOnlyConfirm(localized("ZPUrls_JoinLinkPrompt"), shareInfoConsent, kShareInfoAlertTag,
                                            false);
        }
    }
    return applicationHandleOpenURL(url);
}

// ---- content shared in ----------------------------------------------------------------------------

void AppDelegate::handleRVLShareWithUrl(const std::string& url) {
    const nlohmann::json infoDic = zpsharein::shareDictionary(url).value_or(nlohmann::json::object());
    const int type = ZPInteger32(ZPValueIn(infoDic, "type"));
    if (type == 1) {
        handleLoginWithInfoDic(infoDic, url);
        return;
    }
    std::shared_ptr<QV_ZPMessageObject> message;
    switch (type) {
    case 2: message = handleTextWithInfoDic(infoDic, url); break;
    case 4: message = handleLinkWithInfoDic(infoDic, url); break;
    case 3: message = handleImageWithInfoDic(infoDic, url); break;
    case 5: message = handleAudioWithInfoDic(infoDic, url); break;
    case 6: message = handleVideoWithInfoDic(infoDic, url); break;
    case 7: message = handleFileWithInfoDic(infoDic, url); break;
    default:
        ZPLOG_INFO("share-in: content of type {} is nothing to forward", type);
        return;
    }
    if (!message) {
        showAlert(localized("ZPUrls_ShareRefused"));
        return;
    }
    pushToRelayViewController(message, url);
}

void AppDelegate::handleLoginWithInfoDic(const nlohmann::json& infoDic, const std::string& url) {
    platform::ImageRef icon;
    if (const auto bytes = platform::Pasteboard::general().dataForPasteboardType(kShareInLoginImageType))
        icon = platform::Image::decode(*bytes, 1.0, platform::Screen::pixelBound());
    const nlohmann::json& info = ZPValueIn(infoDic, "info");
    if (ZPServer::sharedServer().isLogin && navigation) {
        auto consent = std::make_shared<QV_AuthViewController>();
        consent->infoDic = info;
        consent->sdkImage = icon;
        const auto parsed = platform::Url::parse(url);
        consent->fromSchema = parsed ? parsed->host() : std::string();
        consent->init();
        navigation->pushViewController(consent, true);
        return;
    }
    // Held for the consent screen the conversation list opens after the
    // next sign-in; never written anywhere.
    pendingAuthRequest_ = nlohmann::json{{"info", info}, {"url", url}};
    ZPLOG_INFO("partner sign-in: the request waits for the next sign-in");
}

std::optional<nlohmann::json> AppDelegate::takePendingAuthRequest() {
    std::optional<nlohmann::json> taken;
    taken.swap(pendingAuthRequest_);
    return taken;
}

std::shared_ptr<QV_ZPMessageObject> AppDelegate::handleTextWithInfoDic(const nlohmann::json& infoDic,
                                                                       const std::string& url) {
    (void)url;
    return sharedTextRecord(infoDic, QV_ZPMessageObject::kTypeText);
}

std::shared_ptr<QV_ZPMessageObject> AppDelegate::handleLinkWithInfoDic(const nlohmann::json& infoDic,
                                                                       const std::string& url) {
    (void)url;
    return sharedTextRecord(infoDic, QV_ZPMessageObject::kTypeLink);
}

std::shared_ptr<QV_ZPMessageObject> AppDelegate::handleImageWithInfoDic(const nlohmann::json& infoDic,
                                                                        const std::string& url) {
    (void)url;
    return sharedFileRecord(infoDic, QV_ZPMessageObject::kTypeImage, true);
}

std::shared_ptr<QV_ZPMessageObject> AppDelegate::handleAudioWithInfoDic(const nlohmann::json& infoDic,
                                                                        const std::string& url) {
    (void)url;
    return sharedFileRecord(infoDic, QV_ZPMessageObject::kTypeAudio, false);
}

std::shared_ptr<QV_ZPMessageObject> AppDelegate::handleVideoWithInfoDic(const nlohmann::json& infoDic,
                                                                        const std::string& url) {
    (void)url;
    return sharedFileRecord(infoDic, QV_ZPMessageObject::kTypeVideo, false);
}

std::shared_ptr<QV_ZPMessageObject> AppDelegate::handleFileWithInfoDic(const nlohmann::json& infoDic,
                                                                       const std::string& url) {
    (void)url;
    return sharedFileRecord(infoDic, QV_ZPMessageObject::kTypeFile, false);
}

void AppDelegate::pushToRelayViewController(const std::shared_ptr<QV_ZPMessageObject>& message,
                                            const std::string& url) {
    if (!navigation || navigation->subViews().empty()) {
        ZPLOG_WARN("share-in: no screen to show the forward picker on");
        return;
    }
    auto picker = std::make_shared<QV_ZPRelay_QVVC>();
    picker->isSDKShare = true;
    picker->isShare = true;
    picker->shareUrl = url;
    picker->relayMsgArray = {message};
    navigation->subViews().back()->presentViewController(picker, true);
}

std::string AppDelegate::saveImageToDocument() {
    auto& pasteboard = platform::Pasteboard::general();
    const auto bytes = pasteboard.dataForPasteboardType(kShareInImageType);
    const platform::ImageRef image = bytes ? platform::Image::decode(*bytes) : nullptr;
    if (!image) return {};
    const std::string path = platform::AppPaths::documents() + "/" + kSharedImageFileName;
    if (!platform::FileSystem::writeAtomically(path, image->pngData())) {
        ZPLOG_WARN("share-in: the shared picture could not be written");
        return {};
    }
    // Taken: the partner's picture is not saved twice.
    pasteboard.setDataForPasteboardType("0", kShareInImageType);
    return path;
}
