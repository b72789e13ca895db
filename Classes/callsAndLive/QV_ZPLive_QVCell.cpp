/*
 * Shows one live room as a collection-view item: the cover on top and, in a band below it, title,
 * avatar, nickname, creation time, viewer count and live mark. The constructor builds the subviews
 * once, with frames worked out from the cell's size and placeholder content. doRefreshNearExpert
 * then only replaces content, so the same cell can be filled again for another room. Texts come
 * from the room's JSON object, pictures through the shared server's avatar helper and image
 * loader. delegate and didTouch have to be set before a refill, because that is where the avatar
 * view receives them.
 */
#include "QV_ZPLive_QVCell.h"

#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "TimeUtil.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPJsonRead.h"
#include "ZPImageLoader.h"
#include "ZPServer+Avatar.h"

#include <nlohmann/json.hpp>

using platform::Color;
using platform::Font;
using platform::Rect;

// The frames are chained, so the order of construction matters: the title hangs below the cover,
// the avatar below the title, the nickname beside the avatar and the time under the nickname. The
// avatar's top thus lies 5 + 15 + 5 = 25 points under the cover's bottom edge.
QV_ZPLive_QVCell::QV_ZPLive_QVCell(Rect frame, std::string reuseIdentifier)
    : platform::CollectionViewCell(std::move(reuseIdentifier)) {
    setFrame(frame);
    const double w = frame.width(), h = frame.height();
    const auto& content = contentView();
    content->setFrame(Rect(0, 0, w, h));
    content->setClipsToBounds(true);

    coverView = std::make_shared<platform::ImageView>(Rect(0, 0, w, h - kInfoBandHeight));
    coverView->setContentMode(platform::ImageContentMode::AspectFill);
    coverView->setClipsToBounds(true);
    coverView->setImage(QV_SkinManage::imageNamed(kCoverPlaceholder));
    content->addSubview(coverView);

    titleLabel = labelWithTitle("", QV_SkinManage::sharedInstance().themeColor(), Font::systemFont(14));
    titleLabel->setFrame(Rect(5, coverView->frame().maxY() + 5, w - 10, 15));
    content->addSubview(titleLabel);

    headImg = std::make_shared<QV_ZPImageView>(Rect(5, titleLabel->frame().maxY() + 5, kAvatarSide, kAvatarSide));
    headImg->setUserInteractionEnabled(false);
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImg, 0);
    headImg->setImage(QV_SkinManage::imageNamed(kAvatarPlaceholder));
    content->addSubview(headImg);

    nickNameLabel = labelWithTitle("", Color::blackColor(), Font::systemFont(12));
    nickNameLabel->setFrame(Rect(headImg->frame().maxX() + 5, headImg->frame().y(), 75, 15));
    content->addSubview(nickNameLabel);

    timeLabel = labelWithTitle(kTimeUnfilled, Color::blackColor(), Font::systemFont(11));
    timeLabel->setFrame(Rect(nickNameLabel->frame().x(), nickNameLabel->frame().maxY() + 3, 80, 12));
    content->addSubview(timeLabel);

    countLabel = labelWithTitle(kCountUnfilled, Color::blackColor(), Font::systemFont(11));
    // The x offset subtracts the label's own width, so the right-aligned text ends at w -
    // kRightMargin; the live mark below does the same with its width of 45, which keeps both
    // flush.
    countLabel->setFrame(Rect(w - 80 - kRightMargin, nickNameLabel->frame().y(), 80, 13));
    countLabel->setTextAlignment(platform::TextAlignment::Right);
    content->addSubview(countLabel);

    livinglabel = labelWithTitle("", Color::redColor(), Font::systemFont(13));
    livinglabel->setFrame(Rect(w - 45 - kRightMargin, countLabel->frame().maxY() + 3, 45, 15));
    livinglabel->setTextAlignment(platform::TextAlignment::Right);
    content->addSubview(livinglabel);

    // Added last so that it lies above the cover, in the top right corner.
    qv_btnDelete = std::make_shared<platform::Button>(Rect(w - kDeleteSide, 0, kDeleteSide, kDeleteSide));
    const auto deleteImage = QV_SkinManage::imageNamed(kDeleteImage);
    qv_btnDelete->setBackgroundImage(deleteImage, platform::ControlState::Normal);
    qv_btnDelete->setBackgroundImage(deleteImage, platform::ControlState::Highlighted);
    qv_btnDelete->setHidden(true);
    content->addSubview(qv_btnDelete);
}

std::string QV_ZPLive_QVCell::countText(int64_t count) {
    return peopleCountText(static_cast<long long>(count));
}

std::shared_ptr<platform::Label> QV_ZPLive_QVCell::labelWithTitle(const std::string& title, const Color& textColor,
                                                                  const Font& font) {
    auto label = std::make_shared<platform::Label>();
    label->setText(title);
    label->setTextColor(textColor);
    label->setFont(font);
    return label;
}

// Anything but a JSON object leaves the cell exactly as it was; null does so silently, other types
// log a warning.
void QV_ZPLive_QVCell::doRefreshNearExpert(const nlohmann::json& room) {
    if (!room.is_object()) {
        if (!room.is_null()) ZPLOG_WARN("live room cell: the room item is no dictionary, not shown");
        return;
    }
    headImg->qv_delegate = delegate;
    headImg->setDidTouch(didTouch);
    // Each refill hides the button again, so an owner that wants it visible must show it after
    // this call.
    qv_btnDelete->setHidden(true);

    const std::string userId = ZPIdText(ZPEntry(room, "userId")).value_or("");
    const std::string name = ZPTextOrEmpty(ZPEntry(room, "name"));
    const std::string notice = ZPTextOrEmpty(ZPEntry(room, "notice"));
    const std::string nickName = ZPTextOrEmpty(ZPEntry(room, "nickName"));
    // The placeholders first, so that nothing of the previous room shows
    // while the pictures load.
    const auto coverPlaceholder = QV_SkinManage::imageNamed(kCoverPlaceholder);
    coverView->setImage(coverPlaceholder);
    headImg->setImage(QV_SkinManage::imageNamed(kAvatarPlaceholder));
    auto avatars = ZPServer::sharedServer().avatars();
    // The anchor's picture as the cover; without one the placeholder
    // stays (a name tile is the avatar's, not a cover's).
    if (const auto& loader = ZPServer::sharedServer().imageLoader; loader && !userId.empty()) {
        loader->removeSubviewsOfView(coverView);
        loader->setImageWithUrl(coverView, avatars.QV_getHeadImageOUrlWithUserId(userId), coverPlaceholder,
                                ZPImageLoader::None, nullptr);
    }
    // The tile of an avatar without a picture names the anchor, not the room.
    avatars.QV_getHeadImageLargeWithUserId(userId, nickName, headImg);

    // A creation time that yields no value empties the label, so kTimeUnfilled is seen only before
    // the first refill. The cast drops fractions of a second.
    const auto created = ZPDate(ZPEntry(room, "createTime"));
    timeLabel->setText(created ? TimeUtil::getTimeStrStyle1(static_cast<int64_t>(*created)) : std::string());
    // With name "A" and notice "B" the title reads "A : B"; with an empty notice it is just "A".
    titleLabel->setText(notice.empty() ? name : name + " : " + notice);
    nickNameLabel->setText(nickName);
    const nlohmann::json* numbers = ZPEntry(room, "numbers");
    // A missing count gives an empty label rather than a zero.
    countLabel->setText(numbers ? countText(ZPInteger(*numbers)) : std::string());
    const nlohmann::json* status = ZPEntry(room, "status");
    // The pointer is tested first because the entry may be absent; a room without a status counts
    // as not live.
    const bool live = status && ZPInteger(*status) == kStatusLive;
    livinglabel->setText(live ? localized("ZPLive_inLiving") : std::string());
    livinglabel->setHidden(!live);
}
