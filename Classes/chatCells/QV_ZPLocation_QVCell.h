#pragma once

#include "QV_ZPBaseChat_QVCell.h"

#include <memory>
#include <string>

// The bubble of a location message (type 4): the map snapshot with the
// address line along its foot, in a bubble of the chat's card width. A tap
// sends the read receipt and asks the chat screen to open the map there
// (kCellLocationNotifaction); in a one-to-one chat the unread dot stays
// until the receipt is acknowledged. Main thread only.
class QV_ZPLocation_QVCell : public QV_ZPBaseChat_QVCell {
public:
    // What the map's picture area leaves for the address at its foot.
    static constexpr double kAddressHeight = 25;
    // Shown until the snapshot has loaded, and when it cannot be.
    static constexpr const char* kPlaceholderImage = "发送位置.png";

    explicit QV_ZPLocation_QVCell(std::string reuseIdentifier);
    ~QV_ZPLocation_QVCell() override;
    std::string className() const override { return "QV_ZPLocation_QVCell"; }

    std::shared_ptr<platform::ImageView> imageBackground;
    std::shared_ptr<platform::ImageView> mapImageView;
    std::shared_ptr<platform::Label> addressLabel;

    void creatUI() override;
    void setCellData() override;
    void didTouch(platform::Button&) override;
    void drawIsRead() override;
    // The file cell's row rule (the same for both kinds).
    static double getChatCellHeight(Msg& msg);

    // The placeholder picture. The skin looks a name with ".png" up as that
    // one file; the picture ships at 2x and 3x under its bare name.
    static platform::ImageRef placeholderImage();

private:
    void loadSnapshot();
};
