// Records of other users filled from the server's user objects and
// friend-list items.

#include "QV_ZPUserObject.h"

#include "Clock.h"
#include "Log.h"
#include "ZPFriendRelation.h"
#include "ZPJsonRead.h"

void QV_ZPUserObject::QV_getDataFromDict(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("user record: a user object that is no dictionary was ignored");
        return;
    }
    auto entry = [&dict](std::string_view key) { return ZPEntry(dict, key); };
    auto inFriends = [&dict](std::string_view key) { return ZPEntry(dict, "friends", key); };

    type.reset();
    content.reset();
    timeSend.reset();
    msgsNew.reset();
    keepsStoredSummary = true;
    timeCreate = platform::wallNow();
    roomFlag = 0;

    const auto* relation = entry("friends");
    friends = relation && relation->is_object() ? *relation : nlohmann::json();
    status = ZPRowNumberOf(ZPScalar(inFriends("status")));
    userType = ZPRowNumberOf(ZPScalar(entry("userType")));
    isBeenBlack = ZPScalar(inFriends("isBeenBlack"));
    if (ZPInteger(isBeenBlack) == 1) status = zpfriend::kBlockedByThem;
    if (ZPTruth(inFriends("blacklist"))) status = zpfriend::kBlockedByMe;
    userId = ZPTextOrEmpty(entry("userId"));
    if (auto text = ZPText(inFriends("remarkName")); text && !text->empty()) remarkName = *text;
    if (auto text = ZPText(inFriends("describe")); text && !text->empty()) describe = *text;
    userNickname = ZPTextOrEmpty(entry("nickname"));
    userDescription = ZPText(entry("description"));
    companyId = ZPRowNumberOf(ZPScalar(entry("companyId")));
    companyName = ZPScalar(ZPEntry(dict, "company", "name"));
    msgBackGroundUrl = ZPScalar(entry("msgBackGroundUrl"));
    showLastLoginTime = entry("showLastLoginTime") != nullptr;
    telephone = ZPTextOrEmpty(entry("telephone"));
    phone = ZPScalar(entry("phone"));
    password = ZPTextOrEmpty(entry("password"));
    userType = ZPRowNumberOf(ZPScalar(entry("userType")));
    const auto* born = entry("birthday");
    birthday = static_cast<double>(born ? ZPInteger(*born) : 0);
    const std::initializer_list<std::pair<const char*, nlohmann::json*>> sameNames = {
        {"sex", &sex},     {"countryId", &countryId}, {"provinceId", &provinceId},     {"cityId", &cityId},
        {"areaId", &areaId}, {"fansCount", &fansCount}, {"attCount", &attCount},       {"level", &level},
        {"vip", &vip},     {"model", &model},         {"osVersion", &osVersion},       {"serialNumber", &serialNumber},
        {"location", &location}};
    for (const auto& [key, field] : sameNames) *field = ZPScalar(entry(key));
    latitude = ZPScalar(ZPEntry(dict, "loc", "lat"));
    longitude = ZPScalar(ZPEntry(dict, "loc", "lng"));
    offlineNoPushMsg = ZPRowNumberOf(ZPScalar(inFriends("offlineNoPushMsg")));
    // A missing period reads as "0": no expiry.
    chatRecordTimeOut = ZPText(entry("chatRecordTimeOut")).value_or("0");
    talkTime = ZPRowNumberOf(ZPScalar(entry("talkTime")));
    myInviteCode = ZPTextOrEmpty(entry("myInviteCode"));
    setAccountCount = ZPScalar(entry("setAccountCount"));
    account = ZPScalar(entry("account"));
    const auto* asked = entry("questions");
    questions = asked && asked->is_array() ? *asked : nlohmann::json();
    redPacketVip = ZPScalar(entry("redPacketVip"));
    isAddFirend = ZPScalar(entry("isAddFirend"));
    areaCode = ZPScalar(entry("areaCode"));
}

void QV_ZPUserObject::QV_getDataFromDictSmall(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("user record: a friend-list item that is no dictionary was ignored");
        return;
    }
    auto entry = [&dict](std::string_view key) { return ZPEntry(dict, key); };

    type.reset();
    content.reset();
    timeSend.reset();
    msgsNew.reset();
    keepsStoredSummary = true;
    roomFlag = 0;

    timeCreate = ZPDate(entry("createTime"));
    status = ZPRowNumberOf(ZPScalar(entry("status")));
    if (const auto* v = entry("isBeenBlack"); v && ZPInteger(*v) == 1) status = zpfriend::kBlockedByThem;
    userType = ZPRowNumberOf(ZPScalar(entry("toUserType")));
    if (const auto* v = entry("blacklist"); v && ZPInteger(*v) == 1) status = zpfriend::kBlockedByMe;
    userId = ZPTextOrEmpty(entry("toUserId"));
    remarkName = ZPText(entry("remarkName"));
    if (auto nick = ZPText(entry("toNickname")); nick && !nick->empty()) userNickname = *nick;
    describe = ZPText(entry("describe"));
    const auto* company = entry("companyId");
    companyId = company ? ZPRowNumberOf(ZPScalar(company)) : ZPRowNumber(0);
    if (!companyId) companyId = 0;
    if (auto period = ZPText(entry("chatRecordTimeOut"))) chatRecordTimeOut = *period;
    if (const auto* v = entry("talkTime")) talkTime = ZPRowNumberOf(ZPScalar(v));
    if (const auto* v = entry("offlineNoPushMsg")) offlineNoPushMsg = ZPRowNumberOf(ZPScalar(v));
}

std::shared_ptr<QV_ZPUserObject> QV_ZPUserObject::roomRowWithSwitches(const std::string& roomJid,
                                                                      const std::string& name,
                                                                      const std::optional<std::string>& roomId,
                                                                      const nlohmann::json& switches) {
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = roomJid;
    row->userNickname = name;
    row->roomId = roomId;
    if (!switches.is_object()) return row;
    const auto copy = [&](const char* key, ZPRowNumber& field) {
        if (auto it = switches.find(key); it != switches.end() && !it->is_null()) field = ZPRowNumberOf(*it);
    };
    copy("showRead", row->showRead);
    copy("showMember", row->showMember);
    copy("allowSendCard", row->allowSendCard);
    copy("talkTime", row->talkTime);
    copy("allowInviteFriend", row->allowInviteFriend);
    copy("allowUploadFile", row->allowUploadFile);
    copy("allowConference", row->allowConference);
    copy("allowSpeakCourse", row->allowSpeakCourse);
    if (auto it = switches.find("chatRecordTimeOut"); it != switches.end()) {
        if (it->is_string()) row->chatRecordTimeOut = it->get<std::string>();
        else if (it->is_number()) row->chatRecordTimeOut = ZPIntegerText(&*it);
    }
    return row;
}
