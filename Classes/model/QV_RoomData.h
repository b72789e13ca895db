#pragma once

#include "memberData.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QV_ZPUserObject;

// One group room's settings and member list as the room endpoints return
// them. A plain in-memory record (no table of its own); filling it stores
// the members it carries in the room's member table (memberData).
//
// Member lookups take a user id as text and compare it as a 64-bit number:
// a text that is not a whole decimal number matches no member.
//
// Main thread only.
class QV_RoomData {
public:
    int32_t countryId = 0;
    int32_t provinceId = 0;
    int32_t cityId = 0;
    int32_t areaId = 0;
    int32_t category = 0;
    // Maximum number of members.
    int32_t maxCount = 0;
    // Seconds since 1970, whole seconds.
    double createTime = 0;
    double updateTime = 0;
    // Not filled from the server object.
    int64_t updateUserId = 0;
    // The room's XMPP name (the local name of its JID).
    std::optional<std::string> roomJid;
    // The server's room id; names the member table.
    std::optional<std::string> roomId;
    std::optional<std::string> name;
    std::optional<std::string> desc;
    std::optional<std::string> subject;
    // The announcement text.
    std::optional<std::string> note;
    // The room's "userId".
    int64_t userId = 0;
    // The room's "nickname".
    std::optional<std::string> userNickName;
    // The room's "remarkName".
    std::optional<std::string> lordRemarkName;
    bool showRead = false;
    bool isLook = false;
    bool isNeedVerify = false;
    bool showMember = false;
    bool allowSendCard = false;
    bool allowHostUpdate = false;
    bool allowInviteFriend = false;
    bool allowUploadFile = false;
    bool allowConference = false;
    bool allowSpeakCourse = false;
    bool allowForceNotice = false;
    bool isAttritionNotice = false;
    // Mute-all until this time (seconds; 0 none).
    int64_t talkTime = 0;
    // Message expiry in days, as text ("(null)" when the server sent none).
    std::optional<std::string> chatRecordTimeOut;
    int64_t isShowSignIn = 0;
    // Room position; fractions are kept.
    double longitude = 0;
    double latitude = 0;
    // The members carried by the last fill.
    std::vector<std::shared_ptr<memberData>> members;

    // The number of members held in `members`.
    int64_t curCount() const { return static_cast<int64_t>(members.size()); }

    // Fills the record from a server room object (anything but an object
    // reads as an empty one). The member list is always emptied, and is
    // refilled and stored when the object has a "members" list; entries
    // that are not objects, or carry no usable "userId", are skipped.
    void QV_getDataFromDict(const nlohmann::json& dict);

    // Takes `list` as the member list itself.
    void setMembers(std::vector<std::shared_ptr<memberData>> list);
    // Replaces the member list with the member objects of `list` (a JSON
    // array), each given this room's roomId and stored in the room's member
    // table in one savepoint: new members get a row, stored ones get their
    // role, userName and remarkName refreshed and keep their cardName.
    void setMembers(const nlohmann::json& list);

    bool isMember(const std::string& userId) const;
    // The first held member with that id, or nullptr.
    std::shared_ptr<memberData> getMember(const std::string& userId) const;
    // The signed-in user's nickname in this room: the held member's
    // nickname, or the user's own nickname when not a held member.
    std::optional<std::string> getNickNameInRoom() const;
    // Sets the user's userNickname to the nickname of the held member with
    // the same id; unchanged when no member matches.
    void setNickNameForUser(const std::shared_ptr<QV_ZPUserObject>& user) const;

    // "jid", "name", "desc", "id" (the texts that are set) and "userId".
    nlohmann::json toDictionary() const;

private:
    // Set to roomId whenever the member list is (re)filled.
    std::string tableName;
};
