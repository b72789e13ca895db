#pragma once

#include "RunLoop.h"
#include "ZPChatPart.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

class QV_RoomData;
struct ZPRoomChange;

// A group chat's room state while it is open: the room commands the session
// applied (zpsession::kRoomChangedNotification, only for commands its
// dispatch admitted: who may send which kind is decided there and nowhere
// here; the store and the room pool are written there too, this screen only
// redraws), the room's
// replies to the screen ("room/get", "room/getRoom", "room/member/get"),
// the lock of the input bar, and the personal mute check every sending
// action runs first.
//
// The group's mute-all is ZPGroupMuteAll's: the room's talkTime is the
// mute's end, and a run-loop timer unlocks the input when that end passes.
//
// A room reply that names another group than this chat's (a group code read
// inside this chat) does not touch this chat: the group opens (a stored
// group I belong to) or is joined as a shared link is.
//
// Main thread only.
class ZPChatRoomState : public ZPChatPart {
public:
    explicit ZPChatRoomState(QV_ZPChat_QVViewController& screen);
    ~ZPChatRoomState() override;

    // ---- room events
    void onReceiveRoomRemind(const ZPRoomChange& change);

    // ---- the room's replies
    void roomDidLoad(const nlohmann::json& dict);
    void roomStateDidLoad(const nlohmann::json& dict);
    void membershipDidLoad(const nlohmann::json& dict);
    // "room/getRoom" refused: the server's message, nothing stored.
    void roomStateDidFail(const nlohmann::json& reply);
    // Whether a room reply names another group than this chat's.
    bool isAnotherRoom(const nlohmann::json& dict) const;

    // ---- the personal mute check: true (the reason shown) when I may not
    // speak now: muted in person until a later time, or a plain member
    // under the group's mute-all.
    bool showDisableSay();
    // Whether my own mute in the group holds now, and the input's words
    // saying until when.
    bool personallyMuted() const;
    std::string mutedUntilText() const;
    // The same answer without a word (the cells' banned mark).
    bool isMutedNow() const;
    // The message actions' check: true while the group's mute-all holds
    // me, by my stored role in the room (no stored row holds me too).
    bool isNoAllowedOpearitionOnJinYanStatus() const;
    // That check, with its toast when it refuses.
    bool refuseUnderMuteAll();

    // ---- the input bar
    // Locks the input with that label text; the hold-to-talk button too
    // when `holdToTalk`.
    void lockInput(const std::string& label, bool holdToTalk);
    void unlockInput(bool holdToTalk);
    // Out of the group (removed, or the group dissolved) no mute of its
    // holds me: the input says nothing of one.
    void leaveTheGroupsMutes();
    bool isInputLocked() const { return locked_; }
    // My stored role in the room (0 when none is stored).
    int myRole() const;
    // The end of the group's mute-all unlocks the input then (armed while
    // the mute holds me; replaced by every new lock decision).
    void watchMuteAllEnd();

    // The room record of the stored row of that room with its stored
    // members; null without a row.
    static std::shared_ptr<QV_RoomData> storedRoom(const std::string& roomJid);

private:
    // The title "<name>(<count>)".
    void setCountTitle(const std::string& name, long long count);
    void countMembersAndRefetch();
    // The mute-all (or my role) decides the lock: after a change of my role
    // or of the group's mute.
    void applyMuteAll();
    // The member's new role (administrator, or invisible when `invisible`):
    // the room record is read again; my own decides the lock.
    void roleChanged(const ZPRoomChange& change, bool invisible);
    // A room of another group: open it or join it.
    void openOtherRoom(const nlohmann::json& dict);
    void reload();

    bool locked_ = false;
    platform::TimerToken muteAllEnd_;
};
