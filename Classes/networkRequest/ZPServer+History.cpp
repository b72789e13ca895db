// The server's chat archive: the recently changed conversations, the
// history of one conversation, and deleting, recalling and clearing
// messages there. Archive times are milliseconds, the recent list's start
// is seconds.

#include "ZPServer.h"

using json = nlohmann::json;

namespace {
constexpr int kPeerHistoryPage = 10000;
} // namespace

void ZPServer::QV_getLastChatListWithStartTime(const std::optional<double>& startTime, const ToView& toView) {
    call("vornel/getLastChatList",
         {{"startTime", startTime ? finiteValue(*startTime) : json()}, {"access_token", token()}}, toView);
}

std::shared_ptr<QV_ZPConnection> ZPServer::QV_vornelMsgsWithReceiver(const std::string& receiver, int64_t startTime,
                                                                     int64_t endTime, int pageIndex,
                                                                     const ToView& toView) {
    return call("vornel/zin_msgs",
                {{"pageIndex", pageIndex},
                 {"pageSize", kPeerHistoryPage},
                 {"startTime", startTime},
                 {"endTime", endTime},
                 {"receiver", receiver},
                 {"access_token", token()}},
                toView);
}

std::shared_ptr<QV_ZPConnection> ZPServer::QV_vornelMucMsgsWithRoomId(const std::string& roomJid,
                                                                      int64_t startTime, int64_t endTime,
                                                                      int pageIndex, int pageSize,
                                                                      const ToView& toView) {
    return call("vornel/zin_muc_msgs",
                {{"pageIndex", pageIndex},
                 {"pageSize", pageSize},
                 {"startTime", startTime},
                 {"endTime", endTime},
                 {"roomId", roomJid},
                 {"access_token", token()}},
                toView);
}

void ZPServer::QV_vornelDeleteMsgWithMsgId(const std::string& messageId, int type, int deleteType,
                                           const std::optional<std::string>& roomJid, const ToView& toView) {
    call("vornel/deleteMsg",
         {{"messageId", messageId},
          {"type", type},
          {"delete", deleteType},
          {"roomJid", textValue(roomJid)},
          {"access_token", token()}},
         toView);
}

void ZPServer::QV_emptyMsgWithTouserId(const std::optional<std::string>& toUserId, int type,
                                       const ToView& toView) {
    call("vornel/emptyMyMsg", {{"toUserId", textValue(toUserId)}, {"type", type}, {"access_token", token()}},
         toView);
}

void ZPServer::QV_ClearGroupChatHistoryWithRoomId(const std::string& roomId, const ToView& toView) {
    call("vornel/emptyMyMsg", {{"roomId", roomId}, {"type", "3"}, {"access_token", token()}}, toView);
}

void ZPServer::qv_twoWayDelectRoomMsg(const std::string& /*unused*/, const std::string& roomJid,
                                      const ToView& toView) {
    call("/vornel/delectRoomMsg", {{"roomId", roomJid}, {"access_token", token()}}, toView);
}

void ZPServer::QV_DeleteOneLastChatWithToUser(const std::string& jid, const ToView& toView) {
    call("vornel/deleteOneLastChat", {{"jid", jid}, {"access_token", token()}}, toView);
}
