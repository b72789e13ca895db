#include "QV_RoomData.h"

#include "ZPJsonRead.h"
#include "Log.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using zpjson::entry;
using zpjson::int32Of;
using zpjson::int64Of;

bool truthOf(const nlohmann::json& value) { return QV_VersionManageTool::boolValueOf(value); }

// Texts as they are, numbers in decimal; null for a missing value and for
// lists and objects.
std::optional<std::string> textOf(const nlohmann::json& value) {
    if (ZPIsMissing(value) || value.is_structured()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    return QV_VersionManageTool::textOf(value);
}

// A number with its fraction: JSON numbers, booleans, and texts starting
// with a number; 0 otherwise and for values that are not finite.
double doubleOf(const nlohmann::json& value) {
    double d = 0;
    if (value.is_number()) {
        d = value.get<double>();
    } else if (value.is_boolean()) {
        d = value.get<bool>() ? 1 : 0;
    } else if (value.is_string()) {
        std::string_view s = value.get_ref<const std::string&>();
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n')) s.remove_prefix(1);
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        if (std::from_chars(s.data(), s.data() + s.size(), d).ec != std::errc()) d = 0;
    }
    return std::isfinite(d) ? d : 0;
}

bool hasLatinLetter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

} // namespace

void QV_RoomData::QV_getDataFromDict(const nlohmann::json& dict) {
    if (!dict.is_object()) ZPLOG_WARN("room object is not a dictionary; it reads as an empty one");
    countryId = int32Of(entry(dict, "countryId"));
    provinceId = int32Of(entry(dict, "provinceId"));
    cityId = int32Of(entry(dict, "cityId"));
    areaId = int32Of(entry(dict, "areaId"));
    maxCount = int32Of(entry(dict, "maxUserSize"));
    longitude = doubleOf(entry(dict, "longitude"));
    latitude = doubleOf(entry(dict, "latitude"));
    name = textOf(entry(dict, "name"));
    desc = textOf(entry(dict, "desc"));
    showRead = truthOf(entry(dict, "showRead"));
    category = int32Of(entry(dict, "category"));
    createTime = static_cast<double>(int64Of(entry(dict, "createTime")));
    updateTime = static_cast<double>(int64Of(entry(dict, "updateTime")));
    isLook = truthOf(entry(dict, "isLook"));
    isNeedVerify = truthOf(entry(dict, "isNeedVerify"));
    showMember = truthOf(entry(dict, "showMember"));
    allowSendCard = truthOf(entry(dict, "allowSendCard"));
    allowInviteFriend = truthOf(entry(dict, "allowInviteFriend"));
    allowUploadFile = truthOf(entry(dict, "allowUploadFile"));
    allowConference = truthOf(entry(dict, "allowConference"));
    allowSpeakCourse = truthOf(entry(dict, "allowSpeakCourse"));
    allowForceNotice = truthOf(entry(dict, "allowForceNotice"));
    allowHostUpdate = truthOf(entry(dict, "allowHostUpdate"));
    isAttritionNotice = truthOf(entry(dict, "isAttritionNotice"));
    chatRecordTimeOut = textOf(entry(dict, "chatRecordTimeOut")).value_or("(null)");
    talkTime = int64Of(entry(dict, "talkTime"));

    // The owner's id only when its text holds no letter (a missing one
    // writes as "(null)"); otherwise the previous id stays.
    if (const auto owner = textOf(entry(dict, "userId")); owner && !hasLatinLetter(*owner))
        userId = int64Of(nlohmann::json(*owner));

    const auto& id = entry(dict, "id");
    roomId = textOf(ZPIsMissing(id) ? entry(dict, "roomId") : id);
    roomJid = textOf(entry(dict, "jid"));
    subject = textOf(entry(dict, "subject"));
    note = textOf(entry(entry(dict, "notice"), "text"));
    if (!note || note->empty()) note = QV_ZPConstant::sharedConstant().LocalizedWithStr("ZP_NotAch");
    userNickName = textOf(entry(dict, "nickname"));
    lordRemarkName = textOf(entry(dict, "remarkName"));
    isShowSignIn = int64Of(entry(dict, "isShowSignIn"));

    tableName = roomId.value_or(std::string());
    members.clear();
    if (const auto& list = entry(dict, "members"); !ZPIsMissing(list)) setMembers(list);
}

void QV_RoomData::setMembers(std::vector<std::shared_ptr<memberData>> list) {
    tableName = roomId.value_or(std::string());
    members = std::move(list);
}

void QV_RoomData::setMembers(const nlohmann::json& list) {
    tableName = roomId.value_or(std::string());
    members.clear();
    if (!list.is_array()) {
        ZPLOG_WARN("room members are not a list; the room is left without members");
        return;
    }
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
    if (!members.empty()) memberData::storeRoomMembers(tableName, members);
}

bool QV_RoomData::isMember(const std::string& userId) const { return getMember(userId) != nullptr; }

std::shared_ptr<memberData> QV_RoomData::getMember(const std::string& userId) const {
    const auto id = memberData::userIdFromText(userId);
    if (!id) return nullptr;
    for (const auto& m : members)
        if (m && m->userId == *id) return m;
    return nullptr;
}

std::optional<std::string> QV_RoomData::getNickNameInRoom() const {
    const auto me = QV_ZPUserObject::sharedUserInstance();
    if (const auto m = getMember(me->userId)) return m->userNickName;
    return me->userNickname;
}

void QV_RoomData::setNickNameForUser(const std::shared_ptr<QV_ZPUserObject>& user) const {
    if (!user) return;
    if (const auto m = getMember(user->userId)) user->userNickname = m->userNickName.value_or(std::string());
}

nlohmann::json QV_RoomData::toDictionary() const {
    nlohmann::json dict = nlohmann::json::object();
    if (roomJid) dict["jid"] = *roomJid;
    if (name) dict["name"] = *name;
    if (desc) dict["desc"] = *desc;
    if (roomId) dict["id"] = *roomId;
    dict["userId"] = userId;
    return dict;
}
