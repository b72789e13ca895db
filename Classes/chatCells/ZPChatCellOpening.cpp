/*
 * Draws the unread dot from the record's isRead and handles the tap that opens the bubble. The tap
 * changes only the record, so the dot goes at the next drawUnreadDot().
 */
#include "ZPChatCellOpening.h"

#include "QV_SkinManage.h"
#include "QV_ZPBaseChat_QVCell.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"

#include <optional>

void ZPChatCellOpening::drawUnreadDot(QV_ZPBaseChat_QVCell& cell) {
    const auto& msg = cell.msg;
    if (!msg || msg->getIsMySend()) return;
    // An unset isRead counts as unread.
    if (msg->isRead.value_or(0) != 0) {
        if (cell.readImage) cell.readImage->setHidden(true);
        return;
    }
    if (!cell.readImage) {
        cell.readImage = std::make_shared<QV_ZPImageView>();
        cell.contentView()->addSubview(cell.readImage);
    }
    // The bubble must have its final frame by now. With its right edge at 200 and its middle at
    // 50, the dot's frame is (202, 46, 8, 8).
    const platform::Rect bubble = cell.bubbleBg->frame();
    cell.readImage->setImage(QV_SkinManage::imageNamed(kDotImage));
    cell.readImage->setFrame(
        platform::Rect(bubble.maxX() + kDotGap, bubble.midY() - kDotSide / 2, kDotSide, kDotSide));
    cell.readImage->setHidden(false);
}

void ZPChatCellOpening::sendOpenedReceipt(QV_ZPBaseChat_QVCell& cell) {
    const auto& msg = cell.msg;
    if (!msg) return;
    msg->QV_sendAlreadyRead_QVMsg();
    if (msg->getIsGroup() && msg->messageId) {
        msg->isRead = 1;
        msg->updateIsRead(std::nullopt, *msg->messageId);
    }
}
