#pragma once

#include "Color.h"
#include "TextInput.h"
#include "View.h"
#include "ZPHouseStyle.h"
#include "ZPMoneyAmount.h"
#include "ZPWalletStyle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Button;
class ImageView;
class Label;
class TextField;
} // namespace platform
class QV_ZPSendRedPacket_QVViewController;

// The form of one kind of red packet, one per page of the send screen: the
// amount row, the count row (groups only), the kind's notice, the greeting
// row (the password word of a password packet), the total in large type,
// the send button (tagged with the kind) and the refund notice. It sends
// nothing and never calls its delegate: the screen reads the three fields
// when the send button is tapped and handles both buttons itself.
//
// The amount field takes an edit as a whole or refuses it, by the first
// rule that refuses:
//   1. while the field is empty, a "." is refused;
//   2. when the text holds a ".", an edit leaving more than two characters
//      after the first "." is refused, and so is a typed ".";
//   3. when the text is exactly "0", anything but "." or a deletion is
//      refused;
//   4. an edit holding anything but "1234567890." is refused.
// A paste can still leave a text such as "05" or "1.2.3"; amountOfText()
// reads such a text the way the total and the send screen use it.
//
// The exclusive-receivers objects (qv_canclaimBtn with its names label and
// arrow, receiveNoticeLabel) are made for the screen to target and fill,
// but the layout never places them and the row's card is never made.
//
// Main thread only.
class QV_ZPRedInputView : public platform::View {
public:
    // The kinds (the server's "type").
    static constexpr uint64_t kTypeNormal = 1;
    static constexpr uint64_t kTypeLucky = 2;
    static constexpr uint64_t kTypePassword = 3;

    // Places inside the composer: every row is inset kRowInset from both
    // sides and kRowHeight high.
    static constexpr double kRowInset = 10;
    static constexpr double kRowHeight = 55;
    static constexpr double kAmountRowTop = 12;
    static constexpr double kSecondRowTop = 79;
    static constexpr double kNoticeLeft = 25;
    static constexpr double kNoticeTop = 142;
    static constexpr double kNoticeHeight = 20;
    static constexpr double kGroupGreetingTop = 174;
    static constexpr double kGroupTotalTop = 249;
    static constexpr double kSingleTotalTop = 178;
    static constexpr double kTotalHeight = 56;
    static constexpr double kGroupSendTop = 325;
    static constexpr double kSingleSendTop = 249;
    static constexpr double kSendHeight = 40;
    static constexpr double kPromptGap = 20;
    static constexpr double kPromptHeight = 23;
    // Inside a row: the title's left and width, the unit's width.
    static constexpr double kTitleLeft = 15;
    static constexpr double kTitleWidth = 80;
    static constexpr double kUnitWidth = 40;

    static constexpr platform::Color kTitleColor{0.2, 0.2, 0.2, 1};
    static constexpr platform::Color kTotalColor = ZPHouseStyle::kBodyText;
    static constexpr platform::Color kSendColor = ZPWalletStyle::kWalletPacketRed;
    static constexpr platform::Color kNoticeColor = ZPWalletStyle::kWalletHintText;
    static constexpr const char* kArrowImage = "QV_Back";

    // An empty view; the two makers below add the rows.
    explicit QV_ZPRedInputView(const platform::Rect& frame = {});
    ~QV_ZPRedInputView() override;
    std::string className() const override { return "QV_ZPRedInputView"; }

    // The composer of `type` (the count row with isRoom), told the room's
    // member count.
    static std::shared_ptr<QV_ZPRedInputView> initWithFrameTypeIsRoomRoomMemebersDelegate(
        const platform::Rect& frame, uint64_t type, bool isRoom, const std::string& roomMemebers,
        std::weak_ptr<QV_ZPSendRedPacket_QVViewController> delegate);
    // The same without the member count.
    static std::shared_ptr<QV_ZPRedInputView> initWithFrameTypeIsRoomDelegate(
        const platform::Rect& frame, uint64_t type, bool isRoom,
        std::weak_ptr<QV_ZPSendRedPacket_QVViewController> delegate);

    uint64_t type = 0;
    bool isRoom = false;
    // Stored only.
    std::weak_ptr<QV_ZPSendRedPacket_QVViewController> delegate;
    std::string count;

    // ---- the rows
    std::shared_ptr<platform::View> qv_moneyView;
    std::shared_ptr<platform::View> qv_countView;
    std::shared_ptr<platform::View> qv_greetView;
    std::shared_ptr<platform::Label> qv_moneyTitle;
    std::shared_ptr<platform::Label> qv_countTitle;
    std::shared_ptr<platform::Label> qv_greetTitle;
    std::shared_ptr<platform::Label> qv_moneyUnit;
    std::shared_ptr<platform::Label> qv_countUnit;
    std::shared_ptr<platform::TextField> qv_moneyTextField;
    std::shared_ptr<platform::TextField> qv_countTextField;
    std::shared_ptr<platform::TextField> qv_greetTextField;
    std::shared_ptr<platform::Label> qv_noticeTitle;
    std::shared_ptr<platform::Label> qv_totalMoneyTitle;
    std::shared_ptr<platform::Button> qv_sendButton;
    std::shared_ptr<platform::Label> qv_promptTitle;

    // ---- the exclusive-receivers row (never placed)
    std::shared_ptr<platform::View> qv_canClaimView;
    std::shared_ptr<platform::Label> qv_canClaimTitle;
    std::shared_ptr<platform::Button> qv_canclaimBtn;
    std::shared_ptr<platform::Label> qv_canClaimPeoples;
    std::shared_ptr<platform::ImageView> qv_canClaimMark;
    std::shared_ptr<platform::Label> receiveNoticeLabel;

    // Ends editing in the count, amount and greeting fields.
    void stopEdit();
    // The amount filter for the amount field; any other field takes every
    // change.
    bool textFieldShouldChangeCharactersInRangeReplacementString(platform::TextField& textField,
                                                                 platform::TextRange range,
                                                                 const std::string& string);
    // The amount field changed: the total follows.
    void textFieldEditChanged();

    // The filter's rules over the field's text and the typed string.
    static bool amountAccepts(std::string_view current, std::string_view proposed, std::string_view typed);
    // An amount text read as a number from its start: spaces, a sign,
    // digits, a "." and digits, to the fen (half away from zero); the
    // rest is ignored ("1.2.3" is 1.20, ".5" 0.50, "05" 5.00, "" and "x"
    // 0). Beyond 64 bits of fen it is held at the largest amount.
    static ZPMoneyAmount amountOfText(std::string_view text);
    // The amount typed now (amountOfText of the field).
    ZPMoneyAmount amount() const;

    void layoutSubviews() override;

private:
    void addRows();
    // The texts of the current language.
    void applyTexts();
};
