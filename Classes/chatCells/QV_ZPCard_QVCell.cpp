/*
 * Draws a contact card inside the chat bubble and reacts to its tap. creatUI() builds the views
 * and must have run before setCellData(), which places and fills them for the current message
 * without checking that they exist. The avatar, name, line and caption sit on imageBackground,
 * which fills the bubble button. The row height is computed apart from these views, from the
 * message and the screen width alone.
 */
#include "QV_ZPCard_QVCell.h"
#include "ZPChatCellOpening.h"

#include "Font.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "UIFactory.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPChatCellNotifications.h"
#include "ZPHouseStyle.h"
#include "ZPServer+Avatar.h"

#include <nlohmann/json.hpp>

using platform::Color;
using platform::Rect;

namespace {

const Color kCardCellCaptionGrey = ZPHouseStyle::kCaptionGrey;
const Color kCardCellNameGrey = ZPHouseStyle::kBodyText;
const Color kCardCellLine = Color::rgba(219 / 255.0, 224 / 255.0, 231 / 255.0);

} // namespace

QV_ZPCard_QVCell::QV_ZPCard_QVCell(std::string reuseIdentifier) : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPCard_QVCell::~QV_ZPCard_QVCell() = default;

void QV_ZPCard_QVCell::creatUI() {
    const auto& style = UIFactory::sharedUIFactory();
    // The style's card: radius 10, its border, clipped, white.
    style.setViewCardStyle(*bubbleBg);

    imageBackground = std::make_shared<platform::ImageView>();
    // Touches pass through to bubbleBg, so a tap anywhere on the card counts as a tap on the
    // button.
    imageBackground->setUserInteractionEnabled(false);
    bubbleBg->addSubview(imageBackground);

    cardHeadImage = std::make_shared<platform::ImageView>(Rect(12, 12, 45, 45));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*cardHeadImage, 0);
    imageBackground->addSubview(cardHeadImage);

    nameLabel = std::make_shared<platform::Label>(Rect(cardHeadImage->frame().maxX() + 8, 0, 100, 30));
    nameLabel->setCenter({nameLabel->center().x, cardHeadImage->center().y});
    nameLabel->setFont(platform::Font::systemFont(15));
    nameLabel->setTextColor(kCardCellNameGrey);
    imageBackground->addSubview(nameLabel);

    lineView = std::make_shared<platform::View>();
    lineView->setBackgroundColor(kCardCellLine);
    imageBackground->addSubview(lineView);

    title = std::make_shared<platform::Label>();
    title->setText(localized("ZP_BusinessCard"));
    title->setFont(platform::Font::systemFont(12));
    title->setTextColor(kCardCellCaptionGrey);
    imageBackground->addSubview(title);
}

void QV_ZPCard_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    bubbleBg->setFrame(Rect(bubbleOrigin(kCardWidth), platform::Size{kCardWidth, kCardHeight}));
    imageBackground->setFrame(bubbleBg->bounds());
    const Rect head = cardHeadImage->frame();
    // Stacked from the avatar down: it ends at 12 + 45 = 57, the line stands at 69 and the caption
    // runs from 72 to 89, inside the 94-point card.
    lineView->setFrame(Rect(12, head.maxY() + 12, imageBackground->frame().width() - 24, 1));
    title->setFrame(Rect(12, lineView->frame().maxY() + 2, 200, 17));
    title->setText(localized("ZP_BusinessCard"));
    // The outline depends on the message's side, which may differ each time the cell is reused, so
    // it is set here and not in creatUI().
    setMaskLayer(*imageBackground);
    // Clears the previous message's avatar, which a reused cell would otherwise show until the new
    // one arrives.
    cardHeadImage->setImage(nullptr);
    ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(nlohmann::json(msg->objectId.value_or("")),
                                                            msg->content.value_or(""), cardHeadImage);
    nameLabel->setText(msg->content.value_or(""));
    if (!msg->getIsMySend()) drawIsRead();
}

void QV_ZPCard_QVCell::drawIsRead() { ZPChatCellOpening::drawUnreadDot(*this); }

// The dot is redrawn after the receipt call, to reflect any read state that call changes.
void QV_ZPCard_QVCell::markCardRead(QV_ZPBaseChat_QVCell& cell) {
    ZPChatCellOpening::sendOpenedReceipt(cell);
    ZPChatCellOpening::drawUnreadDot(cell);
}

void QV_ZPCard_QVCell::didTouch(platform::Button&) {
    if (!msg) return;
    markCardRead(*this);
    platform::post(zpchatcells::kShowCardNotification, msg);
}

// On a 375-point screen a received group card with a time line gets 125 + 40 + 40 = 205, and my
// own without one 125 + 20 + 20 = 165. A height above 1 already in the record wins, so a later
// change of isShowTime alone does not alter it.
double QV_ZPCard_QVCell::getChatCellHeight(Msg& m) {
    return cachedChatCellHeight(m, [&m] {
        const double W = platform::Screen::width();
        return W / 3 + (m.getIsGroup() && !m.getIsMySend() ? 40 : 20) + (m.isShowTime ? 40 : 20);
    });
}
