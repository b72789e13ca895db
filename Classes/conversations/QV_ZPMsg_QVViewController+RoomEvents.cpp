// The messages tab's handling of group-control notices: the stored room
// row, its members and the listed row follow what the notice says; rooms
// are left or joined. Which sender may send which kind was settled by the
// session's dispatch before the notice was posted, so nothing is checked
// again here.

#include "QV_ZPMsg_QVViewController.h"

#include "Log.h"
#include "NotificationCenter.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPUserObject.h"
#include "ZPJsonRead.h"
#include "ZPXMPP.h"
#include "memberData.h"

namespace {

// Hands the join of a room the list asked for back to the list, which owns
// this object and so outlives every report.
class QV_ZPMsgRoomJoinDelegate : public QV_ZPRoomObjectDelegate {
public:
    explicit QV_ZPMsgRoomJoinDelegate(QV_ZPMsg_QVViewController& list) : list_(list) {}
    void roomDidJoin(QV_ZPRoomObject& room) override { list_.xmppRoomDidJoin(room); }
    // A room that did not exist yet is made by our join: we are in it.
    void roomDidCreate(QV_ZPRoomObject& room) override { list_.xmppRoomDidJoin(room); }

private:
    QV_ZPMsg_QVViewController& list_;
};

// The switches of a room as the notice's "other" JSON carries them; an
// object, else null (logged).
nlohmann::json msgRoomSwitches(const std::optional<std::string>& other) {
    if (!other || other->empty()) return nlohmann::json();
    auto parsed = nlohmann::json::parse(*other, nullptr, false);
    if (!parsed.is_object()) {
        ZPLOG_INFO("messages tab: a room notice's switches are not a JSON object; ignored");
        return nlohmann::json();
    }
    return parsed;
}

// A member record of the room's table.
memberData msgRoomMember(const std::optional<std::string>& userId, const std::optional<std::string>& roomId) {
    memberData member;
    member.userId = userId ? ZPIntegerOfText(*userId) : 0;
    member.roomId = roomId;
    return member;
}

} // namespace

std::shared_ptr<QV_ZPUserObject> QV_ZPMsg_QVViewController::roomRowWithSwitches(
    const std::string& roomJid, const std::string& name, const std::optional<std::string>& roomId,
    const nlohmann::json& other) {
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = roomJid;
    row->userNickname = name;
    row->roomId = roomId;
    if (!other.is_object()) return row;
    const auto copy = [&](const char* key, nlohmann::json& field) {
        if (auto it = other.find(key); it != other.end() && !it->is_null()) field = *it;
    };
    copy("showRead", row->showRead);
    copy("showMember", row->showMember);
    copy("allowSendCard", row->allowSendCard);
    copy("talkTime", row->talkTime);
    copy("allowInviteFriend", row->allowInviteFriend);
    copy("allowUploadFile", row->allowUploadFile);
    copy("allowConference", row->allowConference);
    copy("allowSpeakCourse", row->allowSpeakCourse);
    if (auto it = other.find("chatRecordTimeOut"); it != other.end()) {
        if (it->is_string()) row->chatRecordTimeOut = it->get<std::string>();
        else if (it->is_number()) row->chatRecordTimeOut = ZPIntegerText(&*it);
    }
    return row;
}

void QV_ZPMsg_QVViewController::observeRoomEvents() {
    roomJoinDelegate_ = std::make_shared<QV_ZPMsgRoomJoinDelegate>(*this);
    qv_addObserver(QV_ZPRoomRemind::kRoomNotification.text, [this](const platform::Notification& note) {
        const auto* remind = note.objectAs<std::shared_ptr<QV_ZPRoomRemind>>();
        if (!remind || !*remind) return;
        onReceiveRoomRemind(*remind);
    });
}

void QV_ZPMsg_QVViewController::onReceiveRoomRemind(const std::shared_ptr<QV_ZPRoomRemind>& remind) {
    if (!remind || !remind->type || !remind->objectId || remind->objectId->empty()) return;
    const int type = *remind->type;
    const std::string& roomJid = *remind->objectId;
    const std::string content = remind->content.value_or(std::string());
    const std::string me = ZPXMPP::myUserId();
    const bool fromMe = remind->fromUserId && *remind->fromUserId == me;
    const bool toMe = remind->toUserId && *remind->toUserId == me;

    auto stored = QV_ZPUserObject::sharedUserInstance()->getUserById(roomJid);
    std::shared_ptr<QV_ZPMsgAndUserObject> listed;
    for (const auto& row : qv_array)
        if (row && row->user && row->user->userId == roomJid) {
            listed = row;
            break;
        }
    // The row a switch is written to: the listed one, else the stored one.
    QV_ZPUserObject* target = listed ? listed->user.get() : stored.get();
    const std::optional<std::string> storedRoomId = stored ? stored->roomId : std::nullopt;
    const nlohmann::json number = ZPIntegerOfText(content);
    bool redraw = false;
    QV_ZPRoomPool& pool = ZPXMPP::sharedInstance().roomPool();

    switch (type) {
    case 902: // new room name
        if (!stored) break;
        stored->userNickname = content;
        stored->update();
        if (listed) {
            listed->user->userNickname = content;
            redraw = true;
        }
        break;
    case 901: { // a member's nickname in the room
        memberData member = msgRoomMember(remind->toUserId, storedRoomId);
        member.userNickName = content;
        if (member.userId != 0 && member.roomId) member.QV_updateUserNickname();
        break;
    }
    case 904: { // a member removed
        if (!stored) break;
        if (!toMe) {
            if (listed) {
                memberData member = msgRoomMember(remind->toUserId, storedRoomId);
                member.userNickName = remind->toUserName;
                if (member.userId != 0 && member.roomId) member.remove();
            }
            break;
        }
        if (fromMe) QV_ZPUserObject::deleteUserAndMsg(roomJid);
        stored->groupStatus = 1;
        stored->QV_updateGroupInvalid();
        if (listed) listed->user->groupStatus = 1;
        pool.delRoom(roomJid);
        break;
    }
    case 907: { // a member added
        const nlohmann::json switches = msgRoomSwitches(remind->other);
        if (toMe && !pool.getRoom(roomJid)) {
            auto row = roomRowWithSwitches(roomJid, content, remind->roomId, switches);
            row->userDescription = content;
            row->insertRoom();
            pool.joinRoom(roomJid, content, false);
            redraw = true;
        }
        if (auto now = QV_ZPUserObject::sharedUserInstance()->getUserById(roomJid)) {
            now->groupStatus = 0;
            now->QV_updateGroupInvalid();
        }
        if (listed) listed->user->groupStatus = 0;
        memberData member = msgRoomMember(remind->toUserId, remind->roomId);
        member.userNickName = remind->toUserName;
        if (member.userId != 0 && member.roomId) member.insert();
        if (fromMe) {
            roomRemind = remind;
            const bool pooled = static_cast<bool>(pool.getRoom(roomJid));
            if (auto room = pool.joinRoom(roomJid, content, true)) {
                room->delegate = roomJoinDelegate_;
                if (pooled) room->joinRoom(true);
            }
        }
        QV_getServerData();
        break;
    }
    case 903: // the group dissolved
        if (!stored) break;
        stored->groupStatus = 2;
        stored->QV_updateGroupInvalid();
        if (listed) {
            listed->user->groupStatus = 2;
            if (fromMe) {
                listed->user->deleteRow();
                std::erase(qv_array, listed);
                if (tableView) tableView->reloadData();
            }
        }
        pool.delRoom(roomJid);
        break;
    case 915:
    case 918:
    case 919:
    case 921:
    case 922:
    case 923:
    case 924:
    case 934: { // the room's switches
        if (!target) break;
        switch (type) {
        case 915: target->showRead = number; target->updateShowRead(); break;
        case 918: target->showMember = number; target->updateShowMember(); break;
        case 919: target->allowSendCard = number; target->updateAllowSendCard(); break;
        case 921: target->allowInviteFriend = number; target->updateAllowInviteFriend(); break;
        case 922: target->allowUploadFile = number; target->updateAllowUploadFile(); break;
        case 923: target->allowConference = number; target->updateAllowConference(); break;
        case 924: target->allowSpeakCourse = number; target->updateAllowSpeakCourse(); break;
        default: target->isGroupSignIn = number; target->updateIsGroupSignIn(); break;
        }
        break;
    }
    case 913: { // an administrator set (content 1) or unset
        if (!stored || !storedRoomId) break;
        memberData lookup = msgRoomMember(remind->toUserId, storedRoomId);
        auto member = remind->toUserId ? lookup.getCardNameById(*remind->toUserId) : nullptr;
        // The owner stays the owner whatever the notice says.
        if (!member || member->role == 1) break;
        member->roomId = storedRoomId;
        member->role = ZPIntegerOfText(content) == 1 ? 2 : 3;
        member->updateRole();
        break;
    }
    case 920: // the whole group muted until
        if (!target) break;
        target->talkTime = ZPIntegerOfText(content);
        target->QV_updateGroupTalkTime();
        break;
    case 925: { // the owner handed over
        if (!storedRoomId) break;
        memberData previous = msgRoomMember(remind->fromUserId, storedRoomId);
        previous.role = 3;
        if (previous.userId != 0) previous.updateRole();
        memberData owner = msgRoomMember(remind->toUserId, storedRoomId);
        owner.role = 1;
        if (owner.userId != 0) owner.updateRole();
        break;
    }
    case 932: // how long messages are kept, in days
        if (!stored) break;
        stored->chatRecordTimeOut = content;
        stored->QV_updateUserChatRecordTimeOut();
        break;
    default:
        break;
    }
    if (redraw) {
        if (tableView) tableView->reloadData();
        getTotalNewMsgCount();
    }
}

void QV_ZPMsg_QVViewController::xmppRoomDidJoin(QV_ZPRoomObject& room) {
    if (isWeChatJoinGroup && chatRoom.get() == &room) {
        shareLinkRoomDidJoin(room);
        return;
    }
    if (!roomRemind || !roomRemind->objectId) return;
    auto row = roomRowWithSwitches(*roomRemind->objectId, roomRemind->content.value_or(std::string()),
                                      roomRemind->roomId, msgRoomSwitches(roomRemind->other));
    if (!row->haveTheUser()) row->insertRoom();
}
