// The signed-in user's profile: filled from the server's user object, saved
// as Documents/userInfo.plist and loaded from it when the shared record is
// made, refreshed by getCurrentUser().

#include "QV_ZPUserObject.h"

#include "AppDelegateHooks.h"
#include "AppPaths.h"
#include "FileSystem.h"
#include "Log.h"
#include "PropertyList.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Entries of the profile that never go into the document: the password
// digest lives in the keychain item, and neither pay-password nor user key
// belong in a plain file.
constexpr const char* kUnsavedKeys[] = {"password", "payPassword", "userKey"};

// A text field of the document: the empty text when unset.
nlohmann::json textEntry(const nlohmann::json& value) { return value.is_null() ? nlohmann::json("") : value; }
nlohmann::json textEntry(const std::optional<std::string>& value) { return value.value_or(std::string()); }
// A number field that the document writes as 0 when unset.
nlohmann::json zeroEntry(const nlohmann::json& value) { return value.is_null() ? nlohmann::json(0) : value; }
nlohmann::json zeroEntry(const ZPRowNumber& value) { return value.value_or(0); }

nlohmann::json arrayOrEmpty(const nlohmann::json* value) {
    return value && value->is_array() ? *value : nlohmann::json::array();
}

std::int32_t wholeSeconds32(double seconds) {
    if (!(seconds > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (!(seconds < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(seconds);
}

} // namespace

std::string QV_ZPUserObject::profileDocumentPath() { return platform::AppPaths::documents() + "/userInfo.plist"; }

void QV_ZPUserObject::objectFromServerDictionary(const nlohmann::json& dict) {
    auto entry = [&dict](std::string_view key) { return ZPEntry(dict, key); };
    auto value = [&entry](std::string_view key) { return ZPScalar(entry(key)); };
    auto setting = [&dict](std::string_view key) { return ZPEntry(dict, "settings", key); };

    userId = ZPIntegerText(entry("userId"));
    account = value("account");
    active = value("active");
    anonymous = value("anonymous");
    areaCode = value("areaCode");
    areaId = value("areaId");
    attCount = value("attCount");
    const auto* born = entry("birthday");
    birthday = static_cast<double>(born ? ZPInteger(*born) : 0);
    carrier = value("carrier");
    cityId = value("cityId");
    countryId = value("countryId");
    timeCreate = ZPDate(entry("createTime"));
    describe = ZPText(entry("description"));
    fansCount = value("fansCount");
    friendCount = value("friendsCount");
    idCard = value("idcard");
    idCardUrl = value("idcardUrl");
    isAddFirend = value("isAddFirend");
    isAuth = ZPTruth(entry("isAuth"));
    isCreateRoom = value("isCreateRoom");
    isPasuse = value("isPasuse");
    level = value("level");
    if (level.is_null()) level = 0;
    longitude = ZPScalar(ZPEntry(dict, "loc", "lng"));
    latitude = ZPScalar(ZPEntry(dict, "loc", "lat"));
    loginIp = value("loginIp");
    modifyTime = value("modifyTime");
    msgsNew = ZPRowNumberOf(value("msgNum"));
    myInviteCode = ZPTextOrEmpty(entry("myInviteCode"));
    name = value("name");
    // A value that is no text counts as missing.
    if (auto nick = ZPText(entry("nickname")))
        userNickname = *nick;
    else
        userNickname = localized("ZP_NickName");
    if (auto desc = ZPText(entry("desc")))
        userDescription = *desc;
    else
        userDescription = localized("ZP_GiftText");
    num = value("num");
    if (num.is_null()) num = 0;
    offlineNoPushMsg = ZPRowNumberOf(value("offlineNoPushMsg"));
    onlinestate = value("onlinestate");
    if (onlinestate.is_null()) onlinestate = 0;
    payPassword = value("payPassword");
    phone = value("phone");
    phoneToLocation = value("phoneToLocation");
    provinceId = value("provinceId");
    regInviteCode = value("regInviteCode");
    role = arrayOrEmpty(entry("role"));
    serInviteCode = value("serInviteCode");
    setAccountCount = value("setAccountCount");
    isBeenBlack = ZPScalar(ZPEntry(dict, "friends", "blacklist"));
    remarkName = ZPText(ZPEntry(dict, "friends", "remarkName"));
    allowAtt = ZPScalar(setting("allowAtt"));
    allowGreet = ZPScalar(setting("allowGreet"));
    chatRecordTimeOut = ZPText(setting("chatRecordTimeOut"));
    closeTelephoneFind = ZPScalar(setting("closeTelephoneFind"));
    friendFromList = ZPScalar(setting("friendFromList"));
    friendsVerify = ZPScalar(setting("friendsVerify"));
    isEncrypt = ZPScalar(setting("isEncrypt"));
    isKeepalive = ZPTruth(setting("isKeepalive"));
    isTyping = ZPScalar(setting("isTyping"));
    isUseGoogleMap = ZPScalar(setting("isUseGoogleMap"));
    isVibration = ZPScalar(setting("isVibration"));
    multipleDevices = ZPScalar(setting("multipleDevices"));
    nameSearch = ZPScalar(setting("nameSearch"));
    openService = ZPTruth(setting("openService"));
    phoneSearch = ZPScalar(setting("phoneSearch"));
    showLastLoginTime = ZPTruth(setting("showLastLoginTime"));
    showTelephone = ZPTruth(setting("showTelephone"));
    sex = value("sex");
    lastLoginTime = value("showLastLoginTime");
    status = ZPRowNumberOf(value("status"));
    telephone = ZPTextOrEmpty(entry("telephone"));
    totalConsume = value("totalConsume");
    totalRecharge = value("totalRecharge");
    userKey = value("userKey");
    userType = ZPRowNumberOf(value("userType"));
    vip = value("vip");
    questions = arrayOrEmpty(entry("questions"));
    redPacketVip = value("redPacketVip");
    if (redPacketVip.is_null()) redPacketVip = 0;
}

void QV_ZPUserObject::objectFromDocumentDictionary(const nlohmann::json& dict) {
    // The document's top-level "showLastLoginTime" is the setting's
    // boolean, not the last login time the server sends under that name.
    const nlohmann::json keptLastLoginTime = lastLoginTime;
    objectFromServerDictionary(dict);
    lastLoginTime = keptLastLoginTime;

    // What the document holds under names of its own.
    auto entry = [&dict](std::string_view key) { return ZPEntry(dict, key); };
    if (!ZPText(entry("nickname")))
        if (auto nick = ZPText(entry("userNickname"))) userNickname = *nick; // a saved row dictionary
    if (auto created = ZPDate(entry("timeCreate"))) timeCreate = created;
    if (const auto* v = entry("describe")) describe = ZPText(v);
    if (const auto* v = entry("friendCount")) friendCount = ZPScalar(v);
    if (const auto* v = entry("idCard")) idCard = ZPScalar(v);
    if (const auto* v = entry("idCardUrl")) idCardUrl = ZPScalar(v);
    if (const auto* v = ZPEntry(dict, "settings", "chatSyncTimeLen")) chatSyncTimeLen = ZPScalar(v);

    password = ZPTextOrEmpty(entry("password"));
}

nlohmann::json QV_ZPUserObject::objectToDictionary() const {
    nlohmann::json d = nlohmann::json::object();
    d["userId"] = userId;
    d["account"] = textEntry(account);
    d["active"] = textEntry(active);
    d["anonymous"] = textEntry(anonymous);
    d["areaCode"] = textEntry(areaCode);
    d["areaId"] = areaId;
    d["attCount"] = attCount;
    // Whole seconds as decimal text. A record that never had a birthday is
    // written as 0 (1 January 1970, what a missing birthday reads as), not
    // as the time of writing.
    d["birthday"] = std::to_string(wholeSeconds32(birthday.value_or(0.0)));
    d["carrier"] = textEntry(carrier);
    d["cityId"] = cityId;
    d["countryId"] = countryId;
    d["timeCreate"] = timeCreate ? nlohmann::json(*timeCreate) : nlohmann::json();
    d["describe"] = textEntry(describe);
    d["fansCount"] = fansCount;
    d["friendCount"] = textEntry(friendCount);
    d["idCard"] = textEntry(idCard);
    d["idCardUrl"] = textEntry(idCardUrl);
    d["isAddFirend"] = isAddFirend;
    d["isAuth"] = isAuth ? 1 : 0;
    d["isCreateRoom"] = textEntry(isCreateRoom);
    d["isPasuse"] = textEntry(isPasuse);
    d["loc"] = {{"lat", latitude}, {"lng", longitude}};
    d["friends"] = {{"blacklist", zeroEntry(isBeenBlack)}, {"remarkName", textEntry(remarkName)}};
    d["loginIp"] = textEntry(loginIp);
    d["modifyTime"] = textEntry(modifyTime);
    d["msgNum"] = ZPJsonOf(msgsNew);
    d["myInviteCode"] = myInviteCode;
    d["name"] = textEntry(name);
    d["nickname"] = userNickname;
    d["desc"] = textEntry(userDescription);
    d["num"] = num;
    d["offlineNoPushMsg"] = ZPJsonOf(offlineNoPushMsg);
    d["onlinestate"] = onlinestate;
    d["phone"] = textEntry(phone);
    d["phoneToLocation"] = textEntry(phoneToLocation);
    d["provinceId"] = provinceId;
    d["regInviteCode"] = textEntry(regInviteCode);
    d["role"] = role.is_null() ? nlohmann::json::array() : role;
    d["serInviteCode"] = textEntry(serInviteCode);
    d["setAccountCount"] = textEntry(setAccountCount);
    d["settings"] = {
        {"allowAtt", textEntry(allowAtt)},
        {"allowGreet", textEntry(allowGreet)},
        {"chatSyncTimeLen", textEntry(chatSyncTimeLen)},
        {"chatRecordTimeOut", textEntry(chatRecordTimeOut)},
        {"closeTelephoneFind", textEntry(closeTelephoneFind)},
        {"friendFromList", textEntry(friendFromList)},
        {"friendsVerify", textEntry(friendsVerify)},
        {"isEncrypt", textEntry(isEncrypt)},
        {"isKeepalive", isKeepalive ? 1 : 0},
        {"isTyping", textEntry(isTyping)},
        {"isUseGoogleMap", textEntry(isUseGoogleMap)},
        {"isVibration", textEntry(isVibration)},
        {"multipleDevices", textEntry(multipleDevices)},
        {"nameSearch", textEntry(nameSearch)},
        {"openService", openService ? 1 : 0},
        {"phoneSearch", textEntry(phoneSearch)},
        {"showLastLoginTime", showLastLoginTime ? 1 : 0},
        {"showTelephone", showTelephone ? 1 : 0},
    };
    d["sex"] = zeroEntry(sex);
    d["showLastLoginTime"] = showLastLoginTime ? 1 : 0;
    d["status"] = zeroEntry(status);
    d["telephone"] = telephone;
    d["totalConsume"] = textEntry(totalConsume);
    d["totalRecharge"] = textEntry(totalRecharge);
    d["userType"] = zeroEntry(userType);
    d["vip"] = zeroEntry(vip);
    d["questions"] = questions.is_array() ? questions : nlohmann::json::array();
    d["redPacketVip"] = zeroEntry(redPacketVip);
    return d;
}

bool QV_ZPUserObject::saveCurrentUser(const nlohmann::json& dict) {
    if (!dict.is_null() && !dict.is_object()) {
        ZPLOG_WARN("profile: refused to save a document that is no dictionary");
        return false;
    }
    // A dictionary of another form (the row dictionary that the app saves
    // when it ends) is laid over the document form, so the entries it lacks
    // (the settings, the document's own names) are not lost.
    nlohmann::json document = objectToDictionary();
    if (dict.is_object())
        for (const auto& [key, value] : dict.items()) document[key] = value;
    for (const char* key : kUnsavedKeys) document.erase(key);
    // Security-question answers stay on the server: only the question ids
    // are kept.
    if (auto questionsEntry = document.find("questions");
        questionsEntry != document.end() && questionsEntry->is_array())
        for (auto& question : *questionsEntry)
            if (question.is_object()) question.erase("a");
    const bool ok = platform::PropertyList::writeFile(profileDocumentPath(), document,
                                                      platform::PropertyList::Format::Xml,
                                                      platform::FileAccess::OwnerOnly);
    if (!ok) ZPLOG_WARN("profile: the document could not be written; the previous one stays");
    return ok;
}

void QV_ZPUserObject::getCurrentUserFromDocument() {
    const std::string path = profileDocumentPath();
    if (!platform::FileSystem::exists(path)) return;
    auto document = platform::PropertyList::readFile(path);
    if (!document || !document->is_object()) {
        ZPLOG_WARN("profile: the saved document is not a readable dictionary");
        objectFromDocumentDictionary(nullptr);
        return;
    }
    objectFromDocumentDictionary(*document);
}

void QV_ZPUserObject::setProgressIndicatorVisible(bool visible) {
    AppDelegateHooks::shared().setProgressIndicatorVisible(visible);
}

void QV_ZPUserObject::getCurrentUser() {
    auto self = weak_from_this().lock();
    if (!self) {
        ZPLOG_WARN("profile: getCurrentUser needs a record held by shared_ptr");
        return;
    }
    setProgressIndicatorVisible(true);
    std::shared_ptr<ZPServerResult> caller = std::static_pointer_cast<QV_ZPUserObject>(self);
    ZPServer::sharedServer().getUser(userId, caller);
}

void QV_ZPUserObject::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&,
                                                  const nlohmann::json& dict, const nlohmann::json&) {
    const Completion block = complete;
    if (!dict.is_object()) {
        // A success without a user object: nothing to apply; the caller hears
        // it as a failed fetch rather than as an emptied profile.
        ZPLOG_WARN("profile: the user reply holds no user object");
        if (block) block(1, nullptr, nullptr);
        setProgressIndicatorVisible(false);
        return;
    }
    objectFromServerDictionary(dict);
    saveCurrentUser();
    if (block) block(0, dict, nullptr);
    setProgressIndicatorVisible(false);
}

int QV_ZPUserObject::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>&,
                                                 const nlohmann::json& dict) {
    const Completion block = complete;
    if (block) block(1, dict, nullptr);
    setProgressIndicatorVisible(false);
    return 1;
}

int QV_ZPUserObject::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>&,
                                                 const ZPConnectionError& error) {
    const Completion block = complete;
    if (block) block(2, nullptr, &error);
    setProgressIndicatorVisible(false);
    return 0;
}
