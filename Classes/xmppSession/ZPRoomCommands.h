#pragma once

// Room commands applied once, in the session: every group-control notice
// the store posts (zpgroups::kRoomNotification, made by
// QV_ZPMessageObject::doReceiveRoomRemind() for a command the dispatch
// admitted) goes through one table of handlers keyed by the command's type.
// A handler writes the stored room row, the room's members and the room
// pool; then one zpsession::kRoomChangedNotification says what changed. The
// screens (the messages tab, the open group chat, the group page and list,
// the live room and its anchor) redraw from that announcement; no screen
// observes the store's notice. What a screen has the room's store write
// for it (a reply's members, a member gone, an administrator chosen) is
// written by the class operations below.

#include "NotificationCenter.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QV_RoomData;
class QV_ZPRoomObject;
class QV_ZPRoomObjectDelegate;
class QV_ZPRoomPool;
class QV_ZPRoomRemind;
class QV_ZPUserBaseObj;
class QV_ZPUserObject;
class ZPRowNumber;
class memberData;

// What one room command changed, posted after it was applied. A command
// without a handler of its own (a notice, a member's mute) changes nothing
// here and is announced all the same.
struct ZPRoomChange {
    // The command as it came, and its room and type.
    std::shared_ptr<QV_ZPRoomRemind> remind;
    std::string roomJid;
    int type = 0;
    // The stored room row took this new name.
    std::optional<std::string> name;
    // The room's group status the command set (0 member, 1 no longer a
    // member, 2 dissolved).
    std::optional<int> groupStatus;
    // The room's row was deleted from the store (the room I dissolved).
    bool rowDeleted = false;
    // I was added to a room the pool did not hold: its row is stored and the
    // room joined.
    bool roomAdded = false;
    // The room's member table was written.
    bool members = false;
    // A value of the room's row (a switch, the group's mute) now `value`.
    ZPRowNumber QV_ZPUserBaseObj::*field = nullptr;
    std::int64_t value = 0;
    // The role the member concerned holds now; none when no such member is
    // stored.
    std::optional<int> memberRole;
    // The room is disabled by the service (true) or usable again.
    std::optional<bool> disabled;
};

// The session's applier of room commands: it observes the store's
// group-control notices for its whole life. Main thread only.
class ZPRoomCommands {
public:
    explicit ZPRoomCommands(QV_ZPRoomPool& pool);
    ~ZPRoomCommands();
    ZPRoomCommands(const ZPRoomCommands&) = delete;
    ZPRoomCommands& operator=(const ZPRoomCommands&) = delete;

    // Applies the command to the store and the pool and announces the
    // change; a notice without a type or a room does nothing.
    void apply(const std::shared_ptr<QV_ZPRoomRemind>& remind);

    // A member-joined command (kTypeRoomMemberJoined) I sent: the room is entered on the server (joined again when
    // the pool holds it already), reporting its join here.
    void joinAsked(const std::shared_ptr<QV_ZPRoomRemind>& remind, const std::string& title);
    // The join of a room I added myself to (such a command I sent) has completed:
    // the room's row is stored from that command unless one exists. The
    // room's earlier delegate hears of the join first.
    void roomJoined(QV_ZPRoomObject& room);

    // ---- the room writes the screens ask for
    // A room reply ("room/get") that lists members refills the member table
    // of `roomId` as one unit of store work: the stored rows go and `room`
    // reads the reply, which stores its members. When the unit cannot be
    // committed the table stays as it was (logged).
    static void refillMembers(QV_RoomData& room, const nlohmann::json& dict, const std::optional<std::string>& roomId);
    // A member gone from a room a screen holds (a kTypeRoomMemberLeft naming
    // someone else): every entry of that user leaves `room` and its row the
    // room's member table.
    static void removeMember(QV_RoomData& room, std::int64_t userId);
    // The server accepted the owner's choice: the member is an administrator
    // now (zpmember::kAdmin) or a plain member again (kMember). The member's
    // row (in `room`'s table when it names none) and `room`'s entry of him
    // take the role; false when the row could not be written (logged).
    static bool setAdministrator(QV_RoomData& room, memberData& member, bool administrator);

private:
    class JoinDelegate;

    QV_ZPRoomPool& pool_;
    platform::ObserverToken observer_;
    std::shared_ptr<JoinDelegate> joinDelegate_;
    // The member-joined commands I sent by room JID, each read again when
    // the join it asked for completes.
    std::map<std::string, std::shared_ptr<QV_ZPRoomRemind>> joinReminds_;
    // The delegate each room had before the join asked it to report here.
    std::map<std::string, std::weak_ptr<QV_ZPRoomObjectDelegate>> earlierDelegates_;
};
