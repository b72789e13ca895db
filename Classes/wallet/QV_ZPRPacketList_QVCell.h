#pragma once

#include "TableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
class View;
} // namespace platform

// One row of a red packet's receivers (the detail) and of the red-packet
// lists: the avatar on the left, the name with the reply text after it over
// the time, the amount on the right over the best-luck mark (a crown and
// its label, hidden until a screen shows it), a thin line along the bottom.
// The screens fill the labels; a list collapses the avatar
// (headImageWidthCon 0) and hides the reply text. Main thread only.
class QV_ZPRPacketList_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "RPacketListCell";
    static constexpr double kRowHeight = 60;
    static constexpr double kAvatarSide = 40;
    static constexpr const char* kCrownImage = "QV_redPacket_king";

    QV_ZPRPacketList_QVCell();
    ~QV_ZPRPacketList_QVCell() override;
    std::string className() const override { return "QV_ZPRPacketList_QVCell"; }

    std::shared_ptr<platform::ImageView> headerImage;
    std::shared_ptr<platform::Label> nameLabel, timeLabel, moneyLabel;
    // The receiver's reply.
    std::shared_ptr<platform::Label> contentLab;
    std::shared_ptr<platform::View> buttomLine;
    // The best-luck mark.
    std::shared_ptr<platform::ImageView> kingImgV;
    std::shared_ptr<platform::Label> bestLab;
    // The avatar's width: kAvatarSide, 0 collapses it (the texts move left).
    double headImageWidthCon = kAvatarSide;

    // Shows or hides the crown and its label together.
    void setBestLuckShown(bool shown);
    bool isBestLuckShown() const;

    void layoutSubviews() override;
};
