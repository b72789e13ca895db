#pragma once

// The payment notices' card (the payment account's notices of transfers,
// top-ups and code payments); the chat's transfer bubble is
// QV_ZPTransfer_QVCell (chatCells/).

#include "Color.h"
#include "QV_BankCardTrans_QVModel.h"
#include "QV_ZPTransferModel.h"
#include "QV_ZPTransferNoticeModel.h"
#include "TableViewCell.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace platform {
class Font;
class Label;
class View;
} // namespace platform
class QV_ZPMessageObject;

// One payment notice of the payment account as a white card: its title by
// message type, the amount, a second row (how a refund went, the other
// party of a code payment, a top-up's state), the note and, for a returned
// transfer, its two times. The record drawn is chosen by the message type
// (recordFor): the transfer for 89, the top-up for 98 and 99, the code
// payment for every other type; a notice the store keeps as a tip (a
// payee's receipt of a transfer) shows its text alone. Every row is set for each notice, so a
// reused cell never shows another notice's texts.
//
// The card sits kCardInset in from the sides and from the row's top; a row
// is kRowExtra taller than its card. Main thread only.
class QV_ZPTransferNotice_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QV_ZPTransferNotice_QVCell";
    // A notice the store keeps as its text, not as a record: the payee's
    // receipt of a transfer, which arrives as a tip.
    struct TextNotice {
        std::string text;
    };
    using Record = std::variant<QV_ZPTransferModel, QV_BankCardTrans_QVModel, QV_ZPTransferNoticeModel, TextNotice>;

    // ---- geometry
    static constexpr double kCardInset = 10;
    static constexpr double kRowExtra = 15;
    // Cards: a returned transfer, a code payment, a top-up without its note.
    static constexpr double kRefundCardHeight = 256;
    static constexpr double kPaymentCardHeight = 200;
    static constexpr double kTopUpCardBase = 182;
    // Rows inside the card.
    static constexpr double kTitleTop = 10;
    static constexpr double kTitleHeight = 20;
    static constexpr double kMoneyTitleHeight = 18;
    static constexpr double kMoneyHeight = 43;
    static constexpr double kLineHeight = 18;
    static constexpr double kGap = 10;
    static constexpr double kSecondRowGap = 20;
    static constexpr double kRowTitleWidth = 80;
    static constexpr double kValueLeft = 90;
    // The note is this much narrower than the card; measured at the
    // screen's width less kNoteWidthInset.
    static constexpr double kNoteCardInset = 100;
    static constexpr double kNoteWidthInset = 120;
    static constexpr double kNoteFontSize = 17;
    static constexpr double kMeasureMaxHeight = 2000;
    // A text notice: its font, its padding inside the card, the least card.
    static constexpr double kTextFontSize = 15;
    static constexpr double kTextPadding = 15;
    static constexpr double kTextCardMinHeight = 50;

    // ---- colours
    static platform::Color titleColor();
    static platform::Color processingColor();
    static platform::Color creditedColor();
    static platform::Color failedColor();
    static platform::Color textColor();

    QV_ZPTransferNotice_QVCell();
    ~QV_ZPTransferNotice_QVCell() override;
    std::string className() const override { return "QV_ZPTransferNotice_QVCell"; }

    // The notice's content as a JSON object; nullopt for anything else.
    static std::optional<nlohmann::json> noticeObject(const QV_ZPMessageObject& msg);
    // The record of a notice of that type.
    static Record recordFor(int64_t type, const nlohmann::json& object);
    // The row's height for the notice: 271 for a returned transfer, the
    // top-up note's measured height plus 197 for 98 and 99, else 215.
    static double getChatCellHeight(const QV_ZPMessageObject& msg);
    // The text a notice is kept as; nullopt for a notice kept as a record.
    static std::optional<std::string> noticeText(const QV_ZPMessageObject& msg);
    // The row's height for a text notice.
    static double heightForText(const std::string& text);
    // The same with the notice's object already read.
    static double heightFor(int64_t type, const nlohmann::json& object);
    // The card title and the fixed note by message type; empty for a type
    // without one (the top-ups' note is their statusMsg).
    static std::string getTitle(int64_t type);
    static std::string getNote(int64_t type);
    // A text's height wrapped at `width` in `font`, at most kMeasureMaxHeight.
    static double getHeightLineWithString(const std::string& text, double width, const platform::Font& font);
    // The second row of a top-up: its state's text and colour.
    static std::string topUpStatusText(int64_t payStatus);
    static platform::Color topUpStatusColor(int64_t payStatus);
    // The second row of a code payment seen by the user of id `myId`: the
    // title's key ("ZP_Payee" or "ZP_Drawee") and the other party's name;
    // both empty for a kind other than 1 and 2. Ids compare as 32-bit
    // integers.
    static std::pair<std::string, std::string> otherParty(const QV_ZPTransferNoticeModel& model, int32_t myId);

    // Fills the card for one notice.
    void setDataWithMsg(const QV_ZPMessageObject& msg, const Record& model);
    // Hides (true) or shows both time rows.
    void hideTime(bool hide);

    std::shared_ptr<platform::View> baseView;
    std::shared_ptr<platform::Label> title, moneyTit, moneyLab, payTit, nameLab, noteTit, noteLab;
    std::shared_ptr<platform::Label> backLab, backTime, sendLab, sendTime;
    // A notice kept as its text (a payee's receipt of a transfer): shown
    // alone on the card, wrapped.
    std::shared_ptr<platform::Label> textLab;

private:
    // The rows from the top of a card of that height, the note that high.
    void layoutCard(double cardHeight, double noteHeight);
    void fill(const QV_ZPTransferModel& model);
    void fill(const QV_BankCardTrans_QVModel& model);
    void fill(const QV_ZPTransferNoticeModel& model);
    void fill(const TextNotice& notice);
    // Shows the card's rows (false) or its text alone (true).
    void showTextOnly(bool textOnly);
};
