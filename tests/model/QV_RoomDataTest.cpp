/*
 * Checks how a room record is filled from the server's JSON and what that does to the member table
 * in the database. QV_getDataFromDict is the main entry: it reads the room's own fields, then
 * turns "members" into held records and, when the room has an id, stores them in a table named
 * after it. The held list and the table may differ, because a refill replaces the list but leaves
 * the rows of absent members. The later tests cover lookups on the held list, replacing that list,
 * and writing the room back to a dictionary.
 */
#include "QV_RoomData.h"

#include "RoomTestSupport.h"

#include <nlohmann/json.hpp>

namespace {

using RoomDataTest = RoomStoreTest;

// The same id is written out in the JSON text of roomObject, so the two must be changed together.
constexpr const char* kDataRoom = "65a1f0c2e4b0";

// The creation time depends on the id, so each row has its own: member 20002 gets 1700020002.
nlohmann::json memberObject(int64_t id, const std::string& nickname, int role) {
    return {{"userId", id}, {"nickname", nickname}, {"role", role}, {"createTime", 1700000000 + id},
            {"remarkName", "remark " + nickname}};
}

// Builds a complete room object. Several numbers and switches are given as text or booleans, so
// that the conversions are tested too.
nlohmann::json roomObject(const nlohmann::json& members) {
    auto room = nlohmann::json::parse(R"({
        "id": "65a1f0c2e4b0", "roomId": "other", "jid": "a1b2c3", "name": "Hiking", "desc": "Weekend walks",
        "subject": "Trails", "notice": {"text": "Meet at 8"}, "userId": 10086, "nickname": "Owner",
        "remarkName": "the boss", "countryId": 86, "provinceId": "44", "cityId": 4403, "areaId": 440305,
        "maxUserSize": 500, "longitude": 113.9, "latitude": "22.54", "category": 2,
        "createTime": 1700000000, "updateTime": 1700000123.6, "showRead": 1, "isLook": true,
        "isNeedVerify": "1", "showMember": 0, "allowSendCard": 1, "allowInviteFriend": 1,
        "allowUploadFile": 1, "allowConference": 0, "allowSpeakCourse": 1, "allowForceNotice": 1,
        "allowHostUpdate": 1, "isAttritionNotice": 0, "chatRecordTimeOut": 7, "talkTime": 1700009999,
        "isShowSignIn": 1})");
    // Null leaves the key out altogether. Any other value is put in as it is, even one that is no
    // list, which the tests of bad input rely on.
    if (!members.is_null()) room["members"] = members;
    return room;
}

TEST_F(RoomDataTest, FillsEveryFieldFromTheRoomObject) {
    QV_RoomData room;
    room.QV_getDataFromDict(roomObject(nullptr));
    EXPECT_EQ(room.roomId, kDataRoom); // "id" wins over "roomId"
    EXPECT_EQ(room.roomJid, "a1b2c3");
    EXPECT_EQ(room.name, "Hiking");
    EXPECT_EQ(room.desc, "Weekend walks");
    EXPECT_EQ(room.subject, "Trails");
    EXPECT_EQ(room.note, "Meet at 8");
    EXPECT_EQ(room.userId, 10086);
    EXPECT_EQ(room.userNickName, "Owner");
    EXPECT_EQ(room.lordRemarkName, "the boss");
    // provinceId arrives as the text "44" and must still become a number.
    EXPECT_EQ(std::make_tuple(room.countryId, room.provinceId, room.cityId, room.areaId, room.maxCount, room.category),
              std::make_tuple(86, 44, 4403, 440305, 500, 2));
    EXPECT_DOUBLE_EQ(room.longitude, 113.9); // the fraction is kept
    EXPECT_DOUBLE_EQ(room.latitude, 22.54);
    EXPECT_EQ(room.createTime, 1700000000.0);
    // Unlike the coordinates, the time loses its fraction by cutting, not rounding: 1700000123.6
    // becomes 1700000123.
    EXPECT_EQ(room.updateTime, 1700000123.0);
    // The number 1, the boolean true and the text "1" all count as true.
    EXPECT_EQ(std::vector<bool>({room.showRead, room.isLook, room.isNeedVerify, room.showMember, room.allowSendCard,
                                 room.allowInviteFriend, room.allowUploadFile, room.allowConference,
                                 room.allowSpeakCourse, room.allowForceNotice, room.allowHostUpdate,
                                 room.isAttritionNotice}),
              std::vector<bool>({true, true, true, false, true, true, true, false, true, true, true, false}));
    EXPECT_EQ(room.chatRecordTimeOut, "7");
    EXPECT_EQ(room.talkTime, 1700009999);
    EXPECT_EQ(room.isShowSignIn, 1);
    EXPECT_TRUE(room.members.empty());
    EXPECT_EQ(memberTableCount(), 0); // no "members": the store is not touched

    // Filling again from an almost empty object.
    room.QV_getDataFromDict({{"roomId", "r2"}});
    // "roomId" is used only because this object has no "id".
    EXPECT_EQ(room.roomId, "r2");
    EXPECT_EQ(room.name, std::nullopt);
    // An absent value becomes this literal text, not an empty or unset one, so code that reads the
    // field has to expect it.
    EXPECT_EQ(room.chatRecordTimeOut, "(null)");
    EXPECT_EQ(room.note, QV_ZPConstant::sharedConstant().LocalizedWithStr("ZP_NotAch"));
    EXPECT_EQ(room.userId, 10086); // no "userId": kept
    // Apart from the owner's id, the fields checked here don't keep their earlier values: they go
    // back to zero or false.
    EXPECT_EQ(std::make_tuple(room.countryId, room.longitude, room.showRead, room.talkTime),
              std::make_tuple(0, 0.0, false, int64_t{0}));
}

TEST_F(RoomDataTest, NoticeAndOwnerIdRules) {
    const std::string fallback = QV_ZPConstant::sharedConstant().LocalizedWithStr("ZP_NotAch");
    // Without this guard, a key missing from the table would give the same error text on both
    // sides and the comparisons below would pass for nothing.
    ASSERT_EQ(fallback.find("SQL错误"), std::string::npos) << "the key must be in the language table";
    const std::vector<std::pair<nlohmann::json, std::string>> notices = {
        {{{"text", "hello"}}, "hello"},
        {{{"text", ""}}, fallback},
        {{{"text", nullptr}}, fallback},
        {nlohmann::json::object(), fallback},
        {"a bare text", fallback},
        {nullptr, fallback},
    };
    // Only an object with a non-empty "text" supplies the notice. A bare text is not accepted in
    // its place.
    for (const auto& [notice, expected] : notices) {
        QV_RoomData room;
        room.QV_getDataFromDict({{"id", kDataRoom}, {"notice", notice}});
        EXPECT_EQ(room.note, expected) << notice.dump();
    }

    // The owner's id: taken unless its text holds a Latin letter.
    const std::vector<std::pair<nlohmann::json, int64_t>> owners = {
        {4294967301LL, 4294967301LL}, {"20001", 20001}, {"20001abc", 1}, {"u20001", 1},
        {nullptr, 1},                 {"", 0},          {12.5, 12},
    };
    for (const auto& [owner, expected] : owners) {
        QV_RoomData room;
        // Starting from 1 separates "kept" from "read as zero": null and "u20001" leave 1, while
        // the empty text holds no letter and is taken as 0. 4294967301 would become 5 if it were
        // cut to 32 bits.
        room.userId = 1;
        room.QV_getDataFromDict({{"id", kDataRoom}, {"userId", owner}});
        EXPECT_EQ(room.userId, expected) << owner.dump();
    }
}

TEST_F(RoomDataTest, MembersAreHeldAndStoredAndARefillRefreshesThem) {
    QV_RoomData room;
    // The list mixes roles on purpose: Cy's 0 is stored as 3, as the row check below shows.
    room.QV_getDataFromDict(
        roomObject({memberObject(10086, "Owner", 1), memberObject(20001, "Bea", 3), memberObject(20002, "Cy", 0)}));
    ASSERT_EQ(ids(room.members), (std::vector<int64_t>{10086, 20001, 20002}));
    EXPECT_EQ(room.curCount(), 3);
    for (const auto& m : room.members) EXPECT_EQ(m->roomId, kDataRoom);
    EXPECT_EQ(rowCount(kDataRoom), 3);
    // The card name starts out equal to the nickname when nothing else has set it.
    EXPECT_EQ(row(kDataRoom, 20002), (Row{kDataRoom, "Cy", "Cy", "remark Cy", 3, "1700020002"}));

    // A room-control message gave Bea a card name.
    auto bea = room.getMember("20001");
    // Changing the field affects only the held record; updateCardName then writes it to the row,
    // where the refill below will find it.
    bea->cardName = "Bea (guide)";
    ASSERT_TRUE(bea->updateCardName());

    // Bea returns with a new nickname and role, and Cy is left out.
    room.QV_getDataFromDict(roomObject({memberObject(10086, "Owner", 1), memberObject(20001, "Beatrice", 2)}));
    EXPECT_EQ(ids(room.members), (std::vector<int64_t>{10086, 20001}));
    EXPECT_EQ(room.getMember("20001")->userNickName, "Beatrice");
    // The nickname, the remark and the role follow the new object, but the card name is kept. A
    // refill that replaced the whole row would lose it.
    EXPECT_EQ(row(kDataRoom, 20001), (Row{kDataRoom, "Beatrice", "Bea (guide)", "remark Beatrice", 2, "1700020001"}));
    EXPECT_EQ(rowCount(kDataRoom), 3); // Cy's row stays
}

TEST_F(RoomDataTest, BadMemberInputStoresNothingWrong) {
    QV_RoomData room;
    room.QV_getDataFromDict(roomObject(nlohmann::json::parse(R"([
        null, 5, "20001", [], {}, {"nickname": "no id"}, {"userId": null}, {"userId": "7\"; DROP TABLE x; --"},
        {"userId": "abc"}, {"userId": 8, "nickname": null, "role": "admin", "remarkName": {"a": 1}}])")));
    // Only the last entry has a usable id. The others are no objects, lack an id, or have one that
    // is not a number from start to end, such as "7" followed by SQL text.
    ASSERT_EQ(ids(room.members), (std::vector<int64_t>{8}));
    EXPECT_EQ(rowCount(kDataRoom), 1);
    // The bad role "admin" falls back to 3 and the missing creation time to 0.
    EXPECT_EQ(row(kDataRoom, 8), (Row{kDataRoom, "", "", "", 3, "0"}));
    // The row helper shows these columns as empty text, so a direct query is needed to tell NULL
    // from an empty string. The table holds one row, so no condition is needed.
    auto rs = db()->executeQuery("SELECT userName IS NULL, cardName IS NULL, remarkName IS NULL FROM " + table(kDataRoom));
    ASSERT_TRUE(rs.next());
    EXPECT_TRUE(rs.boolForColumn(0) && rs.boolForColumn(1) && rs.boolForColumn(2));

    // Members that are no list, and rooms that are no object.
    for (const auto& members : {nlohmann::json("text"), nlohmann::json::object({{"userId", 9}}), nlohmann::json(3)}) {
        // The same room is used again, so an empty list also proves that the earlier member was
        // dropped from memory.
        room.QV_getDataFromDict(roomObject(members));
        EXPECT_TRUE(room.members.empty()) << members.dump();
    }
    for (const auto& notRoom : {nlohmann::json(), nlohmann::json::array({roomObject(nullptr)}), nlohmann::json("x")}) {
        // Input that is no object clears the room's id as well as its members. A list is refused
        // even when it contains a valid room.
        room.QV_getDataFromDict(notRoom);
        EXPECT_EQ(room.roomId, std::nullopt);
        EXPECT_TRUE(room.members.empty());
    }
    // None of the bad fills added a row or a table; what the first fill stored is still there.
    EXPECT_EQ(rowCount(kDataRoom), 1);
    EXPECT_EQ(memberTableCount(), 1);
}

TEST_F(RoomDataTest, RoomIdsWithQuotesAreTheirOwnTableAndAnEmptyOneStoresNothing) {
    // The id holds both kinds of quote, so it would break out of a quoted table name or a string
    // literal if it were pasted into SQL unescaped.
    const std::string quoted = "r\"1'; DROP TABLE sentinel; --";
    // The table that the id's text tries to drop. It must still exist after the members are
    // stored.
    ASSERT_TRUE(db()->executeUpdate("CREATE TABLE sentinel (a VARCHAR)"));
    QV_RoomData room;
    room.QV_getDataFromDict({{"id", quoted}, {"members", nlohmann::json::array({memberObject(1, "a", 3)})}});
    EXPECT_EQ(rowCount(quoted), 1);
    EXPECT_EQ(row(quoted, 1)->roomId, quoted);
    EXPECT_TRUE(db()->tableExists("sentinel"));

    // No id: the members are held, but name no table.
    room.QV_getDataFromDict({{"jid", "j"}, {"members", nlohmann::json::array({memberObject(1, "a", 3), memberObject(2, "b", 3)})}});
    EXPECT_EQ(ids(room.members), (std::vector<int64_t>{1, 2}));
    room.QV_getDataFromDict({{"id", ""}, {"members", nlohmann::json::array({memberObject(3, "c", 3)})}});
    EXPECT_EQ(ids(room.members), (std::vector<int64_t>{3}));
    // The one table belongs to the quoted id. Neither the absent id nor the empty one created
    // another.
    EXPECT_EQ(memberTableCount(), 1);
}

TEST_F(RoomDataTest, LookupsCompareSixtyFourBitIds) {
    QV_RoomData room;
    // 4294967297 is 1 when cut to 32 bits.
    room.QV_getDataFromDict(roomObject(
        {memberObject(1, "one", 3), memberObject(4294967297LL, "big", 3), memberObject(100200, "Me in room", 3)}));
    // The whole text must be a number: "1abc" finds nobody, although a leading space is accepted.
    // 4294967297 has to find its own member and not the one with id 1.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"1", "one"},        {"4294967297", "big"}, {"4294967298", std::nullopt}, {" 1", "one"},
        {"1abc", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        auto m = room.getMember(text);
        // A missing member is mapped to nullopt, so hits and misses can be compared with the same
        // table.
        EXPECT_EQ(m ? m->userNickName : std::nullopt, expected) << text;
        EXPECT_EQ(room.isMember(text), expected.has_value()) << text;
    }

    EXPECT_EQ(room.getNickNameInRoom(), "Me in room");
    auto user = std::make_shared<QV_ZPUserObject>();
    user->userId = "4294967297";
    user->userNickname = "profile";
    // Replaces the user's nickname with the one from the room, found by the user's id.
    room.setNickNameForUser(user);
    EXPECT_EQ(user->userNickname, "big");
    user->userId = "5";
    room.setNickNameForUser(user);
    EXPECT_EQ(user->userNickname, "big"); // no such member: unchanged

    // Removes member 100200, which is last in the list. With the user's own record gone, the name
    // comes from the profile.
    room.members.pop_back();
    EXPECT_EQ(room.getNickNameInRoom(), "Me myself"); // the profile's nickname
}

TEST_F(RoomDataTest, SetMembersAndToDictionary) {
    QV_RoomData room;
    room.QV_getDataFromDict({{"id", kDataRoom}, {"jid", "a1"}, {"name", ""}, {"userId", "10086"}});
    const std::vector<std::shared_ptr<memberData>> list = {member(kDataRoom, 3, "c"), member(kDataRoom, 4, "d")};
    // A list of ready records is only held. The overload that takes JSON, used below, also writes
    // to the database.
    room.setMembers(list);
    ASSERT_EQ(room.members.size(), 2u);
    EXPECT_EQ(room.members[0], list[0]); // the very records
    EXPECT_EQ(memberTableCount(), 0);    // and nothing stored

    // An empty JSON list clears the members and leaves the database alone.
    room.setMembers(nlohmann::json::array());
    EXPECT_TRUE(room.members.empty());
    room.setMembers(nlohmann::json::array({memberObject(5, "e", 3)}));
    EXPECT_EQ(ids(room.members), (std::vector<int64_t>{5}));
    EXPECT_EQ(rowCount(kDataRoom), 1);

    // Unset fields are left out, but an empty name is set and therefore written. The owner's id
    // was given as text and comes out as a number.
    EXPECT_EQ(room.toDictionary(), nlohmann::json::parse(R"({"jid": "a1", "name": "", "id": "65a1f0c2e4b0",
                                                             "userId": 10086})"));
    // The owner's id has no unset state, so even a new room writes it, as 0.
    EXPECT_EQ(QV_RoomData().toDictionary(), nlohmann::json::parse(R"({"userId": 0})"));
}

} // namespace
