// The room events of an open group chat and the room's replies, one case
// each, then the lock of the input bar. Which sender may send which event
// was decided by the session's dispatch before the event was posted.

#include "ZPChatRoomState.h"

#include "Button.h"
#include "AppDelegateHooks.h"
#include "TapGestureRecognizer.h"
#include "Clock.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_RoomData.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPUserObject.h"
#include "TextView.h"
#include "TimeUtil.h"
#include "UserDefaults.h"
#include "ZPChatComposer.h"
#include "ZPConversationNotifications.h"
#include "ZPGroupMuteAll.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "ZPRoomCommands.h"
#include "ZPServer+Room.h"
#include "ZPSettingsKeys.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace {

// Group states of the screen and of the room's row.
constexpr int kZPChatRoomRemoved = 1;
constexpr int kZPChatRoomEnded = 2;
// How long after a mute's end its timer looks again.
constexpr double kZPChatRoomPastTheEnd = 0.001;

std::string zpChatRoomText(const nlohmann::json& dict, const char* key) { return ZPTextOrEmpty(ZPEntry(dict, key)); }

bool zpChatRoomHas(const nlohmann::json& dict, const char* key) { return ZPEntry(dict, key) != nullptr; }

// Null without a lookup when the room or the user is not named. A member that is found is stamped
// with the room it was looked up in.
std::shared_ptr<memberData> zpChatRoomMember(const std::optional<std::string>& roomId, const std::string& userId) {
    if (!roomId || roomId->empty() || userId.empty()) return nullptr;
    memberData lookup;
    lookup.roomId = roomId;
    auto member = lookup.getCardNameById(userId);
    if (member) member->roomId = roomId;
    return member;
}

// The member objects of a reply's list, of this room.
void zpChatRoomAddMembers(memberData::MemberList& into, const nlohmann::json& list,
                          const std::optional<std::string>& roomId) {
    // A reply without the list adds nothing, and an entry that is not an object is skipped without
    // losing the others.
    if (!list.is_array()) return;
    for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        auto member = std::make_shared<memberData>();
        member->QV_getDataFromDict(entry);
        member->roomId = roomId;
        into.push_back(std::move(member));
    }
}

} // namespace

ZPChatRoomState::ZPChatRoomState(QV_ZPChat_QVViewController& owner) : ZPChatPart(owner) {}

ZPChatRoomState::~ZPChatRoomState() = default;

std::shared_ptr<QV_RoomData> ZPChatRoomState::storedRoom(const std::string& roomJid) {
    auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(roomJid);
    if (!row) return nullptr;
    auto room = std::make_shared<QV_RoomData>();
    // The row's dictionary fills the record first; the two ids are then set from the row itself,
    // so they win over whatever the dictionary gave. A room's row is found by its jid, which is
    // the row's userId.
    room->QV_getDataFromDict(row->toDictionary());
    room->roomJid = row->userId;
    room->roomId = row->roomId;
    if (row->roomId) room->setMembers(memberData::fetchAllMembers(*row->roomId).value_or(memberData::MemberList{}));
    return room;
}

int ZPChatRoomState::myRole() const {
    // The id in the room record goes first; the screen's own roomId serves until a record with an
    // id is there.
    std::optional<std::string> roomId = state.room && state.room->roomId ? state.room->roomId : state.roomId;
    auto mine = zpChatRoomMember(roomId, ZPXMPP::myUserId());
    return mine ? mine->role : 0;
}

void ZPChatRoomState::setCountTitle(const std::string& name, long long count) {
    // Out of the group (removed, or the group dissolved) I count nobody.
    const int64_t status = ZPInteger(state.groupStatus);
    if (status == kZPChatRoomRemoved || status == kZPChatRoomEnded) {
        screen.setTitle(name);
        return;
    }
    // The longest 64-bit count takes 20 characters with its sign; with two brackets and the end
    // mark that is 23, so it fits. A name "Team" with 12 members becomes "Team(12)".
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "(%lld)", count);
    screen.setTitle(name + suffix);
}

void ZPChatRoomState::reload() { screen.refresh(nullptr, false); }

// ---- the input bar ------------------------------------------------------------------------------

void ZPChatRoomState::lockInput(const std::string& label, bool holdToTalk) {
    auto& composer = screen.composer();
    // The flag lets leaveTheGroupsMutes() tell whether there is a lock to undo. The timer is left
    // alone here: one armed earlier still fires, but it only makes applyMuteAll() decide again
    // from the state of that moment.
    locked_ = true;
    if (composer.talkTimeLabel) {
        composer.talkTimeLabel->setText(label);
        composer.talkTimeLabel->setHidden(false);
    }
    if (composer.messageText) {
        composer.messageText->resignFirstResponder();
        // A draft not yet sent is dropped by the lock, and unlockInput() does not bring it back.
        composer.messageText->setText(std::string());
        composer.messageText->setEditable(false);
        // It still takes a tap, which says why it is locked.
        composer.messageText->setUserInteractionEnabled(true);
    }
    // This recognizer is enabled only along with the lock; unlockInput() turns it off again.
    if (composer.lockedTap) composer.lockedTap->setEnabled(true);
    for (const auto& key : {composer.shareMoreBtn, composer.recordBtnLeft, composer.btnFace})
        if (key) key->setEnabled(false);
    // With `holdToTalk` false the button keeps the state it had, rather than being enabled.
    if (holdToTalk && composer.recordBtn) composer.recordBtn->setEnabled(false);
}

void ZPChatRoomState::unlockInput(bool holdToTalk) {
    auto& composer = screen.composer();
    locked_ = false;
    // Once the bar is open there is no end of a mute left to wait for, so the timer's token is
    // dropped.
    muteAllEnd_.reset();
    if (composer.talkTimeLabel) composer.talkTimeLabel->setHidden(true);
    if (composer.messageText) {
        composer.messageText->setEditable(true);
        composer.messageText->setUserInteractionEnabled(true);
    }
    if (composer.lockedTap) composer.lockedTap->setEnabled(false);
    for (const auto& key : {composer.shareMoreBtn, composer.recordBtnLeft, composer.btnFace})
        if (key) key->setEnabled(true);
    if (holdToTalk && composer.recordBtn) composer.recordBtn->setEnabled(true);
}

void ZPChatRoomState::leaveTheGroupsMutes() {
    // Zero lies far before the present, so personallyMuted() answers false from here on, and a
    // later applyMuteAll() cannot lock the bar again for the old mute.
    state.personalBannedTime = 0;
    if (locked_) unlockInput(true);
}

void ZPChatRoomState::watchMuteAllEnd() {
    const auto& person = screen.chatPerson();
    const double left = person ? ZPGroupMuteAll::secondsLeft(ZPJsonOf(person->talkTime)) : 0;
    // Without a chat row the time left counts as 0. In that case, after the end, or for an
    // administrator, an earlier timer is dropped and none is armed.
    if (left <= 0 || state.isAdmin) {
        muteAllEnd_.reset();
        return;
    }
    // The timer holds the screen weakly: it neither keeps a closed chat alive nor touches one that
    // is gone. The cast back is valid because the pointer was taken from this very screen.
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    muteAllEnd_ = platform::RunLoop::main().postAfter(left, [weak] {
        auto self = weak.lock();
        if (!self) return;
        ZPLOG_INFO("chat: the group's mute-all has ended");
        // The timer does not unlock by itself. The mute may have been prolonged meanwhile, or my
        // own mute may still run, so the whole decision is made again.
        static_cast<QV_ZPChat_QVViewController&>(*self).roomState().applyMuteAll();
    });
}

// The first reason that holds decides the lock: the invisible role, then my own mute, then the
// group's mute-all; with none of them the bar opens. The role is read from the stored members and
// the rest from the screen's state, so both must be up to date before this is called.
void ZPChatRoomState::applyMuteAll() {
    const auto& person = screen.chatPerson();
    if (myRole() == zpmember::kInvisible && !state.isAdmin) {
        lockInput(localized("ZP_ProhibitToSpeak"), true);
        return;
    }
    if (personallyMuted()) {
        // Locked until my own mute ends (it holds through its last
        // instant), then looked at again.
        lockInput(mutedUntilText(), true);
        std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
        // personallyMuted() still holds at the exact end, so the timer aims just past it. With an
        // end of 1000 and a clock at 990.5 it waits 9.5 + 0.001 = 9.501 seconds. The max() covers
        // a clock that passes the end between the check and this line.
        const double left = std::max(0.0, state.personalBannedTime - platform::wallNow()) + kZPChatRoomPastTheEnd;
        muteAllEnd_ = platform::RunLoop::main().postAfter(left, [weak] {
            auto self = weak.lock();
            if (!self) return;
            ZPLOG_INFO("chat: my mute in the group has ended");
            static_cast<QV_ZPChat_QVViewController&>(*self).roomState().applyMuteAll();
        });
        return;
    }
    if (person && ZPGroupMuteAll::holds(ZPJsonOf(person->talkTime), state.isAdmin)) {
        lockInput(localized("ZP_TotalSilence"), true);
        watchMuteAllEnd();
        return;
    }
    unlockInput(true);
}

// ---- the personal mute check ---------------------------------------------------------------

bool ZPChatRoomState::personallyMuted() const {
    // The end itself still counts as muted: with an end of 1000, the clock at 1000 is muted and at
    // 1000.001 is not. Administrators and one-to-one chats are exempt whatever time is stored.
    return state.isGroup() && !state.isAdmin && platform::wallNow() <= state.personalBannedTime;
}

std::string ZPChatRoomState::mutedUntilText() const {
    std::string text = localized("ZPChatRoom_MutedUntil");
    const std::string until = TimeUtil::formatDate(state.personalBannedTime, "MM-dd HH:mm");
    // Only the first "%@" is replaced; for an end on 14 March at 09:05 it becomes "03-14 09:05". A
    // text without the mark is returned as it is, without the time.
    if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, until);
    return text;
}

bool ZPChatRoomState::isMutedNow() const {
    if (!state.isGroup() || state.isAdmin) return false;
    if (personallyMuted()) return true;
    const auto& person = screen.chatPerson();
    // An administrator has already returned above, so the mute-all is asked about as for a plain
    // member.
    return person && ZPGroupMuteAll::holds(ZPJsonOf(person->talkTime), false);
}

bool ZPChatRoomState::showDisableSay() {
    if (!isMutedNow()) return false;
    // When both mutes hold, my own is the one reported, since it has an end to name. The words are
    // also kept in the state's bannedRemind.
    if (personallyMuted()) {
        state.bannedRemind = TimeUtil::formatDate(state.personalBannedTime, "yyyy-MM-dd HH:mm") +
                             localized("ZPChatVC_GagTime");
    } else {
        state.bannedRemind = localized("ZP_TotalSilence");
    }
    AppDelegateHooks::shared().showAlert(state.bannedRemind);
    screen.hideKeyboard(false);
    return true;
}

bool ZPChatRoomState::isNoAllowedOpearitionOnJinYanStatus() const {
    const auto& person = screen.chatPerson();
    if (!state.isGroup() || !person || !ZPGroupMuteAll::isInForce(ZPJsonOf(person->talkTime))) return false;
    auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(*state.roomJid);
    const std::string me = ZPXMPP::myUserId();
    int role = 0;
    if (row && row->roomId) {
        for (const auto& member : memberData::fetchAllMembers(*row->roomId).value_or(memberData::MemberList{}))
            if (member && std::to_string(member->userId) == me) role = member->role;
    }
    return !zpmember::isManager(role);
}

bool ZPChatRoomState::refuseUnderMuteAll() {
    if (!isNoAllowedOpearitionOnJinYanStatus()) return false;
    AppDelegateHooks::shared().showAlert(localized("ZPChatRoom_MutedNoAction"));
    return true;
}

// ---- room events ---------------------------------------------------------------------------

void ZPChatRoomState::countMembersAndRefetch() {
    const std::string roomId = state.room && state.room->roomId ? *state.room->roomId : std::string();
    // The title first shows the count of the stored members, without waiting for the network; the
    // request below then asks the server for the room and is answered through the screen's
    // roomReply().
    state.groupSize = static_cast<int64_t>(memberData::fetchAllMembers(roomId).value_or(memberData::MemberList{}).size());
    const auto& person = screen.chatPerson();
    setCountTitle(person ? person->userNickname : state.title, state.groupSize);
    ZPServer::sharedServer().rooms().getRoom(roomId, screen.roomReply());
}

void ZPChatRoomState::roleChanged(const ZPRoomChange& change, bool invisible) {
    // The caller must have checked that the change carries a remind; onReceiveRoomRemind() does so
    // at its start.
    const QV_ZPRoomRemind& remind = *change.remind;
    const std::string member = remind.toUserId.value_or(std::string());
    const bool me = !member.empty() && member == ZPXMPP::myUserId();
    const int role = change.memberRole.value_or(0);
    // Read again whoever's role changed, because the record holds all members. If the row is gone,
    // the old record stays. Only a change of my own role goes on to the input bar.
    if (auto fresh = storedRoom(change.roomJid)) state.room = fresh;
    if (!me) return;
    if (invisible) {
        if (role == zpmember::kInvisible)
            lockInput(localized("ZP_ProhibitToSpeak"), false);
        else
            applyMuteAll();
        return;
    }
    // Set before the lock is decided: applyMuteAll() and the mute checks under it exempt an
    // administrator by this flag.
    state.isAdmin = zpmember::isManager(role);
    if (state.isAdmin)
        unlockInput(false);
    else
        applyMuteAll();
}

void ZPChatRoomState::onReceiveRoomRemind(const ZPRoomChange& change) {
    using M = QV_ZPMessageObject;
    // The order matters: the jid is dereferenced only after isGroup() has said yes. Events of
    // other rooms end here.
    if (!change.remind || !state.isGroup() || change.roomJid != *state.roomJid) return;
    const QV_ZPRoomRemind& remind = *change.remind;
    const std::string content = remind.content.value_or(std::string());
    const std::string me = ZPXMPP::myUserId();
    // While my own id is unknown nothing counts as addressed to me; otherwise an empty target
    // would match an empty id.
    const bool toMe = remind.toUserId && !me.empty() && *remind.toUserId == me;
    const bool fromMe = remind.fromUserId && !me.empty() && *remind.fromUserId == me;
    const auto& person = screen.chatPerson();

    // A value of the room's row the command set: the screen's row follows.
    if (change.field && person) (*person).*change.field = change.value;

    switch (change.type) {
    case M::kTypeRoomName:
        // The row keeps the name too: later titles are made from it.
        if (person) person->userNickname = content;
        // The number comes from the room record and is 0 without one, so the title then ends in
        // "(0)".
        state.groupSize = state.room ? state.room->curCount() : 0;
        setCountTitle(content, state.groupSize);
        break;
    case M::kTypeRoomMute:
        if (toMe) {
            // The content is the mute's end in seconds, as text: "1700000000" mutes me until that
            // moment, while "0" is long past and so lifts the mute. applyMuteAll() handles both
            // directions.
            state.personalBannedTime = static_cast<double>(ZPIntegerOfText(content));
            applyMuteAll();
        }
        break;
    case M::kTypeRoomMemberLeft:
        if (toMe) {
            state.groupStatus = kZPChatRoomRemoved;
            leaveTheGroupsMutes();
        }
        countMembersAndRefetch();
        break;
    case M::kTypeRoomNotice: {
        std::string text = content;
        const std::string mark = localized("Quvo_ZPMessageObject_AddNewAdv");
        // An empty mark must not be searched for: rfind() would find it at the very end and the
        // cut would leave no text. With a real mark, everything up to and including its last
        // occurrence is dropped, so "A<mark>Hello" becomes "Hello".
        if (!mark.empty()) {
            const auto at = text.rfind(mark);
            if (at != std::string::npos) text = text.substr(at + mark.size());
        }
        char now[64];
        std::snprintf(now, sizeof now, "%lf", platform::wallNow());
        screen.setupNoticeWithContentTime(text, std::string(now));
        nlohmann::json notices = state.noticesArry();
        // Put in front, because the list runs from the newest announcement to the oldest.
        notices.insert(notices.begin(), nlohmann::json{{"text", text}});
        state.noticesArry() = std::move(notices);
        break;
    }
    case M::kTypeRoomDissolved:
        if (toMe) {
            state.groupStatus = kZPChatRoomEnded;
            leaveTheGroupsMutes();
        }
        break;
    case M::kTypeRoomMemberJoined:
        if (toMe) {
            // Back in the group: with the status at 0 the title made below shows the member count
            // again.
            state.groupStatus = 0;
            if (state.chatRoom) state.chatRoom->isConnected = true;
        }
        countMembersAndRefetch();
        break;
    case M::kTypeRoomNickname:
        if (screen.tableView) screen.tableView->reloadData();
        break;
    case M::kTypeRoomAdmin:
        roleChanged(change, false);
        reload();
        if (screen.tableView) screen.tableView->reloadData();
        break;
    case M::kTypeRoomAllowSendCard:
        // The row may have received its value before the switch; the room record keeps a flag of
        // its own, which has to follow.
        if (person && state.room) state.room->allowSendCard = change.value != 0;
        if (person) reload();
        if (person && screen.tableView) screen.tableView->reloadData();
        break;
    case M::kTypeRoomReadMode:
    case M::kTypeRoomSignIn:
    case M::kTypeRoomShowMember:
    case M::kTypeRoomAllowSpeakCourse:
        if (person) reload();
        break;
    case M::kTypeRoomMuteAll:
        screen.hideKeyboard(true);
        // Any row value the command carries was copied before the switch, so the talkTime is read
        // here as it now stands.
        applyMuteAll();
        break;
    case M::kTypeRoomInvisible:
        roleChanged(change, true);
        break;
    case M::kTypeRoomNewOwner:
        if (fromMe || toMe) {
            state.isAdmin = !fromMe;
            applyMuteAll();
            reload();
        }
        break;
    case M::kTypeRoomDisabled:
        // A command that does not say whether the group is disabled leaves the flag as it was.
        if (change.disabled) state.isDisable = *change.disabled;
        break;
    case M::kTypeRoomMsgDelTime:
        if (person) person->chatRecordTimeOut = content;
        break;
    default:
        break;
    }
}

// ---- the room's replies --------------------------------------------------------------------

bool ZPChatRoomState::isAnotherRoom(const nlohmann::json& dict) const {
    // A one-to-one chat asks for a room only for a group code read in it.
    if (!state.isGroup()) return true;
    // The jid decides alone when the reply has one; the room id is only compared without it.
    const std::string jid = zpChatRoomText(dict, "jid");
    if (!jid.empty()) return jid != *state.roomJid;
    const std::string id = zpChatRoomText(dict, "id");
    const std::string mine = state.room && state.room->roomId ? *state.room->roomId : state.roomId.value_or("");
    // A reply counts as another group's only if both ids are known and differ: "7" against "9"
    // does, while an empty id on either side is taken as this chat's.
    return !id.empty() && !mine.empty() && id != mine;
}

void ZPChatRoomState::openOtherRoom(const nlohmann::json& dict) {
    const std::string jid = zpChatRoomText(dict, "jid");
    const std::string id = zpChatRoomText(dict, "id");
    auto stored = jid.empty() ? nullptr : QV_ZPUserObject::sharedUserInstance()->getUserById(jid);
    if (stored && ZPInteger(stored->groupStatus) == 0) {
        QV_ZPChat_QVViewController::gotoChatViewController(jid);
        return;
    }
    if (id.empty()) {
        ZPLOG_INFO("chat: a group's reply names no room id; nothing joined");
        return;
    }
    // Joined the way a shared link of the group is.
    platform::UserDefaults::standard().set(zpdefaults::kShareInfo, nlohmann::json{{"roomId", id}});
    // Posted only after the room id is kept, so that an observer finds it there.
    platform::NotificationCenter::defaultCenter().post(zpconversations::kShareLinkKeptNotification);
}

void ZPChatRoomState::roomDidLoad(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("chat: a room reply without a room; ignored");
        return;
    }
    if (isAnotherRoom(dict)) {
        openOtherRoom(dict);
        return;
    }
    const auto& notices = ZPValueIn(dict, "notices");
    // Anything but a list becomes an empty array, since a notice event later inserts into it and
    // nlohmann's insert() throws on a value that is not an array.
    state.noticesArry() = notices.is_array() ? notices : nlohmann::json::array();
    // A reply without my membership leaves isAdmin as it was.
    if (const auto* member = ZPEntry(dict, "member"); member && member->is_object()) {
        const int64_t role = ZPInteger(ZPValueIn(*member, "role"));
        state.isAdmin = zpmember::isManager(role);
    }
    auto fresh = std::make_shared<QV_RoomData>();
    fresh->QV_getDataFromDict(dict);
    state.room = fresh;
    state.dataDict = dict;
    state.isDisable = ZPInteger(ZPValueIn(dict, "s")) != 1;
    auto& session = ZPXMPP::sharedInstance();
    if (session.isLogined == -1) session.login();
    // The first reply only settles the member list and returns without redrawing the table; later
    // ones redraw it. roomStateDidLoad() sets the flag again when the member count no longer
    // matches.
    if (state.isFirst) {
        state.isFirst = false;
        memberData::MemberList built;
        zpChatRoomAddMembers(built, ZPValueIn(dict, "members"), state.roomId);
        // Only the sizes are compared: 12 members in the record and 12 built here leave the
        // record's list in place, while 12 against 13 replaces it.
        if (state.room->members.empty() || state.room->members.size() != built.size())
            state.room->setMembers(std::move(built));
        return;
    }
    if (screen.tableView) screen.tableView->reloadData();
}

void ZPChatRoomState::roomStateDidLoad(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("chat: a room-state reply without a room; ignored");
        return;
    }
    const auto& person = screen.chatPerson();
    const int64_t size = ZPInteger(ZPValueIn(dict, "userSize"));
    state.groupNum = std::to_string(size);
    state.groupSize = size;
    setCountTitle(person ? person->userNickname : state.title, size);
    const std::string roomId = state.room && state.room->roomId ? *state.room->roomId : std::string();
    // A count that differs from the record's means its member list is out of date, so the room is
    // fetched again with the list marked for rebuilding.
    if (!state.room || size != state.room->curCount()) {
        state.isFirst = true;
        ZPServer::sharedServer().rooms().getRoom(roomId, screen.roomReply());
    }
    // Removal and dissolution hold the screen too, so sending stops.
    auto closeRoom = [&](int status, const char* text) {
        AppDelegateHooks::shared().showAlert(localized(text));
        state.groupStatus = status;
        if (!person) return;
        person->groupStatus = status;
        person->QV_updateGroupInvalid();
    };
    if (!zpChatRoomHas(dict, "jid")) return closeRoom(kZPChatRoomEnded, "ZP_GroupDissolved");
    const auto* member = ZPEntry(dict, "member");
    if (!member || !member->is_object()) return closeRoom(kZPChatRoomRemoved, "ZPMsgList_RemovedFromGroup");
    if (ZPInteger(ZPValueIn(dict, "s")) != 1) {
        AppDelegateHooks::shared().showAlert(localized("ZPChatRoom_GroupDisabled"));
        state.isDisable = true;
        return;
    }
    const int64_t role = ZPInteger(ZPValueIn(*member, "role"));
    // Must come before the mute-all is evaluated below, which reads the end from this row. My own
    // mute changes only if the reply gives a time for it.
    if (person) person->talkTime = ZPInteger(ZPValueIn(dict, "talkTime"));
    if (const auto* mine = ZPEntry(*member, "talkTime"))
        state.personalBannedTime = static_cast<double>(ZPInteger(*mine));
    const bool muteAll = person && ZPGroupMuteAll::holds(ZPJsonOf(person->talkTime), state.isAdmin);
    // The role tested here is the reply's. The stored one, which myRole() reads, is not written
    // until the end of this method.
    if (personallyMuted() && role != zpmember::kInvisible) {
        applyMuteAll();
    } else if (!muteAll && role != zpmember::kInvisible) {
        unlockInput(true);
    } else {
        lockInput(localized(role == zpmember::kInvisible ? "ZP_ProhibitToSpeak" : "ZPChatRoom_AllMuted"), true);
        // Only the mute-all has an end to wait for; the invisible role lasts until an event or a
        // reply changes it.
        if (role != zpmember::kInvisible) watchMuteAllEnd();
    }
    if (person) {
        for (const char* key : {"showRead", "allowSendCard", "allowConference", "allowSpeakCourse", "allowUploadFile"}) {
            // A setting the reply leaves out, or gives as null, keeps the row's present value.
            const nlohmann::json value = ZPScalar(ZPEntry(dict, key));
            if (value.is_null()) continue;
            // Compared as string_view because `key` is a plain pointer, and == on two pointers
            // would compare addresses and not letters.
            if (std::string_view(key) == "showRead") person->showRead = ZPRowNumberOf(value);
            else if (std::string_view(key) == "allowSendCard") person->allowSendCard = ZPRowNumberOf(value);
            else if (std::string_view(key) == "allowConference") person->allowConference = ZPRowNumberOf(value);
            else if (std::string_view(key) == "allowSpeakCourse") person->allowSpeakCourse = ZPRowNumberOf(value);
            else person->allowUploadFile = ZPRowNumberOf(value);
        }
        person->QV_updateGroupSetting();
        person->updateAllowUploadFile();
        if (const auto* keep = ZPEntry(dict, "chatRecordTimeOut")) {
            person->chatRecordTimeOut = ZPTextOrEmpty(keep);
            person->QV_updateUserChatRecordTimeOut();
        }
    }
    // The room's announcements, newest first, as the group page lists them.
    if (const auto* notices = ZPEntry(dict, "notices"); notices && notices->is_array())
        state.noticesArry() = *notices;
    if (state.chatRoom && !state.chatRoom->roomJid.empty()) {
        const auto* notice = ZPEntry(dict, "notice");
        if (notice && notice->is_object())
            screen.setupNoticeWithContentTime(zpChatRoomText(*notice, "text"), ZPValueIn(*notice, "time"));
    }
    // My membership and every member the reply lists.
    memberData::MemberList members;
    zpChatRoomAddMembers(members, nlohmann::json::array({*member}), state.roomId);
    zpChatRoomAddMembers(members, ZPValueIn(dict, "members"), state.roomId);
    // Without a room id there is nothing to file the members under, so they are not stored.
    if (state.roomId && !state.roomId->empty()) memberData::storeRoomMembers(*state.roomId, members);
}

void ZPChatRoomState::roomStateDidFail(const nlohmann::json& reply) {
    // A refusal says nothing for sure about the room: nothing is stored.
    const auto* message = ZPEntry(reply, "resultMsg");
    // A message is shown only when the code reads as 0 and the message is text; any other refusal
    // passes silently.
    if (ZPInteger(ZPValueIn(reply, "resultCode")) == 0 && message && message->is_string())
        AppDelegateHooks::shared().showAlert(message->get<std::string>());
}

void ZPChatRoomState::membershipDidLoad(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("chat: a membership reply without a member; ignored");
        return;
    }
    const bool wasMuted = personallyMuted();
    state.personalBannedTime = static_cast<double>(ZPInteger(ZPValueIn(dict, "talkTime")));
    if (wasMuted || personallyMuted()) applyMuteAll();
    state.audioMeetingNo = ZPTextOrEmpty(ZPEntry(dict, "call"));
    state.videoMeetingNo = ZPTextOrEmpty(ZPEntry(dict, "videoMeetingNo"));
    state.userNickName = ZPTextOrEmpty(ZPEntry(dict, "nickname"));
    if (screen.tableView) screen.tableView->reloadData();
    // Forwards waiting for the room go out now that my name here is known.
    screen.relayWaitingMessages();
}
