// External accounts (QQ, WeChat): login, binding and unbinding; the open
// authorisation of outside applications and the QR-code logins of other
// clients.

#include "ZPServer+OpenAuth.h"

#include "AppInfo.h"
#include "BuildSettings.h"
#include "DeviceInfo.h"
#include "Log.h"
#include "Md5.h"
#include "QV_ZPUserObject.h"
#include "Url.h"
#include "ZPEndpoints.h"
#include "ZPServer.h"

using json = nlohmann::json;

namespace {
// Requests about external accounts and the authorisation of other applications go out through the
// shared API client. A method fills a parameter list from its arguments and from what the client
// holds (position, area, openId, access token), then hands it with `toView` to `server_.call`; the
// handle itself holds just the reference to that client. Where the kind of account matters, these
// two numbers decide which credentials are filled in and which stay null. Two operations also
// compute a signature from the same time value they send, and the one that binds a phone and
// password first checks the address it would go to.
constexpr int kQQ = 1;
constexpr int kWeChat = 2;

// Whether a request to `url` keeps what it carries to itself (Url::staysPrivate).
bool staysPrivate(const std::string& url) {
    // An address that can't be parsed counts as not private, so a malformed base URL holds the
    // request back instead of letting it through.
    const auto parsed = platform::Url::parse(url);
    return parsed && parsed->staysPrivate();
}
} // namespace

// The type decides the credentials: 1 sends the open id as "code" together with the token, 2 sends
// the open id alone, and a different number leaves both null while "otherType" still carries it.
// The position and area come from the client, not from the user record, so they have to be current
// there before this is called.
void ZPServer::OpenAuth::QV_otherLogin(QV_ZPUserObject& user, int type, const std::string& openIdText,
                                       const ToView& toView, const std::optional<std::string>& otherToken) {
    // Values already in the record are kept, and those filled in here stay in the caller's record
    // after the call. Of the two, the request below carries just `osVersion`; `model` is filled
    // for later users of the record, such as QV_thirdLogin, which reads it but can't fill it
    // because its record is const.
    if (ZPIsMissing(user.profile().model)) user.profile().model = deviceVersion();
    if (ZPIsMissing(user.profile().osVersion)) user.profile().osVersion = platform::DeviceInfo::systemVersion();
    server_.call(zpendpoints::kUserOtherLogin,
                 {{"otherType", type},
                  {"code", type == kQQ || type == kWeChat ? json(openIdText) : json()},
                  {"otherToken", type == kQQ ? textValue(otherToken) : json()},
                  {"osVersion", user.profile().osVersion},
                  {"serial", vendorId()},
                  {"latitude", finiteValue(server_.latitude)},
                  {"longitude", finiteValue(server_.longitude)},
                  {"location", presentValue(user.profile().location)},
                  {"xmppVersion", 1},
                  {"appBrand", "iOS"},
                  {"area", server_.clusterArea()}},
                 toView);
}

void ZPServer::OpenAuth::QV_otherSetInviteCode(const std::optional<std::string>& inviteCode,
                                               const std::string& accessToken, const std::string& userId,
                                               const ToView& toView) {
    // The time is taken once and kept as text, because the signature and the "time" field must
    // hold the same value. A second reading could fall on another tick and no longer match the
    // secret.
    const std::string time = std::to_string(server_.signingTime());
    server_.call(zpendpoints::kUserOtherSetInviteCode,
                 {{"inviteCode", presentText(inviteCode)},
                  {"time", time},
                  {"secret", server_.getSecretWithTime(time, userId, accessToken)},
                  {"access_token", accessToken}},
                 toView);
}

// One password argument fills both "passWord" and "confirmPassWord", so a check that the user
// typed it the same way twice has to happen before this call.
void ZPServer::OpenAuth::QV_bindPhonePassWord(const std::string& telephone, const std::string& password,
                                              const std::string& areaCode, const std::string& smsCode,
                                              const std::string& loginType, const ToView& toView) {
    const std::string path(zpendpoints::kUserOtherBindPhonePassWord);
    // The base address is looked up for this path and checked together with it, before the
    // password is put into a parameter list.
    if (!staysPrivate(server_.baseUrlForPath(path) + path)) {
        ZPLOG_WARN("api {}: not sent, the API address is neither https nor this machine", path);
        // `toView` is not used on this way out, so a caller that waits for an answer, for instance
        // to hide a progress view, gets none from here.
        return;
    }
    server_.call(path,
                 {{"telePhone", telephone},
                  {"areaCode", areaCode},
                  {"passWord", password},
                  {"confirmPassWord", password},
                  {"smsCode", smsCode},
                  {"loginType", loginType}},
                 toView);
}

// Here the type arrives as text and is compared as text, so "1" and "2" match but "01" does not.
// With an unmatched type, "code" and "otherToken" are null and "otherType" still goes out as
// given.
void ZPServer::OpenAuth::QV_otherBindUserInfoWithOpenId(const std::string& openIdText,
                                                        const std::optional<std::string>& otherToken,
                                                        const std::string& otherType, const ToView& toView) {
    const bool qq = otherType == std::to_string(kQQ);
    const bool weChat = otherType == std::to_string(kWeChat);
    server_.call(zpendpoints::kUserOtherBindUserInfo,
                 {{"code", qq || weChat ? json(openIdText) : json()},
                  {"otherToken", qq ? textValue(otherToken) : json()},
                  {"otherType", otherType}},
                 toView);
}

// The type, login info, telephone and password are filled whatever `isLogin` says. The other
// eleven fields pass through `forLogin`, which gives null when `isLogin` is true and the value
// itself when it is false.
void ZPServer::OpenAuth::QV_thirdLogin(const QV_ZPUserObject& user, int type, const std::string& openIdText,
                                       bool isLogin, const ToView& toView) {
    // The device and place go along only when this request is the login.
    const auto forLogin = [isLogin](json value) { return isLogin ? json() : value; };
    // A missing area code, or one with no text form, becomes an empty string, so the joining below
    // leaves the telephone number unchanged.
    const std::string areaCode =
        ZPIsMissing(user.profile().areaCode) ? std::string() : textOf(user.profile().areaCode).value_or(std::string());
    // The telephone gets its area code in front only when the client holds an openId: with area
    // code "86" and telephone "5550100" it sends "865550100", otherwise "5550100". The arguments
    // of `forLogin` are evaluated before it decides, so the device and position are read even when
    // the result is null.
    server_.call(zpendpoints::kUserBindingTelephone,
                 {{"type", type},
                  {"loginInfo", openIdText},
                  {"telephone", server_.openId.empty() ? user.profile().telephone : areaCode + user.profile().telephone},
                  {"password", user.profile().password},
                  {"areaCode", forLogin(presentValue(user.profile().areaCode))},
                  {"grant_type", forLogin("client_credentials")},
                  {"model", forLogin(presentValue(user.profile().model))},
                  {"osVersion", forLogin(presentValue(user.profile().osVersion))},
                  {"serial", forLogin(vendorId())},
                  {"latitude", forLogin(finiteValue(server_.latitude))},
                  {"longitude", forLogin(finiteValue(server_.longitude))},
                  {"location", forLogin(presentValue(user.profile().location))},
                  {"appId", forLogin(platform::AppInfo::bundleIdentifier())},
                  {"xmppVersion", forLogin(1)},
                  {"area", forLogin(server_.clusterArea())}},
                 toView);
}

void ZPServer::OpenAuth::QV_setAccountUnbind(int type, const ToView& toView) {
    server_.call(zpendpoints::kUserUnbind, {{"type", type}}, toView);
}

void ZPServer::OpenAuth::QV_getUserBindInfo(const ToView& toView) {
    server_.call(zpendpoints::kUserGetBindInfo, {}, toView);
}

void ZPServer::OpenAuth::QV_openOpenAuthInterfaceWithUserId(const std::string& userId,
                                                            const std::string& appId,
                                                            const std::string& appSecret, int type,
                                                            const ToView& toView) {
    // The number goes into the hash as decimal text and into the request as an integer; both come
    // from this one reading and so agree.
    const int64_t time = server_.signingTime();
    // The token is optional and is dereferenced only after the missing check. Without one, the
    // inner hash covers the time alone.
    const std::string a = ZPIsMissing(server_.access_token) ? std::string() : *server_.access_token;
    // The order of the parts belongs to the signature: key, app id, user id, then the hash of
    // token and time, then the hash of the app secret. Swapping two parts, or hashing the time in
    // another format, gives a different result.
    const std::string secret =
        platform::md5Hex(BuildSettings::shared().string("apiKey") + appId + userId +
                         platform::md5Hex(a + std::to_string(time)) + platform::md5Hex(appSecret));
    server_.call(zpendpoints::kOpenAuthInterface,
                 {{"userId", userId},
                  {"appId", appId},
                  {"appSecret", appSecret},
                  {"type", type},
                  {"time", time},
                  {"secret", secret}},
                 toView);
}

void ZPServer::OpenAuth::QV_openCodeAuthorCheckAppId(const std::string& appId, const std::string& state,
                                                     const std::string& callbackUrl, const ToView& toView) {
    server_.call(zpendpoints::kOpenCodeAuthorCheck,
                 {{"appId", appId}, {"state", state}, {"callbackUrl", callbackUrl}}, toView);
}

void ZPServer::OpenAuth::QV_openAppInfoWithAppId(const std::string& appId, const ToView& toView) {
    server_.call(zpendpoints::kOpenAppInfo, {{"appId", appId}}, toView);
}

// This and the two operations below send the scanned text under the same field, "qcCodeToken".
// They differ only in the endpoint, so the caller must know which kind of login the code belongs
// to.
void ZPServer::OpenAuth::loginPublicAccountReqWithQrCodeToken(const std::string& qrCodeToken,
                                                              const ToView& toView) {
    server_.call(zpendpoints::kMpLoginPublicAcc, {{"qcCodeToken", qrCodeToken}}, toView);
}

void ZPServer::OpenAuth::openLoginPublicOpenAccReqWithQrCodeToken(const std::string& qrCodeToken,
                                                                  const ToView& toView) {
    server_.call(zpendpoints::kOpenLoginPublicOpenAcc, {{"qcCodeToken", qrCodeToken}}, toView);
}

void ZPServer::OpenAuth::requestScanLoginWithScanContent(const std::string& scanContent,
                                                         const ToView& toView) {
    server_.call(zpendpoints::kUserLoginScan, {{"qcCodeToken", scanContent}}, toView);
}
