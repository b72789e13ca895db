/*
 * Shows a shared place as a map snapshot with its address underneath. A fill computes the card's
 * frame from the screen width, the side and the time line, then loadSnapshot picks the picture: my
 * local file, the address in the content, or the placeholder. The row height comes from the file
 * cell's rule, so a change there moves location rows too. A tap sends the receipt, redraws the
 * unread dot and then posts the message to the host.
 */
#include "QV_ZPLocation_QVCell.h"

#include "FileInfo.h"
#include "FileSystem.h"
#include "Font.h"
#include "Image.h"
#include "QV_SkinManage.h"
#include "QV_ZPFile_QVCell.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "UIImageView+ZIDadaCache.h"
#include "ZIDadaOperationDelegate.h"
#include "ZPChatCellNotifications.h"
#include "ZPChatCellOpening.h"

#include <cmath>
#include <string_view>

using platform::Color;
using platform::Rect;

QV_ZPLocation_QVCell::QV_ZPLocation_QVCell(std::string reuseIdentifier)
    : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPLocation_QVCell::~QV_ZPLocation_QVCell() = default;

// The skin lookup gets the name without its extension; the four characters removed are exactly
// ".png", and a name without that ending passes unchanged.
platform::ImageRef QV_ZPLocation_QVCell::placeholderImage() {
    std::string_view name = kPlaceholderImage;
    if (name.ends_with(".png")) name.remove_suffix(4);
    return QV_SkinManage::imageNamed(std::string(name));
}

void QV_ZPLocation_QVCell::creatUI() {
    imageBackground = std::make_shared<platform::ImageView>();
    imageBackground->setBackgroundColor(Color::whiteColor());
    imageBackground->setCornerRadius(6);
    imageBackground->setClipsToBounds(true);
    bubbleBg->addSubview(imageBackground);

    mapImageView = std::make_shared<platform::ImageView>();
    mapImageView->setBackgroundColor(Color::clearColor());
    mapImageView->setClipsToBounds(true);
    mapImageView->setContentMode(platform::ImageContentMode::ScaleToFill);
    imageBackground->addSubview(mapImageView);

    addressLabel = std::make_shared<platform::Label>();
    addressLabel->setNumberOfLines(1);
    addressLabel->setTextAlignment(platform::TextAlignment::Center);
    addressLabel->setFont(platform::Font::systemFont(15));
    imageBackground->addSubview(addressLabel);
}

void QV_ZPLocation_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    const double W = screenWidth();
    // At width 375, L is 125 and the card is 259 wide and 131 high. My card starts at 72 and so
    // ends at 331, 44 points short of the right edge, while a received one overlaps the avatar's
    // frame by 2 points.
    const double L = std::trunc(W / 3);
    const double width = W - 116;
    const double band = msg->isShowTime ? kTimeLineBand : 0;
    platform::Point origin;
    if (msg->getIsMySend()) origin = {72, kMargin + band};
    else origin = {headImage->frame().maxX() - 2, (msg->getIsGroup() ? kGroupBubbleTop : kMargin) + band};
    bubbleBg->setFrame(Rect(origin, platform::Size{width, L + 6}));
    imageBackground->setFrame(bubbleBg->bounds());
    setMaskLayer(*imageBackground);
    mapImageView->setFrame(Rect(0, 0, width, L - kAddressHeight));
    addressLabel->setFrame(Rect(5, L - kAddressHeight, width - 10, kAddressHeight));

    loadSnapshot();
    // A reused cell shows nothing of the place it showed before.
    addressLabel->setText(msg->objectId.value_or(""));
    if (!msg->getIsMySend()) drawIsRead();
}

// Reads msg without checking it, so the caller must have a message; setCellData returns early when
// there is none.
void QV_ZPLocation_QVCell::loadSnapshot() {
    const std::string local = msg->getIsMySend() ? FileInfo::messageMediaFile(msg->fileName(), true) : std::string();
    // A missing or empty file counts as no snapshot, and the content's address is tried instead.
    if (!local.empty() && platform::FileSystem::fileSize(local).value_or(0) > 0) {
        // My own snapshot, still on this device.
        UIImageView_ZIDadaCache::cancel(mapImageView);
        // Once a non-empty file is found the choice is final: if it does not decode, the
        // placeholder is shown and the address is not tried.
        auto image = platform::Image::fromFile(local);
        mapImageView->setImage(image ? image : placeholderImage());
        return;
    }
    const std::string url = msg->content.value_or("");
    if (url.empty()) {
        // Stops a load begun for an earlier message, which could otherwise put another place's map
        // over the placeholder.
        UIImageView_ZIDadaCache::cancel(mapImageView);
        mapImageView->setImage(placeholderImage());
        return;
    }
    UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(mapImageView, url, HBImageLayoutNormal,
                                                                  placeholderImage());
}

double QV_ZPLocation_QVCell::getChatCellHeight(Msg& m) {
    // The shared rule is the uncached one, because the caching is done here, on this message's own
    // record.
    return cachedChatCellHeight(m, [&m] { return QV_ZPFile_QVCell::cardRowHeight(m); });
}

void QV_ZPLocation_QVCell::didTouch(platform::Button&) {
    if (!msg) return;
    ZPChatCellOpening::sendOpenedReceipt(*this);
    // The dot stays until the store marks the message read (a group's at
    // once, a one-to-one's when the receipt is acknowledged).
    if (!msg->getIsMySend()) drawIsRead();
    platform::post(zpchatcells::kLocationNotification, msg);
}

void QV_ZPLocation_QVCell::drawIsRead() { ZPChatCellOpening::drawUnreadDot(*this); }
