// The information page's own switches (pin, do not disturb, block, the
// strong-reminder opt-out and, for managers, mute all) and the history
// clearing. Local writes come first and stay when the server refuses.

#include "QV_ZPRoomMember_QVVC.h"

#include "AppDelegateHooks.h"
#include "Clock.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "QV_CustomActionSheetView.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "Switch.h"
#include "UIView+CustomAlertView.h"
#include "UserDefaults.h"
#include "ZPContactsNotifications.h"
#include "ZPJsonRead.h"
#include "ZPServer+History.h"
#include "ZPServer+Room.h"
#include "ZPSessionNotifications.h"
#include "ZPSynTask.h"
#include "ZPXMPP.h"

#include <algorithm>
#include <cmath>

// One key per account and room, so user "7" in room "r1" gets "7_group_strong_reminder_r1". The
// drawing code and setStrongReminderOff() both build the key here; changing the format would
// orphan the saved choices.
std::string QV_ZPRoomMember_QVVC::strongReminderKey(const std::string& userId, const std::string& roomJid) {
    return userId + "_group_strong_reminder_" + roomJid;
}

// The pin time doubles as the flag: createRoomMember() shows the switch on when topTime has a
// value, so unpinning has to clear it rather than store 0.
void QV_ZPRoomMember_QVVC::topSwitchAction(platform::Switch& sender) {
    if (sender.isOn())
        user->topTime = platform::wallNow();
    else
        user->topTime.reset();
    user->QV_updateTopTime();
    platform::post(zpcontacts::kChatViewDisappearNotification);
}

void QV_ZPRoomMember_QVVC::messageFreeSwitchAction(platform::Switch& sender) { sendOfflineNoPushMsg(sender.isOn()); }

// Unlike the pin and block switches, the stored row changes only once the server has accepted.
void QV_ZPRoomMember_QVVC::sendOfflineNoPushMsg(bool on) {
    ZPServer::sharedServer().rooms().QV_roomMemberSetOfflineNoPushMsgWithRoomId(
        qv_room->roomId.value_or(qv_roomId), ZPXMPP::myUserId(), on ? 1 : 0, reply().onOk([this] {
            // The reply stores where the switch stands when it arrives, not the `on` that was
            // sent, and 0 if there is no switch. Callers that turn this on in code must therefore
            // move the switch too.
            user->offlineNoPushMsg = messageFreeSwitch && messageFreeSwitch->isOn() ? 1 : 0;
            user->updateOfflineNoPushMsg();
            platform::post(zpcontacts::kChatViewDisappearNotification);
        }));
}

// The block switch carries tag 0 and lands in the last branch, so another switch wired to this
// action needs a tag and a branch of its own, or it would toggle blocking.
void QV_ZPRoomMember_QVVC::switchAction(platform::Switch& sender) {
    if (sender.tag() == kTagMuteAll)
        setMuteAll(sender.isOn());
    else if (sender.tag() == kTagStrongReminder)
        setStrongReminderOff(sender.isOn());
    else
        toggleBlock();
}

// The direction comes from the stored status, not from the switch: -1 means blocked and turns into
// 2, anything else turns into -1.
void QV_ZPRoomMember_QVVC::toggleBlock() {
    const std::string jid = user->userId;
    auto& blackList = ZPXMPP::sharedInstance().blackList;
    int status = 2;
    if (ZPInteger(user->status) == -1) {
        blackList.erase(std::remove(blackList.begin(), blackList.end(), jid), blackList.end());
    } else {
        status = -1;
        // The search keeps the jid from being listed twice when it is there already.
        if (std::find(blackList.begin(), blackList.end(), jid) == blackList.end()) blackList.push_back(jid);
        // Blocking also turns on do not disturb. The switch is moved before the request because
        // the reply reads its position. Unblocking leaves do not disturb as it is.
        if (messageFreeSwitch) messageFreeSwitch->setOn(true);
        sendOfflineNoPushMsg(true);
    }
    user->status = status;
    user->update();
    QV_ZPMessageObject::msgWithFriendStatus(jid, status);
}

// The saved value is the opt-out, so true means the reminder is off. It is kept on the device,
// with no request to the server.
void QV_ZPRoomMember_QVVC::setStrongReminderOff(bool off) {
    platform::UserDefaults::standard().set(
        strongReminderKey(ZPXMPP::myUserId(), qv_room->roomJid.value_or(std::string())), off);
}

void QV_ZPRoomMember_QVVC::setMuteAll(bool on) {
    // Mute all is stored as an end time in whole seconds, with 0 for off. At 1000.7 the end is
    // 1000 + kMuteAllSeconds. The page and its switch read any value above 0 as muted.
    const int64_t end = on ? static_cast<int64_t>(std::floor(platform::wallNow())) + kMuteAllSeconds : 0;
    qv_room->talkTime = end;
    user->talkTime = end;
    user->QV_updateGroupTalkTime();
    // roomDidUpdate() uses this to tell which edit was accepted, so it is set before the request
    // goes out.
    updateType = QV_ZPMessageObject::kTypeRoomMuteAll;
    ZPServer::sharedServer().rooms().updateRoom(*qv_room, "talkTime", std::to_string(end),
                                                reply().onOk([this] { roomDidUpdate(); }));
}

void QV_ZPRoomMember_QVVC::roomDidUpdate() {
    const std::string jid = qv_room->roomJid.value_or(std::string());
    // The conversation row keeps its own copy of the room's settings; it is brought level here.
    // Without a jid or a stored row this step is skipped.
    if (auto row = jid.empty() ? nullptr : QV_ZPUserObject::sharedUserInstance()->getUserById(jid)) {
        row->showRead = qv_room->showRead ? 1 : 0;
        row->showMember = qv_room->showMember ? 1 : 0;
        row->allowSendCard = qv_room->allowSendCard ? 1 : 0;
        row->chatRecordTimeOut = qv_room->chatRecordTimeOut;
        row->talkTime = qv_room->talkTime;
        row->allowInviteFriend = qv_room->allowInviteFriend ? 1 : 0;
        row->allowUploadFile = qv_room->allowUploadFile ? 1 : 0;
        row->allowConference = qv_room->allowConference ? 1 : 0;
        row->allowSpeakCourse = qv_room->allowSpeakCourse ? 1 : 0;
        row->update();
    }
    // Muting also has to reach those who listen for room events, so an event carrying the new end
    // time is raised locally.
    if (updateType == QV_ZPMessageObject::kTypeRoomMuteAll) {
        auto remind = std::make_shared<QV_ZPRoomRemind>();
        remind->objectId = jid;
        remind->type = QV_ZPMessageObject::kTypeRoomMuteAll;
        remind->content = std::to_string(qv_room->talkTime);
        remind->notify();
    }
    if (roomNameLabel) roomNameLabel->setText(qv_room->name.value_or(std::string()));
    if (noticeLabel) noticeLabel->setText(qv_room->note && !qv_room->note->empty() ? *qv_room->note : localized("ZP_NotAch"));
}

// Shows a bottom sheet and runs the given member function on OK. The sheet owns both blocks, so
// they hold the sheet weakly to avoid a cycle, and the page weakly so an open sheet does not keep
// it alive.
void QV_ZPRoomMember_QVVC::showConfirm(const std::string& text, void (QV_ZPRoomMember_QVVC::*ok)()) {
    const double height = platform::Screen::statusBarHeight() > 20 ? 230 : 206;
    auto sheet = QV_CustomActionSheetView::initWithFrameWithTitle(
        platform::Rect(0, 0, platform::Screen::width(), height), text);
    confirmSheet = sheet;
    std::weak_ptr<QV_CustomActionSheetView> weakSheet = sheet;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    sheet->qv_cancelActionBlock = [weakSheet] {
        if (auto shown = weakSheet.lock()) UIView_CustomAlertView::hideView(shown);
    };
    sheet->qv_okActionBlock = [weakSheet, weak, ok] {
        // The sheet is hidden before the action runs, and even when the page has gone; the action
        // itself needs the page.
        if (auto shown = weakSheet.lock()) UIView_CustomAlertView::hideView(shown);
        if (auto self = weak.lock()) (static_cast<QV_ZPRoomMember_QVVC&>(*self).*ok)();
    };
    UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectView(
        sheet, UIView_CustomAlertView::kModeBottomSheet, nullptr, 0.5, false);
}

void QV_ZPRoomMember_QVVC::cleanMessageLog() {
    showConfirm(localized("ZP_ConfirmDeleteGroupChatMsg"), &QV_ZPRoomMember_QVVC::clearHistoryConfirmed);
}

// The local messages go first and the server is asked last, so a refusal does not bring them back.
void QV_ZPRoomMember_QVVC::clearHistoryConfirmed() {
    auto all = std::make_shared<QV_ZPMessageObject>();
    all->isGroup = true;
    // For a group, the row's userId holds the room's jid, as deriveRoles() sets it up.
    all->toUserId = user->userId;
    all->deleteAll();
    ZPServer::sharedServer().showMsgDelay(localized("ZPAlert_DeleteOK"), 0.5);
    platform::post(zpsession::kRefreshChatLogNotification);
    // Pending sync tasks are dropped by room id, which may still be empty on a page opened without
    // one.
    if (!qv_roomId.empty()) ZPSynTask::sharedInstance().deleteTaskWithRoomId(qv_roomId);
    ZPServer::sharedServer().history().QV_ClearGroupChatHistoryWithRoomId(qv_room->roomId.value_or(qv_roomId),
                                                                         reply());
}
