// Group rooms on the server: the room and its settings, members and roles,
// shared files, announcements, face-to-face rooms and the group sign-in.

#include "ZPServer+Room.h"

#include "QV_RoomData.h"
#include "memberData.h"
#include "ZPEndpoints.h"
#include "ZPServer.h"

using json = nlohmann::json;

namespace {
// Group room operations are turned into parameter lists and passed to the API client, with
// `toView` handed along for the reply. Creating a room, with or without first members, runs
// through one shared helper, while changes to settings go to a common update endpoint that
// receives just the fields being changed. Adding, renaming and muting members also share one
// endpoint and differ by the fields they fill. Lists of members travel either as JSON text or as
// joined ids, depending on the operation. The room and member records passed in are read and not
// changed, so callers update their own copies themselves.
constexpr int kWholeRoomPage = 20000;
// This is the fixed page length for shared files; QV_roomShareListRoomIdWithRoomId uses it in
// place of the size its caller passes.
constexpr int kSharePage = 12;

// A member-id list as its one JSON text; nullopt for an empty list (or
// anything that is no list).
std::optional<std::string> memberListText(const json& userArray) {
    // The array test is needed besides the empty test, because an object or a plain string can be
    // non-empty too. The elements themselves are not looked at, so the caller answers for their
    // being member ids.
    if (!userArray.is_array() || userArray.empty()) return std::nullopt;
    return ZPServer::jsonText(userArray);
}

// "room/add": the room, its switches, region and position; `members` is
// the member list's JSON text (null: none).
void addRoomRequest(ZPServer& server, const QV_RoomData& room, bool isPublic, bool isNeedVerify, int category,
                    const json& members, const ZPServer::ToView& toView) {
    // Both ways of creating a room end here, so a new room setting has to be added only once. The
    // two arguments `isPublic` and `isNeedVerify` are turned into 1 or 0, while the switches kept
    // in the room record go out as they are stored. `isPublic` and `category` come from the
    // caller, not from the record.
    server.call(zpendpoints::kRoomAdd,
                {{"jid", ZPServer::textValue(room.roomJid)},
                 {"name", ZPServer::textValue(room.name)},
                 {"desc", ZPServer::textValue(room.desc)},
                 {"isLook", isPublic ? 1 : 0},
                 {"isNeedVerify", isNeedVerify ? 1 : 0},
                 {"showMember", room.showMember},
                 {"allowSendCard", room.allowSendCard},
                 {"allowInviteFriend", room.allowInviteFriend},
                 {"allowUploadFile", room.allowUploadFile},
                 {"allowConference", room.allowConference},
                 {"allowSpeakCourse", room.allowSpeakCourse},
                 {"allowHostUpdate", room.allowHostUpdate},
                 {"showRead", room.showRead},
                 {"countryId", room.countryId},
                 {"provinceId", room.provinceId},
                 {"cityId", room.cityId},
                 {"areaId", room.areaId},
                 {"longitude", ZPServer::finiteValue(room.longitude)},
                 {"latitude", ZPServer::finiteValue(room.latitude)},
                 {"category", category},
                 {"text", members}},
                toView);
}
} // namespace

void ZPServer::Rooms::addRoomIsPublicIsNeedVerifyCategoryToView(const QV_RoomData& room, bool isPublic,
                                                                bool isNeedVerify, int category,
                                                                const ToView& toView) {
    // The `nullptr` becomes a null json value, which is how the helper is told that there are no
    // first members.
    addRoomRequest(server_, room, isPublic, isNeedVerify, category, nullptr, toView);
}

void ZPServer::Rooms::addRoomUserArrayIsPublicIsNeedVerifyCategoryToView(const QV_RoomData& room,
                                                                         const json& userArray, bool isPublic,
                                                                         bool isNeedVerify, int category,
                                                                         const ToView& toView) {
    const auto members = memberListText(userArray);
    // With no usable member list, no room is created and `toView` is not used. A caller that wants
    // a room without first members has to use the variant above.
    if (!members) return;
    // The list is already text at this point, so it becomes a JSON string in the request and not a
    // nested array.
    addRoomRequest(server_, room, isPublic, isNeedVerify, category, *members, toView);
}

void ZPServer::Rooms::delRoom(const std::string& roomId, const ToView& toView) {
    server_.call(zpendpoints::kRoomDelete, {{"roomId", roomId}}, toView);
}

// The page size of 20000 is meant to bring the room and its members in one reply; there is no page
// index, so this call can't ask for a further page. QV_roomGetRoom below sends the room id alone.
void ZPServer::Rooms::getRoom(const std::string& roomId, const ToView& toView) {
    server_.call(zpendpoints::kRoomGet, {{"roomId", roomId}, {"pageSize", kWholeRoomPage}}, toView);
}

void ZPServer::Rooms::QV_roomGetRoom(const std::string& roomId, const ToView& toView) {
    server_.call(zpendpoints::kRoomGetRoom, {{"roomId", roomId}}, toView);
}

// Only the room's id is read from the record; the new value comes from `value`, so changing the
// record first has no effect on what is sent. An empty key gets a null value, whatever `value`
// holds.
void ZPServer::Rooms::updateRoom(const QV_RoomData& room, const std::string& key, const json& value,
                                 const ToView& toView) {
    // The setting goes first so that it can never stand in for the room or
    // the token.
    server_.call(zpendpoints::kRoomUpdate,
                 {{key.c_str(), key.empty() ? json() : value}, {"roomId", textValue(room.roomId)}}, toView);
}

// Despite its name it works for any on/off setting, since the key comes from the caller. The bool
// is sent as a number: key "showRead" with true gives "showRead" 1, with false 0.
void ZPServer::Rooms::updateRoomShowRead(const QV_RoomData& room, const std::string& key, bool value,
                                         const ToView& toView) {
    server_.call(
        zpendpoints::kRoomUpdate,
        {{key.c_str(), key.empty() ? json() : json(value ? 1 : 0)}, {"roomId", textValue(room.roomId)}},
        toView);
}

// Unlike updateRoom, this and the two operations below take the new value from the room record, so
// the caller must store it there before the call.
void ZPServer::Rooms::QV_updateRoomDescWithRoom(const QV_RoomData& room, const ToView& toView) {
    server_.call(zpendpoints::kRoomUpdate,
                 {{"roomId", textValue(room.roomId)}, {"desc", textValue(room.desc)}}, toView);
}

void ZPServer::Rooms::QV_updateRoomMaxUserSizeWithRoom(const QV_RoomData& room, const ToView& toView) {
    server_.call(zpendpoints::kRoomUpdate,
                 {{"roomId", textValue(room.roomId)}, {"maxUserSize", room.maxCount}}, toView);
}

// The notice text and its force flag go out together, so the flag in the record has to be right
// for this notice and not left over from the last one. The flag is sent as the text "1" or "0",
// while the switches of updateRoomShowRead are numbers.
void ZPServer::Rooms::QV_updateRoomNotifyWithRoom(const QV_RoomData& room, const ToView& toView) {
    server_.call(zpendpoints::kRoomUpdate,
                 {{"roomId", textValue(room.roomId)},
                  {"notice", textValue(room.note)},
                  {"allowForceNotice", std::to_string(room.allowForceNotice ? 1 : 0)}},
                 toView);
}

void ZPServer::Rooms::QV_roomDeleteNoticeWithRoomId(const std::string& roomId, const std::string& noticeId,
                                                    const ToView& toView) {
    server_.call(zpendpoints::kRoomNoticeDelete, {{"roomId", roomId}, {"noticeId", noticeId}}, toView);
}

// The page travels in the query string and the name among the parameters: page 2 adds
// "?pageIndex=2". The page size is not sent.
void ZPServer::Rooms::listRoom(int page, const std::optional<std::string>& roomName, const ToView& toView) {
    server_.call(zpendpoints::kRoomList, {{"roomName", textValue(roomName)}}, toView,
                 "?pageIndex=" + std::to_string(page));
}

// Both paging values go into the query string, so a size of 50 and page 0 give
// "?pageSize=50&pageIndex=0". The type is fixed at 0.
void ZPServer::Rooms::QV_listHisRoomWithPage(int page, int pageSize, const ToView& toView) {
    server_.call(zpendpoints::kRoomListHis, {{"type", 0}}, toView,
                 "?pageSize=" + std::to_string(pageSize) + "&pageIndex=" + std::to_string(page));
}

void ZPServer::Rooms::QV_getRoomMemberWithRoomId(const std::string& roomId, int64_t userId,
                                                 const ToView& toView) {
    server_.call(zpendpoints::kRoomMemberGet, {{"roomId", roomId}, {"userId", userId}}, toView);
}

void ZPServer::Rooms::QV_delRoomMemberWithRoomId(const std::string& roomId, int64_t userId,
                                                 const ToView& toView) {
    server_.call(zpendpoints::kRoomMemberDelete, {{"roomId", roomId}, {"userId", userId}}, toView);
}

// Several ids go as one joined text under "userId", the same field that holds a single number in
// QV_delRoomMemberWithRoomId. The endpoints differ, so the two forms can't be exchanged.
void ZPServer::Rooms::qv_deleteMembersWithRoomId(const std::string& roomId,
                                                 const std::vector<std::string>& userIds,
                                                 const ToView& toView) {
    server_.call(zpendpoints::kRoomMembersDelete, {{"roomId", roomId}, {"userId", joined(userIds)}}, toView);
}

// Adding uses the member update endpoint, as do the next three operations. What is asked for shows
// only in the fields: a nickname for one user here, a "text" list for several, a remark name, or a
// talk time. An extra field in one of them could therefore change what the request means.
void ZPServer::Rooms::QV_addRoomMemberWithRoomIdUserIdNickNameToView(const std::string& roomId,
                                                                     const std::string& userId,
                                                                     const std::string& nickName,
                                                                     const ToView& toView) {
    server_.call(zpendpoints::kRoomMemberUpdate,
                 {{"roomId", roomId}, {"userId", userId}, {"nickname", nickName}}, toView);
}

void ZPServer::Rooms::QV_addRoomMemberWithRoomIdUserArrayToView(const std::string& roomId,
                                                                const json& userArray, const ToView& toView) {
    const auto members = memberListText(userArray);
    // An empty list ends here with no request, and `toView` is not used, so the caller should not
    // wait for a reply in that case.
    if (!members) return;
    server_.call(zpendpoints::kRoomMemberUpdate, {{"roomId", roomId}, {"text", *members}}, toView);
}

void ZPServer::Rooms::QV_setRoomMemberWithRoomId(const std::string& roomId,
                                                 const std::shared_ptr<memberData>& member,
                                                 const ToView& toView) {
    // The member comes as a shared pointer and may be null; then nothing is sent and `toView` is
    // not used.
    if (!member) return;
    // An empty remark counts as no remark. The presence test must come first, as it guards the
    // dereference after it.
    const bool remark = member->lordRemarkName && !member->lordRemarkName->empty();
    // Just one of the two names is filled in. With remark "Bob" and nickname "Robert",
    // "remarkName" is "Bob" and "nickname" is null; without a remark, "nickname" is "Robert" and
    // "remarkName" is null. A nickname change is thus not sent while the member has a remark.
    server_.call(zpendpoints::kRoomMemberUpdate,
                 {{"roomId", roomId},
                  {"userId", member->userId},
                  {"remarkName", remark ? json(*member->lordRemarkName) : json()},
                  {"nickname", remark ? json() : textValue(member->userNickName)}},
                 toView);
}

// The talk time is read from the member record, so the caller sets it there first. It passes
// through `wholeSeconds` before it is sent.
void ZPServer::Rooms::QV_setDisableSayWithRoomId(const std::string& roomId, const memberData& member,
                                                 const ToView& toView) {
    server_.call(zpendpoints::kRoomMemberUpdate,
                 {{"roomId", roomId}, {"talkTime", wholeSeconds(member.talkTime)}, {"userId", member.userId}},
                 toView);
}

// The field is "touserId" with a small u, here and for the invisible guardian below, while
// QV_roomTransferWithRoomId sends "toUserId". Keep the spellings apart when copying from one to
// the other.
void ZPServer::Rooms::QV_setRoomAdminWithRoomId(const std::string& roomId, const std::string& userId,
                                                int type, const ToView& toView) {
    server_.call(zpendpoints::kRoomSetAdmin, {{"roomId", roomId}, {"touserId", userId}, {"type", type}},
                 toView);
}

void ZPServer::Rooms::QV_setRoomInvisibleGuardianWithRoomId(const std::string& roomId,
                                                            const std::string& userId, int type,
                                                            const ToView& toView) {
    server_.call(zpendpoints::kRoomSetInvisibleGuardian,
                 {{"roomId", roomId}, {"touserId", userId}, {"type", type}}, toView);
}

void ZPServer::Rooms::QV_roomTransferWithRoomId(const std::string& roomId, const std::string& toUserId,
                                                const ToView& toView) {
    server_.call(zpendpoints::kRoomTransfer, {{"roomId", roomId}, {"toUserId", toUserId}}, toView);
}

void ZPServer::Rooms::QV_roomMemberSetOfflineNoPushMsgWithRoomId(const std::string& roomId,
                                                                 const std::string& userId,
                                                                 int offlineNoPushMsg, const ToView& toView) {
    server_.call(zpendpoints::kRoomMemberSetOfflineNoPushMsg,
                 {{"roomId", roomId}, {"userId", userId}, {"offlineNoPushMsg", offlineNoPushMsg}}, toView);
}

// The page size is the same 20000 that getRoom uses. The place to go on from is given by
// `joinTime` and not by a page index.
void ZPServer::Rooms::QV_roomMemberGetMemberListByPageWithRoomId(const std::string& roomId, int64_t joinTime,
                                                                 const ToView& toView) {
    server_.call(zpendpoints::kRoomMemberGetMemberListByPage,
                 {{"roomId", roomId}, {"joinTime", joinTime}, {"pageSize", kWholeRoomPage}}, toView);
}

// The uploader is always the current user. The file itself is not sent here, only its address,
// name, size and type, so it must already be available under `url`.
void ZPServer::Rooms::QV_roomShareAddRoomId(const std::string& roomId, const std::string& url,
                                            const std::string& fileName, int64_t size, int type,
                                            const ToView& toView) {
    server_.call(zpendpoints::kRoomAddShare,
                 {{"roomId", roomId},
                  {"userId", server_.myId()},
                  {"url", url},
                  {"name", fileName},
                  {"size", size},
                  {"type", type}},
                 toView);
}

// The page size argument is not read: pages always hold 12 entries, and callers must reckon with
// that when they decide whether more are to come. `userId` is just a switch as well. With "42" and
// page 1 the request carries the current user's own id, not 42, and "?pageSize=12&pageIndex=1";
// with none or an empty one, "userId" is null.
void ZPServer::Rooms::QV_roomShareListRoomIdWithRoomId(const std::string& roomId,
                                                       const std::optional<std::string>& userId,
                                                       int /*pageSize*/, int pageIndex,
                                                       const ToView& toView) {
    const bool mine = userId && !userId->empty();
    server_.call(zpendpoints::kRoomShareFind,
                 {{"roomId", roomId}, {"userId", mine ? server_.myId() : json()}}, toView,
                 "?pageSize=" + std::to_string(kSharePage) + "&pageIndex=" + std::to_string(pageIndex));
}

// The current user's id goes along as the one who deletes; it doesn't say who shared the file.
void ZPServer::Rooms::QV_roomShareDeleteRoomIdWithRoomId(const std::string& roomId,
                                                         const std::string& shareId, const ToView& toView) {
    server_.call(zpendpoints::kRoomShareDelete,
                 {{"roomId", roomId}, {"shareId", shareId}, {"userId", server_.myId()}}, toView);
}

// The position is the one stored on the API client, not an argument, so it has to be up to date
// before this is called. JSON has no form for NaN or infinity, which is why coordinates pass
// through `finiteValue`.
void ZPServer::Rooms::QV_roomLocationQueryWithIsQuery(int isQuery, const std::string& password,
                                                      const ToView& toView) {
    server_.call(zpendpoints::kRoomLocationQuery,
                 {{"longitude", finiteValue(server_.longitude)},
                  {"latitude", finiteValue(server_.latitude)},
                  {"isQuery", isQuery},
                  {"password", password}},
                 toView);
}

// Joining and leaving a face-to-face room go by its jid, while the other operations on an existing
// room here use the room id. Both are strings, so passing the wrong one compiles.
void ZPServer::Rooms::QV_roomLocationJoinWithJid(const std::string& jid, const ToView& toView) {
    server_.call(zpendpoints::kRoomLocationJoin, {{"jid", jid}}, toView);
}

void ZPServer::Rooms::QV_roomLocationExitWithJid(const std::string& jid, const ToView& toView) {
    server_.call(zpendpoints::kRoomLocationExit, {{"jid", jid}}, toView);
}

void ZPServer::Rooms::requestSignInDetailsWithRoomId(const std::string& roomId, const ToView& toView) {
    server_.call(zpendpoints::kRoomSignInDetails, {{"roomId", roomId}}, toView);
}

// The sign-in field is "nickName" with a capital N, whereas the member updates above send
// "nickname".
void ZPServer::Rooms::requestSignInRightNowWithRoomId(const std::string& roomId, const std::string& nickName,
                                                      const ToView& toView) {
    server_.call(zpendpoints::kRoomSignInRightNow, {{"roomId", roomId}, {"nickName", nickName}}, toView);
}

void ZPServer::Rooms::requestSignInDateWithRoomId(const std::string& roomId, const std::string& monthStr,
                                                  const ToView& toView) {
    server_.call(zpendpoints::kRoomGetSignInDate, {{"roomId", roomId}, {"monthStr", monthStr}}, toView);
}

// This sends the same single field as requestSignInDetailsWithRoomId but to another endpoint, so
// the two replies should not be taken for the same data.
void ZPServer::Rooms::requestSignInDetailsListWithRoomId(const std::string& roomId, const ToView& toView) {
    server_.call(zpendpoints::kRoomSignInDetailsRoom, {{"roomId", roomId}}, toView);
}

// The whole request is one text that the caller has put together; the room and the gift are not
// separate fields here, so they must be inside it if they are needed.
void ZPServer::Rooms::requestExchangeGiftWithData(const std::string& requestData, const ToView& toView) {
    server_.call(zpendpoints::kRoomExchangeGift, {{"requestData", requestData}}, toView);
}

// The ids are joined into one text under "uIds", and one `fraction` and one `type` go with the
// whole list. Users who need different values need separate calls.
void ZPServer::Rooms::roomSignInGroupWithUserId(const std::vector<std::string>& userIds,
                                                const std::string& fraction, const std::string& roomId,
                                                const std::string& type, const ToView& toView) {
    server_.call(zpendpoints::kRoomSignInGroup,
                 {{"uIds", joined(userIds)}, {"fraction", fraction}, {"roomId", roomId}, {"type", type}},
                 toView);
}
