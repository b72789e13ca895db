/*
 * Runs the screen of an incoming call while it rings, until it is accepted, declined, timed out or
 * withdrawn. init() builds the views, starts the ring, raises the meeting flag and listens for
 * messages; viewDidLoad() starts a one-second timer that limits the ringing. The outcomes go
 * through onAcceptCall(), onCancel() or withdrawn(), and each of them ends in leave(). There quit_
 * is set, which makes later taps, ticks and messages harmless while the screen waits to close.
 */
#include "acceptCallViewController.h"

#include "AudioPlayer.h"
#include "QV_ZPConstant.h"
#include "QV_ZPCustomButton.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "View.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPStoreNotifications.h"

namespace {

using Msg = QV_ZPMessageObject;

} // namespace

// The entry fields must be set before this call, since the user id, name and title are read here.
// The object must already be owned by a shared_ptr, or shared_from_this() throws.
void acceptCallViewController::init() {
    views = ZPCallScreenViews::buildScreen(*this, toUserId, toUserName, title);
    const auto screen = platform::Screen::bounds();
    const double y = screen.height() / 4 - 75;
    // The handlers hold the screen weakly: the screen owns the buttons, so a strong capture would
    // keep both alive for good.
    std::weak_ptr<acceptCallViewController> weak =
        std::static_pointer_cast<acceptCallViewController>(shared_from_this());
    buttonHangup = views.createBottomButton(
        "hangup", localized("ZPMeeting_Decline"),
        [weak] {
            if (auto self = weak.lock()) self->onCancel();
        },
        80, 70, {screen.width() / 4 - 45, y});
    // On a screen 400 wide the buttons start at x 55 and 255; on one 800 high y is 125, counted
    // from the top of viewBottom.
    buttonAccept = views.createBottomButton(
        "accept", localized("ZPMeeting_Accept"),
        [weak] {
            if (auto self = weak.lock()) self->onAcceptCall();
        },
        80, 70, {screen.width() * 3 / 4 - 45, y});
    ring_ = ZPCallScreenViews::startRing(toUserId);
    if (const auto meeting = QV_ZPMeetingObject::appMeeting()) meeting->setIsMeeting(true);
    qv_addObserver(zpstore::kNewMsgNotification, [weak](const std::shared_ptr<Msg>& msg) {
        if (auto self = weak.lock()) self->newMsgCome(msg);
    });
}

void acceptCallViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    timerNum = 0;
    std::weak_ptr<acceptCallViewController> weak =
        std::static_pointer_cast<acceptCallViewController>(shared_from_this());
    timer_ = platform::RunLoop::main().scheduleTimer(1.0, true, [weak] {
        if (auto self = weak.lock()) self->timerAction();
    });
}

// The counter is compared before it is raised, so the call is declined on tick number
// kRingSeconds: with a value of 3, the ticks compare 0, 1 and 2 against 2, and the third one gets
// through.
void acceptCallViewController::timerAction() {
    // The ring is not started again on each tick.
    if (timerNum++ < kRingSeconds - 1) return;
    if (timer_) timer_->invalidate();
    timerNum = 0;
    onCancel();
}

void acceptCallViewController::onAcceptCall() {
    if (quit_) return;
    stopRing();
    // The call screen takes over: the call flag stays set.
    if (const auto meeting = delegate.lock()) {
        std::weak_ptr<acceptCallViewController> weak =
            std::static_pointer_cast<acceptCallViewController>(shared_from_this());
        // Posted, so the call screen opens after leave() has stopped this screen's timer and
        // observers. The meeting object is given this screen itself, which is still there because
        // leave() delays the closing.
        platform::RunLoop::main().post([meeting, weak] {
            if (auto self = weak.lock()) meeting->QV_doAudioVideoMeeting(*self);
        });
    }
    leave();
}

// Shared by the decline button, the ring timeout and actionQuit(). The quit_ check keeps the
// refusal from being sent twice, or after the call was accepted.
void acceptCallViewController::onCancel() {
    if (quit_) return;
    stopRing();
    const auto meeting = QV_ZPMeetingObject::appMeeting();
    if (meeting) meeting->setIsMeeting(false);
    QV_ZPMeetingObject::endCall();
    // A meeting invitation is declined silently.
    if (!isGroup && meeting) meeting->sendNoAnswer(type, toUserId, toUserName);
    leave();
}

void acceptCallViewController::newMsgCome(const std::shared_ptr<Msg>& msg) {
    if (!msg || quit_) return;
    const int t = msg->typeValue();
    const std::string from = msg->fromUserId.value_or(std::string());
    const auto& myself = ZPServer::sharedServer().myself;
    // The empty-id check matters because a message without a sender gives an empty string, which
    // would otherwise equal an unset own id.
    const bool mine = myself && !myself->userId.empty() && from == myself->userId;
    const bool ends = t == Msg::kTypeAudioCallCancelled || t == Msg::kTypeVideoCallCancelled ||
                      t == Msg::kTypeAudioCallEnded || t == Msg::kTypeVideoCallEnded;
    const bool accepted = t == Msg::kTypeAudioCallAccepted || t == Msg::kTypeVideoCallAccepted;
    // An end counts from the caller or from this user's own account; an acceptance counts only
    // from the own account, meaning the call was answered elsewhere.
    if ((ends && (from == toUserId || mine)) || (accepted && mine)) withdrawn();
}

// Unlike onCancel(), this sends no answer, because the call is already settled.
void acceptCallViewController::withdrawn() {
    stopRing();
    if (const auto meeting = QV_ZPMeetingObject::appMeeting()) meeting->setIsMeeting(false);
    leave();
    QV_ZPMeetingObject::endCall();
}

void acceptCallViewController::stopRing() { ZPCallScreenViews::stopRing(ring_); }

void acceptCallViewController::actionQuit() {
    // Left any other way (the back swipe): declined, as the hang-up does.
    if (!quit_) onCancel();
}

void acceptCallViewController::leave() {
    if (quit_) return;
    // Set before the delayed close, since the buttons stay on the screen until then.
    quit_ = true;
    // Observations go now, the screen half a second later.
    platform::NotificationCenter::defaultCenter().removeObserver(weak_from_this());
    if (timer_) timer_->invalidate();
    timer_.reset();
    stopRing();
    std::weak_ptr<acceptCallViewController> weak =
        std::static_pointer_cast<acceptCallViewController>(shared_from_this());
    // Names the base class's actionQuit() explicitly; the override here would do nothing once
    // quit_ is set, and the screen would stay open.
    platform::RunLoop::main().postAfter(kCloseDelay, [weak] {
        if (auto self = weak.lock()) self->TGBaseViewController::actionQuit();
    });
}
