// Records of other users filled from the server's user objects and
// friend-list items.

#include "QV_ZPUserObject.h"

#include "Clock.h"
#include "Log.h"
#include "ZPFriendRelation.h"
#include "ZPJsonRead.h"

// Fills the record from a full user object, where what concerns the relation (status, block flags,
// remark name) sits in the nested "friends" dictionary. QV_getDataFromDictSmall reads the flat
// friend-list form instead. A value that is no dictionary leaves the record untouched.
void QV_ZPUserObject::QV_getDataFromDict(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("user record: a user object that is no dictionary was ignored");
        return;
    }
    auto entry = [&dict](std::string_view key) { return ZPEntry(dict, key); };
    auto inFriends = [&dict](std::string_view key) { return ZPEntry(dict, "friends", key); };
    Profile& p = profile();

    // A user object is not a source for the conversation's last message or unread count, so these
    // fields are cleared, and keepsStoredSummary is set along with them. QV_getDataFromDictSmall
    // does the same.
    type.reset();
    content.reset();
    timeSend.reset();
    msgsNew.reset();
    keepsStoredSummary = true;
    // The time of this fill, not one from the reply; only the friend-list form reads "createTime".
    timeCreate = platform::wallNow();
    roomFlag = 0;

    const auto* relation = entry("friends");
    p.friends = relation && relation->is_object() ? *relation : nlohmann::json();
    // The status is settled in three steps and the last match wins: the number sent, then
    // kBlockedByThem, then kBlockedByMe. With isBeenBlack 1 and a true blacklist, the record ends
    // as kBlockedByMe. Reordering the steps would change which block shows.
    status = ZPRowNumberOf(ZPScalar(inFriends("status")));
    userType = ZPRowNumberOf(ZPScalar(entry("userType")));
    p.isBeenBlack = ZPScalar(inFriends("isBeenBlack"));
    if (ZPInteger(p.isBeenBlack) == 1) status = zpfriend::kBlockedByThem;
    if (ZPTruth(inFriends("blacklist"))) status = zpfriend::kBlockedByMe;
    userId = ZPTextOrEmpty(entry("userId"));
    // Only a text that is not empty replaces the remark name or description, so a reused record
    // keeps its earlier ones when the reply has none.
    if (auto text = ZPText(inFriends("remarkName")); text && !text->empty()) remarkName = *text;
    if (auto text = ZPText(inFriends("describe")); text && !text->empty()) describe = *text;
    userNickname = ZPTextOrEmpty(entry("nickname"));
    userDescription = ZPText(entry("description"));
    companyId = ZPRowNumberOf(ZPScalar(entry("companyId")));
    p.companyName = ZPScalar(ZPEntry(dict, "company", "name"));
    p.msgBackGroundUrl = ZPScalar(entry("msgBackGroundUrl"));
    // The presence of the entry counts, not its value, because the server sends the last login
    // time itself under this name.
    p.showLastLoginTime = entry("showLastLoginTime") != nullptr;
    p.telephone = ZPTextOrEmpty(entry("telephone"));
    p.phone = ZPScalar(entry("phone"));
    p.password = ZPTextOrEmpty(entry("password"));
    userType = ZPRowNumberOf(ZPScalar(entry("userType")));
    const auto* born = entry("birthday");
    p.birthday = static_cast<double>(born ? ZPInteger(*born) : 0);
    // These entries have the same name as their field, so one loop fills them. A missing entry
    // still overwrites its field with the result of an empty lookup.
    const std::initializer_list<std::pair<const char*, nlohmann::json*>> sameNames = {
        {"sex", &p.sex},     {"countryId", &p.countryId}, {"provinceId", &p.provinceId},     {"cityId", &p.cityId},
        {"areaId", &p.areaId}, {"fansCount", &p.fansCount}, {"attCount", &p.attCount},       {"level", &p.level},
        {"vip", &p.vip},     {"model", &p.model},         {"osVersion", &p.osVersion},       {"serialNumber", &p.serialNumber},
        {"location", &p.location}};
    for (const auto& [key, field] : sameNames) *field = ZPScalar(entry(key));
    p.latitude = ZPScalar(ZPEntry(dict, "loc", "lat"));
    p.longitude = ZPScalar(ZPEntry(dict, "loc", "lng"));
    offlineNoPushMsg = ZPRowNumberOf(ZPScalar(inFriends("offlineNoPushMsg")));
    // A missing period reads as "0": no expiry.
    chatRecordTimeOut = ZPText(entry("chatRecordTimeOut")).value_or("0");
    talkTime = ZPRowNumberOf(ZPScalar(entry("talkTime")));
    p.myInviteCode = ZPTextOrEmpty(entry("myInviteCode"));
    p.setAccountCount = ZPScalar(entry("setAccountCount"));
    p.account = ZPScalar(entry("account"));
    // Stays null when no array was sent, unlike in the server reader for the user's own profile,
    // which makes it an empty array.
    const auto* asked = entry("questions");
    p.questions = asked && asked->is_array() ? *asked : nlohmann::json();
    p.redPacketVip = ZPScalar(entry("redPacketVip"));
    p.isAddFirend = ZPScalar(entry("isAddFirend"));
    p.areaCode = ZPScalar(entry("areaCode"));
}

// Fills the record from one item of the friend list, which is flat and names the friend with "to"
// keys such as toUserId and toNickname. It touches only the row's own fields and leaves profile()
// alone.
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
    // Comes after the isBeenBlack test so that the user's own block wins when both flags are 1.
    if (const auto* v = entry("blacklist"); v && ZPInteger(*v) == 1) status = zpfriend::kBlockedByMe;
    userId = ZPTextOrEmpty(entry("toUserId"));
    // Assigned even when missing, so a remark name that is gone from the list is cleared here too,
    // whereas a blank nickname below keeps the earlier one.
    remarkName = ZPText(entry("remarkName"));
    if (auto nick = ZPText(entry("toNickname")); nick && !nick->empty()) userNickname = *nick;
    describe = ZPText(entry("describe"));
    const auto* company = entry("companyId");
    // A missing company and one that is no number both end as 0. The value must not stay unset:
    // friendListRowIds selects rows with companyId=0, and in SQL a NULL does not match that.
    companyId = company ? ZPRowNumberOf(ZPScalar(company)) : ZPRowNumber(0);
    if (!companyId) companyId = 0;
    // This and the two entries below change only when the item has them. In QV_getDataFromDict a
    // missing period becomes "0" instead.
    if (auto period = ZPText(entry("chatRecordTimeOut"))) chatRecordTimeOut = *period;
    if (const auto* v = entry("talkTime")) talkTime = ZPRowNumberOf(ZPScalar(v));
    if (const auto* v = entry("offlineNoPushMsg")) offlineNoPushMsg = ZPRowNumberOf(ZPScalar(v));
}

// Makes a new row for a room and only returns it; storing it is left to the caller. When switches
// is no dictionary, the row carries just the id, the name and the room id.
std::shared_ptr<QV_ZPUserObject> QV_ZPUserObject::roomRowWithSwitches(const std::string& roomJid,
                                                                      const std::string& name,
                                                                      const std::optional<std::string>& roomId,
                                                                      const nlohmann::json& switches) {
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = roomJid;
    row->userNickname = name;
    row->roomId = roomId;
    if (!switches.is_object()) return row;
    // A switch that is absent or null leaves the field as the new row was made, so "not sent"
    // stays distinct from a sent 0.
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
    // The period may come as text or as a number, but the field is text: "7" is taken over as it
    // is, and the number 7 is turned into "7". Any other type is ignored.
    if (auto it = switches.find("chatRecordTimeOut"); it != switches.end()) {
        if (it->is_string()) row->chatRecordTimeOut = it->get<std::string>();
        else if (it->is_number()) row->chatRecordTimeOut = ZPIntegerText(&*it);
    }
    return row;
}
