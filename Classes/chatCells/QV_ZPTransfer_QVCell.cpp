// The chat screen's transfer bubble (a transfer from one friend to another,
// type 29); the payment notices' card is QV_ZPTransferNotice_QVCell (wallet/).

#include "QV_ZPTransfer_QVCell.h"

#include "ZPMoneyAmount.h"

#include "Font.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRedPacket_QVCell.h"
#include "QV_ZPUserObject.h"
#include "ZPChatCellNotifications.h"
#include "ZPHouseStyle.h"
#include "ZPMoneyAmount.h"

using platform::Color;
using platform::Rect;

namespace {

const Color kTransferCellCaptionGrey = ZPHouseStyle::kCaptionGrey;

} // namespace

QV_ZPTransfer_QVCell::QV_ZPTransfer_QVCell(std::string reuseIdentifier)
    : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPTransfer_QVCell::~QV_ZPTransfer_QVCell() = default;

void QV_ZPTransfer_QVCell::creatUI() {
    imageBackground = QV_ZPRedPacket_QVCell::makePacketCard(*bubbleBg);

    headImageView = std::make_shared<platform::ImageView>(Rect(12, 11, 36, 36));
    headImageView->setImage(QV_SkinManage::imageNamed(kIconImage));
    imageBackground->addSubview(headImageView);

    nameLabel = std::make_shared<platform::Label>(Rect(56, 8, 160, 23));
    nameLabel->setFont(platform::Font::systemFont(16));
    nameLabel->setTextColor(Color::whiteColor());
    nameLabel->setNumberOfLines(0);
    imageBackground->addSubview(nameLabel);

    moneyLabel = std::make_shared<platform::Label>(Rect(56, nameLabel->frame().maxY() + 3, 160, 20));
    moneyLabel->setFont(platform::Font::systemFont(15));
    moneyLabel->setTextColor(Color::whiteColor());
    imageBackground->addSubview(moneyLabel);

    title = std::make_shared<platform::Label>();
    title->setText(localized("ZP_Transfer"));
    title->setFont(platform::Font::systemFont(12));
    title->setTextColor(kTransferCellCaptionGrey);
    imageBackground->addSubview(title);
}

std::string QV_ZPTransfer_QVCell::noteLine(const Msg& m) {
    const std::string note = m.fileName().value_or("");
    if (!note.empty()) return note;
    if (!m.getIsMySend()) return localized("ZP_TransferToYou");
    std::string payee;
    if (m.toUserId) {
        if (auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(*m.toUserId))
            payee = row->remarkName && !row->remarkName->empty() ? *row->remarkName : row->userNickname;
    }
    return localized("ZP_TransferTo") + payee;
}

void QV_ZPTransfer_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    bubbleBg->setFrame(Rect(bubbleOrigin(QV_ZPRedPacket_QVCell::kPacketWidth),
                            platform::Size{QV_ZPRedPacket_QVCell::kPacketWidth, QV_ZPRedPacket_QVCell::kPacketHeight}));
    imageBackground->setFrame(bubbleBg->bounds());
    title->setFrame(Rect(13, imageBackground->frame().height() - 4 - 17, 194, 17));
    title->setText(localized("ZP_Transfer"));
    nameLabel->setText(noteLine(*msg));
    const std::string amount = msg->content.value_or("");
    const auto yuan = ZPMoneyAmount::fromDecimalText(amount);
    moneyLabel->setText(yuan ? yuan->display() : "¥" + amount);
    imageBackground->setAlpha(msg->fileSize.value_or(0) == 2 ? QV_ZPRedPacket_QVCell::kOpenedAlpha : 1);
}

void QV_ZPTransfer_QVCell::didTouch(platform::Button&) {
    if (!msg) return;
    msg->index = indexNum;
    platform::post(zpchatcells::kTransferDidTouchNotification, msg);
}

double QV_ZPTransfer_QVCell::getChatCellHeight(Msg& m) { return QV_ZPRedPacket_QVCell::packetRowHeight(m); }
