// Group-room requests.

#include "EndpointTestSupport.h"

#include "QV_RoomData.h"
#include "memberData.h"
#include "ZPServer+Room.h"

using nlohmann::json;

namespace {

// Checks the group-room requests, from creating and updating a room to its members, shares,
// location and sign-in. The function first fills a few room and member objects, then lists rows
// that pass them to s.rooms() and state the path and fields expected. Several rows share the same
// object, so changing one of its values can alter what more than one row must expect. The long
// field list for a new room comes from a helper, while the other rows write theirs out. Some list
// requests also state a query string, because their paging travels in the URL and not among the
// fields.
std::vector<EndpointCase> roomEndpointCases() {
    using namespace endpoint_login;
    // Members left unset here count as well: allowSendCard, allowUploadFile and allowSpeakCourse
    // are expected as 0, which rests on the defaults of QV_RoomData.
    QV_RoomData room;
    // Creation sends this id under the name jid. The update rows expect roomId instead, filled
    // from the other id, so the two values must stay different for a mix-up to show.
    room.roomJid = "jid-1";
    room.roomId = "r-1";
    room.name = "Team";
    // A flag that is true is expected as the text 1, not as the word true. In the creation rows
    // the flags set here alternate with unset ones, so both values are covered.
    room.showRead = true;
    room.showMember = true;
    room.allowInviteFriend = true;
    room.allowConference = true;
    room.allowHostUpdate = true;
    // Not among the fields of a new room. It is expected as 1 next to the notice text, in the row
    // for QV_updateRoomNotifyWithRoom.
    room.allowForceNotice = true;
    // The place codes are integers that go out as decimal text. The fourth one, areaId, is not set
    // and is expected as 0, so a zero code is sent and not skipped.
    room.countryId = 86;
    room.provinceId = 44;
    room.cityId = 4403;
    // Both coordinates are exact in binary, so they print as 113.25 and 22.5 with no rounding
    // digits, whatever the precision used, as long as it keeps five digits. The location query
    // expects the same two numbers although it is given no room, so there they come from the test
    // setup.
    room.longitude = 113.25;
    room.latitude = 22.5;
    // Expected just in the row for QV_updateRoomMaxUserSizeWithRoom, as maxUserSize 500; the
    // creation rows do not list it.
    room.maxCount = 500;
    // Sent under the name notice, not note.
    room.note = "Notice!";
    // A copy, so that room itself stays without a description. The creation rows, which use room,
    // expect no desc field, and the description update, which uses this copy, expects About us.
    QV_RoomData described = room;
    described.desc = "About us";

    // The id is a number here and the text 10043 in the request. Which name goes with it depends
    // on the remark name, and this object and the copy below cover the two outcomes.
    auto plainMember = std::make_shared<memberData>();
    plainMember->userId = 10043;
    plainMember->userNickName = "Bo";
    // Empty counts as no remark name, so the call is expected to send nickname Bo. With a remark
    // name set, remarkName is sent in its place and the nickname is left out.
    plainMember->lordRemarkName = "";
    // Copies the member, not the pointer. With a shared object, the remark name set below would
    // also reach plainMember and the row that expects the nickname would fail.
    auto namedMember = std::make_shared<memberData>(*plainMember);
    namedMember->lordRemarkName = "Boss";
    // QV_setDisableSayWithRoomId takes the member itself and not a shared pointer, so unlike
    // QV_setRoomMemberWithRoomId it has no null case to cover.
    memberData muted;
    muted.userId = 10044;
    // The fraction shows that the time is cut and not rounded: 1700000123.9 is expected as
    // 1700000123, where rounding would give 1700000124.
    muted.talkTime = 1700000123.9;

    // The helper below refers to this local by reference. That holds because it is called while
    // the table is being built, and not from inside the stored calls.
    const std::string a = kToken;
    // A new room's fields: its name, who sees and joins it, its settings
    // and place, then `rest`.
    const auto created = [&](const std::string& isLook, const std::string& isNeedVerify,
                             const TestFields& rest) {
        // Besides rest, just isLook and isNeedVerify vary between the creation rows. isLook
        // follows the isPublic argument directly: true is expected as 1 and false as 0.
        TestFields fields = {{"jid", "jid-1"},           {"name", "Team"},
                             {"isLook", isLook},         {"isNeedVerify", isNeedVerify},
                             {"showMember", "1"},        {"allowSendCard", "0"},
                             {"allowInviteFriend", "1"}, {"allowUploadFile", "0"},
                             {"allowConference", "1"},   {"allowSpeakCourse", "0"},
                             {"allowHostUpdate", "1"},   {"showRead", "1"},
                             {"countryId", "86"},        {"provinceId", "44"},
                             {"cityId", "4403"},         {"areaId", "0"},
                             {"longitude", "113.25"},    {"latitude", "22.5"}};
        // The first creation row adds category alone, which makes 18 common fields, 1 extra and
        // the token, 20 in all. The row with members adds category and text, for 21. Its text is
        // the JSON array as given, so the string "10043" keeps its quotes and the number 10044
        // stays bare.
        fields.insert(fields.end(), rest.begin(), rest.end());
        // Comes after rest, so the token ends the list here as it does in the rows written out by
        // hand.
        fields.emplace_back("access_token", a);
        return fields;
    };

    // Rows with just a name and a call describe no request: an empty member array or a null member
    // ends there. A null value in updateRoom is different, as the request still goes out with only
    // that field missing. Empty text is not treated alike everywhere: an empty user drops userId
    // from the share list, while roomSignInGroupWithUserId sends empty uIds and fraction. The
    // share list also expects a page size of 12 when asked for 50. Members are joined by commas
    // when deleted but sent as a JSON array when added.
    return {
        {"addRoom:isPublic:isNeedVerify:category:, no description",
         ENDPOINT(s.rooms().addRoomIsPublicIsNeedVerifyCategoryToView(room, true, false, 3, c)), "room/add",
         created("1", "0", {{"category", "3"}})},
        {"addRoom:userArray:isPublic:isNeedVerify:category:",
         ENDPOINT(s.rooms().addRoomUserArrayIsPublicIsNeedVerifyCategoryToView(
             room, json::array({"10043", 10044}), false, true, 0, c)),
         "room/add", created("0", "1", {{"category", "0"}, {"text", R"(["10043",10044])"}})},
        {"addRoom:userArray:..., no members",
         ENDPOINT(s.rooms().addRoomUserArrayIsPublicIsNeedVerifyCategoryToView(room, json::array(), false,
                                                                               true, 0, c))},
        {"delRoom",
         ENDPOINT(s.rooms().delRoom("r-1", c)),
         "room/delete",
         {{"roomId", "r-1"}, {"access_token", a}}},
        {"getRoom",
         ENDPOINT(s.rooms().getRoom("r-1", c)),
         "room/get",
         {{"roomId", "r-1"}, {"pageSize", "20000"}, {"access_token", a}}},
        {"QV_roomGetRoom",
         ENDPOINT(s.rooms().QV_roomGetRoom("r-1", c)),
         "room/getRoom",
         {{"roomId", "r-1"}, {"access_token", a}}},
        {"updateRoom",
         ENDPOINT(s.rooms().updateRoom(room, "talkTime", "1700000000", c)),
         "room/update",
         {{"talkTime", "1700000000"}, {"roomId", "r-1"}, {"access_token", a}}},
        {"updateRoom, no value",
         ENDPOINT(s.rooms().updateRoom(room, "roomName", nullptr, c)),
         "room/update",
         {{"roomId", "r-1"}, {"access_token", a}}},
        {"updateRoomShowRead",
         ENDPOINT(s.rooms().updateRoomShowRead(room, "isLook", true, c)),
         "room/update",
         {{"isLook", "1"}, {"roomId", "r-1"}, {"access_token", a}}},
        {"QV_updateRoomDescWithRoom",
         ENDPOINT(s.rooms().QV_updateRoomDescWithRoom(described, c)),
         "room/update",
         {{"roomId", "r-1"}, {"desc", "About us"}, {"access_token", a}}},
        {"QV_updateRoomMaxUserSizeWithRoom",
         ENDPOINT(s.rooms().QV_updateRoomMaxUserSizeWithRoom(room, c)),
         "room/update",
         {{"roomId", "r-1"}, {"maxUserSize", "500"}, {"access_token", a}}},
        {"QV_updateRoomNotifyWithRoom",
         ENDPOINT(s.rooms().QV_updateRoomNotifyWithRoom(room, c)),
         "room/update",
         {{"roomId", "r-1"}, {"notice", "Notice!"}, {"allowForceNotice", "1"}, {"access_token", a}}},
        {"QV_roomDeleteNoticeWithRoomId",
         ENDPOINT(s.rooms().QV_roomDeleteNoticeWithRoomId("r-1", "n-1", c)),
         "room/notice/delete",
         {{"roomId", "r-1"}, {"noticeId", "n-1"}, {"access_token", a}}},
        {"listRoom, no name",
         ENDPOINT(s.rooms().listRoom(2, std::nullopt, c)),
         "room/list",
         {{"access_token", a}},
         Signing::User,
         "?pageIndex=2"},
        {"QV_listHisRoomWithPage",
         ENDPOINT(s.rooms().QV_listHisRoomWithPage(0, 1000, c)),
         "room/list/his",
         {{"type", "0"}, {"access_token", a}},
         Signing::User,
         "?pageSize=1000&pageIndex=0"},
        {"QV_getRoomMemberWithRoomId",
         ENDPOINT(s.rooms().QV_getRoomMemberWithRoomId("r-1", 10043, c)),
         "room/member/get",
         {{"roomId", "r-1"}, {"userId", "10043"}, {"access_token", a}}},
        {"QV_delRoomMemberWithRoomId",
         ENDPOINT(s.rooms().QV_delRoomMemberWithRoomId("r-1", 10043, c)),
         "room/member/delete",
         {{"roomId", "r-1"}, {"userId", "10043"}, {"access_token", a}}},
        {"qv_deleteMembersWithRoomId",
         ENDPOINT(s.rooms().qv_deleteMembersWithRoomId("r-1", {"10043", "10044"}, c)),
         "room/members/delete",
         {{"roomId", "r-1"}, {"userId", "10043,10044"}, {"access_token", a}}},
        {"QV_addRoomMemberWithRoomId:userId:nickName:",
         ENDPOINT(s.rooms().QV_addRoomMemberWithRoomIdUserIdNickNameToView("r-1", "10043", "Bo", c)),
         "room/member/update",
         {{"roomId", "r-1"}, {"userId", "10043"}, {"nickname", "Bo"}, {"access_token", a}}},
        {"QV_addRoomMemberWithRoomId:userArray:",
         ENDPOINT(s.rooms().QV_addRoomMemberWithRoomIdUserArrayToView("r-1", json::array({"10043"}), c)),
         "room/member/update",
         {{"roomId", "r-1"}, {"text", R"(["10043"])"}, {"access_token", a}}},
        {"QV_addRoomMemberWithRoomId:userArray:, no members",
         ENDPOINT(s.rooms().QV_addRoomMemberWithRoomIdUserArrayToView("r-1", json::array(), c))},
        {"QV_setRoomMemberWithRoomId, empty remark name",
         ENDPOINT(s.rooms().QV_setRoomMemberWithRoomId("r-1", plainMember, c)),
         "room/member/update",
         {{"roomId", "r-1"}, {"userId", "10043"}, {"nickname", "Bo"}, {"access_token", a}}},
        {"QV_setRoomMemberWithRoomId, remark name",
         ENDPOINT(s.rooms().QV_setRoomMemberWithRoomId("r-1", namedMember, c)),
         "room/member/update",
         {{"roomId", "r-1"}, {"userId", "10043"}, {"remarkName", "Boss"}, {"access_token", a}}},
        {"QV_setRoomMemberWithRoomId, no member",
         ENDPOINT(s.rooms().QV_setRoomMemberWithRoomId("r-1", nullptr, c))},
        {"QV_setDisableSayWithRoomId",
         ENDPOINT(s.rooms().QV_setDisableSayWithRoomId("r-1", muted, c)),
         "room/member/update",
         {{"roomId", "r-1"}, {"talkTime", "1700000123"}, {"userId", "10044"}, {"access_token", a}}},
        {"QV_setRoomAdminWithRoomId",
         ENDPOINT(s.rooms().QV_setRoomAdminWithRoomId("r-1", "10043", 2, c)),
         "room/set/admin",
         {{"roomId", "r-1"}, {"touserId", "10043"}, {"type", "2"}, {"access_token", a}}},
        {"QV_setRoomInvisibleGuardianWithRoomId",
         ENDPOINT(s.rooms().QV_setRoomInvisibleGuardianWithRoomId("r-1", "10043", -1, c)),
         "room/setInvisibleGuardian",
         {{"roomId", "r-1"}, {"touserId", "10043"}, {"type", "-1"}, {"access_token", a}}},
        {"QV_roomTransferWithRoomId",
         ENDPOINT(s.rooms().QV_roomTransferWithRoomId("r-1", "10043", c)),
         "room/transfer",
         {{"roomId", "r-1"}, {"toUserId", "10043"}, {"access_token", a}}},
        {"QV_roomMemberSetOfflineNoPushMsgWithRoomId",
         ENDPOINT(s.rooms().QV_roomMemberSetOfflineNoPushMsgWithRoomId("r-1", kUser, 1, c)),
         "room/member/setOfflineNoPushMsg",
         {{"roomId", "r-1"}, {"userId", kUser}, {"offlineNoPushMsg", "1"}, {"access_token", a}}},
        {"QV_roomMemberGetMemberListByPageWithRoomId",
         ENDPOINT(s.rooms().QV_roomMemberGetMemberListByPageWithRoomId("r-1", 1700000000000, c)),
         "room/member/getMemberListByPage",
         {{"roomId", "r-1"}, {"joinTime", "1700000000000"}, {"pageSize", "20000"}, {"access_token", a}}},
        {"QV_roomShareAddRoomId",
         ENDPOINT(s.rooms().QV_roomShareAddRoomId("r-1", "http://files.example.test/x", "x.pdf", 2048, 1, c)),
         "room/add/share",
         {{"roomId", "r-1"},
          {"userId", kUser},
          {"url", "http://files.example.test/x"},
          {"name", "x.pdf"},
          {"size", "2048"},
          {"type", "1"},
          {"access_token", a}}},
        {"QV_roomShareListRoomIdWithRoomId, asked for 50 a page",
         ENDPOINT(s.rooms().QV_roomShareListRoomIdWithRoomId("r-1", kUser, 50, 3, c)),
         "room/share/find",
         {{"roomId", "r-1"}, {"userId", kUser}, {"access_token", a}},
         Signing::User,
         "?pageSize=12&pageIndex=3"},
        {"QV_roomShareListRoomIdWithRoomId, everyone's",
         ENDPOINT(s.rooms().QV_roomShareListRoomIdWithRoomId("r-1", "", 12, 0, c)),
         "room/share/find",
         {{"roomId", "r-1"}, {"access_token", a}},
         Signing::User,
         "?pageSize=12&pageIndex=0"},
        {"QV_roomShareDeleteRoomIdWithRoomId",
         ENDPOINT(s.rooms().QV_roomShareDeleteRoomIdWithRoomId("r-1", "sh-1", c)),
         "room/share/delete",
         {{"roomId", "r-1"}, {"shareId", "sh-1"}, {"userId", kUser}, {"access_token", a}}},
        {"QV_roomLocationQueryWithIsQuery",
         ENDPOINT(s.rooms().QV_roomLocationQueryWithIsQuery(0, "1234", c)),
         "room/location/query",
         {{"longitude", "113.25"},
          {"latitude", "22.5"},
          {"isQuery", "0"},
          {"password", "1234"},
          {"access_token", a}}},
        {"QV_roomLocationJoinWithJid",
         ENDPOINT(s.rooms().QV_roomLocationJoinWithJid("jid-2", c)),
         "room/location/join",
         {{"jid", "jid-2"}, {"access_token", a}}},
        {"QV_roomLocationExitWithJid",
         ENDPOINT(s.rooms().QV_roomLocationExitWithJid("jid-2", c)),
         "room/location/exit",
         {{"jid", "jid-2"}, {"access_token", a}}},
        {"requestSignInDetailsWithRoomId",
         ENDPOINT(s.rooms().requestSignInDetailsWithRoomId("r-1", c)),
         "room/signInDetails",
         {{"roomId", "r-1"}, {"access_token", a}}},
        {"requestSignInRightNowWithRoomId",
         ENDPOINT(s.rooms().requestSignInRightNowWithRoomId("r-1", "Ann", c)),
         "room/signInRightNow",
         {{"roomId", "r-1"}, {"nickName", "Ann"}, {"access_token", a}}},
        {"requestSignInDateWithRoomId",
         ENDPOINT(s.rooms().requestSignInDateWithRoomId("r-1", "2024-05", c)),
         "room/getSignInDate",
         {{"roomId", "r-1"}, {"monthStr", "2024-05"}, {"access_token", a}}},
        {"requestSignInDetailsListWithRoomId",
         ENDPOINT(s.rooms().requestSignInDetailsListWithRoomId("r-1", c)),
         "room/signInDetailsRoom",
         {{"roomId", "r-1"}, {"access_token", a}}},
        {"requestExchangeGiftWithData",
         ENDPOINT(s.rooms().requestExchangeGiftWithData(R"({"gift":2})", c)),
         "room/exchangeGift",
         {{"requestData", R"({"gift":2})"}, {"access_token", a}}},
        {"roomSignInGroupWithUserId, type 1",
         ENDPOINT(s.rooms().roomSignInGroupWithUserId({}, "", "r-1", "1", c)),
         "room/signInGroup",
         {{"uIds", ""}, {"fraction", ""}, {"roomId", "r-1"}, {"type", "1"}, {"access_token", a}}},
        {"roomSignInGroupWithUserId, chosen members",
         ENDPOINT(s.rooms().roomSignInGroupWithUserId({"10043", "10044"}, "5", "r-1", "3", c)),
         "room/signInGroup",
         {{"uIds", "10043,10044"}, {"fraction", "5"}, {"roomId", "r-1"}, {"type", "3"}, {"access_token", a}}},
    };
}

} // namespace

// ValuesIn copies the rows, so the vector returned here may go away once the suite is registered.
// The room and member objects therefore have to live on inside the stored calls.
INSTANTIATE_TEST_SUITE_P(Room, EndpointCallTest, ::testing::ValuesIn(roomEndpointCases()), endpointCaseName);
