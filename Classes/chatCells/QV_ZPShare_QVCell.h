#pragma once

#include "QV_ZPBaseChat_QVCell.h"

#include <memory>
#include <string>

// The bubble of content shared into the chat from another app (type 87,
// objectId a JSON object with "title", "subTitle", "imageUrl", "appIcon"
// and "appName"): a white card with title, summary and thumbnail over a
// line, and the source app's icon and name under it. A received share
// keeps the card unread dot until tapped; a tap sends the read receipt and
// posts kShareNotification with the message. Main thread only.
class QV_ZPShare_QVCell : public QV_ZPBaseChat_QVCell {
public:
    static constexpr double kCardHeight = 125;

    explicit QV_ZPShare_QVCell(std::string reuseIdentifier);
    ~QV_ZPShare_QVCell() override;
    std::string className() const override { return "QV_ZPShare_QVCell"; }

    std::shared_ptr<platform::ImageView> imageBackground;
    std::shared_ptr<platform::Label> title;
    std::shared_ptr<platform::ImageView> shareImage;
    std::shared_ptr<platform::Label> subTitle;
    std::shared_ptr<platform::View> lineView;
    std::shared_ptr<platform::ImageView> skIcon;
    std::shared_ptr<platform::Label> skLabel;

    void creatUI() override;
    void setCellData() override;
    void drawIsRead() override;
    void didTouch(platform::Button&) override;
    static double getChatCellHeight(Msg& msg);
};
