/*
 * Runs one audio or video call, with a single peer or in a group room, from showing the screen to
 * taking it down. Loading the view registers the call with the meeting service, makes the screen
 * own itself through self_, prepares the mini window and schedules the join. Timers, observers and
 * conference events come back through weak references. A call with one peer is also watched by
 * pings, whose silence is counted and cleared by the peer's own pings. The ways to end a call meet
 * in actionQuit, which does its work once and releases self_. Room and call kind must be set
 * before show().
 */
#include "ZPAVCallViewController.h"

#include "AppDelegateHooks.h"
#include "AppDelegateState.h"
#include "Application.h"
#include "AudioSession.h"
#include "Button.h"
#include "Color.h"
#include "ConferenceComponent.h"
#include "ConferenceView.h"
#include "Control.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "memberData.h"
#include "PanGestureRecognizer.h"
#include "QV_RoomData.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "Window.h"
#include "ZPServer.h"
#include "ZPStoreNotifications.h"
#include "ZPXMPP.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// The limit is in bytes and inclusive: 128 pass, 129 do not.
constexpr std::size_t kZPAVCallRoomNameMax = 128;

using ZPAVCallMsg = QV_ZPMessageObject;

// The resting place of a hidden call screen: just past the right edge, with its width kept and its
// height zero. On a screen 390 wide that is x 390, y 0.
platform::Rect zpAVCallHiddenFrame(const platform::View& view) {
    return platform::Rect(platform::Screen::bounds().width(), 0, view.frame().width(), 0);
}

// A weak way back to the screen for timers and queued steps.
std::function<void(std::function<void(ZPAVCallViewController&)>)> zpAVCallLater(
    const std::weak_ptr<platform::ViewController>& weak) {
    // The step runs at once, inside the call, so it may capture the caller's arguments by
    // reference. The locked pointer keeps the screen alive until the step returns, even when the
    // step quits the call. The cast is unchecked, so the weak pointer must come from a
    // ZPAVCallViewController.
    return [weak](std::function<void(ZPAVCallViewController&)> step) {
        if (auto self = weak.lock()) step(static_cast<ZPAVCallViewController&>(*self));
    };
}

// A cancelled call and an ended one are treated alike, for audio and for video.
bool zpAVCallIsEnd(int type) {
    return type == ZPAVCallMsg::kTypeAudioCallCancelled || type == ZPAVCallMsg::kTypeAudioCallEnded ||
           type == ZPAVCallMsg::kTypeVideoCallCancelled || type == ZPAVCallMsg::kTypeVideoCallEnded;
}

} // namespace

ZPAVCallViewController::ZPAVCallViewController() = default;

ZPAVCallViewController::~ZPAVCallViewController() = default;

void ZPAVCallViewController::loadView() {
    // conferenceView() casts the root view without a check and relies on this exact type.
    setView(std::make_shared<platform::ConferenceView>(platform::Screen::bounds()));
}

std::shared_ptr<platform::ConferenceView> ZPAVCallViewController::conferenceView() {
    return std::static_pointer_cast<platform::ConferenceView>(view());
}

// False means that a call was already running and nothing was opened. The name and the room are
// set before show(), because loading the view already reads them.
bool ZPAVCallViewController::showMeeting(const std::string& roomNum, bool isAudio, const std::string& toUserName) {
    const auto meeting = QV_ZPMeetingObject::appMeeting();
    if (meeting && meeting->isMeeting()) {
        ZPLOG_INFO("call screen: a call runs already; no second meeting screen");
        return false;
    }
    auto screen = std::make_shared<ZPAVCallViewController>();
    screen->roomNum = roomNum;
    screen->isAudio = isAudio;
    screen->isGroup = true;
    screen->toUserName = toUserName;
    screen->show();
    return true;
}

void ZPAVCallViewController::show() {
    platform::Window* key = platform::Window::keyWindow();
    // Leaving before view() is touched means the view is not loaded, so no meeting is registered
    // and no join is scheduled.
    if (!key) {
        ZPLOG_WARN("call screen: no key window to show it on");
        return;
    }
    view()->setFrame(platform::Screen::bounds());
    key->addSubview(view());
}

void ZPAVCallViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    // The call is set up once per screen. loaded_ stays true after quitting, so a later load of
    // the view cannot start the call again.
    if (loaded_ || self_) return;
    loaded_ = true;
    // The screen holds itself, because callers such as showMeeting drop their pointer as soon as
    // show() returns. actionQuit must reset this, or the screen would never be freed.
    self_ = std::static_pointer_cast<ZPAVCallViewController>(shared_from_this());
    // The service learns of the call before the join, since conferenceJoined later asks it whether
    // the call is still running.
    if (const auto meeting = QV_ZPMeetingObject::appMeeting()) meeting->meetingDidStart(self_);
    buildMiniWindow();
    const std::weak_ptr<platform::ViewController> weak = weak_from_this();
    const auto later = zpAVCallLater(weak);
    platform::RunLoop::main().postAfter(kJoinDelay, [later] {
        later([](ZPAVCallViewController& self) {
            // The call can be ended during the delay, and a screen that has quit must not enter
            // the room.
            if (!self.quit_) self.join();
        });
    });
    newMsgObserver_ = platform::observe(zpstore::kNewMsgNotification,
                                        [later](const std::shared_ptr<QV_ZPMessageObject>& msg) {
                                            later([&msg](ZPAVCallViewController& self) { self.newMsgCome(msg); });
                                        });
    networkStatusChange();
    // The peer is taken for one that does not ping until its first ping arrives. Without this
    // default, a peer that never sends pings would be cut off by the silence check.
    isOldVersion = true;
    ZPLOG_INFO("call screen: {} {} in room {}{}", isGroup ? "meeting" : "call", isAudio ? "audio" : "video", roomNum,
               conferenceAddress().empty() ? std::string() : " (" + conferenceAddress() + ")");
    // Only a call with one peer is watched; in a meeting there is no single peer whose silence
    // would mean the end.
    if (!isGroup) {
        pingCount = 0;
        sendPing();
        // The timer ticks three times per ping period, and pingTimerAction acts on every third
        // tick.
        pingTimer = platform::RunLoop::main().scheduleTimer(kPingSeconds / 3, true, [later] {
            later([](ZPAVCallViewController& self) { self.pingTimerAction(); });
        });
    }
}

void ZPAVCallViewController::networkStatusChange() {
    auto& monitor = ZPNetworkMonitor::shared();
    const auto later = zpAVCallLater(weak_from_this());
    // The handler is in place before monitoring starts, so the first report can reach it. What is
    // kept in network_ is released in actionQuit. Losing the network ends the call without an end
    // message, as actionQuit itself sends none.
    network_ = monitor.pushStatusHandler([later](int status) {
        if (status != ZPNetworkMonitor::kNotReachable) return;
        later([](ZPAVCallViewController& self) {
            ZPLOG_INFO("call screen: the network is gone; the call ends here");
            self.actionQuit();
        });
    });
    monitor.startMonitoring();
}

// The folder is the user number modulo 10000: user 10012345 gives "avatar/o/2345/10012345.jpg"
// after the base address. The base is joined as it is, so it has to bring its own closing slash.
std::string ZPAVCallViewController::myHeadUrl() {
    const ZPServer& server = ZPServer::sharedServer();
    const std::string userId = server.myself ? server.myself->userId : std::string();
    if (userId.empty()) return {};
    const std::string base = server.config ? server.config->downloadAvatarUrl : std::string();
    const long long folder = std::strtoll(userId.c_str(), nullptr, 10) % 10000;
    return base + "avatar/o/" + std::to_string(folder) + "/" + userId + ".jpg";
}

// Minutes are not carried over into hours: 75 gives "01:15", 3725 gives "62:05", and a negative
// value gives "00:00".
std::string ZPAVCallViewController::callTimeText(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    // Even the largest 64-bit count needs only 18 digits of minutes, a colon, two digits and the
    // end mark, so 32 bytes hold every result.
    char text[32];
    std::snprintf(text, sizeof text, "%.2" PRId64 ":%.2" PRId64, seconds / 60, seconds % 60);
    return text;
}

// ---- joining and the conference's events -------------------------------------------------------

void ZPAVCallViewController::join() {
    // A screen opened from a meeting link has no name set, so the room's name stands in for it.
    if (toUserName.empty()) toUserName = roomNum;
    const auto later = zpAVCallLater(weak_from_this());
    if (roomNum.empty()) {
        ZPLOG_WARN("call screen: no room to join; the screen goes");
        platform::RunLoop::main().postAfter(kNoRoomQuitDelay,
                                            [later] { later([](ZPAVCallViewController& self) { self.actionQuit(); }); });
        // Returning here skips addButtons, so the screen has no clock, hide or invite button in
        // the short time before it closes.
        return;
    }
    // The events come on the main run loop already; the screen may be gone.
    platform::ConferenceClient::Delegate delegate;
    delegate.conferenceJoined = [later] { later([](ZPAVCallViewController& self) { self.conferenceJoined(); }); };
    delegate.conferenceTerminated = [later](const std::string&) {
        later([](ZPAVCallViewController& self) { self.conferenceTerminated(); });
    };
    const auto conference = conferenceView();
    // The delegate is set before join() is called, so the joined event cannot arrive unheard.
    conference->client()->setDelegate(std::move(delegate));
    std::weak_ptr<ZPAVCallViewController> weakSelf =
        std::static_pointer_cast<ZPAVCallViewController>(shared_from_this());
    // This callback has to return a value, which the helper for later steps cannot do, so it locks
    // a weak pointer of its own. Once the screen is gone it answers with an empty name.
    conference->setNameOf([weakSelf](const platform::ConferenceParticipant& participant) {
        const auto self = weakSelf.lock();
        return self ? self->participantName(participant) : std::string();
    });

    const ZPServer& server = ZPServer::sharedServer();
    platform::ConferenceJoinOptions options;
    options.room = roomNum;
    options.displayName = toUserName;
    options.email = "";
    options.avatarUrl = myHeadUrl();
    options.audioMuted = false;
    // Audio and video calls join in the same way; an audio call only starts with the camera off.
    options.videoMuted = isAudio;
    options.userId = server.myself ? server.myself->userId : std::string();
    options.token = server.access_token.value_or(std::string());
    conference->join(std::move(options));
    addButtons();
    // The call is the first use of the microphone that needs it: asked
    // here (once; the answer is kept). A refusal is told, and the call
    // goes on without the user's sound.
    platform::AudioSession::shared().requestRecordPermission(
        [](bool granted) {
            if (granted) return;
            // The alert is posted to the main run loop, whichever thread the answer comes on.
            // Nothing of the screen is captured, so the refusal is told even after the call has
            // ended.
            platform::RunLoop::main().post(
                [] { AppDelegateHooks::shared().showAlert(localized("ZP_CanNotOpenMicr")); });
        },
        localized("ZPDesktop_CallMicrophoneQuestion"));
}

std::string ZPAVCallViewController::participantName(const platform::ConferenceParticipant& participant) const {
    const ZPServer& server = ZPServer::sharedServer();
    const std::string me = server.myself ? server.myself->userId : std::string();
    // The user is recognised by the local flag or by the user id. The test for an empty id keeps a
    // participant without an id from passing as the user while nobody is signed in.
    if (participant.isLocal || (!me.empty() && participant.userId == me))
        return server.myself ? server.myself->userNickname : std::string();
    // In a call with one peer the room is passed as empty, which limits the search to the user's
    // own contacts.
    return nameKnownHere(participant.userId, isGroup ? roomNum : std::string());
}

// The first name that is not empty wins: the remark the user gave the contact, the contact's
// nickname, then the card name and the user name in the room. An empty result means that nobody
// here knows the user.
std::string ZPAVCallViewController::nameKnownHere(const std::string& userId, const std::string& roomJid) {
    if (userId.empty()) return {};
    QV_ZPUserObject rows;
    if (const auto row = rows.getFriendWithUserId(userId)) {
        if (row->remarkName && !row->remarkName->empty()) return *row->remarkName;
        if (!row->userNickname.empty()) return row->userNickname;
    }
    if (roomJid.empty()) return {};
    // Members are looked up by roomId, while the caller has the room's address, so the room's own
    // row is read first to get from one to the other.
    const auto room = rows.getUserById(roomJid);
    if (!room || !room->roomId || room->roomId->empty()) return {};
    memberData lookup;
    lookup.roomId = room->roomId;
    if (const auto member = lookup.getCardNameById(userId)) {
        if (member->cardName && !member->cardName->empty()) return *member->cardName;
        if (member->userName && !member->userName->empty()) return *member->userName;
    }
    return {};
}

void ZPAVCallViewController::addButtons() {
    const auto conference = conferenceView();
    // The label is 120 wide and centred: on a view 390 wide it runs from 135 to 255. It stays
    // hidden until conferenceJoined starts the clock.
    callClockLabel = std::make_shared<platform::Label>(
        platform::Rect(conference->bounds().width() / 2 - 60, 36, 120, 26));
    callClockLabel->setTextColor(platform::Color::whiteColor());
    callClockLabel->setTextAlignment(platform::TextAlignment::Center);
    callClockLabel->setFont(platform::Font::systemFont(17));
    callClockLabel->setText(callTimeText(0));
    callClockLabel->setHidden(true);
    // The label lies over the conference view and must not take touches meant for it.
    callClockLabel->setUserInteractionEnabled(false);
    conference->addSubview(callClockLabel);

    hideBtn = std::make_shared<platform::Button>(platform::Rect(20, 30, 38, 38));
    hideBtn->setImage(QV_SkinManage::imageNamed(kHideImage));
    const auto later = zpAVCallLater(weak_from_this());
    hideBtn->addTarget(platform::ControlEvent::TouchUpInside, [later](platform::Control&) {
        later([](ZPAVCallViewController& self) { self.hideAudioView(); });
    });
    conference->addSubview(hideBtn);

    recorderBtn = std::make_shared<platform::Button>(platform::Rect(24, 88, 30, 30));
    recorderBtn->setImage(QV_SkinManage::imageNamed(kInviteImage));
    recorderBtn->setTitleColor(platform::Color::whiteColor());
    recorderBtn->setTitleColor(platform::Color::whiteColor(), platform::ControlState::Selected);
    recorderBtn->setTitleColor(platform::Color::grayColor(), platform::ControlState::Disabled);
    recorderBtn->titleLabel()->setFont(platform::Font::systemFont(15));
    recorderBtn->addTarget(platform::ControlEvent::TouchUpInside, [later](platform::Control&) {
        later([](ZPAVCallViewController& self) { self.onInvite(); });
    });
    // The invite button is built in every call but shown only in a meeting; onInvite tests isGroup
    // again.
    recorderBtn->setHidden(!isGroup);
    conference->addSubview(recorderBtn);
}

void ZPAVCallViewController::conferenceJoined() {
    if (quit_) return;
    const auto meeting = QV_ZPMeetingObject::appMeeting();
    // The service can have ended the call while the join was under way. The screen then leaves
    // quietly, with no end message. Without a meeting service the call simply goes on.
    if (meeting && !meeting->isMeeting()) {
        ZPLOG_INFO("call screen: the call ended while it was joining");
        actionQuit();
        return;
    }
    ZPLOG_INFO("call screen: joined room {}", roomNum);
    // The count starts at the join, not when the screen opens, so the time spent connecting is not
    // part of the duration that sendEndMessage reports.
    timerIndex = 0;
    if (callClockLabel) {
        callClockLabel->setText(callTimeText(0));
        callClockLabel->setHidden(false);
    }
    const auto later = zpAVCallLater(weak_from_this());
    timer = platform::RunLoop::main().scheduleTimer(1, true, [later] {
        later([](ZPAVCallViewController& self) {
            ++self.timerIndex;
            // Both clocks are fed from one counter, so the mini window and the full screen show
            // the same time. Either label may be missing, for instance when there is no floating
            // container.
            if (self.suspensionLabel) self.suspensionLabel->setText(callTimeText(self.timerIndex));
            if (self.callClockLabel) self.callClockLabel->setText(callTimeText(self.timerIndex));
        });
    });
}

// The hang-up and the conference's own end both arrive here. Once quit_ is set the method returns,
// so a termination reported after leaving sends no second end message.
void ZPAVCallViewController::conferenceTerminated() {
    if (quit_) return;
    stopPingTimer();
    // The message goes out before actionQuit tells the meeting service that the call is over.
    // Leaving a meeting sends nothing, as the others may go on.
    if (!isGroup) sendEndMessage();
    actionQuit();
}

void ZPAVCallViewController::hangUp() { conferenceTerminated(); }

void ZPAVCallViewController::sendEndMessage() {
    const auto meeting = QV_ZPMeetingObject::appMeeting();
    if (!meeting) {
        ZPLOG_WARN("call screen: no meeting service; the call's end is not sent");
        return;
    }
    // The end message carries the kind of call and the clock's count of seconds as its duration.
    meeting->sendEnd(isAudio ? ZPAVCallMsg::kTypeAudioCallEnded : ZPAVCallMsg::kTypeVideoCallEnded, toUserId,
                     toUserName, static_cast<int>(timerIndex));
}

// ---- pings and the peer's messages ------------------------------------------------------------------

void ZPAVCallViewController::sendPing() {
    // With no peer set there is nobody to ping.
    if (toUserId.empty()) return;
    // Neither stored nor announced; never resent.
    const auto msg = QV_ZPMeetingObject::callRecordFromMe(ZPAVCallMsg::kTypeCallPing, toUserId, toUserName);
    ZPXMPP::sharedInstance().sendMessage(msg, std::nullopt);
}

void ZPAVCallViewController::stopPingTimer() { pingTimer.reset(); }

void ZPAVCallViewController::pingTimerAction() {
    // Two ticks out of three only count. The third sends a ping and adds one silent period to
    // pingCount, which newMsgCome sets back to 0 whenever the peer pings. The limit is therefore
    // reached only by periods of silence in a row.
    if (++pingTimerIndex < 3) return;
    pingTimerIndex = 0;
    sendPing();
    if (pingCount < 0) {
        stopPingTimer();
        return;
    }
    if (++pingCount < kMissedPingLimit) return;
    // A negative count marks the watch as finished; a tick that still finds it stops the timer.
    pingCount = -1;
    stopPingTimer();
    // Silence proves nothing about a peer that has never pinged, so only the watch ends, not the
    // call.
    if (isOldVersion) {
        ZPLOG_INFO("call screen: the peer never pinged; the call goes on unwatched");
        return;
    }
    // With the user's own session offline, the peer's pings could not have arrived. The call ends
    // with no end message and no alert about the peer.
    if (ZPXMPP::sharedInstance().isLogined != 1) {
        ZPLOG_INFO("call screen: the peer is silent and the session is offline; the call ends here");
        actionQuit();
        return;
    }
    ZPLOG_INFO("call screen: the peer has been silent for {} pings; the call ends", kMissedPingLimit);
    if (!isGroup) sendEndMessage();
    // actionQuit releases self_, and the screen is still needed after it as the alert's delegate.
    auto keep = shared_from_this();
    actionQuit();
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(
        localized("ZP_AVAbnormalDisconnection"),
        std::static_pointer_cast<AppAlertDelegate>(std::static_pointer_cast<ZPAVCallViewController>(keep)),
        kAbnormalAlertTag, true);
}

void ZPAVCallViewController::alertView(const std::shared_ptr<AppAlert>& /*alert*/, long /*buttonIndex*/) {
    // Every button leads here. After a lost peer the call has already been quit, so actionQuit
    // returns at once.
    actionQuit();
}

void ZPAVCallViewController::newMsgCome(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    // Only messages from the peer of this call count. With an empty toUserId, as in a meeting
    // opened by showMeeting, every message is ignored.
    if (!msg || quit_ || toUserId.empty() || msg->fromUserId.value_or(std::string()) != toUserId) return;
    const int type = msg->typeValue();
    if (type == ZPAVCallMsg::kTypeCallPing) {
        // One ping shows that the peer does send them, and from then on its silence can end the
        // call.
        isOldVersion = false;
        pingCount = 0;
        return;
    }
    if (!zpAVCallIsEnd(type)) return;
    ZPLOG_INFO("call screen: the peer ended the call ({})", type);
    const auto later = zpAVCallLater(weak_from_this());
    // Quitting is posted rather than done here, because actionQuit releases the observer whose
    // callback is running at this moment. No end message is sent back, as the peer has already
    // ended the call.
    platform::RunLoop::main().post([later] { later([](ZPAVCallViewController& self) { self.actionQuit(); }); });
}

// ---- quitting ------------------------------------------------------------------------------------------

void ZPAVCallViewController::actionQuit() {
    if (quit_) return;
    // The flag is set before any other work, so a call back into this method from the steps below
    // returns at the top.
    quit_ = true;
    // self_ may be the last reference, and without this copy the object could be destroyed before
    // the method ends.
    auto keep = shared_from_this();
    stopPingTimer();
    AppDelegateHooks::shared().endCall();
    timer.reset();
    // The service is told while the screen is still whole, since it receives a reference to it.
    if (const auto meeting = QV_ZPMeetingObject::appMeeting()) meeting->meetingDidEnd(*this);
    newMsgObserver_.reset();
    network_.reset();
    if (subWindow) {
        subWindow->removeFromSuperview();
        // The floating container comes from the app's shared state, so it is dropped there as well
        // as taken off the screen.
        AppDelegateState::dropSubWindow();
    }
    // The picker was added to the key window, so removing the call's view would leave it standing.
    // The isViewLoaded test avoids loading a view only to remove it.
    if (selVC && selVC->isViewLoaded()) selVC->view()->removeFromSuperview();
    selVC.reset();
    if (isViewLoaded()) {
        // Leaving tells the server; what the client reports then finds the
        // screen gone.
        const auto conference = conferenceView();
        conference->client()->setDelegate({});
        conference->leave();
        view()->removeFromSuperview();
    }
    // This undoes the self-reference taken in viewDidLoad and comes after the teardown that needs
    // the screen.
    self_.reset();
    // The step captures nothing of the screen, which may be gone by the time it runs.
    platform::RunLoop::main().postAfter(kStatusBarRestoreDelay, [] {
        auto& application = platform::Application::shared();
        application.setStatusBarHidden(false);
        application.setStatusBarStyle(platform::StatusBarStyle::Default);
    });
}

// ---- the mini window --------------------------------------------------------------------------------

void ZPAVCallViewController::buildMiniWindow() {
    // The container is optional. Without it the call runs on, and the other methods test subWindow
    // before using it.
    subWindow = AppDelegateState::subWindow();
    if (!subWindow) {
        ZPLOG_INFO("call screen: no floating container; the call has no mini window");
        return;
    }
    if (!subWindow->superview())
        if (platform::Window* key = platform::Window::keyWindow()) key->addSubview(subWindow);
    const double width = platform::Screen::bounds().width();
    // The box starts against the right edge, one margin in; panAction later moves it.
    subWindow->setFrame(platform::Rect(width - kMiniWindowWidth - kMiniWindowMargin, kMiniWindowTop, kMiniWindowWidth,
                                       kMiniWindowHeight));
    subWindow->setBackgroundColor(platform::Color::rgba(0, 1, 1));
    auto pan = std::make_shared<platform::PanGestureRecognizer>();
    const auto later = zpAVCallLater(weak_from_this());
    pan->addTarget([later](platform::GestureRecognizer& gesture) {
        // Targets receive the base gesture type, and panAction needs the pan's translation. The
        // raw pointer is used only inside this callback, because the step runs at once.
        auto* drag = dynamic_cast<platform::PanGestureRecognizer*>(&gesture);
        if (drag) later([drag](ZPAVCallViewController& self) { self.panAction(*drag); });
    });
    subWindow->addGestureRecognizer(pan);
    subWindow->setHidden(true);

    // The button fills the whole container, so a tap anywhere on the box brings the call back,
    // while dragging is handled by the container around it.
    suspensionBtn = std::make_shared<platform::Button>(platform::Rect(0, 0, kMiniWindowWidth, kMiniWindowHeight));
    suspensionBtn->setBackgroundColor(platform::Color::whiteColor());
    suspensionBtn->setCornerRadius(2);
    suspensionBtn->setClipsToBounds(true);
    suspensionBtn->setBorderWidth(0.5);
    suspensionBtn->setBorderColor(platform::Color::grayColor());
    suspensionBtn->addTarget(platform::ControlEvent::TouchUpInside, [later](platform::Control&) {
        later([](ZPAVCallViewController& self) { self.showAudioView(); });
    });
    auto picture = std::make_shared<platform::ImageView>(platform::Rect(0, 0, 50, 50));
    picture->setImage(QV_SkinManage::imageNamed(kShowImage));
    // The picture is 50 high and centred at 40, so it covers 15 to 65, and the label below it
    // starts at 70.
    picture->setCenter({kMiniWindowWidth / 2, 40});
    // The picture takes no touches, so a tap on it reaches the button underneath.
    picture->setUserInteractionEnabled(false);
    suspensionBtn->addSubview(picture);
    suspensionLabel = std::make_shared<platform::Label>(
        platform::Rect(0, picture->frame().maxY() + 5, kMiniWindowWidth, 20));
    suspensionLabel->setTextColor(QV_SkinManage::sharedInstance().themeColor());
    suspensionLabel->setTextAlignment(platform::TextAlignment::Center);
    suspensionLabel->setFont(platform::Font::systemFont(13));
    suspensionLabel->setText(callTimeText(0));
    suspensionBtn->addSubview(suspensionLabel);
    subWindow->addSubview(suspensionBtn);
}

void ZPAVCallViewController::hideAudioView() {
    if (quit_) return;
    // Root view and box are copied for the completion, which may run after the call has quit and
    // the screen is gone.
    const auto root = view();
    const auto box = subWindow;
    platform::View::animate(
        kSlideDuration, [&] { root->setFrame(zpAVCallHiddenFrame(*root)); },
        [root, box](bool) {
            if (box) {
                box->setHidden(false);
                // Views added to the window since the box was placed could cover it, so it is
                // raised each time it is shown.
                if (auto* parent = box->superview().get()) parent->bringSubviewToFront(box);
            }
            // The view is hidden only when the slide is over; hiding it earlier would make the
            // movement invisible.
            root->setHidden(true);
        });
}

void ZPAVCallViewController::showAudioView() {
    if (quit_) return;
    if (subWindow) subWindow->setHidden(true);
    const auto root = view();
    root->setHidden(false);
    // The starting place is set without animation, so the slide always begins at the right edge,
    // wherever the view was before.
    platform::View::performWithoutAnimation([&] { root->setFrame(zpAVCallHiddenFrame(*root)); });
    platform::View::animate(kSlideDuration, [&] { root->setFrame(platform::Screen::bounds()); });
}

void ZPAVCallViewController::panAction(platform::PanGestureRecognizer& gesture) {
    if (!subWindow) return;
    using State = platform::GestureRecognizer::State;
    const State state = gesture.state();
    // The translation counts from the start of the drag, so each step adds it to the frame saved
    // here. From x 300, translations of -10 and then -25 give 290 and 275; adding to the current
    // frame would count the first 10 twice.
    if (state == State::Began) subWindowFrame = subWindow->frame();
    const platform::Point moved = gesture.translationInView(AppDelegateState::window().get());
    platform::Rect frame = subWindowFrame;
    frame.origin.x += moved.x;
    frame.origin.y += moved.y;
    subWindow->setFrame(frame);
    // The box follows the finger freely and snaps to an edge only when the drag ends or is
    // cancelled.
    if (state != State::Ended && state != State::Cancelled) return;

    const platform::Size screen = platform::Screen::bounds().size;
    platform::Rect snapped = frame;
    // The left edge decides, not the centre: on a screen 390 wide, x 195 goes to the left side and
    // x 196 to the right.
    snapped.origin.x =
        frame.x() <= screen.width / 2 ? kMiniWindowMargin : screen.width - frame.width() - kMiniWindowMargin;
    // Height is corrected only when the box leaves the screen. On a screen 800 high, a box 80 high
    // dropped at 730 would reach 810, so it moves to 720 less the margin.
    snapped.origin.y = frame.y() < 0 ? kMiniWindowMargin : frame.y();
    if (snapped.y() + frame.height() > screen.height)
        snapped.origin.y = screen.height - frame.height() - kMiniWindowMargin;
    const auto box = subWindow;
    platform::View::animate(kSnapDuration, [&] { box->setFrame(snapped); });
}

// ---- inviting more members ------------------------------------------------------------------------

void ZPAVCallViewController::onInvite() {
    if (!isGroup || quit_) return;
    platform::Window* key = platform::Window::keyWindow();
    if (!key) return;
    auto room = std::make_shared<QV_RoomData>();
    // A room without a local row still gets a picker, with only its address filled in.
    if (const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(roomNum))
        room->QV_getDataFromDict(row->toDictionary());
    else
        room->roomJid = roomNum;
    // A room whose number is the user's own id opens the picker in another mode. meetingAddMember
    // repeats this comparison to decide how to read the picked ids, so the two must stay the same.
    const bool ownRoom = roomNum == ZPXMPP::myUserId();
    selVC = std::make_shared<QV_ZPSelectFriends_QVVC>();
    selVC->isNewRoom = false;
    selVC->isShowMySelf = false;
    selVC->type = ownRoom ? QV_ZPSelectFriends_QVVC::kTypeLabelMembers : QV_ZPSelectFriends_QVVC::kTypeRoomMembers;
    selVC->room = room;
    selVC->existSet.clear();
    // The picker belongs to this screen, so it gets only a weak way back.
    selVC->delegate = weak_from_this();
    const auto later = zpAVCallLater(weak_from_this());
    selVC->didSelect = [later](QV_ZPSelectFriends_QVVC& picker) {
        later([&picker](ZPAVCallViewController& self) { self.meetingAddMember(picker); });
    };
    // The picker's fields are all filled in before init() and before its view is asked for.
    selVC->init();
    selVC->view()->setFrame(platform::Screen::bounds());
    key->addSubview(selVC->view());
}

void ZPAVCallViewController::meetingAddMember(QV_ZPSelectFriends_QVVC& picker) {
    const auto meeting = QV_ZPMeetingObject::appMeeting();
    if (!meeting) {
        ZPLOG_WARN("call screen: no meeting service; no invitations sent");
        return;
    }
    const int type = isAudio ? QV_ZPMeetingObject::kAudioMeetingInvite : QV_ZPMeetingObject::kVideoMeetingInvite;
    const bool ownRoom = roomNum == ZPXMPP::myUserId();
    for (const auto& row : picker.pickedRows) {
        if (!row) continue;
        std::string userId = row->userId;
        if (!ownRoom) {
            // A room's members go by their numbers.
            const auto number = memberData::userIdFromText(userId);
            // A member whose id is not a number is skipped and logged, and the remaining ones are
            // still invited.
            if (!number) {
                ZPLOG_WARN("call screen: a picked member without a user number; not invited");
                continue;
            }
            userId = std::to_string(*number);
        }
        meeting->sendMeetingInvite(userId, row->userNickname, roomNum, "0", type);
    }
}

// ---- room names ---------------------------------------------------------------------------------------

std::string ZPAVCallViewController::conferenceAddress() const {
    std::string server = platform::ConferenceComponent::defaultConferenceOptions().serverUrl;
    if (server.empty() || !isRoomName(roomNum)) return {};
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server + "/" + roomNum;
}

// Only ASCII letters, digits and the four signs below pass, so a name cannot bring a slash, space,
// question mark or percent sign into an address. Each byte is tested by itself, which also rules
// out any accented or other non-ASCII letter in UTF-8.
bool ZPAVCallViewController::isRoomName(std::string_view text) {
    if (text.empty() || text.size() > kZPAVCallRoomNameMax) return false;
    for (const char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-' || c == '@';
        if (!plain) return false;
    }
    return true;
}
