/*
 * Draws content shared from another app as a card of fixed height, filled from the JSON in the
 * message's objectId. creatUI builds the views once, and setCellData fills and places them for
 * each message, working from the title downwards because each frame is derived from the one above.
 * Since the card does not grow with its text, getChatCellHeight needs the sender's side, the group
 * flag and the time line, but not the content.
 */
#include "QV_ZPShare_QVCell.h"
#include "ZPChatCellOpening.h"

#include "Font.h"
#include "QV_SkinManage.h"
#include "QV_ZPCard_QVCell.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "ZPChatCardContent.h"
#include "ZPChatCellNotifications.h"

using platform::Color;
using platform::Rect;

namespace {

const Color kShareCellLine = Color::rgba(227 / 255.0, 227 / 255.0, 227 / 255.0);

} // namespace

QV_ZPShare_QVCell::QV_ZPShare_QVCell(std::string reuseIdentifier) : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPShare_QVCell::~QV_ZPShare_QVCell() = default;

void QV_ZPShare_QVCell::creatUI() {
    imageBackground = zpchatcard::makeWhiteCard();
    bubbleBg->addSubview(imageBackground);

    title = std::make_shared<platform::Label>();
    title->setFont(platform::Font::systemFont(16));
    title->setNumberOfLines(2);
    imageBackground->addSubview(title);

    shareImage = std::make_shared<platform::ImageView>(Rect(0, 0, 50, 50));
    shareImage->setBackgroundColor(Color::grayColor());
    shareImage->setClipsToBounds(true);
    imageBackground->addSubview(shareImage);

    subTitle = std::make_shared<platform::Label>();
    subTitle->setFont(platform::Font::systemFont(14));
    subTitle->setNumberOfLines(3);
    subTitle->setTextColor(Color::lightGrayColor());
    imageBackground->addSubview(subTitle);

    lineView = std::make_shared<platform::View>();
    lineView->setBackgroundColor(kShareCellLine);
    imageBackground->addSubview(lineView);

    skIcon = std::make_shared<platform::ImageView>(Rect(10, 7, 15, 15));
    skIcon->setImage(QV_SkinManage::imageNamed("appLogo"));
    imageBackground->addSubview(skIcon);

    skLabel = std::make_shared<platform::Label>(Rect(30, 0, 200, 30));
    skLabel->setFont(platform::Font::systemFont(14));
    skLabel->setTextColor(Color::grayColor());
    imageBackground->addSubview(skLabel);
}

void QV_ZPShare_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    const double W = platform::Screen::width();
    const nlohmann::json share = zpchatcard::parse(msg->objectId);
    title->setText(zpchatcard::text(share, "title"));
    subTitle->setText(zpchatcard::text(share, "subTitle"));
    // Without an imageUrl the source app's icon stands in as the thumbnail, so the same picture
    // can appear twice on the card.
    const std::string picture =
        zpchatcard::has(share, "imageUrl") ? zpchatcard::text(share, "imageUrl") : zpchatcard::text(share, "appIcon");
    zpchatcard::loadPicture(shareImage, picture, "");
    skLabel->setText(zpchatcard::text(share, "appName"));
    zpchatcard::loadPicture(skIcon, zpchatcard::text(share, "appIcon"), "appLogo");

    const bool mine = msg->getIsMySend();
    const double cw = W - 116;
    bubbleBg->setFrame(Rect(zpchatcard::bubbleOrigin(*this, 60, 10), platform::Size{cw, kCardHeight}));
    imageBackground->setFrame(bubbleBg->bounds());

    // The left inset depends on the side: on a 375-point screen it is 239 / 32.25, about 7.4, for
    // an own share and 239 / 17.2, about 13.9, for a received one.
    const double m = (W - 136) / (mine ? 32.25 : 17.2);
    title->setFrame(Rect(m, 10, cw - 20, 20));
    subTitle->setFrame(Rect(m, title->frame().maxY() + 5, cw - 80, 55));
    // The summary gives up 80 points of the card's width, which makes room for the 5-point gap and
    // the 50-point thumbnail.
    shareImage->setFrame(Rect(subTitle->frame().maxX() + 5, title->frame().maxY() + 5, 50, 50));
    lineView->setFrame(Rect(0, shareImage->frame().maxY() + 10, cw, 0.5));
    skIcon->setFrame(Rect(m, lineView->frame().maxY() + 7, 15, 15));
    // The rows add up to kCardHeight: the title ends at 30, the thumbnail runs from 35 to 85, the
    // line lies at 95 and this 30-point label ends at 125. A change to one of them means changing
    // the constant too.
    skLabel->setFrame(Rect(30, shareImage->frame().maxY() + 10, 200, 30));
    setMaskLayer(*imageBackground);
    if (!mine) drawIsRead();
}

// The base version is not called, so this cell shows the card dot in place of the usual read mark.
void QV_ZPShare_QVCell::drawIsRead() { ZPChatCellOpening::drawUnreadDot(*this); }

void QV_ZPShare_QVCell::didTouch(platform::Button&) {
    if (!msg) return;
    // The share is marked read before the notification goes out, so the marking does not depend on
    // what the receiver does with it.
    QV_ZPCard_QVCell::markCardRead(*this);
    platform::post(zpchatcells::kShareNotification, msg);
}

double QV_ZPShare_QVCell::getChatCellHeight(Msg& m) {
    return cachedChatCellHeight(m, [&m] {
        // The 125-point card leaves 20 points of the row free; a received group share gets 20
        // more.
        const double base = m.getIsGroup() && !m.getIsMySend() ? 165 : 145;
        return base + (m.isShowTime ? kTimeLineBand : 0);
    });
}
