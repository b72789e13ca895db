// Calls and meetings started from the chat: the call button's sheet, the
// one-to-one call screen and the group meeting with its invitations.

#include "QV_ZPChat_QVViewController.h"

#include "AppDelegateHooks.h"
#include "AskCallViewController.h"
#include "Clock.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_RoomData.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TextField.h"
#include "ZPAVCallViewController.h"
#include "ZPChatTapRoutes.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+User.h"
#include "ZPXMPP.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZPChatCallsMsg = QV_ZPMessageObject;

// The server gives each one-to-one call its conference address.
bool zpChatCallsClustered() {
    const auto& config = ZPServer::sharedServer().config;
    return config && ZPInteger(config->isOpenCluster) == 1;
}

// An invitation to a meeting carries its room.
bool zpChatCallsIsInvitation(const std::shared_ptr<ZPChatCallsMsg>& msg) {
    return msg && msg->objectId && !msg->objectId->empty();
}

// The meeting screen of that room over the key window, unless a meeting
// runs already.
void zpChatCallsOpenMeeting(const std::string& roomNum, bool isAudio, const std::string& toUserName) {
    ZPAVCallViewController::showMeeting(roomNum, isAudio, toUserName);
}

// An invitation tapped in a one-to-one chat: its room's meeting opens (no
// one to invite from here).
void zpChatCallsJoinInvited(const ZPChatCallsMsg& invitation, bool isAudio) {
    const std::string roomNum = invitation.objectId.value_or(std::string());
    if (!ZPAVCallViewController::isRoomName(roomNum)) {
        ZPLOG_WARN("chat calls: an invitation whose room is no room name; not joined");
        return;
    }
    // The group's own name when it is stored here, else who invited.
    std::string title = invitation.fromUserName.value_or(std::string());
    if (auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(roomNum); row && !row->userNickname.empty())
        title = row->userNickname;
    zpChatCallsOpenMeeting(roomNum, isAudio, title);
}

// The call id and the kind, then the members to invite, or the tapped
// invitation's meeting.
void zpChatCallsGroupMeeting(QV_ZPChat_QVViewController& chat, const std::shared_ptr<ZPChatCallsMsg>& msg,
                             bool audio) {
    const std::string& standing = audio ? chat.audioMeetingNo : chat.videoMeetingNo;
    chat.meetingNo = msg ? msg->fileName().value_or(std::string()) : standing;
    chat.isAudioMeeting = audio;
    if (!chat.isGroup() && zpChatCallsIsInvitation(msg)) return zpChatCallsJoinInvited(*msg, audio);
    chat.onInvite();
}

// An audio or video start: the checks, then the group's (or the
// invitation's) meeting, or the outgoing call of the partner.
void zpChatCallsStart(QV_ZPChat_QVViewController& chat, const std::shared_ptr<ZPChatCallsMsg>& msg, bool audio) {
    if (chat.sendMsgCheck()) return;
    auto& session = ZPXMPP::sharedInstance();
    if (session.isLogined != 1) {
        chat.hideKeyboard(false);
        session.showXmppOfflineAlert();
        return;
    }
    if (!audio && !chat.checkCameraLimits()) return;
    chat.hideKeyboard(true);
    if (chat.isGroup() || zpChatCallsIsInvitation(msg)) {
        if (audio) chat.onGroupAudioMeeting(msg);
        else chat.onGroupVideoMeeting(msg);
        return;
    }
    const auto& person = chat.chatPerson();
    if (!person) return;
    auto call = std::make_shared<AskCallViewController>();
    call->toUserId = person->userId;
    call->toUserName = person->userNickname;
    call->type = audio ? AskCallViewController::kAudioCall : AskCallViewController::kVideoCall;
    call->meetUrl = chat.meetUrl;
    call->init();
    ZPNavigation::push(call, false);
}

} // namespace

void QV_ZPChat_QVViewController::onChatSip() {
    hideKeyboard(true);
    // The camera is asked for by the video row alone: a refused camera
    // leaves the audio call.
    if (showDisableSay() || sendMsgCheck()) return;
    std::vector<std::string> rows;
    if (isGroup()) {
        const auto& person = chatPerson();
        if (!isAdmin && !(person && ZPInteger(person->allowConference) != 0)) {
            AppDelegateHooks::shared().showAlert(localized("ZP_DisabledAudioAndVideo"));
            return;
        }
        rows = {localized("ZP_Meeting"), localized("Quvo_ZPSetting_QuvoVC_VideoMeeting")};
    } else {
        rows = {localized("ZP_VoiceChat"), localized("ZP_VideoChat")};
    }
    actionSheetVC = QV_ZPActionSheet_QVVC::initWithImages({kCallSheetAudioImage, kCallSheetVideoImage}, rows);
    actionSheetVC->delegate = std::static_pointer_cast<QV_ZPActionSheet_QVVCDelegate>(sharedSelf());
    presentViewController(actionSheetVC, false);
}

void QV_ZPChat_QVViewController::callSheetChoice(int index) {
    if (index != 0 && index != 1) return;
    const bool audio = index == 0;
    if (!isGroup() && zpChatCallsClustered()) {
        if (!audio && !checkCameraLimits()) return;
        const auto& person = chatPerson();
        if (!person) return;
        isAudioMeeting = audio;
        ZPServer::sharedServer().users().QV_userOpenMeetWithToUserId(person->userId, meetingReply());
        return;
    }
    if (audio) onChatAudio(nullptr);
    else onChatVideo(nullptr);
}

void QV_ZPChat_QVViewController::QV_onDidAVCall(const MsgRef& msg) {
    // Only the chat on top answers: a screen over it shows bubbles of its own.
    if (recording || !ZPChatTapRoutes::isOnTop(*this)) return;
    if (!msg) {
        ZPLOG_WARN("chat calls: a call record tap without its record; ignored");
        return;
    }
    switch (msg->typeValue()) {
    case ZPChatCallsMsg::kTypeAudioCallCancelled:
    case ZPChatCallsMsg::kTypeAudioCallEnded:
    case ZPChatCallsMsg::kTypeAudioMeetingInvite: isAudioMeeting = true; break;
    case ZPChatCallsMsg::kTypeVideoCallCancelled:
    case ZPChatCallsMsg::kTypeVideoCallEnded:
    case ZPChatCallsMsg::kTypeVideoMeetingInvite: isAudioMeeting = false; break;
    default: ZPLOG_WARN("chat calls: a tapped record of type {} is no call; ignored", msg->typeValue()); return;
    }
    // An invitation joins its own meeting; only a call back asks the
    // cluster for an address.
    if (zpChatCallsClustered() && !zpChatCallsIsInvitation(msg)) {
        const auto& person = chatPerson();
        if (!person) return;
        if (!isAudioMeeting && !checkCameraLimits()) return;
        ZPServer::sharedServer().users().QV_userOpenMeetWithToUserId(person->userId, meetingReply());
        return;
    }
    if (isAudioMeeting) onChatAudio(msg);
    else onChatVideo(msg);
}

void QV_ZPChat_QVViewController::meetingDidOpen(const nlohmann::json& dict) {
    meetUrl = ZPTextOrEmpty(ZPEntry(dict, "meetUrl"));
    if (isAudioMeeting) onChatAudio(nullptr);
    else onChatVideo(nullptr);
}

void QV_ZPChat_QVViewController::onChatAudio(const MsgRef& msg) { zpChatCallsStart(*this, msg, true); }

void QV_ZPChat_QVViewController::onChatVideo(const MsgRef& msg) { zpChatCallsStart(*this, msg, false); }

void QV_ZPChat_QVViewController::onGroupAudioMeeting(const MsgRef& msg) { zpChatCallsGroupMeeting(*this, msg, true); }

void QV_ZPChat_QVViewController::onGroupVideoMeeting(const MsgRef& msg) { zpChatCallsGroupMeeting(*this, msg, false); }

void QV_ZPChat_QVViewController::onInvite() {
    if (!room || !room->roomId || room->roomId->empty()) {
        ZPLOG_INFO("chat calls: the room has no id; no members to invite");
        return;
    }
    auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
    picker->isNewRoom = false;
    picker->isShowMySelf = false;
    picker->type = QV_ZPSelectFriends_QVVC::kTypeRoomMembers;
    picker->room = room;
    picker->existSet.clear();
    picker->delegate = sharedSelf();
    std::weak_ptr<QV_ZPChat_QVViewController> weak = sharedSelf();
    picker->didSelect = [weak](QV_ZPSelectFriends_QVVC& chosen) {
        if (auto self = weak.lock()) self->meetingAddMember(chosen);
    };
    picker->init();
    ZPNavigation::push(picker);
}

void QV_ZPChat_QVViewController::meetingAddMember(QV_ZPSelectFriends_QVVC& picker) {
    const int type = isAudioMeeting ? QV_ZPMeetingObject::kAudioMeetingInvite : QV_ZPMeetingObject::kVideoMeetingInvite;
    const auto meeting = QV_ZPMeetingObject::appMeeting();
    if (!meeting || !roomJid) {
        ZPLOG_WARN("chat calls: no meeting service or no room; no invitations sent");
        return;
    }
    // The picks as the picker keeps them, whatever the list showed when
    // each was made.
    bool invited = false;
    for (const auto& member : picker.pickedRows) {
        if (!member) continue;
        invited = meeting->sendMeetingInvite(member->userId, member->userNickname, *roomJid, meetingNo, type) || invited;
    }
    // The group's chat keeps the meeting I started.
    if (invited) {
        const auto& myself = ZPServer::sharedServer().myself;
        QV_ZPMeetingObject::leaveMeetingNotice(*roomJid, ZPXMPP::myUserId(), myself ? myself->userNickname : std::string(),
                                               type, platform::wallNow(), false);
    }
    // The screen outlives this chat: it takes the values, not the chat.
    const std::string roomNum = *roomJid;
    const bool audio = isAudioMeeting;
    const std::string title = chatRoom ? chatRoom->roomTitle : this->title;
    platform::RunLoop::main().postAfter(kMeetingScreenDelay,
                                        [roomNum, audio, title] { zpChatCallsOpenMeeting(roomNum, audio, title); });
}
