#pragma once

#include "QV_ZPRoomObject.h"
#include "RunLoop.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QV_RoomData;
class QV_ZPUserObject;

// One new group on its way, for the friend picker and the create-group
// form: a fresh room JID on the group's record, the chat room created
// through the session's room pool and, once the chat server reports it
// created, "room/add" with the record's name, description and switches
// (and the first members' ids as "text" when given). When "room/add" is
// refused, or its connection fails, the chat room is destroyed and leaves
// the pool, so that another try starts clean under a new JID. The reply's
// "id" becomes the record's server id before `added` runs.
//
// The caller owns the creation (a shared_ptr, kept until it ends); gone,
// it hears nothing more. Main thread only.
class ZPGroupCreation final : public QV_ZPRoomObjectDelegate,
                              public std::enable_shared_from_this<ZPGroupCreation> {
public:
    // Seconds after which the caller's wait ends when the chat room has
    // not been reported created.
    static constexpr double kCreateTimeout = 30;

    struct Request {
        std::shared_ptr<QV_RoomData> room;
        // Member ids for "text"; empty: "room/add" without members.
        std::vector<std::string> userIds;
        bool isPublic = false;
        int category = 0;
        // A refused connection shows the network message.
        bool showNetworkError = true;
    };
    struct Callbacks {
        // The server took the room (the reply's object).
        std::function<void(const nlohmann::json& reply)> added;
        // "room/add" was refused or did not get through; the chat room is
        // gone.
        std::function<void()> failed;
        // kCreateTimeout passed without the chat room.
        std::function<void()> timedOut;
    };

    // A new room JID: a random UUID without its "-", in lower case.
    static std::string newRoomJid();

    // A new group's switches: read receipts off, verification off, the
    // member list shown, cards, invitations, uploads, conferences and
    // lectures allowed.
    static void setNewGroupSwitches(QV_RoomData& room);

    // Sets the record's JID and starts; nullptr when the pool made no chat
    // room (no record, an unusable JID).
    static std::shared_ptr<ZPGroupCreation> start(Request request, Callbacks callbacks);

    // The group's conversation row as a new group stores it: the record's
    // name, JID, description, server id and switches, "ZP_WelcomeGroupChat"
    // as its last message, me as creator, and the category when given.
    static std::shared_ptr<QV_ZPUserObject> insertRoom(const QV_RoomData& room, std::optional<int> category);

    const std::shared_ptr<QV_ZPRoomObject>& chatRoom() const { return chatRoom_; }
    const Request& request() const { return request_; }

    void roomDidCreate(QV_ZPRoomObject& room) override;

private:
    ZPGroupCreation(Request request, Callbacks callbacks)
        : request_(std::move(request)), callbacks_(std::move(callbacks)) {}
    void addRoom();
    void dropChatRoom();

    Request request_;
    Callbacks callbacks_;
    std::shared_ptr<QV_ZPRoomObject> chatRoom_;
    platform::TimerToken timeout_;
    bool asked_ = false;
};
