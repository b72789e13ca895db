#pragma once

#include "QV_ZPBaseChat_QVCell.h"

#include <memory>
#include <string>

// A call record (types 103, 104, 120 by voice; 113, 114, 115 by video): a
// speech bubble with a phone or camera icon and the record's text as the
// store wrote it, on the side of whoever placed the call
// (QV_ZPMessageObject::callPlacedByMe), with that person's avatar. A tap posts
// kCellSystemAVCallNotifaction so the chat screen calls back. Main thread
// only.
class QV_ZPAVCall_QVCell : public QV_ZPBaseChat_QVCell {
public:
    static constexpr double kIconSide = 20;
    static constexpr double kMinHeight = 55;
    static constexpr double kMinHeightWithTimeLine = 95;

    static platform::Color ownTextColor();
    static platform::Color receivedTextColor();
    // The icon of a call type on a side ("" for a type that is no call
    // record).
    static std::string iconName(int type, bool mine);
    // A record of a voice call (103, 104, 120), not a video one.
    static bool isVoiceCall(int type);

    explicit QV_ZPAVCall_QVCell(std::string reuseIdentifier);
    ~QV_ZPAVCall_QVCell() override;
    std::string className() const override { return "QV_ZPAVCall_QVCell"; }

    std::shared_ptr<platform::ImageView> avImageView;
    std::shared_ptr<platform::Label> avLabel;

    bool standsOnMySide() const override;
    void creatUI() override;
    void setCellData() override;
    void didTouch(platform::Button& button) override;
    // Sizes and places the bubble round the icon and the text.
    void creatBubbleBg();
    static double getChatCellHeight(Msg& msg);
};
