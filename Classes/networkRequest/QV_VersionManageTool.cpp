/*
 * Holds the server configuration the app runs with and acts on each new reply. Construction sets
 * the timeouts and takes a starting address from the server list file or the build settings.
 * didReceive then handles a reply: it adopts a new address, lets getDataWithDict copy the fields,
 * and goes on to the version ban, the server notice and a delayed update check. getDataWithDict
 * picks the XMPP node and registers object storage partway through, so the fields those steps read
 * have to be set before them. Storage requests later call back into signatureWithFields, which
 * signs with the keys of the latest reply.
 */
#include "QV_VersionManageTool.h"

#include "TextUtf8.h"
#include "ZPSettingsKeys.h"

#include "AppDelegateHooks.h"
#include "AppInfo.h"
#include "AppPaths.h"
#include "Base64.h"
#include "BuildSettings.h"
#include "Clock.h"
#include "ConferenceComponent.h"
#include "CosServices.h"
#include "FileSystem.h"
#include "Log.h"
#include "PropertyList.h"
#include "QV_AppVersionUpdate.h"
#include "QV_ZPConstant.h"
#include "RsaPublicKey.h"
#include "Url.h"
#include "UserDefaults.h"
#include "ZPJsonRead.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace {

constexpr const char* kServerListFile = "serverList.plist";
constexpr const char* kShownMessagesFile = "messages.txt";
// Used when the reply lists no node, or when neither the saved port nor the node's own is usable.
constexpr int64_t kDefaultXmppPort = 5222;
// Replaces an upload limit of zero or less.
constexpr int32_t kDefaultUploadMaxSize = 40;
constexpr double kVersionCheckDelay = 5.0;

platform::UserDefaults& standardDefaults() { return platform::UserDefaults::standard(); }

// The app group's suite can be read by the other members of the group, while standardDefaults
// belongs to the app itself.
platform::UserDefaults& sharedDefaults() {
    return platform::UserDefaults::suite(platform::AppInfo::appGroupIdentifier());
}

std::string documentsFile(const char* name) {
    return platform::AppPaths::documents() + "/" + name;
}

// A key whose value is null counts as present, so a null in the reply does overwrite a field.
bool has(const nlohmann::json& object, const char* key) {
    return object.is_object() && object.contains(key);
}

// Reads digits from `at` on and leaves `at` on the first character that is not one: "12b3" gives
// 12 with `at` at 2. Text without leading digits gives 0.
int64_t parseLeadingInteger(std::string_view text, size_t& at, bool allowSign) {
    bool negative = false;
    if (allowSign && at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    int64_t value = 0;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // The cast matters because isdigit is undefined for negative char values, which bytes of
    // non-ASCII text can be.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        const int digit = text[at] - '0';
        // The test comes before the multiplication, so nothing overflows. A number too large
        // sticks at the maximum, since kMax itself fails the test for each further digit.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
        ++at;
    }
    return negative ? -value : value;
}


// A port from a node entry or the defaults; nullopt when it is no port.
std::optional<int64_t> usablePort(int64_t port) {
    // Zero, negative numbers and anything above 65535 give nullopt, so callers can chain fallbacks
    // with value_or.
    if (port > 0 && port <= 65535) return port;
    return std::nullopt;
}

// The value is read as text first, and an empty text is not registered.
void registerSecretValue(const nlohmann::json& value) {
    const std::string text = QV_VersionManageTool::textOf(value);
    if (!text.empty()) platform::registerSecret(text);
}

} // namespace

// ---- value readers (ZPJsonRead.h) -----------------------------------------------------------

int64_t QV_VersionManageTool::intValueOf(const nlohmann::json& value) { return ZPInteger(value); }

bool QV_VersionManageTool::boolValueOf(const nlohmann::json& value) { return ZPTruth(&value); }

std::string QV_VersionManageTool::textOf(const nlohmann::json& value) { return ZPTextOrEmpty(&value); }

// Gives -1, 0 or 1 by comparing the dotted parts as numbers, not as text: "1.10" is above "1.9"
// because 10 is above 9. Trailing letters in a part are ignored, so "2.1b" equals "2.1".
int QV_VersionManageTool::compareVersions(const std::string& a, const std::string& b) {
    auto components = [](const std::string& text) {
        std::vector<int64_t> numbers;
        size_t start = 0;
        // Runs at least once, so an empty text gives the single part 0, and a trailing dot adds a
        // part 0.
        while (true) {
            const size_t dot = text.find('.', start);
            const std::string_view component =
                std::string_view(text).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            size_t at = 0;
            // Signs are not accepted, so a part such as "-3" has no leading digits and counts as
            // 0.
            numbers.push_back(parseLeadingInteger(component, at, false));
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        return numbers;
    };
    const auto pa = components(a);
    const auto pb = components(b);
    // The shorter version is padded with zeros, which makes "1.2" equal to "1.2.0".
    for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const int64_t x = i < pa.size() ? pa[i] : 0;
        const int64_t y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// ---- life -------------------------------------------------------------------------------------

QV_VersionManageTool::QV_VersionManageTool() { getDefaultValue(); }

QV_VersionManageTool::~QV_VersionManageTool() = default;

void QV_VersionManageTool::getDefaultValue() {
    version = platform::AppInfo::shortVersion();
    readServerList();
    // Both timeouts hold until a reply brings a positive number for them.
    XMPPTimeout = 180;
    XMPPPingTime = 72;
}

// The first entry of the saved list wins. Without a usable one the address comes from the build
// settings and is written to the file, which then takes precedence over the build setting on later
// starts.
void QV_VersionManageTool::readServerList() {
    const std::string path = documentsFile(kServerListFile);
    if (platform::FileSystem::exists(path)) {
        std::string error;
        const auto list = platform::PropertyList::readFile(path, &error);
        // Marks a file with unusable content. A missing file or an empty array is not an error and
        // simply leads to the built-in address.
        bool setAside = false;
        if (!list || !list->is_array()) {
            ZPLOG_ERROR("server list {} is not a property-list array; set aside, starting with the built-in address", path);
            setAside = true;
        } else if (!list->empty()) {
            const auto& first = (*list)[0];
            if (first.is_string() && !first.get_ref<const std::string&>().empty()) {
                apiUrl = first.get<std::string>();
                return;
            }
            ZPLOG_ERROR("server list {} does not start with an address; set aside, starting with the built-in address", path);
            setAside = true;
        }
        // The file has to be moved before the write at the end of this method, which uses the same
        // path and would replace its content.
        if (setAside && !platform::FileSystem::moveItem(path, path + ".corrupt"))
            ZPLOG_ERROR("could not set the server list aside");
    }
    const std::string defaultUrl = BuildSettings::shared().string("defaultConfigUrl");
    // No file is written in this case, so the next start looks for the build setting again.
    if (defaultUrl.empty()) {
        ZPLOG_ERROR("the build settings have no default configuration address (\"defaultConfigUrl\")");
        apiUrl.clear();
        return;
    }
    // Set before the write, so a failed write does not cost this run its address.
    apiUrl = defaultUrl;
    if (!platform::PropertyList::writeFile(path, nlohmann::json::array({defaultUrl})))
        ZPLOG_ERROR("could not write the server list {}", path);
}

// ---- applying a reply ----------------------------------------------------------------------

void QV_VersionManageTool::getDataWithDict(const nlohmann::json& dict) {
    // A null reply is ignored silently and any other non-object with a warning; both leave every
    // field as it was.
    if (dict.is_null()) return;
    if (!dict.is_object()) {
        ZPLOG_WARN("configuration reply is a JSON {}, not an object; ignored", dict.type_name());
        return;
    }

    // Always read: a missing key empties the field.
    AppDelegateHooks::shared().isShowRedPacket = ZPValueIn(dict, "displayRedPacket");
    isDelAfterReading = textOf(ZPValueIn(dict, "isDelAfterReading"));
    theNewVersion = textOf(ZPValueIn(dict, "iosVersion"));
    // If the reply has no "ios" object, the three texts below become empty, and an empty message
    // means that no notice is shown.
    const auto& ios = ZPValueIn(dict, "ios");
    versionRemark = textOf(ZPValueIn(ios, "versionRemark"));
    disableVersion = textOf(ZPValueIn(ios, "disableVersion"));
    message = textOf(ZPValueIn(ios, "message"));
    const auto& money = ZPValueIn(dict, "money");
    money_audioMeeting = ZPInteger32(ZPValueIn(money, "audioMeeting"));
    money_videoMeeting = ZPInteger32(ZPValueIn(money, "videoMeeting"));
    money_intro = ZPInteger32(ZPValueIn(money, "intro"));
    money_login = ZPInteger32(ZPValueIn(money, "login"));
    money_share = ZPInteger32(ZPValueIn(money, "share"));
    videoMaxLen = ZPInteger32(ZPValueIn(money, "videoMaxLen"));
    audioMaxLen = ZPInteger32(ZPValueIn(money, "audioMaxLen"));
    isCanChange = boolValueOf(ZPValueIn(money, "isCanChange"));

    // Applied when present: a missing key keeps what was there.
    auto asReceived = [&](const char* key, nlohmann::json& field) {
        // The JSON value is kept as received, whatever its type, and converted where it is used
        // with intValueOf or textOf.
        if (has(dict, key)) field = dict[key];
    };
    auto asText = [&](const char* key, std::string& field) {
        if (has(dict, key)) field = textOf(dict[key]);
    };

    asReceived("isNodesStatus", isNodesStatus);
    asReceived("isOpenRegister", isOpenRegister);
    asReceived("nodesInfoList", nodesInfoList);
    asText("ftpHost", ftpHost);
    asText("ftpUsername", ftpUsername);
    asText("ftpPassword", ftpPassword);
    // The test is on the field and not on the reply, so values kept from an earlier reply are
    // registered again.
    if (!ftpUsername.empty()) platform::registerSecret(ftpUsername);
    if (!ftpPassword.empty()) platform::registerSecret(ftpPassword);
    asText("buyUrl", buyUrl);
    asText("softUrl", softUrl);
    asText("shareUrl", shareUrl);
    asText("helpUrl", helpUrl);
    if (has(dict, "uploadUrl")) {
        uploadUrl = textOf(dict["uploadUrl"]);
        // Also stored in the app group's defaults, where it can be read without this object.
        sharedDefaults().set("uploadUrl", uploadUrl);
    }
    asText("osType", osType);
    asReceived("osAppId", osAppId);
    asReceived("isOpenOSStatus", isOpenOSStatus);
    asReceived("accessSecretKey", accessSecretKey);
    asReceived("accessKeyId", accessKeyId);
    registerSecretValue(accessSecretKey);
    registerSecretValue(accessKeyId);
    asReceived("bucketName", bucketName);
    asReceived("endPoint", endPoint);
    asReceived("location", location);
    asText("downloadUrl", downloadUrl);
    if (has(dict, "downloadAvatarUrl")) {
        downloadAvatarUrl = textOf(dict["downloadAvatarUrl"]);
        sharedDefaults().set("downloadAvatarUrl", downloadAvatarUrl);
    }
    asText("XMPPDomain", XMPPDomain);
    asText("XMPPHost", XMPPHost);
    // Has to follow both nodesInfoList and XMPPHost: a usable first node replaces the host just
    // read from the reply.
    chooseXmppNode();
    asText("meetingHost", meetingHost);
    asText("website", website);
    if (has(dict, "jitsiServer")) {
        jitsiServer = textOf(dict["jitsiServer"]);
        // Stays empty when the address does not parse, and the component is then given an empty
        // server. When the key is missing the component is not touched at all.
        std::string server;
        if (auto url = platform::Url::parse(jitsiServer))
            server = url->string();
        else if (!jitsiServer.empty())
            ZPLOG_WARN("configuration: \"jitsiServer\" is no usable address; the conference component keeps no server");
        platform::ConferenceComponent::setDefaultServer(server);
    }
    asReceived("fileValidTime", fileValidTime);
    // Applies positive numbers only: with 180 in place, a 0 or -5 in the reply leaves 180.
    auto seconds = [&](const char* key, int32_t& field) {
        if (!has(dict, key)) return;
        const int32_t v = ZPInteger32(dict[key]);
        if (v > 0)
            field = v;
        else
            ZPLOG_WARN("configuration: \"{}\" is not a positive number of seconds; keeping {}", key, field);
    };
    seconds("XMPPTimeout", XMPPTimeout);
    // JSON keys are case-sensitive, and this one starts in lower case, unlike the field and unlike
    // the "XMPPTimeout" key above.
    seconds("xmppPingTime", XMPPPingTime);
    asReceived("isOpenSMSCode", isOpenSMSCode);
    asReceived("isOpenReceipt", isOpenReceipt);
    asText("iosDisable", iosDisable);
    asReceived("isOpenCluster", isOpenCluster);
    asReceived("appleId", appleId);
    asReceived("companyName", companyName);
    asReceived("copyright", copyright);
    asReceived("hideSearchByFriends", hideSearchByFriends);
    asReceived("nicknameSearchUser", nicknameSearchUser);
    asReceived("regeditPhoneOrName", regeditPhoneOrName);
    asReceived("registerInviteCode", registerInviteCode);
    asReceived("isCommonFindFriends", isCommonFindFriends);
    asReceived("isCommonCreateGroup", isCommonCreateGroup);
    asReceived("isOpenPositionService", isOpenPositionService);
    asText("headBackgroundImg", headBackgroundImg);
    asReceived("isThirdPartyLogins", isThirdPartyLogins);
    asReceived("isQestionOpen", isQestionOpen);
    // Needs osType, osAppId, isOpenOSStatus and location from above, and runs again for each
    // reply.
    registerObjectStorage();
    asReceived("tabBarConfigList", tabBarConfigList);
    asReceived("isWithdrawToAdmin", isWithdrawToAdmin);
    asText("minWithdrawToAdmin", minWithdrawToAdmin);
    if (has(dict, "uploadMaxSize")) uploadMaxSize = ZPInteger32(dict["uploadMaxSize"]);
    // Also runs when the key is missing, so after a reply has been applied the limit is always
    // positive.
    if (uploadMaxSize <= 0) uploadMaxSize = kDefaultUploadMaxSize;
    asReceived("isUserSignRedPacket", isUserSignRedPacket);
    asReceived("transferRate", transferRate);
    asReceived("yunPayStatus", yunPayStatus);
    asReceived("aliPayStatus", aliPayStatus);
    asReceived("wechatPayStatus", wechatPayStatus);
    asReceived("hmPayStatus", hmPayStatus);
    asReceived("hmWithdrawStatus", hmWithdrawStatus);
    asReceived("aliWithdrawStatus", aliWithdrawStatus);
    asReceived("wechatWithdrawStatus", wechatWithdrawStatus);
    asReceived("aliLoginStatus", aliLoginStatus);
    asReceived("qqLoginStatus", qqLoginStatus);
    asReceived("wechatLoginStatus", wechatLoginStatus);
    asReceived("isOpenTwoBarCode", isOpenTwoBarCode);
    asReceived("isOpenTelnum", isOpenTelnum);
    asReceived("isAudioStatus", isAudioStatus);
    asReceived("maxSendRedPagesAmount", maxSendRedPagesAmount);

    // Read last, always.
    wechatAppId = textOf(ZPValueIn(dict, "wechatLoginAppId"));
    qqLoginAppId = textOf(ZPValueIn(dict, "qqLoginAppId"));
}

void QV_VersionManageTool::chooseXmppNode() {
    // Reset on each reply, so a port chosen earlier does not survive. With no nodes listed, the
    // host from the reply is used with this port.
    XMPPHostPort = kDefaultXmppPort;
    // The node the user picked earlier; with nothing saved the host is empty.
    const std::string savedHost = standardDefaults().string(zpdefaults::kLastXmppHostUrl).value_or(std::string());
    const int64_t savedPort = standardDefaults().integer(zpdefaults::kLastXmppHostPort);

    if (!nodesInfoList.is_array() || nodesInfoList.empty()) return;
    const auto& first = nodesInfoList[0];
    const std::string firstHost = textOf(ZPValueIn(first, "nodeIp"));
    if (firstHost.empty()) {
        ZPLOG_WARN("configuration: the first XMPP node has no host; keeping host and port {}", kDefaultXmppPort);
        return;
    }
    // The first node is the choice unless the saved pick is found below.
    XMPPHost = firstHost;
    XMPPHostPort = usablePort(intValueOf(ZPValueIn(first, "nodePort"))).value_or(kDefaultXmppPort);
    if (savedHost.empty()) return;
    for (const auto& node : nodesInfoList) {
        // The saved pick counts only while the reply still lists its host. With nodes a and b and
        // b saved, b is used; once b is gone from the list, a stays.
        if (textOf(ZPValueIn(node, "nodeIp")) != savedHost) continue;
        XMPPHost = savedHost;
        // A saved pick always has its port; should it not, the node's own.
        auto port = usablePort(savedPort);
        // The port is tried in the order saved, node entry, default: a saved 0 with a nodePort of
        // 5223 gives 5223, and if neither is usable the result is 5222.
        if (!port) port = usablePort(intValueOf(ZPValueIn(node, "nodePort")));
        XMPPHostPort = port.value_or(kDefaultXmppPort);
        break;
    }
}

void QV_VersionManageTool::registerObjectStorage() {
    // Both conditions must hold. osType is kept as text, so it is wrapped in a JSON value to be
    // read as a number by the same reader.
    if (intValueOf(isOpenOSStatus) == 0 || intValueOf(nlohmann::json(osType)) != 2) return;
    platform::CosServiceConfiguration configuration;
    configuration.appId = textOf(osAppId);
    configuration.endpoint.regionName = textOf(location);
    // The weak pointer keeps the storage services from holding this object alive. It is already
    // expired if no shared_ptr owns the object, which is the case reported below.
    configuration.signatureProvider = weak_from_this();
    if (configuration.signatureProvider.expired())
        ZPLOG_WARN("object storage: the configuration record is not shared; requests will not be signed");
    // The plain service and the transfer manager are registered separately, so both need this same
    // configuration.
    platform::CosServices::shared().registerDefaultService(configuration);
    platform::CosServices::shared().registerDefaultTransferManager(configuration);
}

// ---- the configuration reply ----------------------------------------------------------------

void QV_VersionManageTool::didReceive(const nlohmann::json& dict) {
    // Checked before anything else, so a reply without data triggers no alert, no update check and
    // no write to the defaults.
    if (!dict.is_object()) {
        ZPLOG_WARN("configuration reply without a data object; nothing applied");
        return;
    }
    if (has(dict, "apiUrl")) {
        const std::string received = textOf(dict["apiUrl"]);
        // An empty address would leave the app without a server to ask, so the current one is
        // kept.
        if (!received.empty()) {
            apiUrl = received;
            sharedDefaults().set("kApiUrl", apiUrl);
        } else {
            ZPLOG_WARN("configuration: \"apiUrl\" is empty or no text; keeping the current address");
        }
    }
    // Must come before the next two calls, which read the iosDisable and message it has just set.
    getDataWithDict(dict);
    showDisableUse();
    showServerMsg();
    // One check waits at a time: replies arriving meanwhile do not add more.
    if (!versionCheck_) {
        // The callback captures nothing and fetches the updater when it fires, so it does not
        // depend on this object still existing.
        versionCheck_ = platform::RunLoop::main().postAfter(kVersionCheckDelay, [] {
            QV_AppVersionUpdate::shared()->checkVersion();
        });
    }
    // Written for each reply that is applied, even if the address did not change. This one goes to
    // the app's own defaults, while "kApiUrl" goes to the app group's.
    standardDefaults().set(zpdefaults::kLastApiUrl, apiUrl);
    standardDefaults().synchronize();
}

void QV_VersionManageTool::showDisableUse() {
    // The banned version itself is included: with "2.3" banned, 2.3.0 compares as 0 and is
    // stopped, while 2.3.1 gives 1 and passes. An empty iosDisable counts as version 0, so any
    // version above 0 passes.
    if (compareVersions(version, iosDisable) > 0) return;
    ZPLOG_WARN("app version {} is banned (highest banned version {})", version, iosDisable);
    auto& texts = QV_ZPConstant::sharedConstant();
    const std::string title = texts.LocalizedWithStr("QV_VersionManageTool_Find");
    const std::string text = texts.LocalizedWithStr("ZP_BanUserCurrentVersion");
    AppDelegateHooks::shared().presentBlockingAlert(title, text);
}

// Shows each notice text once. The text itself is the key in the saved dictionary, so a reworded
// notice counts as new and appears again.
void QV_VersionManageTool::showServerMsg() {
    if (message.empty()) return;
    const std::string path = documentsFile(kShownMessagesFile);
    // The saved notices are loaded before each check and replace the ones in memory; if the file
    // cannot be used, those in memory still prevent repeats during this run.
    if (platform::FileSystem::exists(path)) {
        std::string error;
        auto loaded = platform::PropertyList::readFile(path, &error);
        if (loaded && loaded->is_object())
            shownMessages = std::move(*loaded);
        else
            ZPLOG_WARN("the shown-notice file {} is no property-list dictionary; using the notices known so far", path);
    }
    // Covers the first notice, when there is neither a file nor a dictionary in memory; the lookup
    // and the assignment below need an object.
    if (!shownMessages.is_object()) shownMessages = nlohmann::json::object();
    if (shownMessages.contains(message)) return;
    AppDelegateHooks::shared().showAlert(message);
    // Only the presence of the key is ever tested, so the value carries no information.
    shownMessages[message] = "1";
    if (!platform::PropertyList::writeFile(path, shownMessages))
        ZPLOG_WARN("could not write the shown-notice file {}; the notice shows again after a restart", path);
}

// The separate check for the key tells "never saved" from a saved 0. The answer comes from the
// defaults and not from lastLoginType_.
std::optional<int64_t> QV_VersionManageTool::lastLoginType() const {
    auto& defaults = standardDefaults();
    if (!defaults.contains("LastLoginType")) return std::nullopt;
    return defaults.integer("LastLoginType");
}

// Synchronizes at once, so that lastLoginType also finds the value after a restart.
void QV_VersionManageTool::setLastLoginType(int64_t type) {
    lastLoginType_ = type;
    standardDefaults().set("LastLoginType", type);
    standardDefaults().synchronize();
}

// ---- object-storage signing -----------------------------------------------------------------

std::optional<std::string> QV_VersionManageTool::unwrapStorageCredential(const std::string& wrapped) {
    // Recovers a credential by applying the RSA public-key operation to the base64-decoded bytes
    // block by block, removing each block's padding and joining what remains. The key comes from
    // the build settings; without a usable one nothing can be recovered.
    const auto key = platform::RsaPublicKey::fromPem(BuildSettings::shared().string("storageKeyPublicKey"));
    if (!key) {
        ZPLOG_ERROR("the build's storage-key public key (\"storageKeyPublicKey\") is unusable");
        return std::nullopt;
    }
    const platform::Bytes bytes = platform::base64Decode(wrapped);
    const size_t blockSize = key->modulusSize();
    std::string result;
    // A block is as long as the key's modulus: with a 2048-bit key, 512 bytes are handled as two
    // blocks of 256. A shorter remainder is passed on with its actual length.
    for (size_t at = 0; at < bytes.size(); at += blockSize) {
        const size_t length = std::min(blockSize, bytes.size() - at);
        const auto block = key->rawPublicOperation(
            std::string_view(reinterpret_cast<const char*>(bytes.data()) + at, length));
        // One failing block discards the whole credential, because a text with a gap would be
        // useless as a key.
        if (!block) {
            ZPLOG_WARN("a storage credential does not unwrap with the storage-key public key");
            return std::nullopt;
        }
        // Strip the type-1 block format: the data lies between the first
        // zero byte and the next (or the end).
        auto begin = block->begin();
        auto end = block->end();
        // A block 01 FF FF 00 61 62 yields 61 62. A block without any zero byte is appended whole.
        const auto firstZero = std::find(begin, end, 0);
        if (firstZero != end) {
            begin = firstZero + 1;
            end = std::find(begin, block->end(), 0);
        }
        result.append(begin, end);
    }
    // Tested on the joined text, since a multi-byte character may be split between two blocks.
    if (!platform::isValidUtf8(result)) {
        ZPLOG_WARN("an unwrapped storage credential is not UTF-8 text");
        return std::nullopt;
    }
    return result;
}

void QV_VersionManageTool::signatureWithFields(const platform::CosSignatureFields& /*fields*/,
                                               const platform::CosRequest& /*request*/,
                                               const platform::CosUrlRequest& urlRequest,
                                               const platform::CosSignatureCompletion& compelete) {
    // Without a callback nobody can receive the result. On every other path it is called exactly
    // once.
    if (!compelete) return;
    if (ZPIsMissing(accessKeyId) || textOf(accessKeyId).empty()) {
        ZPLOG_WARN("object storage: no storage key id in the configuration; the request is not signed");
        compelete(std::nullopt,
                  platform::CosError{platform::CosError::kNoKeyId, "the configuration has no storage key id"});
        return;
    }
    platform::CosCredential credential;
    // Both keys are unwrapped anew for each request, so keys from a newer reply apply to the next
    // one. A failed unwrap leaves its field as nullopt and the signature creator is still asked.
    credential.secretId = unwrapStorageCredential(textOf(accessKeyId));
    credential.secretKey = unwrapStorageCredential(textOf(accessSecretKey));
    if (credential.secretId) platform::registerSecret(*credential.secretId);
    if (credential.secretKey) platform::registerSecret(*credential.secretKey);

    // Wall-clock time in whole seconds, since the signature's validity window is stated in real
    // time.
    const auto start = static_cast<int64_t>(platform::wallNow());
    platform::CosError error;
    // The window runs from now for the creator's default validity. The callback then gets either
    // the signature or the error, never both.
    const auto signature = platform::CosV5SignatureCreator(credential).signatureForRequest(
        urlRequest, start, start + platform::CosV5SignatureCreator::kDefaultValiditySeconds, &error);
    if (signature)
        compelete(signature, std::nullopt);
    else
        compelete(std::nullopt, error);
}
