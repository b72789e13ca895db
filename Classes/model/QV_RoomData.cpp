/*
 * Reads a server room object into a flat record, then builds its members, stores them in the
 * room's table and answers lookups from the held list. The room id has to be known before the
 * members are filled, because it names their table and is copied into each of them. The nickname
 * methods go through getMember(), which scans the list in order.
 */
#include "QV_RoomData.h"

#include "Log.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

bool hasLatinLetter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

} // namespace

void QV_RoomData::QV_getDataFromDict(const nlohmann::json& dict) {
    // There is no early return: the reads below still run and find nothing, so a reused record
    // loses most of its old values. The owner's id is the exception and stays.
    if (!dict.is_object()) ZPLOG_WARN("room object is not a dictionary; it reads as an empty one");
    // The spelled-out return type matters: without it the lambda would return a copy of the JSON
    // value on each call.
    auto value = [&dict](std::string_view key) -> const nlohmann::json& { return ZPValueIn(dict, key); };
    auto entry = [&dict](std::string_view key) { return ZPEntry(dict, key); };
    countryId = ZPInteger32(value("countryId"));
    provinceId = ZPInteger32(value("provinceId"));
    cityId = ZPInteger32(value("cityId"));
    areaId = ZPInteger32(value("areaId"));
    maxCount = ZPInteger32(value("maxUserSize"));
    longitude = ZPReal(entry("longitude"));
    latitude = ZPReal(entry("latitude"));
    name = ZPText(entry("name"));
    desc = ZPText(entry("desc"));
    showRead = ZPTruth(entry("showRead"));
    category = ZPInteger32(value("category"));
    createTime = static_cast<double>(ZPInteger(value("createTime")));
    updateTime = static_cast<double>(ZPInteger(value("updateTime")));
    isLook = ZPTruth(entry("isLook"));
    isNeedVerify = ZPTruth(entry("isNeedVerify"));
    showMember = ZPTruth(entry("showMember"));
    allowSendCard = ZPTruth(entry("allowSendCard"));
    allowInviteFriend = ZPTruth(entry("allowInviteFriend"));
    allowUploadFile = ZPTruth(entry("allowUploadFile"));
    allowConference = ZPTruth(entry("allowConference"));
    allowSpeakCourse = ZPTruth(entry("allowSpeakCourse"));
    allowForceNotice = ZPTruth(entry("allowForceNotice"));
    allowHostUpdate = ZPTruth(entry("allowHostUpdate"));
    isAttritionNotice = ZPTruth(entry("isAttritionNotice"));
    chatRecordTimeOut = ZPText(entry("chatRecordTimeOut")).value_or("(null)");
    talkTime = ZPInteger(value("talkTime"));

    // The owner's id only when its text holds no letter (a missing one
    // writes as "(null)"); otherwise the previous id stays.
    if (const auto owner = ZPText(entry("userId")); owner && !hasLatinLetter(*owner)) userId = ZPIntegerOfText(*owner);

    // "roomId" is looked up only when no "id" entry is found, so "id" wins when both are present.
    const auto* id = entry("id");
    roomId = ZPText(id ? id : entry("roomId"));
    roomJid = ZPText(entry("jid"));
    subject = ZPText(entry("subject"));
    note = ZPText(ZPEntry(dict, "notice", "text"));
    // An absent and an empty announcement both become the localized placeholder.
    if (!note || note->empty()) note = localized("ZP_NotAch");
    userNickName = ZPText(entry("nickname"));
    lordRemarkName = ZPText(entry("remarkName"));
    isShowSignIn = ZPInteger(value("isShowSignIn"));

    // This has to follow the reading of roomId. The list is emptied here because setMembers() runs
    // only when a "members" entry exists.
    tableName = roomId.value_or(std::string());
    members.clear();
    if (const auto* list = entry("members")) setMembers(*list);
}

// This overload writes nothing to the database and leaves each member's own roomId as it came.
void QV_RoomData::setMembers(std::vector<std::shared_ptr<memberData>> list) {
    tableName = roomId.value_or(std::string());
    members = std::move(list);
}

void QV_RoomData::setMembers(const nlohmann::json& list) {
    tableName = roomId.value_or(std::string());
    members.clear();
    // The old members are already gone at this point, so a malformed list leaves the room empty
    // rather than unchanged.
    if (!list.is_array()) {
        ZPLOG_WARN("room members are not a list; the room is left without members");
        return;
    }
    // Of five entries, where one is a string and one has no user id, two are counted here and
    // three are kept and stored.
    size_t skipped = 0;
    for (const auto& item : list) {
        if (!item.is_object()) {
            ++skipped;
            continue;
        }
        auto m = std::make_shared<memberData>();
        m->QV_getDataFromDict(item);
        if (m->userId == 0) {
            ++skipped;
            continue;
        }
        m->roomId = roomId;
        members.push_back(std::move(m));
    }
    if (skipped > 0) ZPLOG_WARN("{} room member entries skipped: not a member object with a user id", skipped);
    // With no member left there is no storage call, so rows already in the table are not touched
    // from here.
    if (!members.empty()) memberData::storeRoomMembers(tableName, members);
}

bool QV_RoomData::isMember(const std::string& userId) const { return getMember(userId) != nullptr; }

std::shared_ptr<memberData> QV_RoomData::getMember(const std::string& userId) const {
    const auto id = memberData::userIdFromText(userId);
    if (!id) return nullptr;
    // Null entries are passed over, since the vector overload of setMembers() takes its list
    // unchecked.
    for (const auto& m : members)
        if (m && m->userId == *id) return m;
    return nullptr;
}

std::optional<std::string> QV_RoomData::getNickNameInRoom() const {
    const auto me = QV_ZPUserObject::sharedUserInstance();
    // A held member without a nickname gives nullopt here; the user's own nickname is used only
    // when no member matches.
    if (const auto m = getMember(me->userId)) return m->userNickName;
    return me->userNickname;
}

void QV_RoomData::setNickNameForUser(const std::shared_ptr<QV_ZPUserObject>& user) const {
    if (!user) return;
    // A matching member without a nickname sets the user's nickname to the empty text.
    if (const auto m = getMember(user->userId)) user->userNickname = m->userNickName.value_or(std::string());
}

nlohmann::json QV_RoomData::toDictionary() const {
    nlohmann::json dict = nlohmann::json::object();
    if (roomJid) dict["jid"] = *roomJid;
    if (name) dict["name"] = *name;
    if (desc) dict["desc"] = *desc;
    if (roomId) dict["id"] = *roomId;
    // Written even when it is still 0, unlike the optional texts above, which are left out when
    // unset.
    dict["userId"] = userId;
    return dict;
}
