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

// A missing entry and one of another type both become an empty array, so role and questions are
// arrays after every fill from the server reader.
nlohmann::json arrayOrEmpty(const nlohmann::json* value) {
    return value && value->is_array() ? *value : nlohmann::json::array();
}

// Clamps before the cast, because converting a double outside the 32-bit range is undefined in
// C++. Both tests are negated on purpose: NaN fails every comparison, so it takes the first return
// and gives the minimum. For example 12.9 gives 12, and 3000000000 gives 2147483647.
std::int32_t wholeSeconds32(double seconds) {
    if (!(seconds > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (!(seconds < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(seconds);
}

} // namespace

// Saving and loading both take the path from here, so they cannot drift apart to different files.
std::string QV_ZPUserObject::profileDocumentPath() { return platform::AppPaths::documents() + "/userInfo.plist"; }

// Fills the record from a user object in the server's form. Each field named here is assigned
// whether or not its entry is there, so this is a replacement and not a merge: what the dictionary
// lacks is cleared or set to its default. Two profile fields are left alone, password and
// chatSyncTimeLen, which only objectFromDocumentDictionary reads. That method also runs this one
// first, so a change of key or default here changes how the saved document loads as well.
void QV_ZPUserObject::objectFromServerDictionary(const nlohmann::json& dict) {
    Profile& p = profile();
    auto entry = [&dict](std::string_view key) { return ZPEntry(dict, key); };
    auto value = [&entry](std::string_view key) { return ZPScalar(entry(key)); };
    auto setting = [&dict](std::string_view key) { return ZPEntry(dict, "settings", key); };

    userId = ZPIntegerText(entry("userId"));
    p.account = value("account");
    p.active = value("active");
    p.anonymous = value("anonymous");
    p.areaCode = value("areaCode");
    p.areaId = value("areaId");
    p.attCount = value("attCount");
    // A missing birthday is stored as 0, so after this fill the field holds a value and is no
    // longer unset.
    const auto* born = entry("birthday");
    p.birthday = static_cast<double>(born ? ZPInteger(*born) : 0);
    p.carrier = value("carrier");
    p.cityId = value("cityId");
    p.countryId = value("countryId");
    timeCreate = ZPDate(entry("createTime"));
    // Two similar keys feed two fields: "description" goes to describe here, while "desc" further
    // down goes to userDescription. QV_getDataFromDict reads "description" into userDescription
    // instead, so the two readers are not interchangeable.
    describe = ZPText(entry("description"));
    p.fansCount = value("fansCount");
    p.friendCount = value("friendsCount");
    p.idCard = value("idcard");
    p.idCardUrl = value("idcardUrl");
    p.isAddFirend = value("isAddFirend");
    p.isAuth = ZPTruth(entry("isAuth"));
    p.isCreateRoom = value("isCreateRoom");
    p.isPasuse = value("isPasuse");
    p.level = value("level");
    // A missing level counts as 0 and not as null; num, onlinestate and redPacketVip are treated
    // the same way below.
    if (p.level.is_null()) p.level = 0;
    p.longitude = ZPScalar(ZPEntry(dict, "loc", "lng"));
    p.latitude = ZPScalar(ZPEntry(dict, "loc", "lat"));
    p.loginIp = value("loginIp");
    p.modifyTime = value("modifyTime");
    msgsNew = ZPRowNumberOf(value("msgNum"));
    p.myInviteCode = ZPTextOrEmpty(entry("myInviteCode"));
    p.name = value("name");
    // A value that is no text counts as missing.
    if (auto nick = ZPText(entry("nickname")))
        userNickname = *nick;
    else
        userNickname = localized("ZP_NickName");
    if (auto desc = ZPText(entry("desc")))
        userDescription = *desc;
    else
        userDescription = localized("ZP_GiftText");
    p.num = value("num");
    if (p.num.is_null()) p.num = 0;
    offlineNoPushMsg = ZPRowNumberOf(value("offlineNoPushMsg"));
    p.onlinestate = value("onlinestate");
    if (p.onlinestate.is_null()) p.onlinestate = 0;
    p.payPassword = value("payPassword");
    p.phone = value("phone");
    p.phoneToLocation = value("phoneToLocation");
    p.provinceId = value("provinceId");
    p.regInviteCode = value("regInviteCode");
    role = arrayOrEmpty(entry("role"));
    p.serInviteCode = value("serInviteCode");
    p.setAccountCount = value("setAccountCount");
    // The profile's flag comes from "blacklist" inside "friends", and objectToDictionary writes it
    // back to that same place, so it survives a save and a load.
    p.isBeenBlack = ZPScalar(ZPEntry(dict, "friends", "blacklist"));
    remarkName = ZPText(ZPEntry(dict, "friends", "remarkName"));
    // The settings sit one level down, in the "settings" dictionary; setting() looks there and not
    // at the top level.
    p.allowAtt = ZPScalar(setting("allowAtt"));
    p.allowGreet = ZPScalar(setting("allowGreet"));
    chatRecordTimeOut = ZPText(setting("chatRecordTimeOut"));
    p.closeTelephoneFind = ZPScalar(setting("closeTelephoneFind"));
    p.friendFromList = ZPScalar(setting("friendFromList"));
    p.friendsVerify = ZPScalar(setting("friendsVerify"));
    p.isEncrypt = ZPScalar(setting("isEncrypt"));
    p.isKeepalive = ZPTruth(setting("isKeepalive"));
    p.isTyping = ZPScalar(setting("isTyping"));
    p.isUseGoogleMap = ZPScalar(setting("isUseGoogleMap"));
    p.isVibration = ZPScalar(setting("isVibration"));
    p.multipleDevices = ZPScalar(setting("multipleDevices"));
    p.nameSearch = ZPScalar(setting("nameSearch"));
    p.openService = ZPTruth(setting("openService"));
    p.phoneSearch = ZPScalar(setting("phoneSearch"));
    p.showLastLoginTime = ZPTruth(setting("showLastLoginTime"));
    p.showTelephone = ZPTruth(setting("showTelephone"));
    p.sex = value("sex");
    // The same name stands for two things: inside "settings" it is the on/off switch read above,
    // at the top level it is the last login time. Swapping the two lookups would put a time into a
    // boolean.
    p.lastLoginTime = value("showLastLoginTime");
    status = ZPRowNumberOf(value("status"));
    p.telephone = ZPTextOrEmpty(entry("telephone"));
    p.totalConsume = value("totalConsume");
    p.totalRecharge = value("totalRecharge");
    p.userKey = value("userKey");
    userType = ZPRowNumberOf(value("userType"));
    p.vip = value("vip");
    p.questions = arrayOrEmpty(entry("questions"));
    p.redPacketVip = value("redPacketVip");
    if (p.redPacketVip.is_null()) p.redPacketVip = 0;
}

// Loads the saved form in two steps: the server reader takes all entries that share the server's
// names, then the entries that the document spells differently are laid on top.
void QV_ZPUserObject::objectFromDocumentDictionary(const nlohmann::json& dict) {
    Profile& p = profile();
    // The document's top-level "showLastLoginTime" is the setting's
    // boolean, not the last login time the server sends under that name.
    const nlohmann::json keptLastLoginTime = p.lastLoginTime;
    // Has to run before the lookups below, because it also assigns fields whose server key the
    // document lacks. The creation time shows it: the server sends "createTime", the document
    // holds "timeCreate", so this call finds nothing and the later lookup puts the saved value in.
    // In the other order the saved value would be wiped.
    objectFromServerDictionary(dict);
    p.lastLoginTime = keptLastLoginTime;

    // What the document holds under names of its own.
    auto entry = [&dict](std::string_view key) { return ZPEntry(dict, key); };
    // Without a "nickname" text the server reader has just put in the localized default name; a
    // saved "userNickname" replaces that default, but does not override a real "nickname".
    if (!ZPText(entry("nickname")))
        if (auto nick = ZPText(entry("userNickname"))) userNickname = *nick; // a saved row dictionary
    if (auto created = ZPDate(entry("timeCreate"))) timeCreate = created;
    if (const auto* v = entry("describe")) describe = ZPText(v);
    // The document's friendCount, idCard and idCardUrl differ from the server's friendsCount,
    // idcard and idcardUrl only in spelling. An entry that is absent leaves what the server reader
    // found.
    if (const auto* v = entry("friendCount")) p.friendCount = ZPScalar(v);
    if (const auto* v = entry("idCard")) p.idCard = ZPScalar(v);
    if (const auto* v = entry("idCardUrl")) p.idCardUrl = ZPScalar(v);
    // The server reader does not look at this setting, so without this line a saved value would be
    // written to the document but not come back.
    if (const auto* v = ZPEntry(dict, "settings", "chatSyncTimeLen")) p.chatSyncTimeLen = ZPScalar(v);

    // saveCurrentUser strips the password from what it writes, so loading such a document leaves
    // this field empty and does not keep the value it had before.
    p.password = ZPTextOrEmpty(entry("password"));
}

// Builds the document form that objectFromDocumentDictionary reads, so a key renamed here must be
// renamed there too. Unset fields are not treated alike: textEntry writes the empty text,
// zeroEntry writes 0, and fields assigned directly, such as areaId or fansCount, stay null.
// Neither the password nor the pay password nor the user key is put in.
nlohmann::json QV_ZPUserObject::objectToDictionary() const {
    const Profile& p = profile();
    nlohmann::json d = nlohmann::json::object();
    d["userId"] = userId;
    d["account"] = textEntry(p.account);
    d["active"] = textEntry(p.active);
    d["anonymous"] = textEntry(p.anonymous);
    d["areaCode"] = textEntry(p.areaCode);
    d["areaId"] = p.areaId;
    d["attCount"] = p.attCount;
    // Whole seconds as decimal text. A record that never had a birthday is
    // written as 0 (1 January 1970, what a missing birthday reads as), not
    // as the time of writing.
    d["birthday"] = std::to_string(wholeSeconds32(p.birthday.value_or(0.0)));
    d["carrier"] = textEntry(p.carrier);
    d["cityId"] = p.cityId;
    d["countryId"] = p.countryId;
    // Written under the record's own name and not the server's "createTime"; null when the time is
    // unset.
    d["timeCreate"] = timeCreate ? nlohmann::json(*timeCreate) : nlohmann::json();
    d["describe"] = textEntry(describe);
    d["fansCount"] = p.fansCount;
    d["friendCount"] = textEntry(p.friendCount);
    d["idCard"] = textEntry(p.idCard);
    d["idCardUrl"] = textEntry(p.idCardUrl);
    d["isAddFirend"] = p.isAddFirend;
    d["isAuth"] = p.isAuth ? 1 : 0;
    d["isCreateRoom"] = textEntry(p.isCreateRoom);
    d["isPasuse"] = textEntry(p.isPasuse);
    // Nested the way the server sends it, so the server reader finds both coordinates again
    // without a case of its own.
    d["loc"] = {{"lat", p.latitude}, {"lng", p.longitude}};
    d["friends"] = {{"blacklist", zeroEntry(p.isBeenBlack)}, {"remarkName", textEntry(remarkName)}};
    d["loginIp"] = textEntry(p.loginIp);
    d["modifyTime"] = textEntry(p.modifyTime);
    d["msgNum"] = ZPJsonOf(msgsNew);
    d["myInviteCode"] = p.myInviteCode;
    d["name"] = textEntry(p.name);
    d["nickname"] = userNickname;
    d["desc"] = textEntry(userDescription);
    d["num"] = p.num;
    d["offlineNoPushMsg"] = ZPJsonOf(offlineNoPushMsg);
    d["onlinestate"] = p.onlinestate;
    d["phone"] = textEntry(p.phone);
    d["phoneToLocation"] = textEntry(p.phoneToLocation);
    d["provinceId"] = p.provinceId;
    d["regInviteCode"] = textEntry(p.regInviteCode);
    d["role"] = role.isNull() ? nlohmann::json::array() : role.json();
    d["serInviteCode"] = textEntry(p.serInviteCode);
    d["setAccountCount"] = textEntry(p.setAccountCount);
    d["settings"] = {
        {"allowAtt", textEntry(p.allowAtt)},
        {"allowGreet", textEntry(p.allowGreet)},
        {"chatSyncTimeLen", textEntry(p.chatSyncTimeLen)},
        {"chatRecordTimeOut", textEntry(chatRecordTimeOut)},
        {"closeTelephoneFind", textEntry(p.closeTelephoneFind)},
        {"friendFromList", textEntry(p.friendFromList)},
        {"friendsVerify", textEntry(p.friendsVerify)},
        {"isEncrypt", textEntry(p.isEncrypt)},
        {"isKeepalive", p.isKeepalive ? 1 : 0},
        {"isTyping", textEntry(p.isTyping)},
        {"isUseGoogleMap", textEntry(p.isUseGoogleMap)},
        {"isVibration", textEntry(p.isVibration)},
        {"multipleDevices", textEntry(p.multipleDevices)},
        {"nameSearch", textEntry(p.nameSearch)},
        {"openService", p.openService ? 1 : 0},
        {"phoneSearch", textEntry(p.phoneSearch)},
        {"showLastLoginTime", p.showLastLoginTime ? 1 : 0},
        {"showTelephone", p.showTelephone ? 1 : 0},
    };
    d["sex"] = zeroEntry(p.sex);
    // This top-level entry repeats the switch as 1 or 0 and carries no time. It is the reason
    // objectFromDocumentDictionary puts the earlier lastLoginTime back after the shared fill.
    d["showLastLoginTime"] = p.showLastLoginTime ? 1 : 0;
    d["status"] = zeroEntry(status);
    d["telephone"] = p.telephone;
    d["totalConsume"] = textEntry(p.totalConsume);
    d["totalRecharge"] = textEntry(p.totalRecharge);
    d["userType"] = zeroEntry(userType);
    d["vip"] = zeroEntry(p.vip);
    // QV_getDataFromDict leaves questions null when none were sent, so the type is checked here
    // and the document gets an array either way.
    d["questions"] = p.questions.is_array() ? p.questions : nlohmann::json::array();
    d["redPacketVip"] = zeroEntry(p.redPacketVip);
    return d;
}

// Writes the record to the profile document, with the entries of dict on top when it is a
// dictionary. A null dict means the record alone; any other type is refused before the file is
// touched. The result tells whether the file was written.
bool QV_ZPUserObject::saveCurrentUser(const nlohmann::json& dict) {
    if (!dict.is_null() && !dict.is_object()) {
        ZPLOG_WARN("profile: refused to save a document that is no dictionary");
        return false;
    }
    // A dictionary of another form (the row dictionary that the app saves
    // when it ends) is laid over the document form, so the entries it lacks
    // (the settings, the document's own names) are not lost.
    nlohmann::json document = objectToDictionary();
    // The overlay is one level deep: a "settings" entry in dict replaces the whole settings
    // dictionary and is not merged into it key by key.
    if (dict.is_object())
        for (const auto& [key, value] : dict.items()) document[key] = value;
    // Must come after the overlay. The record's own form has none of these keys, but a caller's
    // dictionary may bring them in.
    for (const char* key : kUnsavedKeys) document.erase(key);
    // Security-question answers stay on the server: only the question ids
    // are kept.
    if (auto questionsEntry = document.find("questions");
        questionsEntry != document.end() && questionsEntry->is_array())
        for (auto& question : *questionsEntry)
            if (question.is_object()) question.erase("a");
    // The document holds personal data such as the phone number and coordinates, hence the access
    // limited to the owner.
    const bool ok = platform::PropertyList::writeFile(profileDocumentPath(), document,
                                                      platform::PropertyList::Format::Xml,
                                                      platform::FileAccess::OwnerOnly);
    if (!ok) ZPLOG_WARN("profile: the document could not be written; the previous one stays");
    return ok;
}

// Without a file the record stays as it is, which is the normal case before the first save. A file
// that exists but cannot be read as a dictionary is handled differently: the fill still runs, on a
// null document.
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

// Starts a fetch of this record's own userId. The answer arrives in one of the three callbacks
// below, each of which reports to profile().complete, if set, and hides the progress indicator.
void QV_ZPUserObject::getCurrentUser() {
    // For a record not owned by a shared_ptr, such as one on the stack, lock() gives null. The
    // method then returns before the indicator is shown, since no callback would follow to hide
    // it.
    auto self = weak_from_this().lock();
    if (!self) {
        ZPLOG_WARN("profile: getCurrentUser needs a record held by shared_ptr");
        return;
    }
    setProgressIndicatorVisible(true);
    // The cast shares ownership with self. Making a new shared_ptr from the raw this would give
    // the record a second owner and delete it twice.
    std::shared_ptr<ZPServerResult> caller = std::static_pointer_cast<QV_ZPUserObject>(self);
    ZPServer::sharedServer().getUser(userId, caller);
}

void QV_ZPUserObject::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&,
                                                  const nlohmann::json& dict, const nlohmann::json&) {
    // A copy is taken so that the block stays valid while it runs, even if it sets or clears
    // profile().complete itself. Its first argument is 0 for success, 1 for a refusal or a reply
    // without a user object, and 2 for a connection error.
    const Completion block = profile().complete;
    if (!dict.is_object()) {
        // A success without a user object: nothing to apply; the caller hears
        // it as a failed fetch rather than as an emptied profile.
        ZPLOG_WARN("profile: the user reply holds no user object");
        if (block) block(1, nullptr, nullptr);
        setProgressIndicatorVisible(false);
        return;
    }
    // The order matters: the record is filled, then saved, then the block is called, so the block
    // sees the new values in the record. A failed save is only logged and the block still gets 0.
    objectFromServerDictionary(dict);
    saveCurrentUser();
    if (block) block(0, dict, nullptr);
    setProgressIndicatorVisible(false);
}

// The server's refusal is handed on as it came; neither the record nor the saved document changes.
int QV_ZPUserObject::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>&,
                                                 const nlohmann::json& dict) {
    const Completion block = profile().complete;
    if (block) block(1, dict, nullptr);
    setProgressIndicatorVisible(false);
    return 1;
}

int QV_ZPUserObject::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>&,
                                                 const ZPConnectionError& error) {
    const Completion block = profile().complete;
    // The pointer refers to the callback's own argument, so a block that needs the error after it
    // returns has to copy it.
    if (block) block(2, nullptr, &error);
    setProgressIndicatorVisible(false);
    return 0;
}
