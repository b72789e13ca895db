/*
 * Reads a QR code from the back camera or from a picked photo and opens whatever its text stands
 * for. Both sources stop the scanning and meet in dispatch, which sorts the text by kind and opens
 * a login confirmation, profile, group, web page or money screen. A group takes the longest road:
 * its details are fetched, then the chat opens at once, a join request is written, or membership
 * is registered and the join awaited. During the last two keepAlive_ holds the screen after it has
 * closed, and finishGroupRoad must run to release it.
 */
#include "QV_ZPScanQR_QVViewController.h"

#include "AlertController.h"
#include "AppDelegateHooks.h"
#include "Button.h"
#include "CaptureSession.h"
#include "ImageView.h"
#include "Log.h"
#include "MultiPhotoPicker.h"
#include "QV_ContentModification_QVView.h"
#include "QV_PublicNumberLogin_QVVC.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPInputMoney_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QrCodeReader.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIView+CustomAlertView.h"
#include "View.h"
#include "ZPChatTapRoutes.h"
#include "ZPGroupJoinRequest.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPReply.h"
#include "ZPServer+Room.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

using platform::Color;
using platform::Rect;

QV_ZPScanQR_QVViewController::QV_ZPScanQR_QVViewController() : TGBaseViewController(kScreenDefaults) {}

QV_ZPScanQR_QVViewController::~QV_ZPScanQR_QVViewController() = default;

// The screen must already be owned by a shared_ptr, since the timer, button and camera handlers
// below are built from shared_from_this.
void QV_ZPScanQR_QVViewController::init() {
    setTitle(localized("ZPQR_Scan"));
    const bool tall = platform::Screen::statusBarHeight() > 20;
    qv_heightHeader = tall ? 88 : 64;
    qv_heightFooter = 0;
    createHeadAndFoot();
    auto root = view();
    root->setBackgroundColor(Color::whiteColor());
    if (qv_tableBody) qv_tableBody->setHidden(true);

    const Rect screen = platform::Screen::bounds();
    scanFrame_ = Rect((screen.width() - kFrameSide) / 2, (screen.height() - kFrameSide) / 2, kFrameSide, kFrameSide);
    // The camera's picture under everything.
    previewView = std::make_shared<platform::ImageView>(screen);
    previewView->setContentMode(platform::ImageContentMode::AspectFill);
    previewView->setClipsToBounds(true);
    root->insertSubview(previewView, 0);
    // Everything below the header but the frame dimmed.
    const double top = qv_heightHeader;
    const Rect f = scanFrame_;
    // Four strips, above, below, left and right of the frame, that meet without overlapping; where
    // two overlapped, the 0.6 black would show darker.
    for (const Rect& r : {Rect(0, top, screen.width(), f.minY() - top), Rect(0, f.maxY(), screen.width(), screen.height() - f.maxY()),
                          Rect(0, f.minY(), f.minX(), f.height()), Rect(f.maxX(), f.minY(), screen.width() - f.maxX(), f.height())}) {
        auto shade = std::make_shared<platform::View>(r);
        shade->setBackgroundColor(Color::rgba(0, 0, 0, 0.6));
        // Index 1 puts each shade directly above the preview at index 0 and under the views that
        // were there before.
        root->insertSubview(shade, 1);
        maskViews.push_back(shade);
    }
    line = std::make_shared<platform::View>(Rect(f.minX(), f.minY() + 10, kFrameSide, 2));
    line->setBackgroundColor(Color::rgba(0, 1, 0));
    root->addSubview(line);

    std::weak_ptr<QV_ZPScanQR_QVViewController> weak =
        std::static_pointer_cast<QV_ZPScanQR_QVViewController>(shared_from_this());
    // The screen owns this timer, so the handler holds it weakly; a shared pointer would form a
    // cycle that only resetting the timer could break.
    lineTimer_ = platform::RunLoop::main().scheduleTimer(kLineInterval, true, [weak] {
        if (auto self = weak.lock()) self->stepLine();
    });

    albumButton = std::make_shared<platform::Button>(Rect(screen.width() - 38, tall ? 52 : 28, 28, 28));
    albumButton->setImage(QV_SkinManage::imageNamed("im_003_more_button_normal"));
    albumButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->onPhotoAlbum();
    });
    if (qv_tableHeader) qv_tableHeader->addSubview(albumButton);

    startCamera();
}

// Moves the line one step, 2 points, down until kLineSteps and then back up to 0, turning at each
// end. The position is worked out from lineStep_ and not added up: at step 5 the line is 10 + 2 *
// 5 = 20 points below the frame's top. stopScanning freezes it through linePaused_.
void QV_ZPScanQR_QVViewController::stepLine() {
    if (linePaused_ || !line) return;
    if (lineDown_) {
        if (++lineStep_ >= kLineSteps) lineDown_ = false;
    } else if (--lineStep_ <= 0) {
        lineDown_ = true;
    }
    Rect frame = line->frame();
    frame.origin.y = scanFrame_.minY() + 10 + 2 * lineStep_;
    line->setFrame(frame);
}

void QV_ZPScanQR_QVViewController::startCamera() {
    // Without a back camera `session` stays null, which the other methods check for; the album
    // button was set up before this, so a photo can still be picked.
    if (!platform::CaptureDevices::shared().camera(platform::CameraPosition::Back)) {
        auto alert = platform::AlertController::make(localized("ZP_Tip"), localized("ZP_DeviceNoCamera"));
        alert->addAction({localized("ZP_Confirm"), platform::AlertActionStyle::Default, [] {}});
        alert->show();
        return;
    }
    session = platform::CaptureSession::create(platform::CameraPosition::Back);
    std::weak_ptr<QV_ZPScanQR_QVViewController> weak =
        std::static_pointer_cast<QV_ZPScanQR_QVViewController>(shared_from_this());
    // Weak because the session is held by the screen and keeps this handler.
    session->setFrameHandler([weak](const platform::VideoFrame& frame) {
        if (auto self = weak.lock()) self->onFrame(frame.image);
    });
    session->setErrorHandler([](const std::string& reason) { ZPLOG_INFO("scanner: the camera stopped ({})", reason); });
    std::string error;
    // Set before the start, so that onFrame doesn't drop a frame delivered as soon as the camera
    // runs.
    reading_ = true;
    if (!session->start(&error)) ZPLOG_INFO("scanner: the camera did not start ({})", error);
}

// reading_ alone isn't enough: it stays true when the camera fails to start, so the session itself
// is asked as well.
bool QV_ZPScanQR_QVViewController::isScanning() const { return reading_ && session && session->isRunning(); }

void QV_ZPScanQR_QVViewController::onFrame(const std::shared_ptr<const platform::Image>& image) {
    // Drops frames still arriving after stopScanning, so one scan can't be dispatched twice.
    if (!reading_) return;
    if (previewView) previewView->setImage(image);
    // A frame without a readable code changes nothing but the preview, and the next frame is
    // tried.
    if (auto text = platform::QrCodeReader::read(image)) captureOutput({*text});
}

void QV_ZPScanQR_QVViewController::stopScanning() {
    reading_ = false;
    linePaused_ = true;
    if (session) session->stop();
}

void QV_ZPScanQR_QVViewController::viewWillDisappear(bool animated) {
    TGBaseViewController::viewWillDisappear(animated);
    lineTimer_.reset();
}

// Often the second stopScanning of a scan, as captureOutput has already stopped before dispatch
// closes the screen; the flags simply keep their values.
void QV_ZPScanQR_QVViewController::actionQuit() {
    lineTimer_.reset();
    stopScanning();
    TGBaseViewController::actionQuit();
}

void QV_ZPScanQR_QVViewController::close() { actionQuit(); }

void QV_ZPScanQR_QVViewController::captureOutput(const std::vector<std::string>& codes) {
    // Stopped before anything is opened, so a following frame that shows the same code is ignored.
    // Only the first code of the list is used.
    stopScanning();
    if (codes.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZP_NoScanningInformation"));
        close();
        return;
    }
    dispatch(codes.front(), true);
}

void QV_ZPScanQR_QVViewController::onPhotoAlbum() {
    // Monotonic time, so a change of the device's clock can't upset the guard. A second tap within
    // kAlbumTapGuardSeconds is ignored, which keeps a double tap from presenting two pickers.
    const double now = platform::RunLoop::main().clock().monotonicNow();
    if (now - lastAlbumTap_ < kAlbumTapGuardSeconds) return;
    lastAlbumTap_ = now;
    platform::MultiPhotoPicker::Options options;
    options.maxCount = 1;
    options.allowsVideo = false;
    options.thumbnailSize = platform::Size{320, 320};
    picker = platform::MultiPhotoPicker::make(options);
    std::weak_ptr<QV_ZPScanQR_QVViewController> weak =
        std::static_pointer_cast<QV_ZPScanQR_QVViewController>(shared_from_this());
    picker->onPick = [weak](const platform::MultiPhotoPickerResult& result) {
        auto self = weak.lock();
        if (!self) return;
        std::vector<std::shared_ptr<const platform::Image>> images;
        // Items without an image are left out, so a pick that yields none arrives as an empty list
        // and gets the alert for that case.
        for (const auto& item : result.items)
            if (item.image) images.push_back(item.image);
        self->photosViewControllerThumbnailImages(images);
    };
    picker->present();
}

void QV_ZPScanQR_QVViewController::photosViewControllerThumbnailImages(
    const std::vector<std::shared_ptr<const platform::Image>>& images) {
    if (images.empty() || !images.front()) {
        AppDelegateHooks::shared().showAlert(localized("ZP_Haven'tQrCode"));
        close();
        return;
    }
    const auto text = platform::QrCodeReader::read(images.front());
    // Unlike a camera frame, a photo gets one try: without a code in it the user is told and the
    // scanner closes.
    if (!text) {
        AppDelegateHooks::shared().showAlert(localized("ZP_NoQrCode"));
        close();
        return;
    }
    stopScanning();
    dispatch(*text, false);
}

// Gives the number the login confirmation takes as its type, or nullopt for text that is no login
// code; dispatch asks only after finding one of the three login kinds.
std::optional<int64_t> QV_ZPScanQR_QVViewController::loginTypeOfText(const std::string& text) {
    using Kind = ZPScannedContent::Kind;
    switch (ZPScannedContent::ofText(text, true).kind) {
    case Kind::OpenPlatformLogin: return 1;
    case Kind::PublicAccountLogin: return 0;
    case Kind::ClientLogin: return 2;
    default: return std::nullopt;
    }
}

void QV_ZPScanQR_QVViewController::dispatch(const std::string& text, bool fromCamera) {
    using Kind = ZPScannedContent::Kind;
    const ZPScannedContent code = ZPScannedContent::ofText(text, fromCamera);
    // close() may let go of the last outside reference, so the screen is held here until dispatch
    // returns.
    auto keep = shared_from_this();
    switch (code.kind) {
    case Kind::OpenPlatformLogin:
    case Kind::PublicAccountLogin:
    case Kind::ClientLogin: {
        auto confirm = std::make_shared<QV_PublicNumberLogin_QVVC>();
        confirm->qrCodeStr = text;
        confirm->type = *loginTypeOfText(text);
        confirm->init();
        ZPNavigation::push(confirm);
        close();
        return;
    }
    case Kind::UserCard: {
        // The request asks for the user's own profile, not the scanned one; openUserCard takes one
        // setting from it and the scanned id from idStr, which therefore has to be set before the
        // answer comes.
        isAddFriend = true;
        idStr = code.value;
        ZPServer::sharedServer().getUser(
            ZPXMPP::myUserId(), zpreply(weak_from_this()).onOk([this](const nlohmann::json& dict) { openUserCard(dict); }));
        return;
    }
    case Kind::GroupCard:
        idStr = code.value;
        ZPServer::sharedServer().rooms().getRoom(
            code.value, zpreply(weak_from_this()).onOk([this](const nlohmann::json& dict) { roomDidLoad(dict); }));
        return;
    case Kind::OpenPage:
    case Kind::WebPage:
        ZPChatTapRoutes::openWebPage(ZPChatTapRoutes::PageKind::Link, code.value, std::string());
        close();
        return;
    case Kind::BadPageAddress:
        AppDelegateHooks::shared().showAlert(localized("ZP_TheUrlNotOpen"));
        close();
        return;
    case Kind::CardOfNoKind:
        ZPLOG_INFO("scanner: a card link of no known kind; nothing to do");
        return;
    case Kind::PaymentCode:
    case Kind::ReceivingCode:
        // Text that yields no money screen leaves the switch and ends, like NothingUsable, in the
        // alert below it.
        if (auto money = QV_ZPInputMoney_QVVC::screenForScannedText(text)) {
            money->init();
            ZPNavigation::push(money);
            close();
            return;
        }
        break;
    case Kind::NothingUsable:
        break;
    }
    AppDelegateHooks::shared().showAlert(localized("ZP_NoScanningInformation"));
    close();
}

void QV_ZPScanQR_QVViewController::openUserCard(const nlohmann::json& myProfile) {
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = idStr;
    profile->isAddFriend = static_cast<int>(ZPInteger(ZPScalar(ZPEntry(myProfile, "isAddFirend"))));
    profile->qv_fromAddType = 1;
    profile->init();
    auto keep = shared_from_this();
    ZPNavigation::push(profile);
    close();
}

// ---- the group road ---------------------------------------------------------------------------

void QV_ZPScanQR_QVViewController::roomDidLoad(const nlohmann::json& dict) {
    // Kept because the later steps, memberDidUpdate, roomDidJoin and showChatView, read the
    // group's entry again after this call has returned.
    dataDict = dict;
    auto& xmpp = ZPXMPP::sharedInstance();
    if (xmpp.isLogined != 1) {
        xmpp.showXmppOfflineAlert();
        return;
    }
    const std::string jid = zpGroupEntryText(dict, "jid");
    if (!QV_ZPRoomObject::isUsableRoomJid(jid)) {
        ZPLOG_WARN("scanner: a group with an unusable jid; not opened");
        AppDelegateHooks::shared().showAlert(localized("ZP_NoScanningInformation"));
        return;
    }
    auto stored = QV_ZPUserObject::sharedUserInstance()->getUserById(jid);
    // A stored group with status 0 skips the registration: the room is joined through the pool and
    // its chat opens straight away.
    if (stored && ZPInteger(stored->groupStatus) == 0) {
        chatRoom = xmpp.roomPool().joinRoom(jid, zpGroupEntryText(dict, "name"), true);
        showChatView();
        return;
    }
    // The screen holds itself from here on, since close() or the user may drop it while a dialog
    // or an answer is pending. Each way out has to reach finishGroupRoad, or the screen is never
    // freed.
    keepAlive_ = shared_from_this();
    if (zpGroupOnlyAsks(dict)) {
        // Copied out for sendVerification, which runs only once the user has answered the dialog.
        roomJid = jid;
        roomUserName = zpGroupEntryText(dict, "nickname");
        roomUserId = zpGroupEntryText(dict, "userId");
        close();
        showVerifyEditor();
        return;
    }
    // Registered as a member first: a refused registration joins nothing.
    // The wait ends after kJoinWaitSeconds whatever came, and so does the
    // hold on the reader.
    joinTimer_ = zpGroupJoinWait(*this, kJoinWaitSeconds);
    std::weak_ptr<QV_ZPScanQR_QVViewController> weak =
        std::static_pointer_cast<QV_ZPScanQR_QVViewController>(shared_from_this());
    holdTimer_ = platform::RunLoop::main().postAfter(kJoinWaitSeconds, [weak] {
        if (auto self = weak.lock()) self->finishGroupRoad();
    });
    const auto& me = ZPServer::sharedServer().myself;
    ZPServer::sharedServer().rooms().QV_addRoomMemberWithRoomIdUserIdNickNameToView(
        zpGroupEntryText(dict, "id"), ZPXMPP::myUserId(), me ? me->userNickname : std::string(),
        zpreply(weak_from_this())
            .onOk([this] { memberDidUpdate(); })
            .onFail([this] {
                finishGroupRoad();
                return 1;
            })
            .onError([this] {
                finishGroupRoad();
                return 1;
            }));
}

// Runs once the registration is accepted. The delegate is made first because zpGroupEnter takes
// it. An entering of kind Member opens the chat now, Join leaves the rest to roomDidJoin, and any
// other kind ends the road. If the join never reports back, holdTimer_ ends it.
void QV_ZPScanQR_QVViewController::memberDidUpdate() {
    std::weak_ptr<QV_ZPScanQR_QVViewController> weak =
        std::static_pointer_cast<QV_ZPScanQR_QVViewController>(shared_from_this());
    joinDelegate_ = std::make_shared<ZPGroupJoinDelegate>([weak](QV_ZPRoomObject& room) {
        if (auto self = weak.lock()) self->roomDidJoin(room);
    });
    const ZPGroupEntering entering = zpGroupEnter(dataDict, joinDelegate_);
    chatRoom = entering.room;
    if (entering.kind == ZPGroupEntering::Member) {
        showChatView();
        return;
    }
    if (entering.kind != ZPGroupEntering::Join) {
        ZPLOG_INFO("scanner: the group cannot be joined");
        finishGroupRoad();
        return;
    }
    chatRoom->isConnected = false;
}

void QV_ZPScanQR_QVViewController::roomDidJoin(QV_ZPRoomObject& room) {
    auto row = zpGroupRowOfEntry(dataDict);
    // A row that already exists is not inserted again; a failed insert is only logged, and the
    // chat opens all the same.
    if (!row->haveTheUser() && !row->insertRoom()) ZPLOG_WARN("scanner: the group's row could not be stored");
    // Detached so that later events of this room don't come back here and open the chat a second
    // time.
    room.delegate.reset();
    showChatView();
}

void QV_ZPScanQR_QVViewController::showChatView() {
    stopWaiting();
    joinTimer_.reset();
    // finishGroupRoad drops keepAlive_ and close() may drop the owner's hold, so this reference
    // carries the object to the end of the method.
    auto keep = shared_from_this();
    zpGroupOpenChat(dataDict, chatRoom);
    close();
    finishGroupRoad();
}

// Can be called again at no cost, as resetting an empty pointer or timer does nothing. keepAlive_
// goes last because that may destroy the screen; callers that don't hold it themselves must not
// touch a member afterwards.
void QV_ZPScanQR_QVViewController::finishGroupRoad() {
    stopWaiting();
    joinTimer_.reset();
    holdTimer_.reset();
    joinDelegate_.reset();
    keepAlive_.reset();
}

void QV_ZPScanQR_QVViewController::showVerifyEditor() {
    const Rect screen = platform::Screen::bounds();
    auto dialog = QV_ContentModification_QVView::initWithFrameTitlePromptContentContentIsEditIsLimit(
        Rect(20, (screen.height() - 228) / 2, screen.width() - 40, 289), localized("ZPScan_GroupVerifyTitle"),
        localized("ZP_GroupOwnersHaveEnabled"), "", true, false);
    verifyView = dialog;
    std::weak_ptr<QV_ContentModification_QVView> weakDialog = dialog;
    // The dialog owns this block, so it is captured weakly to avoid a cycle. Plain `this` relies
    // on keepAlive_, set in roomDidLoad before the dialog is shown and released as the last act of
    // either block.
    dialog->closeBlock = [this, weakDialog] {
        if (auto shown = weakDialog.lock()) UIView_CustomAlertView::hideView(shown);
        verifyView.reset();
        finishGroupRoad();
    };
    dialog->selectActionBlock = [this, weakDialog](long index, const std::optional<std::string>& text) {
        if (auto shown = weakDialog.lock()) UIView_CustomAlertView::hideView(shown);
        verifyView.reset();
        // Only index 1 sends the request; any other choice just closes the dialog. Missing text is
        // sent as an empty reason.
        if (index == 1) sendVerification(text.value_or(std::string()));
        finishGroupRoad();
    };
    UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectViewCancelGestur(
        dialog, UIView_CustomAlertView::kModeFromTop, nullptr, 0.5, false, true);
}

void QV_ZPScanQR_QVViewController::sendVerification(const std::string& reason) {
    auto request = zpGroupSendJoinRequest(roomJid, roomUserId, roomUserName, reason);
    // Said whoever opened the scanner; an opener that shows the request hears it.
    AppDelegateHooks::shared().showAlert(localized("ZPScan_InviteSentToOwner"));
    // The opener is held weakly and may be gone by now; the request has been sent either way.
    if (auto told = delegate.lock()) told->needVerify(request);
}
