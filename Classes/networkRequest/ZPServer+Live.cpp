// Live rooms: listing, creating and changing them, the broadcast's start
// and end, viewers and their roles, likes, bullet comments and gifts.

#include "ZPServer.h"

#include "ZPEndpoints.h"

using json = nlohmann::json;

namespace {
constexpr int kLiveRoomPage = 12;
constexpr int kGiftPage = 50;
} // namespace

void ZPServer::listLiveRoom(int page, int64_t status, const ToView& toView) {
    call(zpendpoints::kLiveRoomList, {{"status", status != 0 ? json(status) : json()}},
         toView, "?pageSize=" + std::to_string(kLiveRoomPage) + "&pageIndex=" + std::to_string(page));
}

void ZPServer::liveRoomGetLiveRoom(int64_t userId, const ToView& toView) {
    call(zpendpoints::kLiveRoomGetLiveRoom, {{"userId", userId}}, toView);
}

void ZPServer::createLiveRoom(const std::string& userId, const std::string& nickName,
                              const std::string& roomName, const std::string& notice, const std::string& jid,
                              const ToView& toView) {
    call(zpendpoints::kLiveRoomCreate,
         {{"name", roomName},
          {"nickName", nickName},
          {"userId", userId},
          {"notice", notice},
          {"jid", jid}},
         toView);
}

void ZPServer::updateLiveRoom(const std::string& roomId, const std::string& nickName, const std::string& name,
                              const std::string& notice, const ToView& toView) {
    call(zpendpoints::kLiveRoomUpdate,
         {{"name", name},
          {"nickName", nickName},
          {"roomId", roomId},
          {"notice", notice}},
         toView);
}

void ZPServer::deleteLiveRoom(const std::string& roomId, const ToView& toView) {
    call(zpendpoints::kLiveRoomDelete, {{"roomId", roomId}}, toView);
}

void ZPServer::liveRoomStatus(int64_t status, const std::string& roomId, const ToView& toView) {
    call(zpendpoints::kLiveRoomStart, {{"roomId", roomId}, {"status", status}}, toView);
}

void ZPServer::enterLiveRoom(const std::string& roomId, const ToView& toView) {
    call(zpendpoints::kLiveRoomEnterInto, {{"roomId", roomId}}, toView);
}

void ZPServer::quitLiveRoom(const std::string& roomId, const ToView& toView) {
    call(zpendpoints::kLiveRoomQuit, {{"roomId", roomId}, {"userId", myId()}}, toView);
}

void ZPServer::liveRoomMembers(const std::string& roomId, const ToView& toView) {
    call(zpendpoints::kLiveRoomMemberList, {{"roomId", roomId}}, toView);
}

void ZPServer::getLiveRoomMember(const std::string& userId, const std::string& liveRoomId,
                                 const ToView& toView) {
    call(zpendpoints::kLiveRoomGetMember, {{"roomId", liveRoomId}, {"userId", userId}}, toView);
}

void ZPServer::liveRoomSetManager(const std::string& userId, const std::string& liveRoomId, int type,
                                  const ToView& toView) {
    call(zpendpoints::kLiveRoomSetmanage,
         {{"roomId", liveRoomId}, {"userId", userId}, {"type", type}}, toView);
}

void ZPServer::liveRoomShutUPMember(const std::string& userId, const std::string& liveRoomId, int64_t state,
                                    const ToView& toView) {
    call(zpendpoints::kLiveRoomShutup,
         {{"roomId", liveRoomId}, {"userId", userId}, {"state", state}}, toView);
}

void ZPServer::liveRoomKickMember(const std::string& userId, const std::string& liveRoomId,
                                  const ToView& toView) {
    call(zpendpoints::kLiveRoomKick, {{"roomId", liveRoomId}, {"userId", userId}}, toView);
}

void ZPServer::liveRoomPraise(const std::string& roomId, const ToView& toView) {
    call(zpendpoints::kLiveRoomPraise, {{"roomId", roomId}}, toView);
}

void ZPServer::liveRoomBarrage(const std::string& text, const std::string& roomId, const ToView& toView) {
    call(zpendpoints::kLiveRoomBarrage, {{"text", text}, {"userId", myId()}, {"roomId", roomId}}, toView);
}

void ZPServer::liveRoomGiftList(const std::string& roomId, const ToView& toView) {
    call(zpendpoints::kLiveRoomGiftlist, {{"pageSize", kGiftPage}, {"roomId", roomId}}, toView);
}

void ZPServer::liveRoomGiveGift(const std::string& roomId, const std::string& anchorUserId,
                                const std::string& giftId, const json& price, int64_t count,
                                const ToView& toView) {
    call(zpendpoints::kLiveRoomGive,
         {{"roomId", roomId},
          {"userId", myId()},
          {"toUserId", anchorUserId},
          {"giftId", giftId},
          {"price", price},
          {"count", count}},
         toView);
}
