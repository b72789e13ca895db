#include "QV_ZPRedPacket_QVCell.h"

#include "AppDelegateHooks.h"
#include "Font.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "UIControl+QV_Custom.h"
#include "ZPChatCellNotifications.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"

using platform::Color;
using platform::Rect;

namespace {

const Color kRedPacketCellCaptionGrey = ZPHouseStyle::kCaptionGrey;

// The kinds a packet can be opened as.
bool redPacketCellKnownKind(const std::string& kind) { return kind == "1" || kind == "2" || kind == "3"; }

} // namespace

QV_ZPRedPacket_QVCell::QV_ZPRedPacket_QVCell(std::string reuseIdentifier)
    : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPRedPacket_QVCell::~QV_ZPRedPacket_QVCell() = default;

platform::ImageRef QV_ZPRedPacket_QVCell::packetBackground() {
    auto image = QV_SkinManage::imageNamed(kBackgroundImage);
    if (!image) return nullptr;
    // Caps of 10 at the left and top: the one row and column after them
    // stretch, the rest (the caption's band at the bottom) keeps its size.
    const platform::Size size = image->size();
    return image->stretchable(platform::EdgeInsets{10, 10, std::max(0.0, size.height - 11), std::max(0.0, size.width - 11)});
}

bool QV_ZPRedPacket_QVCell::isShowRedPacket() { return ZPInteger(AppDelegateHooks::shared().isShowRedPacket) == 1; }

double QV_ZPRedPacket_QVCell::packetRowHeight(Msg& m) {
    return cachedChatCellHeight(m, [&m] {
        if (!isShowRedPacket()) return 0.0;
        const double W = platform::Screen::width();
        return W / 3 + (m.getIsGroup() && !m.getIsMySend() ? 10 : 0) + (m.isShowTime ? kTimeLineBand : 0);
    });
}

std::shared_ptr<QV_ZPImageView> QV_ZPRedPacket_QVCell::makePacketCard(platform::Button& bubble) {
    UIControl_QV_Custom::setCustom_acceptEventInterval(bubble, kTapInterval);
    bubble.setClipsToBounds(false);
    auto card = std::make_shared<QV_ZPImageView>();
    card->setBackgroundColor(Color::clearColor());
    card->setCornerRadius(6);
    card->setClipsToBounds(true);
    card->setImage(packetBackground());
    card->setUserInteractionEnabled(false);
    bubble.addSubview(card);
    return card;
}

void QV_ZPRedPacket_QVCell::creatUI() {
    imageBackground = makePacketCard(*bubbleBg);

    headImageView = std::make_shared<platform::ImageView>(Rect(12, 11, 35, 41));
    headImageView->setImage(QV_SkinManage::imageNamed(kIconImage));
    imageBackground->addSubview(headImageView);

    nameLabel = std::make_shared<platform::Label>(Rect(57, 8, 160, 23));
    nameLabel->setFont(platform::Font::systemFont(16));
    nameLabel->setTextColor(Color::whiteColor());
    nameLabel->setNumberOfLines(0);
    // The sender's greeting keeps to the one line of the packet.
    nameLabel->setCutsByDesign(true);
    imageBackground->addSubview(nameLabel);

    checkLabel = std::make_shared<platform::Label>(Rect(57, nameLabel->frame().maxY() + 4, 160, 20));
    checkLabel->setText(localized("QV_Check_RedPacket"));
    checkLabel->setTextColor(Color::whiteColor());
    checkLabel->setFont(platform::Font::systemFont(14));
    imageBackground->addSubview(checkLabel);

    title = std::make_shared<platform::Label>();
    title->setFont(platform::Font::systemFont(12));
    title->setTextColor(kRedPacketCellCaptionGrey);
    imageBackground->addSubview(title);
}

void QV_ZPRedPacket_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    bubbleBg->setFrame(Rect(bubbleOrigin(kPacketWidth), platform::Size{kPacketWidth, kPacketHeight}));
    imageBackground->setFrame(bubbleBg->bounds());
    title->setFrame(Rect(headImageView->frame().x() + 1, imageBackground->frame().height() - 21, 200, 17));
    const bool opened = msg->fileSize.value_or(0) == 2;
    checkLabel->setText(localized(opened ? "QV_RedPacket_Opened" : "QV_Check_RedPacket"));

    // The store reads a numeric kind as its decimal text, so the kind is
    // compared as it is held. It is never written back through
    // setFileName(), which would take the opened mark away.
    const std::string kind = msg->fileName().value_or("");
    const std::string greeting = msg->content.value_or("");
    if (kind == "3") {
        // The password is a phrase the members are meant to say (send), so
        // it is shown on the packet.
        nameLabel->setText(localized("ZP_Message") + greeting);
        title->setText(localized("ZP_MesGift"));
    } else {
        nameLabel->setText(greeting);
        title->setText(localized("ZPredPacket"));
    }
    if (msg->typeValue() == Msg::kTypeExclusiveRedPacket) title->setText(localized("ZPChatCard_ExclusiveRedPacket"));
    imageBackground->setAlpha(opened ? kOpenedAlpha : 1);
}

void QV_ZPRedPacket_QVCell::didTouch(platform::Button&) {
    if (!msg || !redPacketCellKnownKind(msg->fileName().value_or(""))) return;
    platform::post(zpchatcells::kRedPacketDidTouchNotification, msg);
}

double QV_ZPRedPacket_QVCell::getChatCellHeight(Msg& m) { return packetRowHeight(m); }
