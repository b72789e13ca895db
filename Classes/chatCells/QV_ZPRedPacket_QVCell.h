#pragma once

#include "QV_ZPBaseChat_QVCell.h"

#include <memory>
#include <string>

class QV_ZPImageView;

// The bubble of a red packet (type 28, and 27 for one meant for a single
// member): the packet picture with its greeting (content; for the password
// kind the password to be said, after "ZP_Message"), the line inviting to
// open it and the kind's caption. The kind is the record's fileName ("1"
// normal, "2" lucky, "3" password) as the store reads it, a text; an
// opened packet (fileSize 2, set by the chat screen and the store) is
// dimmed to kOpenedAlpha. A tap on a packet of a known kind posts
// kRedPacketDidTouchNotification with the message. Rows take no room
// unless the server shows red packets (displayRedPacket 1). Main thread
// only.
class QV_ZPRedPacket_QVCell : public QV_ZPBaseChat_QVCell {
public:
    static constexpr double kPacketWidth = 220;
    static constexpr double kPacketHeight = 87;
    static constexpr double kOpenedAlpha = 0.7;
    // Taps closer together than this count once.
    static constexpr double kTapInterval = 1;
    static constexpr const char* kBackgroundImage = "QV_hongbao_background";
    static constexpr const char* kIconImage = "QV_hongbao_top";

    explicit QV_ZPRedPacket_QVCell(std::string reuseIdentifier);
    ~QV_ZPRedPacket_QVCell() override;
    std::string className() const override { return "QV_ZPRedPacket_QVCell"; }

    std::shared_ptr<QV_ZPImageView> imageBackground;
    std::shared_ptr<platform::ImageView> headImageView;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> checkLabel;
    std::shared_ptr<platform::Label> title;

    void creatUI() override;
    void setCellData() override;
    void didTouch(platform::Button&) override;
    static double getChatCellHeight(Msg& msg);

    // The packet's stretchable background (caps of 10 at the left and top),
    // shared with the transfer bubble.
    static platform::ImageRef packetBackground();
    // The bubble of a red packet or transfer: taps kTapInterval apart, its
    // subviews unclipped, and the packet card in it (radius 6, clipped,
    // taking no touches) returned.
    static std::shared_ptr<QV_ZPImageView> makePacketCard(platform::Button& bubble);
    // Red packets and transfers are shown: the configuration's
    // "displayRedPacket" has the integer value 1.
    static bool isShowRedPacket();
    // The row height of a red packet or transfer: the third of the screen
    // width, more in a received group row and with the time line; 0 while
    // they are not shown.
    static double packetRowHeight(Msg& msg);
};
