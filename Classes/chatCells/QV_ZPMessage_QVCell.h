#pragma once

#include "QV_ZPBaseChat_QVCell.h"
#include "ZPHouseStyle.h"

#include <memory>
#include <string>

class QV_ZPEmoji;

// The bubble of a plain text message (type 1): the text with its emoji
// pictures, links and numbers (QV_ZPEmoji) in a bubble sized to it, the
// copy item of the menu, and a read-once text's receipt, countdown and
// fade-out. A text longer than its label shows (QV_ZPEmoji::isCut) ends
// with "…" and a "full text" row under it that opens the whole on its own
// page (ZPLongTextViewController). Main thread only.
class QV_ZPMessage_QVCell : public QV_ZPBaseChat_QVCell {
public:
    // Text colours by side.
    static platform::Color ownTextColor();
    static platform::Color receivedTextColor();
    // Bubble padding round the text, and the row heights' margins.
    static constexpr double kBubbleExtraWidth = ZPHouseStyle::kTextBubbleExtraWidth;
    static constexpr double kBubbleExtraHeight = ZPHouseStyle::kTextBubbleExtraHeight;
    static constexpr double kOwnTextLeft = ZPHouseStyle::kOwnTextLeft;
    static constexpr double kReceivedTextLeft = ZPHouseStyle::kReceivedTextLeft;
    static constexpr double kMinHeight = 55;
    static constexpr double kMinHeightWithTimeLine = 95;
    static constexpr double kBurnExtra = 30;
    // The "full text" row under a cut text.
    static constexpr double kFullTextRowHeight = 24;
    static constexpr const char* kFullTextKey = "ZPLongText_ShowAll";

    explicit QV_ZPMessage_QVCell(std::string reuseIdentifier);
    ~QV_ZPMessage_QVCell() override;
    std::string className() const override { return "QV_ZPMessage_QVCell"; }

    std::shared_ptr<QV_ZPEmoji> messageConent;
    std::shared_ptr<platform::Button> fullTextButton;

    void creatUI() override;
    void setCellData() override;
    void setBackgroundImage() override;
    void drawIsRead() override;
    void drawIsSend() override;
    void myCopy() override;
    // The row height of a text message, cached in the record (and its row).
    static double getChatCellHeight(Msg& msg);
    // The row height for the message whose text takes `textHeight` (`cut`:
    // shortened, with the "full text" row under it).
    static double rowHeight(const Msg& msg, double textHeight, bool cut);

    // A read-once text on being shown: a received one not opened yet sends
    // its receipt and is measured again; then the countdown starts when the
    // message is sent (mine) or read (received).
    void sendReadDel();
    // The countdown's end: the bubble and its marks fade, and the host
    // drops the message.
    void deleteMsg(const MsgRef& message);
    // Pushes the page of the whole text on the app's navigation.
    void openFullText();

private:
    // The label as the cell makes it, at the current chat font.
    static std::shared_ptr<QV_ZPEmoji> makeTextLabel();
    void restartCountdown();
};
