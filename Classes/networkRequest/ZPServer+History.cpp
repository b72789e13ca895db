// The server's chat archive: the recently changed conversations, the
// history of one conversation, and deleting, recalling and clearing
// messages there. Archive times are milliseconds, the recent list's start
// is seconds.

#include "ZPServer+History.h"

#include "ZPEndpoints.h"
#include "ZPServer.h"

using json = nlohmann::json;

namespace {
// Reads and clears the server's chat archive, one request per operation. The two history readers
// hand back the connection that server_.call returns, while the others discard it and leave toView
// as the only link to the reply. Times are passed on in the unit the caller gives, with no
// conversion here, so seconds and milliseconds must not be mixed up between the recent list and
// the histories.
constexpr int kPeerHistoryPage = 10000;
} // namespace

void ZPServer::History::QV_getLastChatListWithStartTime(const std::optional<double>& startTime,
                                                        const ToView& toView) {
    // An absent start and one that is not finite both become null, but a start of 0 is a real
    // value and is sent as 0.
    server_.call(zpendpoints::kVornelGetLastChatList,
                 {{"startTime", startTime ? finiteValue(*startTime) : json()}}, toView);
}

std::shared_ptr<QV_ZPConnection> ZPServer::History::QV_vornelMsgsWithReceiver(const std::string& receiver,
                                                                              int64_t startTime,
                                                                              int64_t endTime, int pageIndex,
                                                                              const ToView& toView) {
    // The page size is fixed at 10000 here, whereas the room history below lets its caller choose.
    return server_.call(zpendpoints::kVornelZinMsgs,
                        {{"pageIndex", pageIndex},
                         {"pageSize", kPeerHistoryPage},
                         {"startTime", startTime},
                         {"endTime", endTime},
                         {"receiver", receiver}},
                        toView);
}

std::shared_ptr<QV_ZPConnection>
ZPServer::History::QV_vornelMucMsgsWithRoomId(const std::string& roomJid, int64_t startTime, int64_t endTime,
                                              int pageIndex, int pageSize, const ToView& toView) {
    // The room's jid travels under the key "roomId", not "roomJid" as in the single-message
    // delete.
    return server_.call(zpendpoints::kVornelZinMucMsgs,
                        {{"pageIndex", pageIndex},
                         {"pageSize", pageSize},
                         {"startTime", startTime},
                         {"endTime", endTime},
                         {"roomId", roomJid}},
                        toView);
}

void ZPServer::History::QV_vornelDeleteMsgWithMsgId(const std::string& messageId, int type, int deleteType,
                                                    const std::optional<std::string>& roomJid,
                                                    const ToView& toView) {
    // deleteType is sent as "delete". An absent roomJid gives null, but an empty one is kept as
    // empty text.
    server_.call(
        zpendpoints::kVornelDeleteMsg,
        {{"messageId", messageId}, {"type", type}, {"delete", deleteType}, {"roomJid", textValue(roomJid)}},
        toView);
}

void ZPServer::History::QV_emptyMsgWithTouserId(const std::optional<std::string>& toUserId, int type,
                                                const ToView& toView) {
    server_.call(zpendpoints::kVornelEmptyMyMsg, {{"toUserId", textValue(toUserId)}, {"type", type}}, toView);
}

void ZPServer::History::QV_ClearGroupChatHistoryWithRoomId(const std::string& roomId, const ToView& toView) {
    // Shares its endpoint with the clearing by user id above; the "roomId" key and the type mark
    // the request as a group one. The type is the text "3" here, while the other operation sends a
    // number.
    server_.call(zpendpoints::kVornelEmptyMyMsg, {{"roomId", roomId}, {"type", "3"}}, toView);
}

void ZPServer::History::qv_twoWayDelectRoomMsg(const std::string& /*unused*/, const std::string& roomJid,
                                               const ToView& toView) {
    server_.call(zpendpoints::kVornelDelectRoomMsg, {{"roomId", roomJid}}, toView);
}

void ZPServer::History::QV_DeleteOneLastChatWithToUser(const std::string& jid, const ToView& toView) {
    server_.call(zpendpoints::kVornelDeleteOneLastChat, {{"jid", jid}}, toView);
}
