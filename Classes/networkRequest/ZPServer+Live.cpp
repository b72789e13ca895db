// Live rooms: listing, creating and changing them, the broadcast's start
// and end, viewers and their roles, likes, bullet comments and gifts.

#include "ZPServer.h"

using json = nlohmann::json;

namespace {
constexpr int kLiveRoomPage = 12;
constexpr int kGiftPage = 50;
} // namespace

void ZPServer::listLiveRoom(int page, int64_t status, const ToView& toView) {
    call("liveRoom/list", {{"status", status != 0 ? json(status) : json()}, {"access_token", token()}},
         toView, "?pageSize=" + std::to_string(kLiveRoomPage) + "&pageIndex=" + std::to_string(page));
}

void ZPServer::liveRoomGetLiveRoom(int64_t userId, const ToView& toView) {
    call("/liveRoom/getLiveRoom", {{"userId", userId}, {"access_token", token()}}, toView);
}

void ZPServer::createLiveRoom(const std::string& userId, const std::string& nickName,
                              const std::string& roomName, const std::string& notice, const std::string& jid,
                              const ToView& toView) {
    call("liveRoom/create",
         {{"name", roomName},
          {"nickName", nickName},
          {"userId", userId},
          {"notice", notice},
          {"jid", jid},
          {"access_token", token()}},
         toView);
}

void ZPServer::updateLiveRoom(const std::string& roomId, const std::string& nickName, const std::string& name,
                              const std::string& notice, const ToView& toView) {
    call("liveRoom/update",
         {{"name", name},
          {"nickName", nickName},
          {"roomId", roomId},
          {"notice", notice},
          {"access_token", token()}},
         toView);
}

void ZPServer::deleteLiveRoom(const std::string& roomId, const ToView& toView) {
    call("liveRoom/delete", {{"roomId", roomId}, {"access_token", token()}}, toView);
}

void ZPServer::liveRoomStatus(int64_t status, const std::string& roomId, const ToView& toView) {
    call("liveRoom/start", {{"roomId", roomId}, {"status", status}, {"access_token", token()}}, toView);
}

void ZPServer::enterLiveRoom(const std::string& roomId, const ToView& toView) {
    call("liveRoom/enterInto", {{"roomId", roomId}, {"access_token", token()}}, toView);
}

void ZPServer::quitLiveRoom(const std::string& roomId, const ToView& toView) {
    call("liveRoom/quit", {{"roomId", roomId}, {"userId", myId()}, {"access_token", token()}}, toView);
}

void ZPServer::liveRoomMembers(const std::string& roomId, const ToView& toView) {
    call("liveRoom/memberList", {{"roomId", roomId}, {"access_token", token()}}, toView);
}

void ZPServer::getLiveRoomMember(const std::string& userId, const std::string& liveRoomId,
                                 const ToView& toView) {
    call("liveRoom/get/member", {{"roomId", liveRoomId}, {"userId", userId}, {"access_token", token()}},
         toView);
}

void ZPServer::liveRoomSetManager(const std::string& userId, const std::string& liveRoomId, int type,
                                  const ToView& toView) {
    call("liveRoom/setmanage",
         {{"roomId", liveRoomId}, {"userId", userId}, {"type", type}, {"access_token", token()}}, toView);
}

void ZPServer::liveRoomShutUPMember(const std::string& userId, const std::string& liveRoomId, int64_t state,
                                    const ToView& toView) {
    call("liveRoom/shutup",
         {{"roomId", liveRoomId}, {"userId", userId}, {"state", state}, {"access_token", token()}}, toView);
}

void ZPServer::liveRoomKickMember(const std::string& userId, const std::string& liveRoomId,
                                  const ToView& toView) {
    call("liveRoom/kick", {{"roomId", liveRoomId}, {"userId", userId}, {"access_token", token()}}, toView);
}

void ZPServer::liveRoomPraise(const std::string& roomId, const ToView& toView) {
    call("liveRoom/praise", {{"roomId", roomId}, {"access_token", token()}}, toView);
}

void ZPServer::liveRoomBarrage(const std::string& text, const std::string& roomId, const ToView& toView) {
    call("liveRoom/barrage",
         {{"text", text}, {"userId", myId()}, {"roomId", roomId}, {"access_token", token()}}, toView);
}

void ZPServer::liveRoomGiftList(const std::string& roomId, const ToView& toView) {
    call("liveRoom/giftlist", {{"pageSize", kGiftPage}, {"roomId", roomId}, {"access_token", token()}},
         toView);
}

void ZPServer::liveRoomGiveGift(const std::string& roomId, const std::string& anchorUserId,
                                const std::string& giftId, const json& price, int64_t count,
                                const ToView& toView) {
    call("liveRoom/give",
         {{"roomId", roomId},
          {"userId", myId()},
          {"toUserId", anchorUserId},
          {"giftId", giftId},
          {"price", price},
          {"count", count},
          {"access_token", token()}},
         toView);
}
