#pragma once

#include "QV_ZPBaseChat_QVCell.h"

#include <memory>
#include <string>

// The bubble of a business card (type 8): a white card with the person's
// avatar, name (content) and caption; the card's person is objectId. A
// received card keeps an unread dot beside the bubble until it is tapped.
// A tap sends the read receipt and posts kShowCardNotification with the
// message. Main thread only.
//
// The tap's read handling is shared with the link and share cards
// (markCardRead()); the dot is ZPChatCellOpening's.
class QV_ZPCard_QVCell : public QV_ZPBaseChat_QVCell {
public:
    static constexpr double kCardWidth = 235;
    static constexpr double kCardHeight = 94;

    explicit QV_ZPCard_QVCell(std::string reuseIdentifier);
    ~QV_ZPCard_QVCell() override;
    std::string className() const override { return "QV_ZPCard_QVCell"; }

    std::shared_ptr<platform::ImageView> imageBackground;
    std::shared_ptr<platform::ImageView> cardHeadImage;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::View> lineView;
    std::shared_ptr<platform::Label> title;

    void creatUI() override;
    void setCellData() override;
    void drawIsRead() override;
    void didTouch(platform::Button&) override;
    static double getChatCellHeight(Msg& msg);

    // A tap on a card-like bubble, before its notification: the read
    // receipt, in a group the stored read mark, and the dot redrawn.
    static void markCardRead(QV_ZPBaseChat_QVCell& cell);
};
