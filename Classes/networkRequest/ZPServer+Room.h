/*
 * Declares the handle through which the client's room requests are made. It keeps nothing but a
 * reference to the ZPServer, so it is cheap to create for a single call and holds no state between
 * calls. ZPServer::rooms() builds it and returns it by value; the chosen method then takes the
 * room's id or object, the values of the operation and, as its last argument, the ToView. None of
 * the operations returns a value, so a caller cannot tell from the call itself whether a request
 * went out, and some do nothing on empty input.
 */
#pragma once

// Group rooms on the server: the room and its settings, members and roles,
// shared files, announcements, face-to-face rooms and the group sign-in.
//
// Declared on ZPServer::Rooms, a handle on the API client:
//     ZPServer::sharedServer().rooms().<operation>(...);
// defined in ZPServer+Room.cpp.

#include "ZPServerCall.h"

// The names alone are enough here, because the methods take these types only by reference or
// shared_ptr. Code that reads their fields must include the full definitions itself.
class QV_RoomData;
class memberData;

class ZPServer::Rooms {
public:
    // Explicit, so that a ZPServer is not turned into a handle by accident. The server is not
    // owned and must outlive the handle.
    explicit Rooms(ZPServer& server) : server_(server) {}

    // The two flags are neighbouring bools, so swapping them still compiles; keep the order
    // public, then verify.
    void addRoomIsPublicIsNeedVerifyCategoryToView(const QV_RoomData& room, bool isPublic, bool isNeedVerify,
                                                   int category, const ToView& toView);
    // `userArray`: the member ids (texts or numbers); nothing happens when
    // it is empty.
    void addRoomUserArrayIsPublicIsNeedVerifyCategoryToView(const QV_RoomData& room,
                                                            const nlohmann::json& userArray, bool isPublic,
                                                            bool isNeedVerify, int category,
                                                            const ToView& toView);
    void delRoom(const std::string& roomId, const ToView& toView);
    void getRoom(const std::string& roomId, const ToView& toView);
    void QV_roomGetRoom(const std::string& roomId, const ToView& toView);
    // The `key` field goes only with a value.
    void updateRoom(const QV_RoomData& room, const std::string& key, const nlohmann::json& value,
                    const ToView& toView);
    // The value is a bool here, while updateRoom takes a json value: a number such as 2 passed
    // here arrives as true.
    void updateRoomShowRead(const QV_RoomData& room, const std::string& key, bool value,
                            const ToView& toView);
    void QV_updateRoomDescWithRoom(const QV_RoomData& room, const ToView& toView);
    void QV_updateRoomMaxUserSizeWithRoom(const QV_RoomData& room, const ToView& toView);
    void QV_updateRoomNotifyWithRoom(const QV_RoomData& room, const ToView& toView);
    void QV_roomDeleteNoticeWithRoomId(const std::string& roomId, const std::string& noticeId,
                                       const ToView& toView);
    // The name is optional, so a caller can tell no name at all (nullopt) from an empty text.
    void listRoom(int page, const std::optional<std::string>& roomName, const ToView& toView);
    void QV_listHisRoomWithPage(int page, int pageSize, const ToView& toView);
    // The member is a number here and in QV_delRoomMemberWithRoomId, but a text in the add, admin
    // and transfer calls. A caller holding the text "10005" has to convert it first.
    void QV_getRoomMemberWithRoomId(const std::string& roomId, int64_t userId, const ToView& toView);
    void QV_delRoomMemberWithRoomId(const std::string& roomId, int64_t userId, const ToView& toView);
    void qv_deleteMembersWithRoomId(const std::string& roomId, const std::vector<std::string>& userIds,
                                    const ToView& toView);
    void QV_addRoomMemberWithRoomIdUserIdNickNameToView(const std::string& roomId, const std::string& userId,
                                                        const std::string& nickName, const ToView& toView);
    // Nothing happens when `userArray` is empty.
    void QV_addRoomMemberWithRoomIdUserArrayToView(const std::string& roomId, const nlohmann::json& userArray,
                                                   const ToView& toView);
    // The owner's name for the member when there is one, else its nickname;
    // nothing happens without a member.
    void QV_setRoomMemberWithRoomId(const std::string& roomId, const std::shared_ptr<memberData>& member,
                                    const ToView& toView);
    // Takes the member by reference, so there must be one; QV_setRoomMemberWithRoomId takes a
    // shared_ptr and accepts null.
    void QV_setDisableSayWithRoomId(const std::string& roomId, const memberData& member,
                                    const ToView& toView);
    void QV_setRoomAdminWithRoomId(const std::string& roomId, const std::string& userId, int type,
                                   const ToView& toView);
    void QV_setRoomInvisibleGuardianWithRoomId(const std::string& roomId, const std::string& userId, int type,
                                               const ToView& toView);
    void QV_roomTransferWithRoomId(const std::string& roomId, const std::string& toUserId,
                                   const ToView& toView);
    void QV_roomMemberSetOfflineNoPushMsgWithRoomId(const std::string& roomId, const std::string& userId,
                                                    int offlineNoPushMsg, const ToView& toView);
    // There is no page number or page size to pass: the only position the caller can give is the
    // join time.
    void QV_roomMemberGetMemberListByPageWithRoomId(const std::string& roomId, int64_t joinTime,
                                                    const ToView& toView);
    // The size has 64 bits, so a file of more than 2,147,483,647 bytes still fits, which a 32-bit
    // int could not hold.
    void QV_roomShareAddRoomId(const std::string& roomId, const std::string& url, const std::string& fileName,
                               int64_t size, int type, const ToView& toView);
    // Always 12 a page, whatever `pageSize` says.
    void QV_roomShareListRoomIdWithRoomId(const std::string& roomId, const std::optional<std::string>& userId,
                                          int pageSize, int pageIndex, const ToView& toView);
    void QV_roomShareDeleteRoomIdWithRoomId(const std::string& roomId, const std::string& shareId,
                                            const ToView& toView);
    void QV_roomLocationQueryWithIsQuery(int isQuery, const std::string& password, const ToView& toView);
    void QV_roomLocationJoinWithJid(const std::string& jid, const ToView& toView);
    void QV_roomLocationExitWithJid(const std::string& jid, const ToView& toView);
    void requestSignInDetailsWithRoomId(const std::string& roomId, const ToView& toView);
    void requestSignInRightNowWithRoomId(const std::string& roomId, const std::string& nickName,
                                         const ToView& toView);
    void requestSignInDateWithRoomId(const std::string& roomId, const std::string& monthStr,
                                     const ToView& toView);
    void requestSignInDetailsListWithRoomId(const std::string& roomId, const ToView& toView);
    // Takes one finished text instead of separate values, so the caller has to put it together
    // beforehand.
    void requestExchangeGiftWithData(const std::string& requestData, const ToView& toView);
    void roomSignInGroupWithUserId(const std::vector<std::string>& userIds, const std::string& fraction,
                                   const std::string& roomId, const std::string& type, const ToView& toView);

private:
    // A reference cannot be pointed at another server, so a handle can be copied but not assigned
    // to.
    ZPServer& server_;
};

// Stands after the class because Rooms must be a complete type before it can be returned by value.
// As an inline function it may be included by several source files without a duplicate definition.
inline ZPServer::Rooms ZPServer::rooms() { return Rooms(*this); }
