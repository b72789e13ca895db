// The anchor's live room: the camera preview under the overlay, the
// publisher, the start, camera and beauty buttons.

#include "QV_AnchorNVViewController.h"

#include "Button.h"
#include "CaptureDevices.h"
#include "LivePreviewView.h"
#include "LivePublisher.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPRoomCommands.h"
#include "ZPServer+Live.h"
#include "ZPServer.h"
#include "ZPSessionNotifications.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using platform::CaptureAuthorization;
using platform::CaptureDevices;
using platform::CaptureMediaType;
using platform::Color;
using platform::Rect;

namespace {

// Half of kToolButtonSide (40), the button's height, so its ends are full half circles.
constexpr double kStartButtonRadius = 20;
constexpr const char* kServerErrorKey = "ZPLiveVC_PublishServerError";

// A request whose outcome nobody is shown (the broadcast's stop).
ZPReplyBuilder silentReply() {
    // One owner that lives as long as the process: the stop is sent while the screen is being
    // left, so its reply must not hang on the controller's life.
    static const auto owner = std::make_shared<int>(0);
    return zpreply(owner).onFail([] { return 0; }).onError([] { return 0; });
}

// A device the user has not been asked about yet does not count as refused; requestAccess() shows
// the prompt for it.
bool refused(CaptureAuthorization status) {
    return status == CaptureAuthorization::Restricted || status == CaptureAuthorization::Denied;
}

} // namespace

QV_AnchorNVViewController::QV_AnchorNVViewController() = default;

// Covers a controller released without quitLiveRoom(). The other ways out reset `session` after
// stopping it, so it is not stopped a second time here.
QV_AnchorNVViewController::~QV_AnchorNVViewController() {
    if (session) session->stopLive();
}

// Needs a controller already owned by a shared_ptr, so it cannot be used from the constructor or
// the destructor.
std::weak_ptr<QV_AnchorNVViewController> QV_AnchorNVViewController::weakAnchor() {
    return std::static_pointer_cast<QV_AnchorNVViewController>(shared_from_this());
}

// ---- access ------------------------------------------------------------------------------------------

void QV_AnchorNVViewController::requestAccessForVideo() { requestAccess(true); }
void QV_AnchorNVViewController::requestAccessForAudio() { requestAccess(false); }

// The flags mean "refused", not "asked". A known status sets the flag before this returns; an
// undecided one leaves it as it was until the prompt is answered. settingLive() may therefore
// build the session while the question is still open, and a later refusal has to take it down
// again.
void QV_AnchorNVViewController::requestAccess(bool video) {
    const auto type = video ? CaptureMediaType::Video : CaptureMediaType::Audio;
    bool& flag = video ? isRequestVideoAuthorizate : isRequestAudioAuthorizate;
    const auto status = CaptureDevices::shared().authorizationStatus(type);
    if (refused(status)) {
        flag = true;
    } else if (status == CaptureAuthorization::Authorized) {
        // Clears a refusal noted by an earlier call, so that asking again in viewDidLoad() can
        // find the device allowed.
        flag = false;
    } else {
        auto weak = weakAnchor();
        // The live room says what it wants the device for: its own
        // question, not a chat's.
        const std::string purpose = localized(video ? "ZPDesktop_LiveCameraQuestion" : "ZPDesktop_LiveMicrophoneQuestion");
        // The answer may come after the screen has gone. The block therefore holds the controller
        // weakly and picks the flag again through `self`; the reference `flag` would dangle by
        // then.
        CaptureDevices::shared().requestAccess(type, [weak, video](bool granted) {
            auto self = weak.lock();
            if (!self) return;
            if (granted) {
                (video ? self->isRequestVideoAuthorizate : self->isRequestAudioAuthorizate) = false;
                return;
            }
            // Refused at the prompt: nothing more is published.
            (video ? self->isRequestVideoAuthorizate : self->isRequestAudioAuthorizate) = true;
            self->accessRefused();
        }, purpose);
    }
}

// Undoes whatever part of the start has already happened. With both prompts refused, the second
// refusal finds no session and changes nothing more than its flag.
void QV_AnchorNVViewController::accessRefused() {
    if (!session) return;
    session->stopLive();
    session.reset();
    broadcasting_ = false;
    if (startLiveButton) {
        // An own-room reply still on its way checks this state, so deselecting the button also
        // keeps that reply from publishing.
        startLiveButton->setSelected(false);
        startLiveButton->setTitle(localized("ZPLiveVC_StartLive"));
    }
    // The server hears of a stop only if startPublishing() told it of a start; a refusal before
    // that sends nothing.
    if (startRequested_) {
        ZPServer::sharedServer().live().liveRoomStatus(0, qv_liveRoomId, silentReply());
        startRequested_ = false;
    }
}

// ---- set-up --------------------------------------------------------------------------------------------

void QV_AnchorNVViewController::settingLive() {
    // The parent view keeps the preview alive; displayView is only a weak reference to it.
    auto preview = std::make_shared<platform::View>(Rect(0, 0, platform::Screen::width(), platform::Screen::height()));
    preview->setBackgroundColor(Color::blackColor());
    displayView = preview;
    view()->addSubview(preview);
    requestAccessForVideo();
    requestAccessForAudio();
    // Leaves `session` null. The button actions and startPublishing() check for that, so a refused
    // device gives a room without a broadcast instead of a crash.
    if (isRequestVideoAuthorizate || isRequestAudioAuthorizate) return;
    session = platform::LivePublisher::create(platform::LiveAudioConfiguration{},
                                              platform::LiveVideoConfiguration::preset(2));
    // The controller owns the session and the session holds this delegate: a strong capture would
    // keep both alive for good.
    auto weak = weakAnchor();
    platform::LivePublisher::Delegate delegate;
    delegate.onStateChange = [weak](platform::LiveState state) {
        if (auto self = weak.lock()) self->liveSessionStateDidChange(state);
    };
    session->setDelegate(std::move(delegate));
    // Nothing is published yet; that waits for startLive() in startPublishing().
    session->setRunning(true);
    platform::LivePreviewView::attach(session, *preview);
    session->setShowsDebugInfo(true);
}

// The base class goes first, since toolBar is used right after it.
void QV_AnchorNVViewController::viewDidLoad() {
    QV_ZPLiveRoom_QVViewController::viewDidLoad();
    auto weak = weakAnchor();
    const double barWidth = toolBar->bounds().width();
    // Centred, with the two buttons after it inside the bar.
    const double startWidth =
        std::min(kStartButtonWidth, barWidth - 2 * (10 + 2 * kToolButtonSide + kToolBarMargin));
    // On a bar 320 wide the start button gets 320 - 190 = 130 and spans 95 to 225; the camera
    // button then starts at 235 and the beauty button ends at 315, 5 short of the edge. From a
    // width of 390 the start button has its full 200.
    startLiveButton =
        std::make_shared<platform::Button>(Rect((barWidth - startWidth) / 2, 0, startWidth, kToolButtonSide));
    startLiveButton->setCornerRadius(kStartButtonRadius);
    startLiveButton->setClipsToBounds(true);
    startLiveButton->setBackgroundColor(Color::grayColor());
    startLiveButton->setTitleColor(Color::blackColor());
    startLiveButton->titleLabel()->setFont(platform::Font::systemFont(16));
    startLiveButton->setTitle(localized("ZPLiveVC_StartLive"));
    // The button belongs to the controller, so its handlers capture the controller weakly, as do
    // the two below.
    startLiveButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->startLiveButtonAction();
    });
    toolBar->addSubview(startLiveButton);
    cameraButton = std::make_shared<platform::Button>(Rect(startLiveButton->frame().maxX() + 10, 0, kToolButtonSide, kToolButtonSide));
    cameraButton->setImage(QV_SkinManage::imageNamed(kCameraImage));
    cameraButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->switchCameraAction();
    });
    toolBar->addSubview(cameraButton);
    beautyButton = std::make_shared<platform::Button>(Rect(cameraButton->frame().maxX(), 0, kToolButtonSide, kToolButtonSide));
    beautyButton->setImage(QV_SkinManage::imageNamed(kBeautyOffImage));
    beautyButton->setImage(QV_SkinManage::imageNamed(kBeautyOnImage), platform::ControlState::Selected);
    beautyButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->beautyButtonAction();
    });
    toolBar->addSubview(beautyButton);

    qv_addObserver(zpsession::kRoomChangedNotification, [weak](const ZPRoomChange& change) {
        if (auto self = weak.lock()) self->onReceiveRoomRemind(change);
    });

    // A refusal noted earlier is checked once more, so the alert speaks of the present state. The
    // camera comes first: with both devices refused only its alert appears.
    if (isRequestVideoAuthorizate) {
        requestAccessForVideo();
        if (isRequestVideoAuthorizate) AppDelegateHooks::shared().showAlert(localized("ZP_CanNotopenCenmar"));
    } else if (isRequestAudioAuthorizate) {
        requestAccessForAudio();
        if (isRequestAudioAuthorizate) AppDelegateHooks::shared().showAlert(localized("ZP_CanNotOpenMicr"));
    }
    // Opening the screen takes the same path as a tap: the button is still unselected, so this
    // selects it and starts the broadcast.
    startLiveButtonAction();
}

// ---- the buttons --------------------------------------------------------------------------------------

void QV_AnchorNVViewController::changeStartButtonEnable() {
    if (startLiveButton) startLiveButton->setEnabled(true);
}

// One button for both directions; its selected state records that a broadcast is wanted, even
// while the publish address is still being fetched.
void QV_AnchorNVViewController::startLiveButtonAction() {
    if (!startLiveButton || !startLiveButton->isEnabled()) return;
    // Blocks taps for kStartButtonPause. As each accepted tap flips the state, a double tap would
    // otherwise start the broadcast and leave the room at once.
    startLiveButton->setEnabled(false);
    auto weak = weakAnchor();
    startPause_ = platform::RunLoop::main().postAfter(kStartButtonPause, [weak] {
        if (auto self = weak.lock()) self->changeStartButtonEnable();
    });
    // Without the camera or the microphone there is nothing to send: the
    // button stays as it is and the server hears of no start.
    if (!session) return;
    startLiveButton->setSelected(!startLiveButton->isSelected());
    // The state has just been flipped, so unselected here means the broadcast was wanted until
    // this tap. Stopping also leaves the room.
    if (!startLiveButton->isSelected()) {
        startLiveButton->setTitle(localized("ZPLiveVC_StartLive"));
        quitLiveRoom();
        return;
    }
    startLiveButton->setTitle(localized("ZPLiveVC_StopLive"));
    if (!qv_publishUrl.empty()) {
        startPublishing();
        return;
    }
    // Entered from the list: the publish address comes with the own-room reply.
    const auto myId = ZPWholeNumberOfText(myUserId());
    // A user id that is not a whole number is sent as 0.
    ZPServer::sharedServer().live().liveRoomGetLiveRoom(
        myId.value_or(0), roomReply(true).onOk([this](const nlohmann::json& dict) {
            // Comes before the address is looked at, so the wait ends on the failing path too.
            stopWaiting();
            // A reply that is no object, lacks the key or holds an empty address ends the same
            // way: nothing is published.
            const auto address = dict.is_object() ? ZPIdText(ZPEntry(dict, kPublishUrlKey)) : std::nullopt;
            if (!address || address->empty()) {
                ZPLOG_WARN("live room: the own-room reply holds no publish address; nothing is published");
                return;
            }
            // Kept, so a later start would need no second request.
            qv_publishUrl = *address;
            // The wish may have changed while the request ran, for instance through
            // accessRefused(), so the button is asked again; startPublishing() checks the session
            // itself.
            if (startLiveButton && startLiveButton->isSelected()) startPublishing();
        }));
}

// A second call during a broadcast does nothing. broadcasting_ covers the sending and is cleared
// wherever the session is stopped and dropped; startRequested_ records that the server was told of
// a start, and only accessRefused() clears it.
void QV_AnchorNVViewController::startPublishing() {
    if (!session || broadcasting_) return;
    platform::LiveStreamInfo stream;
    stream.url = qv_publishUrl;
    session->setShowsDebugInfo(true);
    session->startLive(stream);
    broadcasting_ = true;
    startRequested_ = true;
    ZPServer::sharedServer().live().liveRoomStatus(1, qv_liveRoomId, roomReply(false));
}

void QV_AnchorNVViewController::switchCameraAction() {
    if (!session) return;
    const auto position = session->captureDevicePosition();
    // Any position other than Back switches to Back.
    session->setCaptureDevicePosition(position == platform::CameraPosition::Back ? platform::CameraPosition::Front
                                                                                 : platform::CameraPosition::Back);
}

void QV_AnchorNVViewController::beautyButtonAction() {
    if (!session) return;
    session->setBeautyFace(!session->beautyFace());
    if (beautyButton) beautyButton->setSelected(!session->beautyFace());
}

// ---- the server and the publisher -------------------------------------------------------------------

void QV_AnchorNVViewController::onReceiveRoomRemind(const ZPRoomChange& change) {
    // Only this room's disabling closes it.
    if (change.type != QV_ZPMessageObject::kTypeLiveClosed) return;
    // An empty room id matches nothing; without this test a change with an empty id would equal it
    // and close the room.
    if (qv_jid().empty() || change.roomJid != qv_jid()) return;
    showAlert("ZP_RoomNotUse", kAlertLeave, true);
}

// Only errors count, and the first one sets the time: while errorClose_ holds its timer, further
// errors start no other. A better state reported in between does not call the closing off.
void QV_AnchorNVViewController::liveSessionStateDidChange(platform::LiveState state) {
    if (state != platform::LiveState::Error || errorClose_.get()) return;
    auto weak = weakAnchor();
    errorClose_ = platform::RunLoop::main().postAfter(kErrorCloseSeconds, [weak] {
        if (auto self = weak.lock()) self->publisherFailed();
    });
}

void QV_AnchorNVViewController::publisherFailed() {
    ZPMyTools::showTipView(localized(kServerErrorKey));
    if (session) {
        session->stopLive();
        session.reset();
    }
    broadcasting_ = false;
    ZPServer::sharedServer().live().liveRoomStatus(0, qv_liveRoomId, silentReply());
    // Calls the base version directly: this class's own quitLiveRoom() would send the server the
    // same stop again.
    QV_ZPLiveRoom_QVViewController::quitLiveRoom();
}

void QV_AnchorNVViewController::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    QV_ZPLiveRoom_QVViewController::alertView(alert, buttonIndex);
}

// The session is stopped and the server told before the base class leaves the room. The quitting()
// test keeps a repeated call from sending a second stop. Unlike accessRefused(), this reports the
// stop even if no start was ever sent.
void QV_AnchorNVViewController::quitLiveRoom() {
    if (quitting()) return;
    if (session) {
        session->stopLive();
        session.reset();
    }
    broadcasting_ = false;
    errorClose_.reset();
    ZPServer::sharedServer().live().liveRoomStatus(0, qv_liveRoomId, silentReply());
    QV_ZPLiveRoom_QVViewController::quitLiveRoom();
}
