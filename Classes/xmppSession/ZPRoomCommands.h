#pragma once

// Room commands applied once, in the session: every group-control notice
// the store posts (zpgroups::kRoomNotification, made by
// QV_ZPMessageObject::doReceiveRoomRemind() for a command the dispatch
// admitted) goes through one table of handlers keyed by the command's type.
// A handler writes the stored room row, the room's members and the room
// pool; then one zpsession::kRoomChangedNotification says what changed. The
// messages tab and the open group chat redraw from that announcement and
// write nothing themselves.

#include "NotificationCenter.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QV_ZPRoomObject;
class QV_ZPRoomObjectDelegate;
class QV_ZPRoomPool;
class QV_ZPRoomRemind;
class QV_ZPUserBaseObj;
class QV_ZPUserObject;
class ZPRowNumber;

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
