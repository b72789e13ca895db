#pragma once

#include "QV_ZPBaseChat_QVCell.h"

#include <memory>
#include <string>

class QV_ZPEmoji;
namespace platform {
class TapGestureRecognizer;
}

// The bubble of a reply (type 94): the quoted message's sender and short
// form in grey, a thin rule, and the reply's text, both with emoji
// pictures, links and numbers. A tap on the quote (outside its links and
// numbers, which keep their own taps) asks the chat screen to scroll to the
// quoted message (kCellReplyNotifaction with the row). A read-once reply
// sends its receipt on its first showing (a received one), counts down
// once it is sent or read, and then fades and leaves the list. Main thread
// only.
class QV_ZPReply_QVCell : public QV_ZPBaseChat_QVCell {
public:
    static constexpr double kLabelStartWidth = 200;
    static constexpr double kLabelStartHeight = 20;
    static constexpr double kBadgeSide = 20;
    // What a received read-once reply not yet shown is measured as.
    static constexpr const char* kClickAndViewKey = "ZP_ClickAndView";

    static platform::Color quoteTextColor();
    static platform::Color ruleColor();
    static platform::Color badgeColor();

    explicit QV_ZPReply_QVCell(std::string reuseIdentifier);
    ~QV_ZPReply_QVCell() override;
    std::string className() const override { return "QV_ZPReply_QVCell"; }

    std::shared_ptr<QV_ZPEmoji> replyConent;
    std::shared_ptr<platform::View> line;
    std::shared_ptr<QV_ZPEmoji> messageConent;
    std::shared_ptr<platform::Label> timeIndexLabel;
    // The quote's tap.
    std::shared_ptr<platform::TapGestureRecognizer> quoteTap;

    void creatUI() override;
    void setCellData() override;
    void setBackgroundImage() override;
    void drawIsRead() override;
    void drawIsSend() override;
    // A tap on the bubble outside the quote does nothing.
    void didTouch(platform::Button&) override {}
    void myCopy() override;
    static double getChatCellHeight(Msg& msg);
    // The height rule for a measured text height `h` of quote and reply.
    static double heightForTextHeight(double h, const Msg& msg);

    // The bubble round the two labels, which have sized themselves.
    void creatBubbleBg();
    // The first showing of a received read-once reply, then the countdown
    // when the reply is sent (mine) or read (received).
    void sendReadDel();
    // The countdown's end: the bubble and its marks fade, the host drops
    // the message.
    void deleteMsg(const MsgRef& message);
    void didReplyContent();

    // The quote's text: the quoted sender and the short form of the quoted
    // message, "name:label"; the reply's own sender and text when the
    // quote holds no sender (or does not parse).
    static std::string quoteText(const Msg& reply);

private:
    static std::shared_ptr<QV_ZPEmoji> makeTextLabel();
    void restartCountdown();
};
