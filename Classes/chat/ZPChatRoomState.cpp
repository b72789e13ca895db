// The room events of an open group chat and the room's replies, one case
// each, then the lock of the input bar. Which sender may send which event
// was decided by the session's dispatch before the event was posted.

#include "ZPChatRoomState.h"

#include "AppDelegate.h"
#include "Button.h"
#include "Clock.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_RoomData.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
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
#include "ZPServer+Room.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

// The event types of a group chat.
enum ZPChatRoomEvent : int {
    kZPChatRoomNickname = 901,
    kZPChatRoomName = 902,
    kZPChatRoomDissolved = 903,
    kZPChatRoomMemberLeft = 904,
    kZPChatRoomNotice = 905,
    kZPChatRoomMemberMute = 906,
    kZPChatRoomMemberJoined = 907,
    kZPChatRoomAdmin = 913,
    kZPChatRoomShowRead = 915,
    kZPChatRoomShowMember = 918,
    kZPChatRoomAllowCard = 919,
    kZPChatRoomMuteAll = 920,
    kZPChatRoomAllowInvite = 921,
    kZPChatRoomAllowUpload = 922,
    kZPChatRoomAllowConference = 923,
    kZPChatRoomAllowCourse = 924,
    kZPChatRoomNewOwner = 925,
    kZPChatRoomInvisible = 930,
    kZPChatRoomDisabled = 931,
    kZPChatRoomKeepTime = 932,
    kZPChatRoomSignIn = 934,
};

// Group states of the screen and of the room's row.
constexpr int kZPChatRoomRemoved = 1;
constexpr int kZPChatRoomEnded = 2;

// Where the shared-link join of the messages tab finds a group to join.
constexpr const char* kZPChatRoomShareInfoKey = "shareInfo";

std::string zpChatRoomText(const nlohmann::json& dict, const char* key) { return ZPTextOrEmpty(ZPEntry(dict, key)); }

bool zpChatRoomHas(const nlohmann::json& dict, const char* key) { return ZPEntry(dict, key) != nullptr; }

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
    room->QV_getDataFromDict(row->toDictionary());
    room->roomJid = row->userId;
    room->roomId = row->roomId;
    if (row->roomId) room->setMembers(memberData::fetchAllMembers(*row->roomId).value_or(memberData::MemberList{}));
    return room;
}

int ZPChatRoomState::myRole() const {
    std::optional<std::string> roomId = state.room && state.room->roomId ? state.room->roomId : state.roomId;
    auto mine = zpChatRoomMember(roomId, ZPXMPP::myUserId());
    return mine ? mine->role : 0;
}

void ZPChatRoomState::setCountTitle(const std::string& name, long long count) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "(%lld)", count);
    screen.setTitle(name + suffix);
}

void ZPChatRoomState::reload() { screen.refresh(nullptr, false); }

// ---- the input bar ------------------------------------------------------------------------------

void ZPChatRoomState::lockInput(const std::string& label, bool holdToTalk) {
    auto& composer = screen.composer();
    locked_ = true;
    if (composer.talkTimeLabel) {
        composer.talkTimeLabel->setText(label);
        composer.talkTimeLabel->setHidden(false);
    }
    if (composer.messageText) {
        composer.messageText->resignFirstResponder();
        composer.messageText->setText(std::string());
        composer.messageText->setEditable(false);
        composer.messageText->setUserInteractionEnabled(false);
    }
    for (const auto& key : {composer.shareMoreBtn, composer.recordBtnLeft, composer.btnFace})
        if (key) key->setEnabled(false);
    if (holdToTalk && composer.recordBtn) composer.recordBtn->setEnabled(false);
}

void ZPChatRoomState::unlockInput(bool holdToTalk) {
    auto& composer = screen.composer();
    locked_ = false;
    muteAllEnd_.reset();
    if (composer.talkTimeLabel) composer.talkTimeLabel->setHidden(true);
    if (composer.messageText) {
        composer.messageText->setEditable(true);
        composer.messageText->setUserInteractionEnabled(true);
    }
    for (const auto& key : {composer.shareMoreBtn, composer.recordBtnLeft, composer.btnFace})
        if (key) key->setEnabled(true);
    if (holdToTalk && composer.recordBtn) composer.recordBtn->setEnabled(true);
}

void ZPChatRoomState::watchMuteAllEnd() {
    const auto& person = screen.chatPerson();
    const double left = person ? ZPGroupMuteAll::secondsLeft(person->talkTime) : 0;
    if (left <= 0 || state.isAdmin) {
        muteAllEnd_.reset();
        return;
    }
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    muteAllEnd_ = platform::RunLoop::main().postAfter(left, [weak] {
        auto self = weak.lock();
        if (!self) return;
        ZPLOG_INFO("chat: the group's mute-all has ended");
        static_cast<QV_ZPChat_QVViewController&>(*self).roomState().applyMuteAll();
    });
}

void ZPChatRoomState::applyMuteAll() {
    const auto& person = screen.chatPerson();
    if (myRole() == kRoleInvisible && !state.isAdmin) {
        lockInput(localized("ZP_ProhibitToSpeak"), true);
        return;
    }
    if (person && ZPGroupMuteAll::holds(person->talkTime, state.isAdmin)) {
        lockInput(localized("ZP_TotalSilence"), true);
        watchMuteAllEnd();
        return;
    }
    unlockInput(true);
}

// ---- the personal mute check ---------------------------------------------------------------

bool ZPChatRoomState::isMutedNow() const {
    if (!state.isGroup() || state.isAdmin) return false;
    if (platform::wallNow() <= state.personalBannedTime) return true;
    const auto& person = screen.chatPerson();
    return person && ZPGroupMuteAll::holds(person->talkTime, false);
}

bool ZPChatRoomState::showDisableSay() {
    if (!isMutedNow()) return false;
    if (platform::wallNow() <= state.personalBannedTime) {
        state.bannedRemind = TimeUtil::formatDate(state.personalBannedTime, "yyyy-MM-dd HH:mm") +
                             localized("ZPChatVC_GagTime");
    } else {
        state.bannedRemind = localized("ZP_TotalSilence");
    }
    AppDelegate::shared().showAlert(state.bannedRemind);
    screen.hideKeyboard(false);
    return true;
}

bool ZPChatRoomState::isNoAllowedOpearitionOnJinYanStatus() const {
    const auto& person = screen.chatPerson();
    if (!state.isGroup() || !person || !ZPGroupMuteAll::isInForce(person->talkTime)) return false;
    auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(*state.roomJid);
    const std::string me = ZPXMPP::myUserId();
    int role = 0;
    if (row && row->roomId) {
        for (const auto& member : memberData::fetchAllMembers(*row->roomId).value_or(memberData::MemberList{}))
            if (member && std::to_string(member->userId) == me) role = member->role;
    }
    return role != kRoleOwner && role != kRoleAdmin;
}

bool ZPChatRoomState::refuseUnderMuteAll() {
    if (!isNoAllowedOpearitionOnJinYanStatus()) return false;
    AppDelegate::shared().showAlert(localized("禁言状态下不能进行此操作！"));
    return true;
}

// ---- room events ---------------------------------------------------------------------------

void ZPChatRoomState::countMembersAndRefetch() {
    const std::string roomId = state.room && state.room->roomId ? *state.room->roomId : std::string();
    state.groupSize = static_cast<int64_t>(memberData::fetchAllMembers(roomId).value_or(memberData::MemberList{}).size());
    const auto& person = screen.chatPerson();
    setCountTitle(person ? person->userNickname : state.title, state.groupSize);
    ZPServer::sharedServer().rooms().getRoom(roomId, screen.asReceiver());
}

void ZPChatRoomState::roleChanged(const QV_ZPRoomRemind& remind, bool invisible) {
    const std::string roomJid = remind.objectId.value_or(std::string());
    auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(roomJid);
    const std::string member = remind.toUserId.value_or(std::string());
    const bool me = !member.empty() && member == ZPXMPP::myUserId();
    const int content = static_cast<int>(ZPIntegerOfText(remind.content.value_or(std::string())));
    int role = 0;
    if (auto found = zpChatRoomMember(row ? row->roomId : std::nullopt, member)) {
        role = found->role;
        // The owner stays the owner whatever the event says; the role
        // follows the event's content, so the result does not depend on
        // who else handled the event first.
        if (role != kRoleOwner) {
            if (invisible)
                role = content == 1 ? kRoleInvisible : kRoleMember;
            else
                role = content == 1 ? kRoleAdmin : kRoleMember;
            found->role = role;
            found->updateRole();
        }
    }
    if (auto fresh = storedRoom(roomJid)) state.room = fresh;
    if (!me) return;
    if (invisible) {
        if (role == kRoleInvisible)
            lockInput(localized("ZP_ProhibitToSpeak"), false);
        else
            applyMuteAll();
        return;
    }
    state.isAdmin = role == kRoleOwner || role == kRoleAdmin;
    if (state.isAdmin)
        unlockInput(false);
    else
        applyMuteAll();
}

void ZPChatRoomState::onReceiveRoomRemind(const std::shared_ptr<QV_ZPRoomRemind>& remind) {
    if (!remind || !remind->type || !state.isGroup()) return;
    if (!remind->objectId || *remind->objectId != *state.roomJid) return;
    const std::string content = remind->content.value_or(std::string());
    const nlohmann::json number = ZPIntegerOfText(content);
    const std::string me = ZPXMPP::myUserId();
    const bool toMe = remind->toUserId && !me.empty() && *remind->toUserId == me;
    const bool fromMe = remind->fromUserId && !me.empty() && *remind->fromUserId == me;
    const auto& person = screen.chatPerson();

    switch (*remind->type) {
    case kZPChatRoomName:
        state.groupSize = state.room ? state.room->curCount() : 0;
        setCountTitle(content, state.groupSize);
        break;
    case kZPChatRoomMemberMute:
        if (toMe) state.personalBannedTime = static_cast<double>(ZPIntegerOfText(content));
        break;
    case kZPChatRoomMemberLeft:
        if (toMe) state.groupStatus = kZPChatRoomRemoved;
        countMembersAndRefetch();
        break;
    case kZPChatRoomNotice: {
        std::string text = content;
        const std::string mark = localized("Quvo_ZPMessageObject_AddNewAdv");
        if (!mark.empty()) {
            const auto at = text.rfind(mark);
            if (at != std::string::npos) text = text.substr(at + mark.size());
        }
        char now[64];
        std::snprintf(now, sizeof now, "%lf", platform::wallNow());
        screen.setupNoticeWithContentTime(text, std::string(now));
        nlohmann::json notices = state.noticesArry();
        notices.insert(notices.begin(), nlohmann::json{{"text", text}});
        state.noticesArry() = std::move(notices);
        break;
    }
    case kZPChatRoomDissolved:
        if (toMe) state.groupStatus = kZPChatRoomEnded;
        break;
    case kZPChatRoomMemberJoined:
        if (toMe) {
            state.groupStatus = 0;
            if (state.chatRoom) state.chatRoom->isConnected = true;
        }
        countMembersAndRefetch();
        break;
    case kZPChatRoomNickname: {
        memberData member;
        member.roomId = state.roomId;
        member.userNickName = content;
        member.userId = ZPIntegerOfText(remind->toUserId.value_or(std::string()));
        if (member.userId != 0) member.QV_updateUserNickname();
        if (screen.tableView) screen.tableView->reloadData();
        break;
    }
    case kZPChatRoomAdmin:
        roleChanged(*remind, false);
        reload();
        if (screen.tableView) screen.tableView->reloadData();
        break;
    case kZPChatRoomShowRead:
    case kZPChatRoomSignIn:
    case kZPChatRoomShowMember:
    case kZPChatRoomAllowCard:
    case kZPChatRoomAllowInvite:
    case kZPChatRoomAllowUpload:
    case kZPChatRoomAllowConference:
    case kZPChatRoomAllowCourse: {
        if (!person) break;
        const int type = *remind->type;
        switch (type) {
        case kZPChatRoomShowRead: person->showRead = number; break;
        case kZPChatRoomSignIn: person->isGroupSignIn = number; break;
        case kZPChatRoomShowMember: person->showMember = number; break;
        case kZPChatRoomAllowCard:
            person->allowSendCard = number;
            if (state.room) state.room->allowSendCard = number.get<int64_t>() != 0;
            break;
        case kZPChatRoomAllowInvite: person->allowInviteFriend = number; break;
        case kZPChatRoomAllowUpload: person->allowUploadFile = number; break;
        case kZPChatRoomAllowConference: person->allowConference = number; break;
        default: person->allowSpeakCourse = number; break;
        }
        if (type == kZPChatRoomShowRead || type == kZPChatRoomSignIn || type == kZPChatRoomShowMember ||
            type == kZPChatRoomAllowCard || type == kZPChatRoomAllowCourse)
            reload();
        if (type == kZPChatRoomAllowCard && screen.tableView) screen.tableView->reloadData();
        break;
    }
    case kZPChatRoomMuteAll:
        screen.hideKeyboard(true);
        if (person) person->talkTime = number;
        applyMuteAll();
        break;
    case kZPChatRoomInvisible:
        roleChanged(*remind, true);
        break;
    case kZPChatRoomNewOwner:
        if (fromMe || toMe) {
            state.isAdmin = !fromMe;
            applyMuteAll();
            reload();
        }
        break;
    case kZPChatRoomDisabled:
        // Content 1 is the usable room here (the session's notice text
        // reads 1 as disabled).
        state.isDisable = ZPIntegerOfText(content) != 1;
        break;
    case kZPChatRoomKeepTime:
        if (person) {
            person->chatRecordTimeOut = content;
            person->QV_updateUserChatRecordTimeOut();
        }
        break;
    default:
        break;
    }
}

// ---- the room's replies --------------------------------------------------------------------

bool ZPChatRoomState::isAnotherRoom(const nlohmann::json& dict) const {
    // A one-to-one chat asks for a room only for a group code read in it.
    if (!state.isGroup()) return true;
    const std::string jid = zpChatRoomText(dict, "jid");
    if (!jid.empty()) return jid != *state.roomJid;
    const std::string id = zpChatRoomText(dict, "id");
    const std::string mine = state.room && state.room->roomId ? *state.room->roomId : state.roomId.value_or("");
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
    platform::UserDefaults::standard().set(kZPChatRoomShareInfoKey, nlohmann::json{{"roomId", id}});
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
    state.noticesArry() = notices.is_array() ? notices : nlohmann::json::array();
    if (const auto* member = ZPEntry(dict, "member"); member && member->is_object()) {
        const int64_t role = ZPInteger(ZPValueIn(*member, "role"));
        state.isAdmin = role == kRoleOwner || role == kRoleAdmin;
    }
    auto fresh = std::make_shared<QV_RoomData>();
    fresh->QV_getDataFromDict(dict);
    state.room = fresh;
    state.dataDict = dict;
    state.isDisable = ZPInteger(ZPValueIn(dict, "s")) != 1;
    auto& session = ZPXMPP::sharedInstance();
    if (session.isLogined == -1) session.login();
    if (state.isFirst) {
        state.isFirst = false;
        memberData::MemberList built;
        zpChatRoomAddMembers(built, ZPValueIn(dict, "members"), state.roomId);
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
    if (!state.room || size != state.room->curCount()) {
        state.isFirst = true;
        ZPServer::sharedServer().rooms().getRoom(roomId, screen.asReceiver());
    }
    // Removal and dissolution hold the screen too, so sending stops.
    auto closeRoom = [&](int status, const char* text) {
        AppDelegate::shared().showAlert(localized(text));
        state.groupStatus = status;
        if (!person) return;
        person->groupStatus = status;
        person->QV_updateGroupInvalid();
    };
    if (!zpChatRoomHas(dict, "jid")) return closeRoom(kZPChatRoomEnded, "ZP_GroupDissolved");
    const auto* member = ZPEntry(dict, "member");
    if (!member || !member->is_object()) return closeRoom(kZPChatRoomRemoved, "你已被踢出群组");
    if (ZPInteger(ZPValueIn(dict, "s")) != 1) {
        AppDelegate::shared().showAlert(localized("此群组已被禁用"));
        state.isDisable = true;
        return;
    }
    const int64_t role = ZPInteger(ZPValueIn(*member, "role"));
    if (person) person->talkTime = ZPInteger(ZPValueIn(dict, "talkTime"));
    const bool muteAll = person && ZPGroupMuteAll::holds(person->talkTime, state.isAdmin);
    if (!muteAll && role != kRoleInvisible) {
        unlockInput(true);
    } else {
        lockInput(localized(role == kRoleInvisible ? "禁止发言" : "全员禁言"), true);
        if (role != kRoleInvisible) watchMuteAllEnd();
    }
    if (person) {
        for (const char* key : {"showRead", "allowSendCard", "allowConference", "allowSpeakCourse", "allowUploadFile"}) {
            const nlohmann::json value = ZPScalar(ZPEntry(dict, key));
            if (value.is_null()) continue;
            if (std::string_view(key) == "showRead") person->showRead = value;
            else if (std::string_view(key) == "allowSendCard") person->allowSendCard = value;
            else if (std::string_view(key) == "allowConference") person->allowConference = value;
            else if (std::string_view(key) == "allowSpeakCourse") person->allowSpeakCourse = value;
            else person->allowUploadFile = value;
        }
        person->QV_updateGroupSetting();
        person->updateAllowUploadFile();
        if (const auto* keep = ZPEntry(dict, "chatRecordTimeOut")) {
            person->chatRecordTimeOut = ZPTextOrEmpty(keep);
            person->QV_updateUserChatRecordTimeOut();
        }
    }
    if (state.chatRoom && !state.chatRoom->roomJid.empty()) {
        const auto* notice = ZPEntry(dict, "notice");
        if (notice && notice->is_object())
            screen.setupNoticeWithContentTime(zpChatRoomText(*notice, "text"), ZPValueIn(*notice, "time"));
    }
    // My membership and every member the reply lists.
    memberData::MemberList members;
    zpChatRoomAddMembers(members, nlohmann::json::array({*member}), state.roomId);
    zpChatRoomAddMembers(members, ZPValueIn(dict, "members"), state.roomId);
    if (state.roomId && !state.roomId->empty()) memberData::storeRoomMembers(*state.roomId, members);
}

void ZPChatRoomState::roomStateDidFail(const nlohmann::json& reply) {
    // A refusal says nothing for sure about the room: nothing is stored.
    const auto* message = ZPEntry(reply, "resultMsg");
    if (ZPInteger(ZPValueIn(reply, "resultCode")) == 0 && message && message->is_string())
        AppDelegate::shared().showAlert(message->get<std::string>());
}

void ZPChatRoomState::membershipDidLoad(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("chat: a membership reply without a member; ignored");
        return;
    }
    state.personalBannedTime = static_cast<double>(ZPInteger(ZPValueIn(dict, "talkTime")));
    state.audioMeetingNo = ZPTextOrEmpty(ZPEntry(dict, "call"));
    state.videoMeetingNo = ZPTextOrEmpty(ZPEntry(dict, "videoMeetingNo"));
    state.userNickName = ZPTextOrEmpty(ZPEntry(dict, "nickname"));
    if (screen.tableView) screen.tableView->reloadData();
    // Forwards waiting for the room go out now that my name here is known.
    screen.relayWaitingMessages();
}
