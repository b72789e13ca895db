/*
 * Builds a QR card from fields set beforehand, slides it in and out, and carries out its two
 * buttons. init() creates the views with the card parked one screen height below; viewDidAppear
 * brings it up while the backdrop darkens. Touches on the backdrop and the buttons all end in
 * dismissViewController, which runs the slide backwards and then takes the screen down. The type
 * decides the avatar loader, the link's action, the hint and whether the invitation is offered.
 */
#include "QV_QRCode_QVViewController.h"

#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "PercentEncoding.h"
#include "PhotoLibrary.h"
#include "QV_QRImage.h"
#include "QV_RoomData.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "UIFactory.h"
#include "View.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

using platform::Color;
using platform::Rect;

namespace {

// The pattern with its "%@" places filled in order.
std::string qrCodeCardFilled(std::string pattern, std::initializer_list<std::string> values) {
    // The search resumes behind each inserted value, so a name that itself contains "%@" is not
    // filled again. "%@(%@)" with "Ann" and "12" becomes "Ann(%@)", then, searching from 3,
    // "Ann(12)". Surplus values are dropped and surplus places stay as they are.
    size_t from = 0;
    for (const auto& value : values) {
        const size_t at = pattern.find("%@", from);
        if (at == std::string::npos) break;
        pattern.replace(at, 2, value);
        from = at + value.size();
    }
    return pattern;
}

} // namespace

std::string QV_QRCode_QVViewController::cardLink(int type, const std::string& id) {
    // Without a configuration the link has no site in front and starts at "?action=".
    const auto& config = ZPServer::sharedServer().config;
    std::string link = (config ? config->website : std::string()) + "?action=";
    if (type == kTypeUser) link += "user";
    else if (type == kTypeGroup) link += "group";
    if (!id.empty()) link += "&zinId=" + id;
    return link;
}

// Read by init() to choose between one wide button and two narrow ones; when it is false,
// sendButton stays null.
bool QV_QRCode_QVViewController::showsButtons() const {
    const auto& config = ZPServer::sharedServer().config;
    return type == kTypeGroup && config && ZPInteger(config->wechatLoginStatus) == 1;
}

std::shared_ptr<QV_QRCode_QVViewController> QV_QRCode_QVViewController::userCard(const std::string& userId,
                                                                              const std::string& nickName) {
    // The fields are filled before init(), which copies them into the views and the code; changing
    // them later does not redraw the card. The card must already be held by a shared_ptr, since
    // init() calls shared_from_this().
    auto card = std::make_shared<QV_QRCode_QVViewController>();
    card->type = kTypeUser;
    card->qv_userId = userId;
    card->qv_nickName = nickName;
    card->init();
    return card;
}

void QV_QRCode_QVViewController::init() {
    const Rect screen = platform::Screen::bounds();
    auto root = view();
    root->setFrame(screen);
    root->setBackgroundColor(Color::rgba(0, 0, 0, 0));
    const UIFactory& style = UIFactory::sharedUIFactory();

    // Starts just below the visible screen, so that viewDidAppear only has to move it to y 0.
    qv_baseView = std::make_shared<platform::View>(Rect(0, screen.height(), screen.width(), screen.height()));
    root->addSubview(qv_baseView);
    // The button is owned by the card, so its handler holds the card weakly; a strong pointer
    // would form a cycle and the card would never be freed.
    std::weak_ptr<QV_QRCode_QVViewController> weak =
        std::static_pointer_cast<QV_QRCode_QVViewController>(shared_from_this());
    closeButton = std::make_shared<platform::Button>(Rect(0, 0, screen.width(), screen.height()));
    closeButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto card = weak.lock()) card->dismissViewController();
    });
    qv_baseView->addSubview(closeButton);

    // Every card can be saved; a group's also invites through WeChat when
    // that login is on.
    const bool invites = showsButtons();
    const double cardWidth = screen.width() - 40;
    const double cardHeight = kCardHeightWithButtons;
    qv_contentView = std::make_shared<platform::View>(Rect(20, (screen.height() - kCardHeight) / 2, cardWidth, cardHeight));
    qv_contentView->setBackgroundColor(Color::whiteColor());
    qv_contentView->setCornerRadius(style.cardCornerRadius);
    qv_contentView->setClipsToBounds(true);
    // On the close button: a touch on the card outside its own buttons
    // closes it too.
    closeButton->addSubview(qv_contentView);

    groupHeadImg = std::make_shared<platform::ImageView>(Rect(20, 20, 65, 65));
    groupHeadImg->setCornerRadius(style.headViewCornerRadius);
    groupHeadImg->setClipsToBounds(true);
    qv_contentView->addSubview(groupHeadImg);
    // The logo is what the loader shows at once (the cached avatar or its
    // placeholder); a download finishing later does not redraw the code.
    auto logoView = std::make_shared<platform::ImageView>(Rect(0, 0, 65, 65));
    auto& server = ZPServer::sharedServer();
    // Both views must be served before the code is made further down, as that step reads the
    // logo's image at that moment.
    for (const auto& target : {groupHeadImg, logoView}) {
        if (type == kTypeGroup) server.avatars().QV_getRoomHeadImageSmallWithUserId(qv_roomJId, qv_userId, target);
        else server.avatars().QV_getHeadImageLargeWithUserId(nlohmann::json(qv_userId), qv_nickName, target);
    }

    const double nameX = groupHeadImg->frame().maxX() + 16;
    nameLabel = std::make_shared<platform::Label>(Rect(nameX, 20, cardWidth - nameX - 10, 65));
    nameLabel->setFont(platform::Font::named("PingFangSC-Regular", 20));
    nameLabel->setTextColor(ZPHouseStyle::kBodyText);
    std::string name = qv_nickName;
    // An empty or non-numeric count parses as 0, so a user's card, or a group without a known
    // count, shows the bare name.
    if (std::strtoll(qv_groupNum.c_str(), nullptr, 10) > 0)
        name = qrCodeCardFilled("%@(%@)", {qv_nickName, qv_groupNum});
    nameLabel->setText(name);
    qv_contentView->addSubview(nameLabel);

    // Centred across the card: at a card width of 335 it starts at x 40, and it spans y 115 to
    // 370, above the hint at 381.
    qv_qrImageView = std::make_shared<platform::ImageView>(
        Rect((cardWidth - kQrSide) / 2, groupHeadImg->frame().maxY() + 30, kQrSide, kQrSide));
    qv_qrImageView->setImage(QV_QRImage::qrImageForStringImageSizeLogoImageLogoImageSize(
        cardLink(type, qv_userId), kQrSide, logoView->image(), kLogoSide));
    qv_contentView->addSubview(qv_qrImageView);

    hintLabel = std::make_shared<platform::Label>(Rect(0, cardHeight - 111, cardWidth, 20));
    hintLabel->setFont(platform::Font::named("PingFangSC-Medium", 12));
    hintLabel->setTextColor(Color::rgba(150 / 255.0, 150 / 255.0, 150 / 255.0));
    hintLabel->setTextAlignment(platform::TextAlignment::Center);
    hintLabel->setText(localized(type == kTypeGroup ? "ZPQR_GroupHint" : "ZPQR_UserHint"));
    qv_contentView->addSubview(hintLabel);

    // The 55 is two outer margins of 20 and the gap of 15. A 335 wide card gives two buttons of
    // 140, at x 20 and 175, or a single one of 295.
    const double width = invites ? (cardWidth - 55) / 2 : cardWidth - 40;
    saveButton = makeButton(0, 20, cardHeight - 71, width);
    saveButton->setTitle(localized("ZPQR_SaveToPhone"));
    saveButton->setTitleColor(ZPHouseStyle::kCaptionGrey);
    saveButton->setBackgroundColor(Color::whiteColor());
    saveButton->setBorderColor(style.cardBorderColor);
    saveButton->setBorderWidth(style.cardBorderWithd);
    if (invites) {
        sendButton = makeButton(1, 20 + width + 15, cardHeight - 71, width);
        sendButton->setTitle(localized("ZPQR_SendToWeChat"));
        sendButton->setTitleColor(Color::whiteColor());
        sendButton->setBackgroundColor(ZPHouseStyle::kHouseRed);
    }
}

// Makes a button, adds it to the card and routes its touch to buttonClickMethod with the tag.
// qv_contentView must exist by then, so init() calls this after creating it.
std::shared_ptr<platform::Button> QV_QRCode_QVViewController::makeButton(int tag, double x, double y, double width) {
    auto button = std::make_shared<platform::Button>(Rect(x, y, width, 44));
    button->setTag(tag);
    button->setCornerRadius(UIFactory::sharedUIFactory().cardCornerRadius);
    std::weak_ptr<QV_QRCode_QVViewController> weak =
        std::static_pointer_cast<QV_QRCode_QVViewController>(shared_from_this());
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak, tag](platform::Control&) {
        if (auto card = weak.lock()) card->buttonClickMethod(tag);
    });
    qv_contentView->addSubview(button);
    return button;
}

void QV_QRCode_QVViewController::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    // Runs once the screen has appeared, which is why presenting needs no animation of its own.
    // Only the origin changes; the size is kept.
    platform::View::animate(kAnimationSeconds, [this] {
        qv_baseView->setFrame(Rect(0, 0, qv_baseView->frame().width(), qv_baseView->frame().height()));
        view()->setBackgroundColor(Color::rgba(0, 0, 0, 0.4));
    });
}

void QV_QRCode_QVViewController::buttonClickMethod(int tag) {
    if (tag == 0) {
        // Only the code's image is saved, not the whole card. It is null when no code could be
        // made, which is reported as a failed save.
        const platform::ImageRef image = qv_qrImageView->image();
        if (!image) {
            imageDidFinishSavingWithError(false);
        } else {
            // The handler captures nothing of the card, because the card starts closing right
            // below and may be gone when the library answers.
            platform::PhotoLibrary::saveImage(image, [](const platform::PhotoLibrary::SaveResult& result) {
                const bool saved = result.error == platform::PhotoLibrary::SaveError::None;
                if (!saved) ZPLOG_INFO("QR card: the photo library did not take the code");
                ZPServer::sharedServer().showMsg(localized(saved ? "ImageBrowser_saveSuccess" : "ImageBrowser_saveFaild"));
            });
        }
    } else if (tag == 1) {
        QV_ZPShareManager::defaultManager().shareWith(
            invitationModel(), std::static_pointer_cast<QV_QRCode_QVViewController>(shared_from_this()));
    }
    // Reached for either tag without waiting for the save or the share to finish.
    dismissViewController();
}

// The argument is true for success, despite the name; here it serves the case without an image.
void QV_QRCode_QVViewController::imageDidFinishSavingWithError(bool saved) {
    ZPServer::sharedServer().showMsg(localized(saved ? "ImageBrowser_saveSuccess" : "ImageBrowser_saveFaild"));
}

QV_ZPShareModel QV_QRCode_QVViewController::invitationModel() const {
    auto& server = ZPServer::sharedServer();
    // A missing configuration, user or room gives empty strings, so the link keeps all its
    // parameters, some without a value.
    const std::string apiUrl = server.config ? server.config->apiUrl : std::string();
    const std::string myId = server.myself ? server.myself->userId : std::string();
    const std::string myName = server.myself ? server.myself->userNickname : std::string();
    const std::string nameInRoom = groupRoom ? groupRoom->getNickNameInRoom().value_or(std::string()) : std::string();
    // Each value encoded by itself, so that a name with "&" or "=" stays one
    // value of the link.
    using platform::PercentEncoding;
    QV_ZPShareModel model;
    model.shareTo = QV_ZPShareModel::kShareToWeChatFriend;
    // On a group card qv_userId holds the group's id, hence its use as the room id; the sender's
    // own id comes from the signed-in user.
    model.shareUrl = apiUrl + "appQCCodeShare?roomId=" + PercentEncoding::encode(qv_userId) +
                     "&userId=" + PercentEncoding::encode(myId) + "&nickName=" + PercentEncoding::encode(nameInRoom);
    model.shareImage = groupHeadImg ? groupHeadImg->image() : nullptr;
    // The sender's name fills the first place of the text and the group's name the second.
    model.shareContent = qrCodeCardFilled(localized("ZPQR_InviteText"), {myName, qv_nickName});
    model.shareTitle = localized("ZPQR_InviteTitle");
    return model;
}

void QV_QRCode_QVViewController::dismissViewController() {
    // A second touch during the slide is ignored. The flag is never reset, so a card closes once
    // and a new one is made for the next showing.
    if (closing_) return;
    closing_ = true;
    // Held by the completion handler, this keeps the card alive until the slide ends, even if its
    // other owners let go meanwhile.
    auto keep = std::static_pointer_cast<QV_QRCode_QVViewController>(shared_from_this());
    platform::View::animate(
        kAnimationSeconds,
        [this] {
            Rect frame = qv_baseView->frame();
            frame.origin.y = platform::Screen::height();
            qv_baseView->setFrame(frame);
            view()->setBackgroundColor(Color::rgba(0, 0, 0, 0));
        },
        [keep](bool) {
            // Without animation, as the card has already slid off the screen. The view is also
            // removed from its parent, which covers a card that has no presenter.
            if (auto presenter = keep->presentingViewController()) presenter->dismissViewController(false);
            keep->view()->removeFromSuperview();
        });
}
