#pragma once

#include "CosSignatureProvider.h"
#include "RunLoop.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The server configuration: the built-in start values, then every reply of
// the "config" endpoint applied over them. The API client makes the one
// instance (ZPServer::sharedServer().config) and every subsystem reads the
// fields from there.
//
// Fields "as received" keep the JSON value the server sent (a number or a
// text); a JSON null arrives as null, which readers take as absent. The
// readers of ZPJsonRead.h read such values.
//
// Applying a reply also picks the XMPP node, sets the conference
// component's default server, registers the object-storage client and
// mirrors two addresses into the shared container. The record is the
// object-storage client's request signer.
//
// Make it with std::make_shared (it hands itself to the storage client as a
// weak signer). Main thread only, except signatureWithFields(), which only
// reads.
class QV_VersionManageTool : public platform::CosSignatureProvider,
                             public std::enable_shared_from_this<QV_VersionManageTool> {
public:
    // Runs getDefaultValue().
    QV_VersionManageTool();
    ~QV_VersionManageTool() override;
    QV_VersionManageTool(const QV_VersionManageTool&) = delete;
    QV_VersionManageTool& operator=(const QV_VersionManageTool&) = delete;

    // ---- addresses ---------------------------------------------------------
    std::string apiUrl;
    std::string uploadUrl;
    std::string downloadUrl;
    std::string downloadAvatarUrl;
    std::string website;
    std::string helpUrl;
    std::string jitsiServer;
    std::string headBackgroundImg;
    std::string XMPPDomain;
    std::string XMPPHost;

    // ---- XMPP numbers --------------------------------------------------------
    int64_t XMPPHostPort = 0;
    // Seconds.
    int32_t XMPPTimeout = 0;
    int32_t XMPPPingTime = 0;

    // ---- object storage (as received, but osType as text) --------------------
    nlohmann::json isOpenOSStatus;
    std::string osType;
    nlohmann::json osAppId;
    nlohmann::json location;
    nlohmann::json endPoint;
    nlohmann::json bucketName;
    // Wrapped with the storage-key RSA key; unwrapped only when signing.
    nlohmann::json accessKeyId;
    nlohmann::json accessSecretKey;

    // ---- version and notices ---------------------------------------------------
    // The app's own short version.
    std::string version;
    std::string theNewVersion;
    std::string versionRemark;
    std::string disableVersion;
    // The server notice, shown once per distinct text.
    std::string message;
    // The highest banned app version.
    std::string iosDisable;

    // ---- switches and limits, as received --------------------------------------
    nlohmann::json isNodesStatus;
    // Node entries: {"nodeIp", "nodePort", "nodeName"}.
    nlohmann::json nodesInfoList;
    nlohmann::json isOpenRegister;
    nlohmann::json isOpenSMSCode;
    nlohmann::json isOpenReceipt;
    nlohmann::json isOpenCluster;
    nlohmann::json appleId;
    nlohmann::json companyName;
    nlohmann::json copyright;
    nlohmann::json hideSearchByFriends;
    nlohmann::json nicknameSearchUser;
    nlohmann::json regeditPhoneOrName;
    nlohmann::json registerInviteCode;
    nlohmann::json isCommonFindFriends;
    nlohmann::json isCommonCreateGroup;
    nlohmann::json isOpenPositionService;
    nlohmann::json isThirdPartyLogins;
    nlohmann::json isQestionOpen;
    // {"tabBarLinkUrl", "tabBarName", "tabBarImg"}.
    nlohmann::json tabBarConfigList;
    nlohmann::json isWithdrawToAdmin;
    nlohmann::json transferRate;
    nlohmann::json isUserSignRedPacket;
    nlohmann::json yunPayStatus;
    nlohmann::json aliPayStatus;
    nlohmann::json hmPayStatus;
    nlohmann::json hmWithdrawStatus;
    nlohmann::json aliWithdrawStatus;
    nlohmann::json wechatPayStatus;
    nlohmann::json wechatWithdrawStatus;
    nlohmann::json aliLoginStatus;
    nlohmann::json qqLoginStatus;
    nlohmann::json wechatLoginStatus;
    nlohmann::json isOpenTwoBarCode;
    nlohmann::json isOpenTelnum;
    nlohmann::json isAudioStatus;
    nlohmann::json maxSendRedPagesAmount;
    nlohmann::json fileValidTime;

    // ---- converted on arrival -------------------------------------------------------
    // Read-and-burn acts only when this is "0".
    std::string isDelAfterReading;
    std::string minWithdrawToAdmin;
    // Megabytes; 40 when the server gives nothing above 0.
    int32_t uploadMaxSize = 0;
    int32_t videoMaxLen = 0;
    int32_t audioMaxLen = 0;
    int32_t money_login = 0;
    int32_t money_share = 0;
    int32_t money_intro = 0;
    int32_t money_videoMeeting = 0;
    int32_t money_audioMeeting = 0;
    bool isCanChange = false;

    // ---- other texts ---------------------------------------------------------------
    std::string ftpHost;
    std::string ftpUsername;
    std::string ftpPassword;
    std::string buyUrl;
    std::string softUrl;
    std::string shareUrl;
    std::string meetingHost;
    std::string wechatAppId;
    std::string qqLoginAppId;

    // The server notices already shown on this device (notice text -> "1"),
    // as last read from or written to Documents/messages.txt.
    nlohmann::json shownMessages;

    // ---- operations -------------------------------------------------------------------
    // The start values: the app's version, the configuration address from
    // the server list (created with the built-in address when missing or
    // empty), the XMPP timings.
    void getDefaultValue();
    // Applies one configuration reply; anything but a JSON object changes
    // nothing.
    void getDataWithDict(const nlohmann::json& dict);
    // A successful configuration reply: remembers the address, applies the
    // reply, checks for a banned version, shows the server notice, and
    // starts the app's version check 5 s later (one pending at a time).
    void didReceive(const nlohmann::json& dict);
    // Blocks the app with an alert without buttons when `version` is not
    // newer than `iosDisable` (compared component by component).
    void showDisableUse();
    // Shows `message` as a toast unless it was already shown on this device.
    void showServerMsg();
    // How the user last signed in (0 phone number, 1 account name), from
    // the user defaults; nullopt when never stored.
    std::optional<int64_t> lastLoginType() const;
    void setLastLoginType(int64_t type);

    // The object-storage signer: unwraps the storage credential and signs
    // the request. A blank key id reports an error to `compelete`.
    void signatureWithFields(const platform::CosSignatureFields& fields,
                             const platform::CosRequest& request,
                             const platform::CosUrlRequest& urlRequest,
                             const platform::CosSignatureCompletion& compelete) override;

    // ---- helpers --------------------------------------------------------------------
    // A storage credential as the server wraps it: base64 (characters
    // outside the alphabet skipped) of RSA blocks made with the private key
    // of the build's storage-key public key, each block in the PKCS #1
    // type-1 format. Nullopt when the key or any block does not work out,
    // or the result is not UTF-8.
    static std::optional<std::string> unwrapStorageCredential(const std::string& wrapped);
    // -1, 0 or 1 as dotted version `a` is older than, equal to or newer
    // than `b`: numeric components from the left, a missing one counting as
    // 0 ("1.2" equals "1.2.0"); each component is its leading digits.
    static int compareVersions(const std::string& a, const std::string& b);
    // The readers of ZPJsonRead.h under the names callers know: ZPInteger,
    // ZPTruth and ZPTextOrEmpty.
    static int64_t intValueOf(const nlohmann::json& value);
    static bool boolValueOf(const nlohmann::json& value);
    static std::string textOf(const nlohmann::json& value);

    // Whether a version check is waiting to run.
    bool isVersionCheckPending() const { return static_cast<bool>(versionCheck_); }

private:
    void readServerList();
    void chooseXmppNode();
    void registerObjectStorage();

    std::optional<int64_t> lastLoginType_;
    platform::TimerToken versionCheck_;
};
