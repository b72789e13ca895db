#pragma once

// Live rooms: listing, creating and changing them, the broadcast's start
// and end, viewers and their roles, likes, bullet comments and gifts.
//
// Declared on ZPServer::Live, a handle on the API client:
//     ZPServer::sharedServer().live().<operation>(...);
// defined in ZPServer+Live.cpp.

#include "ZPServerCall.h"

class ZPServer::Live {
public:
    explicit Live(ZPServer& server) : server_(server) {}

    // `status` is sent only when not 0.
    void listLiveRoom(int page, int64_t status, const ToView& toView);
    void liveRoomGetLiveRoom(int64_t userId, const ToView& toView);
    void createLiveRoom(const std::string& userId, const std::string& nickName, const std::string& roomName,
                        const std::string& notice, const std::string& jid, const ToView& toView);
    void updateLiveRoom(const std::string& roomId, const std::string& nickName, const std::string& name,
                        const std::string& notice, const ToView& toView);
    void deleteLiveRoom(const std::string& roomId, const ToView& toView);
    void liveRoomStatus(int64_t status, const std::string& roomId, const ToView& toView);
    void enterLiveRoom(const std::string& roomId, const ToView& toView);
    void quitLiveRoom(const std::string& roomId, const ToView& toView);
    void liveRoomMembers(const std::string& roomId, const ToView& toView);
    // The member operations take the viewer first, the live room second.
    void getLiveRoomMember(const std::string& userId, const std::string& liveRoomId, const ToView& toView);
    void liveRoomSetManager(const std::string& userId, const std::string& liveRoomId, int type,
                            const ToView& toView);
    void liveRoomShutUPMember(const std::string& userId, const std::string& liveRoomId, int64_t state,
                              const ToView& toView);
    void liveRoomKickMember(const std::string& userId, const std::string& liveRoomId, const ToView& toView);
    void liveRoomPraise(const std::string& roomId, const ToView& toView);
    void liveRoomBarrage(const std::string& text, const std::string& roomId, const ToView& toView);
    void liveRoomGiftList(const std::string& roomId, const ToView& toView);
    void liveRoomGiveGift(const std::string& roomId, const std::string& anchorUserId,
                          const std::string& giftId, const nlohmann::json& price, int64_t count,
                          const ToView& toView);

private:
    ZPServer& server_;
};

inline ZPServer::Live ZPServer::live() { return Live(*this); }
