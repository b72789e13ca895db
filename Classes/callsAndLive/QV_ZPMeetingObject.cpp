/*
 * Turns call and meeting signalling into chat records, incoming screens and call screens. Outgoing
 * steps share one builder and one path that stores, sends and announces the record; the busy reply
 * is only sent. Incoming records arrive through the observer set by init(), are sorted by type,
 * and an invitation that may ring is kept in pendingInvitation. Accepting consumes that record and
 * opens the call screen, while a cancel clears isInCall and ends the call. isMeeting_ tells the
 * receiving side that a call screen is up, so new invitations don't ring over it.
 */
#include "QV_ZPMeetingObject.h"

#include "AppDelegateHooks.h"
#include "Clock.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "Window.h"
#include "ZPAVCallViewController.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPStoreNotifications.h"
#include "ZPXMPP.h"
#include "acceptCallViewController.h"

#include <cmath>
#include <optional>
#include <utility>

namespace {

using Msg = QV_ZPMessageObject;

// The static lives inside the function, so it is built at first use and is ready even if the
// source is set during the start-up of other globals. Until then it is an empty function, which
// callers have to test before calling.
std::function<std::shared_ptr<QV_ZPMeetingObject>()>& meetingObjectAppSource() {
    static std::function<std::shared_ptr<QV_ZPMeetingObject>()> source;
    return source;
}

// Falls back to the XMPP session's user id when the server profile is absent or has an empty id.
// Sender ids and the "is it mine" tests both come from here, so they agree with each other.
std::string myId() {
    const auto& myself = ZPServer::sharedServer().myself;
    return myself && !myself->userId.empty() ? myself->userId : ZPXMPP::myUserId();
}

// These four groups don't overlap: one-to-one invitations, meeting invitations, accepts and
// cancels. Ended calls and the busy reply belong to none of them, so newMsgCome lets them pass
// without any action.
bool isOneToOneInvite(int t) { return t == Msg::kTypeAudioCallInvite || t == Msg::kTypeVideoCallInvite; }
bool isMeetingInvite(int t) { return t == Msg::kTypeVideoMeetingInvite || t == Msg::kTypeAudioMeetingInvite; }
bool isAccept(int t) { return t == Msg::kTypeAudioCallAccepted || t == Msg::kTypeVideoCallAccepted; }
bool isCancel(int t) { return t == Msg::kTypeAudioCallCancelled || t == Msg::kTypeVideoCallCancelled; }

// The kind of a call (audio or video) in another step of the family.
int audioOrVideo(int type, int audio, int video) {
    // Only the audio types are listed; everything else counts as video. With the cancel pair, 100
    // gives 103 and 110 gives 113, and a later step such as 102 still gives 103. A new audio type
    // has to be added here or its answers go out as video.
    return type == Msg::kTypeAudioCallInvite || type == Msg::kTypeAudioCallAccepted ||
                   type == Msg::kTypeAudioCallCancelled || type == Msg::kTypeAudioCallEnded ||
                   type == Msg::kTypeAudioMeetingInvite
               ? audio
               : video;
}

} // namespace

QV_ZPMeetingObject::QV_ZPMeetingObject() = default;

QV_ZPMeetingObject::~QV_ZPMeetingObject() = default;

// Must run once the object is held by a shared_ptr: before that weak_from_this() is empty and the
// handler could never lock it. The weak capture keeps the observer from prolonging the object's
// life, and a notification after its end does nothing.
void QV_ZPMeetingObject::init() {
    std::weak_ptr<QV_ZPMeetingObject> weak = weak_from_this();
    platform::observe(weak_from_this(), zpstore::kNewMsgNotification, [weak](const std::shared_ptr<Msg>& msg) {
        if (auto self = weak.lock()) self->newMsgCome(msg);
    });
}

// Asks the source anew on every call instead of caching the object, so the answer follows whatever
// the source returns at that moment.
std::shared_ptr<QV_ZPMeetingObject> QV_ZPMeetingObject::appMeeting() {
    const auto& source = meetingObjectAppSource();
    return source ? source() : nullptr;
}

void QV_ZPMeetingObject::setAppMeetingSource(std::function<std::shared_ptr<QV_ZPMeetingObject>()> source) {
    meetingObjectAppSource() = std::move(source);
}

void QV_ZPMeetingObject::endCall() {
    AppDelegateHooks::shared().endCall();
}

void QV_ZPMeetingObject::QV_startMeeting() {
    // Repeated sign-ins without a stop in between log only the first time; the flag simply stays
    // set.
    if (!started_) ZPLOG_INFO("meeting: ready for calls");
    started_ = true;
    // Nothing is asked at sign-in: the microphone is asked for at its first
    // use (a call's screen, a voice message), once, and the answer is kept.
}

void QV_ZPMeetingObject::QV_stopMeeting() { started_ = false; }

void QV_ZPMeetingObject::QV_meetingDidEnterBackground(platform::Application& /*application*/) { pending_ = true; }

void QV_ZPMeetingObject::QV_meetingWillEnterForeground(platform::Application& /*application*/) { pending_ = false; }

// shared_from_this() throws when no shared_ptr owns the object, so this can't be called from the
// destructor.
void QV_ZPMeetingObject::QV_doTerminate() {
    platform::NotificationCenter::defaultCenter().removeObserver(shared_from_this());
    started_ = false;
}

// ---- sending -------------------------------------------------------------------------------------

std::shared_ptr<Msg> QV_ZPMeetingObject::newRecord(int type, const std::string& toUserId,
                                                   const std::string& toUserName) const {
    // callRecordFromMe leaves the message id out; it is added here so that each outgoing record
    // has its own before it is stored or sent.
    auto msg = callRecordFromMe(type, toUserId, toUserName);
    msg->setMsgId();
    return msg;
}

// The order is store, send, announce. The result of storing doesn't stop the sending: the other
// side still gets the message when no local row was kept. Listeners of kShowMsgNotification
// therefore receive the record after it was handed to the session.
void QV_ZPMeetingObject::storeSendAndShow(const std::shared_ptr<Msg>& msg, bool viaInsert) {
    if (viaInsert) {
        // The store keeps the call records that show as rows and refuses
        // the rest by design.
        (void)msg->insert();
    } else {
        // The store's own insert keeps no invitation; the sender's copy of
        // one stays in the member's chat, on the server's clock.
        msg->applyServerTimeDifference();
        if (!msg->doInsertMsg(myId(), msg->toUserId.value_or(std::string())))
            ZPLOG_WARN("meeting: the invitation to {} could not be stored", msg->toUserId.value_or(std::string()));
    }
    ZPXMPP::sharedInstance().sendMessage(msg, std::nullopt);
    platform::post(kShowMsgNotification, msg);
}

std::shared_ptr<Msg> QV_ZPMeetingObject::doSendMsg(int type, const std::string& content, const std::string& toUserId,
                                                   const std::string& toUserName, int timeLen) {
    // The bounds are 100 and 114, so meeting invitations (115, 120) and the busy reply (124) are
    // turned away; they have their own senders.
    if (type < Msg::kTypeAudioCallInvite || type > Msg::kTypeVideoCallEnded) {
        ZPLOG_WARN("meeting: a call message of type {} is no call step; not sent", type);
        return nullptr;
    }
    if (toUserId.empty()) {
        ZPLOG_WARN("meeting: a call message of type {} without its receiver; not sent", type);
        return nullptr;
    }
    auto msg = newRecord(type, toUserId, toUserName);
    msg->content = content;
    msg->isReadDel = 0;
    msg->timeLen = timeLen;
    msg->sendCount = 1;
    // Only an invitation carries the address, and it is read from the member, not from a
    // parameter. Whoever sends 100 or 110 must have set meetUrl first, as sendAsk does.
    if (isOneToOneInvite(type)) msg->setFileName(meetUrl);
    storeSendAndShow(msg, true);
    return msg;
}

std::shared_ptr<Msg> QV_ZPMeetingObject::sendAsk(int type, const std::string& toUserId, const std::string& toUserName,
                                                 const std::string& address) {
    // Checked before anything is changed, so a refused type leaves the address of the current call
    // untouched.
    if (!isOneToOneInvite(type)) {
        ZPLOG_WARN("meeting: an invitation of type {} is no call invitation; not sent", type);
        return nullptr;
    }
    // Has to come before doSendMsg, which copies meetUrl into the record's file name.
    meetUrl = address;
    // The records of this call stand on my side, whoever sends them.
    Msg::noteCallStarted(toUserId, myId(), platform::wallNow() + ZPServer::sharedServer().timeDifference / 1000.0);
    return doSendMsg(type, std::string(), toUserId, toUserName, 0);
}

std::shared_ptr<Msg> QV_ZPMeetingObject::sendAccept(int type, const std::string& toUserId,
                                                    const std::string& toUserName) {
    // The type passed may be that of the invitation being answered: 100 becomes 102 and 110
    // becomes 112. The other answer methods map it in the same way.
    return doSendMsg(audioOrVideo(type, Msg::kTypeAudioCallAccepted, Msg::kTypeVideoCallAccepted), std::string(),
                     toUserId, toUserName, 0);
}

std::shared_ptr<Msg> QV_ZPMeetingObject::sendCancel(int type, const std::string& toUserId,
                                                    const std::string& toUserName) {
    return doSendMsg(audioOrVideo(type, Msg::kTypeAudioCallCancelled, Msg::kTypeVideoCallCancelled), std::string(),
                     toUserId, toUserName, 0);
}

std::shared_ptr<Msg> QV_ZPMeetingObject::sendNoAnswer(int type, const std::string& toUserId,
                                                      const std::string& toUserName) {
    // Sends the same types as sendCancel; the length of 1 instead of 0 is the only thing that
    // tells "no answer" from "cancelled".
    return doSendMsg(audioOrVideo(type, Msg::kTypeAudioCallCancelled, Msg::kTypeVideoCallCancelled), std::string(),
                     toUserId, toUserName, 1);
}

std::shared_ptr<Msg> QV_ZPMeetingObject::sendEnd(int type, const std::string& toUserId, const std::string& toUserName,
                                                 int timeLen) {
    return doSendMsg(audioOrVideo(type, Msg::kTypeAudioCallEnded, Msg::kTypeVideoCallEnded), std::string(), toUserId,
                     toUserName, timeLen);
}

std::shared_ptr<Msg> QV_ZPMeetingObject::sendMeetingInvite(const std::string& userId, const std::string& userName,
                                                           const std::string& roomJid, const std::string& callId,
                                                           int type) {
    // The kind is tested before member and room, and all of it before a record exists, so a
    // refused invitation leaves nothing stored or sent.
    if (!isMeetingInvite(type)) {
        ZPLOG_WARN("meeting: an invitation of type {} is no meeting invitation; not sent", type);
        return nullptr;
    }
    if (userId.empty() || roomJid.empty()) {
        ZPLOG_WARN("meeting: an invitation without its member or room; not sent");
        return nullptr;
    }
    auto msg = newRecord(type, userId, userName);
    msg->content = localized(type == kVideoMeetingInvite ? "ZPMeeting_InviteVideoMeeting" : "ZPMeeting_InviteAudioMeeting");
    msg->isReadDel = 0;
    msg->sendCount = 1;
    msg->objectId = roomJid;
    msg->setFileName(callId);
    // Passes false to take the direct insert into the member's chat, because the ordinary insert
    // would not keep an invitation.
    storeSendAndShow(msg, false);
    return msg;
}

std::shared_ptr<Msg> QV_ZPMeetingObject::sendAVBusy(const std::string& toUserId) {
    if (toUserId.empty()) return nullptr;
    auto msg = newRecord(Msg::kTypeCallBusy, toUserId, std::string());
    // newRecord filled in an empty name; resetting it makes the field absent rather than present
    // and empty.
    msg->toUserName.reset();
    ZPXMPP::sharedInstance().sendMessage(msg, std::nullopt);
    return msg;
}

// Builds the line, then stores it, updates the conversation's preview and announces it, in that
// order. If storing fails it stops there, so neither preview nor listeners refer to a line that
// the chat doesn't hold.
std::shared_ptr<Msg> QV_ZPMeetingObject::leaveMeetingNotice(const std::string& roomJid, const std::string& starterId,
                                                            const std::string& starterName, int type, double timeSend,
                                                            bool corrected) {
    if (!isMeetingInvite(type) || starterId.empty()) return nullptr;
    // The room must be known here as a user record with a non-empty roomId; that is what separates
    // a group from a meeting held in someone's own room.
    const auto group = QV_ZPUserObject::sharedUserInstance()->getUserById(roomJid);
    if (!group || !group->roomId || group->roomId->empty()) return nullptr;
    const bool video = type == kVideoMeetingInvite;
    std::string text;
    if (starterId == myId()) {
        text = localized(video ? "ZPMeeting_YouStartedVideoMeeting" : "ZPMeeting_YouStartedAudioMeeting");
    } else {
        // The name known on this device wins; the one carried by the invitation is used only when
        // that is empty.
        std::string name = ZPAVCallViewController::nameKnownHere(starterId, roomJid);
        if (name.empty()) name = starterName;
        text = localized(video ? "ZPMeeting_StartedVideoMeeting" : "ZPMeeting_StartedAudioMeeting");
        // Replaces the two characters of the first "%@" in the translated text. A translation
        // without the placeholder is kept as it is, just without the name.
        if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, name);
    }
    auto notice = std::make_shared<Msg>();
    notice->setMsgId();
    notice->type = Msg::kTypeTip;
    notice->fromUserId = starterId;
    notice->fromUserName = starterName;
    notice->toUserId = roomJid;
    notice->isGroup = true;
    notice->content = text;
    notice->timeSend = timeSend;
    notice->isTimeSendCorrected = corrected;
    // A line of this device's own: nothing goes out, nothing to read.
    notice->isSend = 1;
    notice->isRead = 1;
    notice->isReadDel = 0;
    if (!notice->insert(roomJid)) {
        ZPLOG_WARN("meeting: the meeting's line in its group's chat could not be stored");
        return nullptr;
    }
    notice->updateLastSend(0);
    notice->notifyNewMsg();
    return notice;
}

// ---- receiving -----------------------------------------------------------------------------------

long long QV_ZPMeetingObject::invitationAge(const Msg& msg) {
    if (!msg.timeSend) return 0;
    const double now = platform::wallNow() + ZPServer::sharedServer().timeDifference / 1000.0;
    return static_cast<long long>(std::trunc(now - *msg.timeSend));
}

// Sorts a received record by type and by who sent it to whom. The tests build on each other: own
// copies and live-room traffic leave first, then invitations addressed to me are handled, and
// cancels come last.
void QV_ZPMeetingObject::newMsgCome(const std::shared_ptr<Msg>& msg) {
    if (!msg) return;
    const int type = msg->typeValue();
    if (type < Msg::kTypeAudioCallInvite || type > Msg::kTypeCallBusy) return;
    const std::string me = myId();
    const std::string from = msg->fromUserId.value_or(std::string());
    const std::string to = msg->toUserId.value_or(std::string());
    // My own invitations and answers, copied from another of my devices.
    if (from == me && (isOneToOneInvite(type) || isMeetingInvite(type) || isAccept(type))) return;
    // Records with a live room at either end are ignored, whatever their call type.
    if (QV_ZPLiveJid_QVManager::containsJid(to) || QV_ZPLiveJid_QVManager::containsJid(from)) return;
    if (to == me && isOneToOneInvite(type)) return oneToOneInvitation(msg);
    if (to == me && isMeetingInvite(type)) {
        // A group's meeting is told in the group's chat, whether it rings
        // here or not.
        leaveMeetingNotice(msg->objectId.value_or(std::string()), from, msg->fromUserName.value_or(std::string()),
                           type, msg->timeSend.value_or(platform::wallNow()), msg->isTimeSendCorrected);
        meetingInvitation(msg);
    }
    if (isCancel(type)) callCancelled(*msg);
}

// Holds the invitation for kRingDelay before showing it, so a cancel that arrives right behind it
// prevents the screen. The busy check comes before the age check, so during a call even an old
// invitation is answered busy, unless it is marked as a multiple relay.
void QV_ZPMeetingObject::oneToOneInvitation(const std::shared_ptr<Msg>& msg) {
    const std::string caller = msg->fromUserId.value_or(std::string());
    if (isMeeting_) {
        if (!msg->isMultipleRelay) sendAVBusy(caller);
        return;
    }
    if (const long long age = invitationAge(*msg); age > kFreshInvitationSeconds) {
        ZPLOG_INFO("meeting: an invitation from {} {} s old; dropped", caller, age);
        return;
    }
    // Both are set before the timer starts, because ring() compares against them to decide whether
    // this invitation still counts.
    isInCall = true;
    pendingInvitation = msg;
    // The records of this call stand on the caller's side.
    if (msg->timeSend) Msg::noteCallStarted(caller, caller, *msg->timeSend);
    std::weak_ptr<QV_ZPMeetingObject> weak = weak_from_this();
    platform::RunLoop::main().postAfter(kRingDelay, [weak, msg] {
        if (auto self = weak.lock()) self->ring(msg);
    });
}

// Runs kRingDelay after the invitation and checks everything again. A call screen may have opened
// in that time, which calls for the busy reply after all.
void QV_ZPMeetingObject::ring(const std::shared_ptr<Msg>& msg) {
    if (isMeeting_) {
        if (!msg->isMultipleRelay) sendAVBusy(msg->fromUserId.value_or(std::string()));
        return;
    }
    // Cancelled meanwhile, or a newer invitation took its place.
    if (!isInCall || pendingInvitation != msg) return;
    meetUrl = msg->fileName().value_or(std::string());
    auto screen = std::make_shared<acceptCallViewController>();
    screen->isGroup = false;
    screen->toUserName = msg->fromUserName.value_or(std::string());
    screen->toUserId = msg->fromUserId.value_or(std::string());
    screen->type = msg->typeValue();
    // A one-to-one call has no room of its own; the caller's id takes that place, as it does in
    // QV_doAudioVideoMeeting.
    screen->roomNum = screen->toUserId;
    screen->title = localized(msg->typeValue() == Msg::kTypeAudioCallInvite ? "ZPMeeting_AudioCall_title"
                                                                            : "ZPMeeting_VideoCall_title");
    screen->delegate = weak_from_this();
    screen->init();
    ZPNavigation::push(screen, false);
}

void QV_ZPMeetingObject::meetingInvitation(const std::shared_ptr<Msg>& msg) {
    // A call screen is up: dropped silently (this also drops repeats of an
    // invitation that rings already).
    if (isMeeting_) return;
    if (const long long age = invitationAge(*msg); age > kFreshInvitationSeconds) {
        ZPLOG_INFO("meeting: a meeting invitation {} s old; dropped", age);
        return;
    }
    const std::string room = msg->objectId.value_or(std::string());
    // The room comes from the sender's message, so it is checked before it becomes the pending
    // invitation or reaches a screen.
    if (!ZPAVCallViewController::isRoomName(room)) {
        ZPLOG_WARN("meeting: a meeting invitation whose room is no room name; dropped");
        return;
    }
    // isInCall is not set here; it covers one-to-one invitations only, and no timer has to look at
    // it since this screen opens at once.
    pendingInvitation = msg;
    auto screen = std::make_shared<acceptCallViewController>();
    screen->isGroup = true;
    screen->toUserName = msg->fromUserName.value_or(std::string());
    screen->toUserId = msg->fromUserId.value_or(std::string());
    screen->roomNum = room;
    screen->type = msg->typeValue();
    screen->title = localized(msg->typeValue() == kVideoMeetingInvite ? "ZPMeeting_InviteVideoMeeting"
                                                                      : "ZPMeeting_InviteAudioMeeting");
    screen->delegate = weak_from_this();
    screen->init();
    ZPNavigation::push(screen, false);
}

void QV_ZPMeetingObject::callCancelled(const Msg& msg) {
    // Only the caller of the invitation that rings, or one of my devices,
    // stops it; anyone else's cancel is no news for this call.
    const std::string from = msg.fromUserId.value_or(std::string());
    const std::string caller =
        pendingInvitation ? pendingInvitation->fromUserId.value_or(std::string()) : std::string();
    // My own id passes without a pending invitation; anybody else must be its caller. After an
    // accept pendingInvitation is null, so a peer's cancel then stops here.
    if (from != myId() && (caller.empty() || from != caller)) return;
    isInCall = false;
    endCall();
}

void QV_ZPMeetingObject::QV_doAudioVideoMeeting(acceptCallViewController& /*screen*/) {
    // Takes the invitation out and clears the member in one step, so a second accept finds nothing
    // and can't open another call screen.
    const auto m = std::exchange(pendingInvitation, nullptr);
    if (!m) {
        ZPLOG_WARN("meeting: accepted without a pending invitation; nothing opened");
        return;
    }
    const int type = m->typeValue();
    const std::string caller = m->fromUserId.value_or(std::string());
    const std::string callerName = m->fromUserName.value_or(std::string());
    auto screen = std::make_shared<ZPAVCallViewController>();
    screen->isAudio = type == Msg::kTypeAudioMeetingInvite || type == Msg::kTypeAudioCallInvite;
    if (isMeetingInvite(type)) {
        screen->isGroup = true;
        // A meeting takes its room from the invitation and sends no accept; only the one-to-one
        // branch below answers the caller.
        screen->roomNum = m->objectId.value_or(std::string());
    } else {
        screen->isGroup = false;
        screen->roomNum = caller;
        screen->toUserId = caller;
        // The address is read from the invitation itself rather than from the meetUrl member,
        // which a later call may have overwritten.
        screen->meetUrl = m->fileName().value_or(std::string());
        sendAccept(type, caller, callerName);
    }
    screen->toUserName = callerName;
    (void)screen->view();
    screen->show();
}

// Keeps the screen alive for as long as it runs; meetingDidEnd releases it.
void QV_ZPMeetingObject::meetingDidStart(std::shared_ptr<ZPAVCallViewController> screen) {
    meetingScreen_ = std::move(screen);
    isMeeting_ = true;
}

void QV_ZPMeetingObject::meetingDidEnd(const ZPAVCallViewController& screen) {
    // Ignores the end of a screen that is not the current one, so a late report from an earlier
    // call can't clear the flag or release the screen of a newer one.
    if (meetingScreen_.get() != &screen) return;
    // This may drop the last owner and destroy the screen, so the parameter must not be used after
    // this line.
    meetingScreen_.reset();
    isMeeting_ = false;
}

// ---- the call screen's messages

std::shared_ptr<QV_ZPMessageObject> QV_ZPMeetingObject::callRecordFromMe(int type, const std::string& toUserId,
                                                                         const std::string& toUserName) {
    // Without a profile the sender's name stays unset, while myId() can still supply the id from
    // the XMPP session.
    const auto& myself = ZPServer::sharedServer().myself;
    auto msg = std::make_shared<QV_ZPMessageObject>();
    msg->type = type;
    msg->fromUserId = myId();
    if (myself) msg->fromUserName = myself->userNickname;
    msg->toUserId = toUserId;
    msg->toUserName = toUserName;
    msg->isGroup = false;
    // Stamped with the device's own clock; the shift to server time comes later, on the path that
    // stores the record.
    msg->setTimeSend(platform::wallNow());
    msg->isSend = 0;
    msg->isRead = 0;
    return msg;
}
