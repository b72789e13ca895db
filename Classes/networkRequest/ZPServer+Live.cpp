// Live rooms: listing, creating and changing them, the broadcast's start
// and end, viewers and their roles, likes, bullet comments and gifts.

#include "ZPServer+Live.h"

#include "ZPEndpoints.h"
#include "ZPServer.h"

using json = nlohmann::json;

namespace {
// Sends each live room action, from listing and creating rooms to roles, comments and gifts, as
// one request through server_.call. Rooms are named by roomId, and the acting user is found in two
// ways: leaving, commenting and giving a gift use server_.myId(), while the other operations that
// send a userId take it from the caller. No room state is held here, so a caller has to keep the
// room id and enter or leave in the right order itself.
constexpr int kLiveRoomPage = 12;
constexpr int kGiftPage = 50;
} // namespace

void ZPServer::Live::listLiveRoom(int page, int64_t status, const ToView& toView) {
    // A status of 0 means no status filter and becomes null; any other value, negative ones
    // included, is sent. The page goes in the query: page 1 gives "?pageSize=12&pageIndex=1".
    server_.call(zpendpoints::kLiveRoomList, {{"status", status != 0 ? json(status) : json()}}, toView,
                 "?pageSize=" + std::to_string(kLiveRoomPage) + "&pageIndex=" + std::to_string(page));
}

void ZPServer::Live::liveRoomGetLiveRoom(int64_t userId, const ToView& toView) {
    server_.call(zpendpoints::kLiveRoomGetLiveRoom, {{"userId", userId}}, toView);
}

// Five strings in a row, so swapped arguments still compile. roomName is sent as "name", and the
// order of the form's entries differs from that of the parameters.
void ZPServer::Live::createLiveRoom(const std::string& userId, const std::string& nickName,
                                    const std::string& roomName, const std::string& notice,
                                    const std::string& jid, const ToView& toView) {
    server_.call(
        zpendpoints::kLiveRoomCreate,
        {{"name", roomName}, {"nickName", nickName}, {"userId", userId}, {"notice", notice}, {"jid", jid}},
        toView);
}

// Here the room id comes first and the nickname before the room name. All four texts are sent as
// given, so an empty one goes out as empty text and is not left out.
void ZPServer::Live::updateLiveRoom(const std::string& roomId, const std::string& nickName,
                                    const std::string& name, const std::string& notice,
                                    const ToView& toView) {
    server_.call(zpendpoints::kLiveRoomUpdate,
                 {{"name", name}, {"nickName", nickName}, {"roomId", roomId}, {"notice", notice}}, toView);
}

void ZPServer::Live::deleteLiveRoom(const std::string& roomId, const ToView& toView) {
    server_.call(zpendpoints::kLiveRoomDelete, {{"roomId", roomId}}, toView);
}

// One endpoint carries the status whatever its value, so the caller's number alone decides which
// change is requested.
void ZPServer::Live::liveRoomStatus(int64_t status, const std::string& roomId, const ToView& toView) {
    server_.call(zpendpoints::kLiveRoomStart, {{"roomId", roomId}, {"status", status}}, toView);
}

void ZPServer::Live::enterLiveRoom(const std::string& roomId, const ToView& toView) {
    server_.call(zpendpoints::kLiveRoomEnterInto, {{"roomId", roomId}}, toView);
}

void ZPServer::Live::quitLiveRoom(const std::string& roomId, const ToView& toView) {
    // myId() is null when no user is set or the id is empty; the request is still made then.
    server_.call(zpendpoints::kLiveRoomQuit, {{"roomId", roomId}, {"userId", server_.myId()}}, toView);
}

void ZPServer::Live::liveRoomMembers(const std::string& roomId, const ToView& toView) {
    server_.call(zpendpoints::kLiveRoomMemberList, {{"roomId", roomId}}, toView);
}

// The user id comes before the room id in this and the three operations after it, the reverse of
// the form's order. Both are strings, so the compiler will not notice a mix-up.
void ZPServer::Live::getLiveRoomMember(const std::string& userId, const std::string& liveRoomId,
                                       const ToView& toView) {
    server_.call(zpendpoints::kLiveRoomGetMember, {{"roomId", liveRoomId}, {"userId", userId}}, toView);
}

void ZPServer::Live::liveRoomSetManager(const std::string& userId, const std::string& liveRoomId, int type,
                                        const ToView& toView) {
    server_.call(zpendpoints::kLiveRoomSetmanage,
                 {{"roomId", liveRoomId}, {"userId", userId}, {"type", type}}, toView);
}

// state is forwarded as a plain number without any check of its range or meaning.
void ZPServer::Live::liveRoomShutUPMember(const std::string& userId, const std::string& liveRoomId,
                                          int64_t state, const ToView& toView) {
    server_.call(zpendpoints::kLiveRoomShutup, {{"roomId", liveRoomId}, {"userId", userId}, {"state", state}},
                 toView);
}

void ZPServer::Live::liveRoomKickMember(const std::string& userId, const std::string& liveRoomId,
                                        const ToView& toView) {
    server_.call(zpendpoints::kLiveRoomKick, {{"roomId", liveRoomId}, {"userId", userId}}, toView);
}

void ZPServer::Live::liveRoomPraise(const std::string& roomId, const ToView& toView) {
    server_.call(zpendpoints::kLiveRoomPraise, {{"roomId", roomId}}, toView);
}

// The comment's text goes out unaltered, and an empty one is not held back. The sender is always
// the client's own user, so there is no parameter for it.
void ZPServer::Live::liveRoomBarrage(const std::string& text, const std::string& roomId,
                                     const ToView& toView) {
    server_.call(zpendpoints::kLiveRoomBarrage,
                 {{"text", text}, {"userId", server_.myId()}, {"roomId", roomId}}, toView);
}

void ZPServer::Live::liveRoomGiftList(const std::string& roomId, const ToView& toView) {
    // Only a page size is sent, with no page index, so this operation has no way to ask for
    // entries beyond the first 50.
    server_.call(zpendpoints::kLiveRoomGiftlist, {{"pageSize", kGiftPage}, {"roomId", roomId}}, toView);
}

// price is a JSON value and keeps the type the caller has, number or text, so it reaches the form
// without conversion. It is not multiplied by count: a price of 5 and a count of 3 are sent as 5
// and 3. The giver is the client's own user, the receiver is anchorUserId.
void ZPServer::Live::liveRoomGiveGift(const std::string& roomId, const std::string& anchorUserId,
                                      const std::string& giftId, const json& price, int64_t count,
                                      const ToView& toView) {
    server_.call(zpendpoints::kLiveRoomGive,
                 {{"roomId", roomId},
                  {"userId", server_.myId()},
                  {"toUserId", anchorUserId},
                  {"giftId", giftId},
                  {"price", price},
                  {"count", count}},
                 toView);
}
