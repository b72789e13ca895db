#pragma once

// The server's chat archive: the recently changed conversations, the
// history of one conversation, and deleting, recalling and clearing
// messages there. Archive times are milliseconds, the recent list's start
// is seconds.
//
// Declared on ZPServer::History, a handle on the API client:
//     ZPServer::sharedServer().history().<operation>(...);
// defined in ZPServer+History.cpp.

#include "ZPServerCall.h"

class ZPServer::History {
public:
    explicit History(ZPServer& server) : server_(server) {}

    void QV_getLastChatListWithStartTime(const std::optional<double>& startTime, const ToView& toView);
    // Both return the request, so a caller can tell its replies apart.
    std::shared_ptr<QV_ZPConnection> QV_vornelMsgsWithReceiver(const std::string& receiver, int64_t startTime,
                                                               int64_t endTime, int pageIndex,
                                                               const ToView& toView);
    std::shared_ptr<QV_ZPConnection> QV_vornelMucMsgsWithRoomId(const std::string& roomJid, int64_t startTime,
                                                                int64_t endTime, int pageIndex, int pageSize,
                                                                const ToView& toView);
    void QV_vornelDeleteMsgWithMsgId(const std::string& messageId, int type, int deleteType,
                                     const std::optional<std::string>& roomJid, const ToView& toView);
    void QV_emptyMsgWithTouserId(const std::optional<std::string>& toUserId, int type, const ToView& toView);
    void QV_ClearGroupChatHistoryWithRoomId(const std::string& roomId, const ToView& toView);
    // The first argument is not sent.
    void qv_twoWayDelectRoomMsg(const std::string& unused, const std::string& roomJid, const ToView& toView);
    void QV_DeleteOneLastChatWithToUser(const std::string& jid, const ToView& toView);

private:
    ZPServer& server_;
};

inline ZPServer::History ZPServer::history() { return History(*this); }
