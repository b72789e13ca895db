#pragma once

#include "RunLoop.h"
#include "TGBaseViewController.h"
#include "ZPScannedContent.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class CaptureSession;
class Image;
class ImageView;
class MultiPhotoPicker;
class View;
} // namespace platform
class QV_ContentModification_QVView;
class QV_ZPMessageObject;
class QV_ZPRoomObject;
class QV_ZPRoomObjectDelegate;

// Told of the request sent to the owner of a group that verifies joins.
class QV_ZPScanQR_QVViewControllerDelegate {
public:
    virtual ~QV_ZPScanQR_QVViewControllerDelegate() = default;
    virtual void needVerify(const std::shared_ptr<QV_ZPMessageObject>& msg) { (void)msg; }
};

// The QR reader: the back camera's frames behind a 300-point scan frame
// (a moving line, the rest dimmed), or a picture from the album (the
// header's button). The first code found is read by ZPScannedContent's
// grammar (a picture's from the card link on) and acted on:
//
// - a login code: its confirmation (QV_PublicNumberLogin_QVVC);
// - a user card: the own profile is asked ("user/get"), then the scanned
//   user's profile opens;
// - a group card: "room/get"; a member opens the chat at once; a group that
//   verifies joins (someone else's) asks for a reason and sends its owner
//   the request (916) with a notice in the group's messages, joining
//   nothing; any other is first registered ("room/member/update") and only
//   then joined on the chat server, stored and opened;
// - a web page (or a card's "=open" address) opens in the web page screen;
// - a payment or receiving code opens the wallet's amount entry;
// - nothing usable: a toast.
// Every action that opens a screen closes the reader. Create, init(),
// push. Main thread only.
class QV_ZPScanQR_QVViewController : public TGBaseViewController {
public:
    static constexpr double kFrameSide = 300;
    static constexpr double kLineInterval = 0.02;
    static constexpr int kLineSteps = 100;
    static constexpr double kAlbumTapGuardSeconds = 1;
    static constexpr double kJoinWaitSeconds = 30;

    QV_ZPScanQR_QVViewController();
    ~QV_ZPScanQR_QVViewController() override;

    std::weak_ptr<QV_ZPScanQR_QVViewControllerDelegate> delegate;
    bool isAddFriend = false;
    std::string idStr;
    std::string roomJid;
    std::string roomUserId;
    std::string roomUserName;
    // The "room/get" reply of the group being entered.
    nlohmann::json dataDict;
    std::shared_ptr<QV_ZPRoomObject> chatRoom;

    void init();
    void viewWillDisappear(bool animated) override;
    void actionQuit() override;

    // The codes the camera found in a frame, in its order.
    void captureOutput(const std::vector<std::string>& codes);
    // The album's pictures (the first one is read).
    void photosViewControllerThumbnailImages(const std::vector<std::shared_ptr<const platform::Image>>& images);
    // The header's button: the photo picker for one still picture.
    void onPhotoAlbum();
    // Acts on a code's text.
    void dispatch(const std::string& text, bool fromCamera);
    static bool isNumber(const std::string& text) { return ZPScannedContent::isNumber(text); }
    // The login type of a scanned text; nullopt when it is no login code.
    static std::optional<int64_t> loginTypeOfText(const std::string& text);

    void showChatView();
    // Sends the join request of a verifying group with the reason and says
    // so ("ZPScan_InviteSentToOwner"); the delegate, if any, gets it too.
    void sendVerification(const std::string& reason);

    // ---- what it shows
    platform::Rect scanFrame() const { return scanFrame_; }
    std::shared_ptr<platform::View> line;
    std::vector<std::shared_ptr<platform::View>> maskViews;
    std::shared_ptr<platform::ImageView> previewView;
    std::shared_ptr<platform::Button> albumButton;
    std::shared_ptr<platform::CaptureSession> session;
    std::shared_ptr<platform::MultiPhotoPicker> picker;
    std::shared_ptr<QV_ContentModification_QVView> verifyView;
    int lineStep() const { return lineStep_; }
    bool isScanning() const;
    // Whether a group card's road (member registration, join, reason) is
    // still under way; the reader holds itself until it ends.
    bool isOnGroupRoad() const { return keepAlive_ != nullptr; }

private:
    void stepLine();
    void startCamera();
    void stopScanning();
    void onFrame(const std::shared_ptr<const platform::Image>& image);
    void openUserCard(const nlohmann::json& myProfile);
    void roomDidLoad(const nlohmann::json& dict);
    void memberDidUpdate();
    void roomDidJoin(QV_ZPRoomObject& room);
    void showVerifyEditor();
    void close();
    void finishGroupRoad();

    platform::Rect scanFrame_;
    platform::TimerToken lineTimer_;
    platform::TimerToken joinTimer_;
    platform::TimerToken holdTimer_;
    int lineStep_ = 0;
    bool lineDown_ = true;
    bool linePaused_ = false;
    bool reading_ = false;
    double lastAlbumTap_ = -1e9;
    std::shared_ptr<QV_ZPRoomObjectDelegate> joinDelegate_;
    // The road through a group holds the reader after it closed.
    std::shared_ptr<platform::ViewController> keepAlive_;
};
