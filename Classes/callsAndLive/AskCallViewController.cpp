/*
 * Runs the waiting phase of an outgoing call, from the invitation to an answer or to giving up.
 * init() raises the meeting flag, registers the observers, sends the invitation and starts the
 * ring; viewDidLoad() starts the one-second clock that limits the wait. The button, the clock,
 * incoming messages and a failed send can each end the wait, and closed_ lets only the first of
 * them do so. An accepted call goes through openCall(), which leaves the meeting flag up, while
 * the other endings take it down and go through close(). Timers and observers hold the screen
 * weakly, so they don't keep it alive.
 */
#include "AskCallViewController.h"

#include "AudioPlayer.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "QV_ZPCustomButton.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "View.h"
#include "ZPAVCallViewController.h"
#include "ZPServer.h"
#include "ZPStoreNotifications.h"

namespace {

using Msg = QV_ZPMessageObject;

// The send state of a message the session gave up on.
constexpr int kSendFailed = -2;

std::string zpAskCallMyId() {
    const auto& myself = ZPServer::sharedServer().myself;
    return myself ? myself->userId : std::string();
}

} // namespace

void AskCallViewController::init() {
    const auto meeting = QV_ZPMeetingObject::appMeeting();
    // Once raised, the flag has to come down on each path that ends without a call. doCancel(),
    // doNoAnswer(), the busy answer and a cancel message each lower it themselves before close().
    if (meeting) meeting->setIsMeeting(true);
    views = ZPCallScreenViews::buildScreen(*this, toUserId, toUserName, localized("AskCallVC_Wait"));
    const double width = platform::Screen::bounds().width();
    // shared_from_this() needs a shared_ptr that already owns the screen, so init() cannot be
    // called from a constructor or on a stack object.
    std::weak_ptr<AskCallViewController> weak = std::static_pointer_cast<AskCallViewController>(shared_from_this());
    buttonHangup = views.createBottomButton(
        "hangup", localized("ZPMeeting_Hangup"),
        [weak] {
            if (auto self = weak.lock()) self->doCancel();
        },
        80, 70, {width / 2 - 45, 92});
    // Both observers are in place before sendAsk(), so an answer cannot come in unobserved.
    qv_addObserver(zpstore::kNewMsgNotification, [weak](const std::shared_ptr<Msg>& msg) {
        if (auto self = weak.lock()) self->newMsgCome(msg);
    });
    qv_addObserver(zpstore::kSendTimeOutNotification, [weak](const std::shared_ptr<Msg>& msg) {
        if (auto self = weak.lock()) self->QV_onSendTimeout(msg);
    });
    if (meeting) invitation_ = meeting->sendAsk(type, toUserId, toUserName, meetUrl);
    else ZPLOG_WARN("outgoing call: no meeting service; no invitation sent to {}", toUserId);
    // Failed at once (no network): its time-out was told while the record
    // was not known here yet. The screen gives up once it is shown.
    if (invitation_ && invitation_->isSend.value_or(0) == kSendFailed) {
        // Posted and not called directly, so that the screen doesn't close inside its own init(),
        // before the caller has pushed it. If the user hangs up first, doNoAnswer() finds closed_
        // set and does nothing.
        platform::RunLoop::main().post([weak, failed = type] {
            if (auto self = weak.lock()) self->doNoAnswer(failed);
        });
    }
    ring_ = ZPCallScreenViews::startRing(toUserId);
}

void AskCallViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    timerNum = 0;
    std::weak_ptr<AskCallViewController> weak = std::static_pointer_cast<AskCallViewController>(shared_from_this());
    // Started with the view and not in init(), so the wait is counted from the loading of the
    // view, not from the sending of the invitation.
    timer_ = platform::RunLoop::main().scheduleTimer(1.0, true, [weak] {
        if (auto self = weak.lock()) self->timerAction();
    });
}

void AskCallViewController::timerAction() {
    ++timerNum;
    // A sound that has ended is started again at the next tick. ring_ may be null, and the clock
    // then runs on silently.
    if (ring_ && !ring_->isPlaying()) ring_->play();
    // The count is raised before this check, so ticks 1 to 32 return here and tick 33 gives up.
    if (timerNum < kRingSeconds) return;
    if (timer_) timer_->invalidate();
    timerNum = 0;
    stopRing();
    doCancel();
}

void AskCallViewController::doCancel() {
    // close() sets closed_, so a second call, say the clock's after the button's, returns here and
    // sends no second cancel message.
    if (closed_) return;
    if (const auto meeting = QV_ZPMeetingObject::appMeeting()) {
        meeting->sendCancel(type, toUserId, toUserName);
        meeting->setIsMeeting(false);
    }
    close();
}

// msgType is the type of the invitation that failed: init() passes the screen's own type,
// QV_onSendTimeout() the one read from the message.
void AskCallViewController::doNoAnswer(int msgType) {
    if (closed_) return;
    if (const auto meeting = QV_ZPMeetingObject::appMeeting()) {
        meeting->sendNoAnswer(msgType, toUserId, toUserName);
        meeting->setIsMeeting(false);
    }
    close();
}

void AskCallViewController::QV_onSendTimeout(const std::shared_ptr<Msg>& msg) {
    // Only this screen's own invitation: a late time-out of an earlier
    // call's says nothing about this one.
    if (!msg || !invitation_ || msg->messageId != invitation_->messageId) return;
    const int t = msg->typeValue();
    if (t == Msg::kTypeAudioCallInvite || t == Msg::kTypeVideoCallInvite) doNoAnswer(t);
}

void AskCallViewController::newMsgCome(const std::shared_ptr<Msg>& msg) {
    if (!msg || closed_) return;
    const int t = msg->typeValue();
    const std::string from = msg->fromUserId.value_or(std::string());
    const bool fromCallee = from == toUserId;
    if (t == Msg::kTypeCallBusy && fromCallee) {
        std::weak_ptr<AskCallViewController> weak =
            std::static_pointer_cast<AskCallViewController>(shared_from_this());
        // closed_ stays false during this delay, so a hang-up meanwhile still goes through
        // doCancel(), and the delayed block then finds closed_ set and returns.
        platform::RunLoop::main().postAfter(kBusyCloseDelay, [weak] {
            auto self = weak.lock();
            if (!self || self->closed_) return;
            if (const auto meeting = QV_ZPMeetingObject::appMeeting()) meeting->setIsMeeting(false);
            self->close();
            ZPServer::sharedServer().showMsg(localized("ZP_TheOtherBusy"));
        });
        return;
    }
    // This filter stands after the busy check, so it applies to accept, cancel and end messages
    // but not to a busy answer.
    if (QV_ZPLiveJid_QVManager::containsJid(msg->toUserId.value_or(std::string())) ||
        QV_ZPLiveJid_QVManager::containsJid(from))
        return;
    if ((t == Msg::kTypeAudioCallAccepted || t == Msg::kTypeVideoCallAccepted) && fromCallee) return openCall(*msg);
    const bool cancel = t == Msg::kTypeAudioCallCancelled || t == Msg::kTypeVideoCallCancelled;
    const bool ended = t == Msg::kTypeAudioCallEnded || t == Msg::kTypeVideoCallEnded;
    // An end message counts only with my own id as sender; from the callee only a cancel closes
    // the screen. Nothing is sent back in either case.
    if ((cancel && fromCallee) || ((cancel || ended) && from == zpAskCallMyId())) {
        if (const auto meeting = QV_ZPMeetingObject::appMeeting()) meeting->setIsMeeting(false);
        close();
    }
}

void AskCallViewController::openCall(const Msg& accept) {
    auto screen = std::make_shared<ZPAVCallViewController>();
    // The accept message decides the kind of call, not this screen's type: an audio accept to a
    // video invitation opens an audio call.
    screen->isAudio = accept.typeValue() == Msg::kTypeAudioCallAccepted;
    screen->isGroup = false;
    screen->toUserName = accept.fromUserName.value_or(toUserName);
    screen->roomNum = zpAskCallMyId();
    screen->toUserId = toUserId;
    screen->meetUrl = meetUrl;
    stopRing();
    // The call screen takes over: the call flag stays set.
    closed_ = true;
    // Calls quit() and not close(), because close() also calls endCall() and the call is only
    // beginning. With closed_ already true, actionQuit() sends no cancel from here on.
    quit();
    (void)screen->view();
    screen->show();
}

void AskCallViewController::close() {
    closed_ = true;
    quit();
    QV_ZPMeetingObject::endCall();
}

void AskCallViewController::stopRing() { ZPCallScreenViews::stopRing(ring_); }

void AskCallViewController::actionQuit() {
    // Left any other way (the back swipe): the call is hung up, so that
    // the call flag comes down and the callee stops ringing.
    if (!closed_) return doCancel();
    quit();
}

void AskCallViewController::quit() {
    closed_ = true;
    // The base version must be named: a plain actionQuit() is this class's override, which with
    // closed_ set calls quit() again, without end.
    TGBaseViewController::actionQuit();
    if (timer_) timer_->invalidate();
    timer_.reset();
    stopRing();
}
