#pragma once

#include "QV_ZPShareManager.h"
#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform
class QV_RoomData;

// The QR card that slides up over the current screen: the avatar, the name
// (a group's with its member count), the QR code of the card link with the
// avatar in its middle, a hint and Save (to the photo album). A group card,
// when WeChat login is on (configuration "wechatLoginStatus" 1), also has
// Send to a WeChat friend (an invitation link through the share manager)
// beside Save. A touch anywhere, and either button, closes it. Set the fields,
// init(), present (not animated: the card slides by itself). Main thread only.
class QV_QRCode_QVViewController : public TGBaseViewController, public QV_ZPShareManagerDelegate {
public:
    static constexpr int kTypeUser = 1;
    static constexpr int kTypeGroup = 2;
    static constexpr double kAnimationSeconds = 0.3;
    static constexpr double kCardHeight = 451;
    static constexpr double kCardHeightWithButtons = 492;
    static constexpr double kQrSide = 255;
    static constexpr double kLogoSide = 63;

    int type = 0;
    std::string qv_userId;
    std::string qv_nickName;
    // The group card's: the room JID, the member count shown and the room.
    std::string qv_roomJId;
    std::string qv_groupNum;
    std::shared_ptr<QV_RoomData> groupRoom;

    // "<website>?action=user|group&zinId=<id>": the action for types 1 and
    // 2 only, the id part only when there is an id.
    static std::string cardLink(int type, const std::string& id);

    void init();
    // A user's card, made and ready to present.
    static std::shared_ptr<QV_QRCode_QVViewController> userCard(const std::string& userId,
                                                                 const std::string& nickName);
    void viewDidAppear(bool animated) override;
    // Tag 0 saves the code to the album, 1 sends the invitation; both close.
    void buttonClickMethod(int tag);
    // Slides the card away, then dismisses the screen.
    using TGBaseViewController::dismissViewController;
    void dismissViewController();
    // The back key slides the card away as a touch does.
    bool handleBack() override {
        dismissViewController();
        return true;
    }
    void imageDidFinishSavingWithError(bool saved);
    // The invitation sent to a WeChat friend.
    QV_ZPShareModel invitationModel() const;
    // Whether the card offers the WeChat invitation beside Save.
    bool showsButtons() const;

    std::shared_ptr<platform::View> qv_baseView;
    std::shared_ptr<platform::View> qv_contentView;
    std::shared_ptr<platform::ImageView> groupHeadImg;
    std::shared_ptr<platform::ImageView> qv_qrImageView;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> hintLabel;
    std::shared_ptr<platform::Button> saveButton;
    std::shared_ptr<platform::Button> sendButton;
    // The whole screen behind the card: a touch there closes it.
    std::shared_ptr<platform::Button> closeButton;

private:
    std::shared_ptr<platform::Button> makeButton(int tag, double x, double y, double width);
    bool closing_ = false;
};
