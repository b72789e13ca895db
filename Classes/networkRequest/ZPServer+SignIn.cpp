// The sign-in half of the client: the password and automatic logins, logout
// and the offline report, what a successful login sets up, and the sign-in
// values kept on the device between launches.
//
// The token and the password digest live only in the secure stores; every
// other value is a user-defaults key.

#include "ZPServer.h"

#include "AppInfo.h"
#include "AppPaths.h"
#include "BuildSettings.h"
#include "Clock.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ZPEndpoints.h"
#include "ZPServer+Blog.h"
#include "ZPServer+User.h"
#include "ZPServerNotifications.h"
#include "PushService.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "SecureStore.h"
#include "SharedContainer.h"
#include "UserDefaults.h"
#include "ZPAddressBook.h"
#include "ZPMultipleLogin.h"
#include "ZPSettingsKeys.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

using json = nlohmann::json;

namespace {

// Seconds after a login until the push channel id is registered.
constexpr double kChannelIdDelay = 2.0;

// A text field sent as the empty text when its source has none.
json textOrEmpty(const json& value) {
    // A value that ZPIdText cannot turn into a text also ends up empty, so the field is a json
    // text in every case and not null.
    return ZPIsMissing(value) ? "" : ZPIdText(&value).value_or(std::string());
}

// The exact match for a std::string. Without it the text would be converted to json and go through
// the missing-value test above; here it is passed on unchanged.
json textOrEmpty(const std::string& value) { return value; }

// A number of seconds from the reply; 0 for a missing or non-numeric value.
double secondsOf(const json& value) {
    double s = 0;
    if (value.is_number()) s = value.get<double>();
    else if (value.is_string()) s = static_cast<double>(ZPInteger(value));
    // A json number made in code can hold infinity or NaN. Both become 0, so callers can turn the
    // result into whole seconds.
    return std::isfinite(s) ? s : 0;
}

// A setting as text: a text as it is, a number or a boolean by its value;
// null for anything else.
json settingText(const json& value) {
    // The tests run from the most to the least specific: 7 and "7" both give "7", true gives "1",
    // a fraction is written by jsonText, and an object or array falls through to null.
    if (ZPIsMissing(value)) return nullptr;
    if (auto t = ZPIdText(&value)) return *t;
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    if (value.is_number_float()) return ZPServer::jsonText(value);
    return nullptr;
}

// A user id as a folder name: one plain component only.
bool isPlainFolderName(const std::string& name) {
    // The id becomes part of a path, so anything that could lead out of the parent folder, or name
    // the parent itself, is refused. "10005" passes; "", ".", "a/b" and "a..b" do not.
    return !name.empty() && name != "." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && name.find("..") == std::string::npos;
}

// One key per account, so that several users of a device keep separate times: user 10005 gets
// "lastOfflineTime_10005".
std::string offlineTimeKey(const std::string& userId) { return "lastOfflineTime_" + userId; }

// `lastOfflineTime` becomes now and is stored, as whole seconds, under my id.
void recordOfflineTime(ZPServer& server) {
    // The member keeps the fraction of a second; only the stored copy is cut to whole seconds.
    server.lastOfflineTime = platform::wallNow();
    auto& defaults = platform::UserDefaults::standard();
    // Without a current user the id is empty and the time lands under the bare prefix.
    const std::string userId = server.myself ? server.myself->userId : std::string();
    defaults.setInteger(offlineTimeKey(userId), ZPServer::wholeSeconds(server.lastOfflineTime));
    defaults.synchronize();
}

// A secret goes to one secure store; an absent one is removed from it.
void storeSecret(platform::SecureStore& store, const std::string& key,
                 const std::optional<std::string>& secret) {
    // The secret is registered before it is stored, and the warning names only the key, so the
    // value itself stays out of the message.
    if (secret) {
        platform::registerSecret(*secret);
        if (!store.set(key, *secret)) ZPLOG_WARN("sign-in: {} could not be stored", key);
    } else {
        store.remove(key);
    }
}

} // namespace

// ---- requests -----------------------------------------------------------------------------

void ZPServer::login(const QV_ZPUserObject& user, int loginType, const ToView& toView) {
    // Type 1 signs in with the account name, any other type with the phone. Whichever is chosen
    // goes out as an MD5 text in the "telephone" field.
    const json& name = loginType == 1 ? user.profile().account : user.profile().phone;
    // Decides the "loginType" field, which is not the parameter of that name: the parameter is
    // sent as "registerType". An account login without a code therefore sends registerType 1 and
    // loginType 0.
    const bool smsCode = !ZPIsMissing(user.profile().verificationCode) &&
                         !getString(textOrEmpty(user.profile().verificationCode)).empty();
    // Stays null unless the configuration has the open cluster switched on.
    json area;
    if (config && integerValue(config->isOpenCluster) == 1) area = textOrEmpty(locationArea());
    call(zpendpoints::kUserLogin,
         {{"telephone", textValue(QV_getMD5StringWithStr(ZPIsMissing(name) ? std::nullopt : textOf(name)))},
          {"registerType", loginType},
          {"areaCode", textOrEmpty(user.profile().areaCode)},
          {"password", textOrEmpty(user.profile().password)},
          {"verificationCode", textOrEmpty(user.profile().verificationCode)},
          {"grant_type", "client_credentials"},
          {"model", textOrEmpty(user.profile().model)},
          {"osVersion", textOrEmpty(user.profile().osVersion)},
          {"serial", vendorId()},
          {"latitude", finiteValue(latitude)},
          {"longitude", finiteValue(longitude)},
          {"location", textOrEmpty(user.profile().location)},
          {"appId", platform::AppInfo::bundleIdentifier()},
          {"appBrand", "iOS"},
          {"xmppVersion", 1},
          {"loginType", smsCode ? 1 : 0},
          {"area", area}},
         toView);
}

// Returns false, sends nothing and leaves the ToView unused when no token is stored. True only
// means that the request was handed to call, not that the server accepted the token.
bool ZPServer::autoLogin(const ToView& toView) {
    const auto stored = platform::SecureStore::app().get("myToken");
    if (!stored || stored->empty()) return false;
    platform::registerSecret(*stored);
    // The token is not among the request's fields, so it has to be in place before the call is
    // made.
    access_token = *stored;
    call(zpendpoints::kUserLoginAuto,
         {{"serial", vendorId()},
          {"latitude", finiteValue(latitude)},
          {"longitude", finiteValue(longitude)},
          {"appId", platform::AppInfo::bundleIdentifier()},
          {"appBrand", "iOS"},
          {"xmppVersion", 1},
          {"area", clusterArea()},
          {"userId", myId()}},
         toView);
    return true;
}

void ZPServer::logout(const std::string& areaCode, const ToView& toView) {
    // Stands in when nobody is signed in. It is declared before the reference below, which may be
    // bound to it and needs it alive until the request is built.
    const QV_ZPUserObject empty;
    const QV_ZPUserObject& me = myself ? *myself : empty;
    call(zpendpoints::kUserLogout,
         {{"telephone", textValue(QV_getMD5StringWithStr(me.profile().telephone))},
          {"areaCode", areaCode},
          {"userId", myId()},
          {"model", presentValue(me.profile().model)},
          {"osVersion", presentValue(me.profile().osVersion)},
          {"serialNumber", presentValue(me.profile().serialNumber)},
          {"latitude", presentValue(me.profile().latitude)},
          {"longitude", presentValue(me.profile().longitude)},
          {"location", presentValue(me.profile().location)},
          {"appId", platform::AppInfo::bundleIdentifier()},
          {"deviceKey", "ios"}},
         toView);
    // The time is taken as soon as the request is handed over, without waiting for the reply, so a
    // failed logout records it too. The stored token is left alone here; clearLoginCredentials
    // removes it.
    recordOfflineTime(*this);
}

void ZPServer::outTime(const ToView& toView) {
    call(zpendpoints::kUserOuttime, {{"userId", myId()}}, toView);
    recordOfflineTime(*this);
}

// ---- a successful login ---------------------------------------------------------------------

bool ZPServer::signsIn(const std::string& path) {
    // Built once, on the first call. The views do not own their characters, so the endpoint
    // constants must live as long as the program.
    static const std::set<std::string_view> paths = {zpendpoints::kUserLogin,
                                                     zpendpoints::kUserLoginAuto,
                                                     zpendpoints::kUserRegister,
                                                     zpendpoints::kUserRegisterSDK,
                                                     zpendpoints::kUserOtherLogin,
                                                     zpendpoints::kUserOtherSetInviteCode,
                                                     zpendpoints::kUserBindingTelephone};
    return paths.count(path) != 0;
}

// A sign-in reply is usable only with both a positive user id and a non-empty token text. The id
// may be a number or a text of digits.
bool ZPServer::isUsableSignIn(const json& data) {
    const json id = valueIn(data, "userId");
    bool numericId = false;
    // is_number_integer is also true for unsigned numbers, so this test comes first; otherwise an
    // id above the signed 64-bit range would be read as a negative one.
    if (id.is_number_unsigned()) {
        numericId = id.get<uint64_t>() > 0;
    } else if (id.is_number_integer()) {
        numericId = id.get<int64_t>() > 0;
    } else if (id.is_string()) {
        const auto& text = id.get_ref<const std::string&>();
        // Accepts "10005" but not "", "-5", "12a" or "000". The limit of 19 is the number of
        // digits in the largest signed 64-bit value, 9223372036854775807.
        numericId = !text.empty() && text.size() <= 19 &&
                    std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                    text.find_first_not_of('0') != std::string::npos;
    }
    const json token = valueIn(data, "access_token");
    const bool hasToken = token.is_string() && !token.get_ref<const std::string&>().empty() && !ZPIsMissing(token);
    return numericId && hasToken;
}

// Runs the steps after a login in a fixed order: the user passed in, then the reply on top of it,
// then the token, then the stored values, and only afterwards the parts that rely on them.
void ZPServer::doLoginOK(const json& dict, const std::shared_ptr<QV_ZPUserObject>& user) {
    isLogin = true;
    if (!myself) myself = QV_ZPUserObject::sharedUserInstance();
    // Copied before the reply is read, so that a value in the reply replaces the one the user
    // signed in with, and a field the reply lacks keeps it.
    if (user) {
        myself->profile().password = user->profile().password;
        myself->profile().telephone = user->profile().telephone;
        myself->userId = user->userId;
        myself->companyId = user->companyId;
        myself->userNickname = user->userNickname;
        myself->profile().areaCode = ZPIsMissing(user->profile().areaCode) ? json() : settingText(user->profile().areaCode);
        myself->profile().myInviteCode = user->profile().myInviteCode;
        myself->role = user->role;
    }
    // An empty reply is skipped because doSaveUser overwrites many fields without checking that
    // they are there, which would lose the values already held.
    if (dict.is_object() && !dict.empty()) doSaveUser(dict);

    // The channel id is read now and only its registration waits. The weak pointer lets the server
    // go away within those two seconds; the task then does nothing.
    const std::string channelId = platform::PushService::channelId();
    std::weak_ptr<ZPServer> weak = weak_from_this();
    platform::RunLoop::main().postAfter(kChannelIdDelay, [weak, channelId] {
        if (auto server = weak.lock()) server->users().setPushChannelId(channelId);
    });

    // A reply without a token leaves access_token as it was, for instance the one autoLogin has
    // just loaded.
    if (auto t = textOf(valueIn(dict, "access_token")); t && !ZPIsMissing(t)) {
        platform::registerSecret(*t);
        access_token = *t;
    }
    // Must follow the token and doSaveUser: it writes access_token and the fields of myself as
    // they stand, and would remove the stored token if none were set.
    saveDefaultSetting();

    auto shared = QV_ZPUserObject::sharedUserInstance();
    shared->QV_createSystemFriend();
    multipleLogin = ZPMultipleLogin::sharedInstance();

    // Each account gets its own folder under tmp. The name is checked first, and resolveInside
    // must also yield a path before anything is created.
    if (isPlainFolderName(myself->userId)) {
        const std::string tmp = platform::AppPaths::tmp();
        if (auto folder = platform::FileSystem::resolveInside(tmp, myself->userId))
            FileInfo::createDir(*folder + "/");
    } else {
        ZPLOG_WARN("sign-in: the user id is no folder name; no temporary folder made");
    }

    AppDelegateHooks::shared().QV_startMeeting();

    // The tokens kept in the defaults are sent again after each login; the bool tells the VoIP
    // token from the APNs one. A kind with no stored token is skipped.
    auto& defaults = platform::UserDefaults::standard();
    if (auto voip = defaults.string(zpdefaults::kVoipToken))
        users().pkpushSetToken(*voip, std::string(), true, ToView());
    if (auto apns = defaults.string(zpdefaults::kApnsToken))
        users().pkpushSetToken(*apns, std::string(), false, ToView());

    const std::string special = BuildSettings::shared().string("specialAccountPhone");
    // The setting is tested for being empty first, otherwise a build without it would match a user
    // who has no telephone.
    if (!special.empty() && myself->profile().telephone == special) myself->profile().phoneDic = myself->getPhoneDic();

    shared->QV_deleteUserChatRecordTimeOutMsg();

    addressBook = ZPAddressBook::sharedInstance();
    addressBook->uploadAddressBookContacts();

    // Posted last, so that observers find the user, the token, the stored values and the address
    // book already set up.
    platform::post(zpserver::kLoginNotification, this);
}

// Copies the reply into myself in two ways: fields guarded by ZPEntry keep their old value when
// the reply lacks them, the unguarded ones further down are replaced regardless.
void ZPServer::doSaveUser(const json& dict) {
    if (!dict.is_object()) return;
    if (!myself) myself = QV_ZPUserObject::sharedUserInstance();
    QV_ZPUserObject& me = *myself;
    auto& defaults = platform::UserDefaults::standard();
    const auto text = [&](const char* key) { return textOf(valueIn(dict, key)); };

    if (ZPEntry(dict, "userId"))
        if (auto t = text("userId")) me.userId = *t;
    if (ZPEntry(dict, "nickname"))
        if (auto t = text("nickname")) me.userNickname = *t;
    if (ZPEntry(dict, "companyId")) me.companyId = ZPRowNumberOf(valueIn(dict, "companyId"));
    if (ZPEntry(dict, "password"))
        if (auto t = text("password")) me.profile().password = *t;

    // A reply without a salt removes the stored one, so the salt of an earlier login is not used
    // with the new password.
    if (auto salt = text("salt"); !ZPIsAbsentText(salt))
        defaults.set(zpdefaults::kMyUserPasswordSalt, *salt);
    else
        defaults.remove(zpdefaults::kMyUserPasswordSalt);

    if (ZPEntry(dict, "telephone"))
        if (auto t = text("telephone")) me.profile().telephone = *t;
    if (ZPEntry(dict, "areaCode")) me.profile().areaCode = valueIn(dict, "areaCode");
    if (ZPEntry(dict, "myInviteCode"))
        if (auto t = text("myInviteCode")) me.profile().myInviteCode = *t;
    if (ZPEntry(dict, "role")) me.role = valueIn(dict, "role");

    // The time stored on this device wins over the server's. With 1700000000 stored and 1700000500
    // in the reply, the result is 1700000000; a stored value below 1 counts as none. The key uses
    // the user id, so this must come after the id was set above.
    const json offline = valueIn(valueIn(dict, "login"), "offlineTime");
    if (!ZPIsMissing(offline)) {
        const int64_t stored = defaults.integer(offlineTimeKey(me.userId));
        lastOfflineTime = stored >= 1 ? static_cast<double>(stored)
                                      : static_cast<double>(wholeSeconds(secondsOf(offline)));
    }
    if (ZPEntry(dict, "friendCount")) me.profile().friendCount = valueIn(dict, "friendCount");

    const json settings = valueIn(dict, "settings");
    // Without a settings object all of these keep their values. With one, a single setting it
    // lacks becomes null, or nullopt for chatRecordTimeOut.
    if (!ZPIsMissing(settings)) {
        const json timeOut = settingText(valueIn(settings, "chatRecordTimeOut"));
        me.chatRecordTimeOut =
            timeOut.is_string() ? std::optional<std::string>(timeOut.get<std::string>()) : std::nullopt;
        me.profile().friendsVerify = settingText(valueIn(settings, "friendsVerify"));
        me.profile().isEncrypt = settingText(valueIn(settings, "isEncrypt"));
        me.profile().isTyping = settingText(valueIn(settings, "isTyping"));
        me.profile().isVibration = settingText(valueIn(settings, "isVibration"));
        me.profile().multipleDevices = settingText(valueIn(settings, "multipleDevices"));
        me.profile().isUseGoogleMap = settingText(valueIn(settings, "isUseGoogleMap"));
    }

    // No ZPEntry test from here on: a partial reply also replaces these fields, so pass the
    // complete user data.
    me.profile().countryId = valueIn(dict, "countryId");
    me.profile().provinceId = valueIn(dict, "provinceId");
    me.profile().cityId = valueIn(dict, "cityId");
    me.profile().areaId = valueIn(dict, "areaId");
    me.profile().level = valueIn(dict, "level");
    me.profile().vip = valueIn(dict, "vip");
    me.userType = ZPRowNumberOf(valueIn(dict, "userType"));
    me.status = ZPRowNumberOf(valueIn(dict, "status"));
    me.profile().attCount = valueIn(dict, "attCount");
    me.profile().fansCount = valueIn(dict, "fansCount");
    me.profile().sex = valueIn(dict, "sex");
    me.userDescription = text("description");
    me.profile().isupdate = valueIn(dict, "isupdate");
    me.profile().isPayPassword = valueIn(dict, "payPassword");
    me.profile().questions = valueIn(dict, "questions");
    // A missing birthday or creation time becomes 0, not the value held before.
    me.profile().birthday = secondsOf(valueIn(dict, "birthday"));
    me.timeCreate = secondsOf(valueIn(dict, "createTime"));
    // The user id stands in only when the reply has no "account" key at all; a key holding null
    // counts as present.
    me.profile().account = dict.contains("account") ? valueIn(dict, "account") : valueIn(dict, "userId");
    me.profile().setAccountCount = valueIn(dict, "setAccountCount");
}

// ---- stored values -----------------------------------------------------------------------------

void ZPServer::clearLoginCredentials() {
    // The copy in memory goes too, because the next saveDefaultSetting would otherwise write the
    // token back to both stores.
    access_token.reset();
    auto& app = platform::SecureStore::app();
    auto& shared = platform::SecureStore::shared();
    app.remove("myToken");
    app.remove("myUserPassword");
    shared.remove("myShareExtensionToken");
    shared.remove("myShareExtensionPassword");
    // The friend circle's cover is the signed-in user's own: the next
    // account must not see it first.
    platform::UserDefaults::standard().remove(zpblog::kFeedCoverDefaultsKey);
}

// Writes what is in memory to the secure stores and the defaults. The token is handled before the
// check for a user, so it is stored or removed even when myself is null.
void ZPServer::saveDefaultSetting() {
    auto& defaults = platform::UserDefaults::standard();
    auto& sharedDefaults = platform::SharedContainer::defaults();
    // The app's own store and the shared one hold the same token under different keys. Change both
    // together, here and in clearLoginCredentials.
    storeSecret(platform::SecureStore::app(), "myToken", access_token);
    storeSecret(platform::SecureStore::shared(), "myShareExtensionToken", access_token);
    defaults.synchronize();
    if (!myself) return;
    const QV_ZPUserObject& me = *myself;

    // Unlike a missing token, an empty password does not remove the stored digest; it leaves it as
    // it is.
    if (!me.profile().password.empty()) {
        storeSecret(platform::SecureStore::app(), "myUserPassword", me.profile().password);
        storeSecret(platform::SecureStore::shared(), "myShareExtensionPassword", me.profile().password);
        defaults.synchronize();
    }
    // The id is wrapped in an optional for ZPIsMissing, which may reject more than the empty text.
    // A rejected id leaves the last stored one in place.
    if (!ZPIsMissing(std::optional<std::string>(me.userId)) && !me.userId.empty()) {
        defaults.set(zpdefaults::kMyUserId, me.userId);
        sharedDefaults.set("myShareExtensionUserId", me.userId);
        sharedDefaults.synchronize();
    }
    // Stored as a text whichever form the reply used: 86 and "86" both become "86".
    if (!ZPIsMissing(me.profile().areaCode)) defaults.set(zpdefaults::kMyUserAreacode, settingText(me.profile().areaCode));
    defaults.set("companyId", presentValue(ZPJsonOf(me.companyId)));
    // An empty nickname or invite code is handed over as null, not as an empty text.
    defaults.set(zpdefaults::kMyUserNickname, me.userNickname.empty() ? json() : json(me.userNickname));
    defaults.set(zpdefaults::kMyInviteCode, me.profile().myInviteCode.empty() ? json() : json(me.profile().myInviteCode));
    defaults.set("account", presentValue(me.profile().account));
    defaults.synchronize();
}
