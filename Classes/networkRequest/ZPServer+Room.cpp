// Group rooms on the server: the room and its settings, members and roles,
// shared files, announcements, face-to-face rooms and the group sign-in.

#include "ZPServer.h"

#include "QV_RoomData.h"
#include "memberData.h"
#include "ZPEndpoints.h"

using json = nlohmann::json;

namespace {
constexpr int kWholeRoomPage = 20000;
constexpr int kSharePage = 12;

// A member-id list as its one JSON text; nullopt for an empty list (or
// anything that is no list).
std::optional<std::string> memberListText(const json& userArray) {
    if (!userArray.is_array() || userArray.empty()) return std::nullopt;
    return ZPServer::jsonText(userArray);
}

// "room/add": the room, its switches, region and position; `members` is
// the member list's JSON text (null: none).
void addRoomRequest(ZPServer& server, const QV_RoomData& room, bool isPublic, bool isNeedVerify, int category,
                    const json& members, const ZPServer::ToView& toView) {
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

void ZPServer::addRoomIsPublicIsNeedVerifyCategoryToView(const QV_RoomData& room, bool isPublic,
                                                         bool isNeedVerify, int category,
                                                         const ToView& toView) {
    addRoomRequest(*this, room, isPublic, isNeedVerify, category, nullptr, toView);
}

void ZPServer::addRoomUserArrayIsPublicIsNeedVerifyCategoryToView(const QV_RoomData& room,
                                                                  const json& userArray, bool isPublic,
                                                                  bool isNeedVerify, int category,
                                                                  const ToView& toView) {
    const auto members = memberListText(userArray);
    if (!members) return;
    addRoomRequest(*this, room, isPublic, isNeedVerify, category, *members, toView);
}

void ZPServer::delRoom(const std::string& roomId, const ToView& toView) {
    call(zpendpoints::kRoomDelete, {{"roomId", roomId}}, toView);
}

void ZPServer::getRoom(const std::string& roomId, const ToView& toView) {
    call(zpendpoints::kRoomGet, {{"roomId", roomId}, {"pageSize", kWholeRoomPage}}, toView);
}

void ZPServer::QV_roomGetRoom(const std::string& roomId, const ToView& toView) {
    call(zpendpoints::kRoomGetRoom, {{"roomId", roomId}}, toView);
}

void ZPServer::updateRoom(const QV_RoomData& room, const std::string& key, const json& value,
                          const ToView& toView) {
    // The setting goes first so that it can never stand in for the room or
    // the token.
    call(zpendpoints::kRoomUpdate,
         {{key.c_str(), key.empty() ? json() : value},
          {"roomId", textValue(room.roomId)}},
         toView);
}

void ZPServer::updateRoomShowRead(const QV_RoomData& room, const std::string& key, bool value,
                                  const ToView& toView) {
    call(zpendpoints::kRoomUpdate,
         {{key.c_str(), key.empty() ? json() : json(value ? 1 : 0)},
          {"roomId", textValue(room.roomId)}},
         toView);
}

void ZPServer::QV_updateRoomDescWithRoom(const QV_RoomData& room, const ToView& toView) {
    call(zpendpoints::kRoomUpdate,
         {{"roomId", textValue(room.roomId)}, {"desc", textValue(room.desc)}},
         toView);
}

void ZPServer::QV_updateRoomMaxUserSizeWithRoom(const QV_RoomData& room, const ToView& toView) {
    call(zpendpoints::kRoomUpdate,
         {{"roomId", textValue(room.roomId)}, {"maxUserSize", room.maxCount}},
         toView);
}

void ZPServer::QV_updateRoomNotifyWithRoom(const QV_RoomData& room, const ToView& toView) {
    call(zpendpoints::kRoomUpdate,
         {{"roomId", textValue(room.roomId)},
          {"notice", textValue(room.note)},
          {"allowForceNotice", std::to_string(room.allowForceNotice ? 1 : 0)}},
         toView);
}

void ZPServer::QV_roomDeleteNoticeWithRoomId(const std::string& roomId, const std::string& noticeId,
                                             const ToView& toView) {
    call(zpendpoints::kRoomNoticeDelete, {{"roomId", roomId}, {"noticeId", noticeId}}, toView);
}

void ZPServer::listRoom(int page, const std::optional<std::string>& roomName, const ToView& toView) {
    call(zpendpoints::kRoomList, {{"roomName", textValue(roomName)}}, toView,
         "?pageIndex=" + std::to_string(page));
}

void ZPServer::QV_listHisRoomWithPage(int page, int pageSize, const ToView& toView) {
    call(zpendpoints::kRoomListHis, {{"type", 0}}, toView,
         "?pageSize=" + std::to_string(pageSize) + "&pageIndex=" + std::to_string(page));
}

void ZPServer::QV_getRoomMemberWithRoomId(const std::string& roomId, int64_t userId, const ToView& toView) {
    call(zpendpoints::kRoomMemberGet, {{"roomId", roomId}, {"userId", userId}}, toView);
}

void ZPServer::QV_delRoomMemberWithRoomId(const std::string& roomId, int64_t userId, const ToView& toView) {
    call(zpendpoints::kRoomMemberDelete, {{"roomId", roomId}, {"userId", userId}}, toView);
}

void ZPServer::qv_deleteMembersWithRoomId(const std::string& roomId, const std::vector<std::string>& userIds,
                                          const ToView& toView) {
    call(zpendpoints::kRoomMembersDelete, {{"roomId", roomId}, {"userId", joined(userIds)}}, toView);
}

void ZPServer::QV_addRoomMemberWithRoomIdUserIdNickNameToView(const std::string& roomId,
                                                              const std::string& userId,
                                                              const std::string& nickName,
                                                              const ToView& toView) {
    call(zpendpoints::kRoomMemberUpdate,
         {{"roomId", roomId}, {"userId", userId}, {"nickname", nickName}}, toView);
}

void ZPServer::QV_addRoomMemberWithRoomIdUserArrayToView(const std::string& roomId, const json& userArray,
                                                         const ToView& toView) {
    const auto members = memberListText(userArray);
    if (!members) return;
    call(zpendpoints::kRoomMemberUpdate, {{"roomId", roomId}, {"text", *members}}, toView);
}

void ZPServer::QV_setRoomMemberWithRoomId(const std::string& roomId,
                                          const std::shared_ptr<memberData>& member, const ToView& toView) {
    if (!member) return;
    const bool remark = member->lordRemarkName && !member->lordRemarkName->empty();
    call(zpendpoints::kRoomMemberUpdate,
         {{"roomId", roomId},
          {"userId", member->userId},
          {"remarkName", remark ? json(*member->lordRemarkName) : json()},
          {"nickname", remark ? json() : textValue(member->userNickName)}},
         toView);
}

void ZPServer::QV_setDisableSayWithRoomId(const std::string& roomId, const memberData& member,
                                          const ToView& toView) {
    call(zpendpoints::kRoomMemberUpdate,
         {{"roomId", roomId},
          {"talkTime", wholeSeconds(member.talkTime)},
          {"userId", member.userId}},
         toView);
}

void ZPServer::QV_setRoomAdminWithRoomId(const std::string& roomId, const std::string& userId, int type,
                                         const ToView& toView) {
    call(zpendpoints::kRoomSetAdmin, {{"roomId", roomId}, {"touserId", userId}, {"type", type}}, toView);
}

void ZPServer::QV_setRoomInvisibleGuardianWithRoomId(const std::string& roomId, const std::string& userId,
                                                     int type, const ToView& toView) {
    call(zpendpoints::kRoomSetInvisibleGuardian,
         {{"roomId", roomId}, {"touserId", userId}, {"type", type}}, toView);
}

void ZPServer::QV_roomTransferWithRoomId(const std::string& roomId, const std::string& toUserId,
                                         const ToView& toView) {
    call(zpendpoints::kRoomTransfer, {{"roomId", roomId}, {"toUserId", toUserId}}, toView);
}

void ZPServer::QV_roomMemberSetOfflineNoPushMsgWithRoomId(const std::string& roomId,
                                                          const std::string& userId, int offlineNoPushMsg,
                                                          const ToView& toView) {
    call(zpendpoints::kRoomMemberSetOfflineNoPushMsg,
         {{"roomId", roomId},
          {"userId", userId},
          {"offlineNoPushMsg", offlineNoPushMsg}},
         toView);
}

void ZPServer::QV_roomMemberGetMemberListByPageWithRoomId(const std::string& roomId, int64_t joinTime,
                                                          const ToView& toView) {
    call(zpendpoints::kRoomMemberGetMemberListByPage,
         {{"roomId", roomId}, {"joinTime", joinTime}, {"pageSize", kWholeRoomPage}}, toView);
}

void ZPServer::QV_roomShareAddRoomId(const std::string& roomId, const std::string& url,
                                     const std::string& fileName, int64_t size, int type,
                                     const ToView& toView) {
    call(zpendpoints::kRoomAddShare,
         {{"roomId", roomId},
          {"userId", myId()},
          {"url", url},
          {"name", fileName},
          {"size", size},
          {"type", type}},
         toView);
}

void ZPServer::QV_roomShareListRoomIdWithRoomId(const std::string& roomId,
                                                const std::optional<std::string>& userId, int /*pageSize*/,
                                                int pageIndex, const ToView& toView) {
    const bool mine = userId && !userId->empty();
    call(zpendpoints::kRoomShareFind,
         {{"roomId", roomId}, {"userId", mine ? myId() : json()}}, toView,
         "?pageSize=" + std::to_string(kSharePage) + "&pageIndex=" + std::to_string(pageIndex));
}

void ZPServer::QV_roomShareDeleteRoomIdWithRoomId(const std::string& roomId, const std::string& shareId,
                                                  const ToView& toView) {
    call(zpendpoints::kRoomShareDelete,
         {{"roomId", roomId}, {"shareId", shareId}, {"userId", myId()}}, toView);
}

void ZPServer::QV_roomLocationQueryWithIsQuery(int isQuery, const std::string& password,
                                               const ToView& toView) {
    call(zpendpoints::kRoomLocationQuery,
         {{"longitude", finiteValue(longitude)},
          {"latitude", finiteValue(latitude)},
          {"isQuery", isQuery},
          {"password", password}},
         toView);
}

void ZPServer::QV_roomLocationJoinWithJid(const std::string& jid, const ToView& toView) {
    call(zpendpoints::kRoomLocationJoin, {{"jid", jid}}, toView);
}

void ZPServer::QV_roomLocationExitWithJid(const std::string& jid, const ToView& toView) {
    call(zpendpoints::kRoomLocationExit, {{"jid", jid}}, toView);
}

void ZPServer::requestSignInDetailsWithRoomId(const std::string& roomId, const ToView& toView) {
    call(zpendpoints::kRoomSignInDetails, {{"roomId", roomId}}, toView);
}

void ZPServer::requestSignInRightNowWithRoomId(const std::string& roomId, const std::string& nickName,
                                               const ToView& toView) {
    call(zpendpoints::kRoomSignInRightNow, {{"roomId", roomId}, {"nickName", nickName}}, toView);
}

void ZPServer::requestSignInDateWithRoomId(const std::string& roomId, const std::string& monthStr,
                                           const ToView& toView) {
    call(zpendpoints::kRoomGetSignInDate, {{"roomId", roomId}, {"monthStr", monthStr}}, toView);
}

void ZPServer::requestSignInDetailsListWithRoomId(const std::string& roomId, const ToView& toView) {
    call(zpendpoints::kRoomSignInDetailsRoom, {{"roomId", roomId}}, toView);
}

void ZPServer::requestExchangeGiftWithData(const std::string& requestData, const ToView& toView) {
    call(zpendpoints::kRoomExchangeGift, {{"requestData", requestData}}, toView);
}

void ZPServer::roomSignInGroupWithUserId(const std::vector<std::string>& userIds, const std::string& fraction,
                                         const std::string& roomId, const std::string& type,
                                         const ToView& toView) {
    call(zpendpoints::kRoomSignInGroup,
         {{"uIds", joined(userIds)},
          {"fraction", fraction},
          {"roomId", roomId},
          {"type", type}},
         toView);
}
