// The payment notices' card (the payment account's notices of transfers,
// top-ups and code payments); the chat's transfer bubble is
// QV_ZPTransfer_QVCell (chatCells/).

#include "QV_ZPTransferNotice_QVCell.h"

#include "Color.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "UIFactory.h"
#include "UIView+Frame.h"
#include "View.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using NoticeMsg = QV_ZPMessageObject;
using NoticeCell = QV_ZPTransferNotice_QVCell;

// Deeper than any notice object.
constexpr std::size_t kNoticeCellMaxNesting = 8;
// The size of the row titles and values; setDataWithMsg puts the note back to it after a top-up
// has enlarged that label.
constexpr double kNoticeCellRowFontSize = 14;

bool noticeCellIsRefund(int64_t type) { return type == NoticeMsg::kTypeTransferRefunded; }
// Both top-up types share one record and one height rule. recordFor and heightFor ask these same
// two predicates, so a notice is measured as the kind it is drawn as.
bool noticeCellIsTopUp(int64_t type) {
    return type == NoticeMsg::kTypeRechargeNotice || type == NoticeMsg::kTypeWebPayNotice;
}

// Taken from the screen and not from a cell, so the static height methods can use it before any
// cell exists. A screen 375 wide gives 375 - 2 * 10 = 355.
double noticeCellWidth() { return platform::Screen::width() - 2 * NoticeCell::kCardInset; }

// Adds the label to the card at once, so the card has to exist before this is called. Labels take
// no touches.
std::shared_ptr<platform::Label> noticeCellLabel(platform::View& card, const platform::Font& font,
                                                 platform::Color color) {
    auto label = std::make_shared<platform::Label>();
    label->setFont(font);
    label->setTextColor(color);
    label->setUserInteractionEnabled(false);
    card.addSubview(label);
    return label;
}

// A row title: narrow, so a long translation shrinks rather than being cut.
std::shared_ptr<platform::Label> noticeCellRowTitle(platform::View& card) {
    auto label = noticeCellLabel(card, platform::Font::systemFont(kNoticeCellRowFontSize),
                                 platform::Color::lightGrayColor());
    // The title column is only kRowTitleWidth wide; at a scale of 0.5 the 14 point font may go
    // down to 7.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    return label;
}

// The logged-in user's id as a 32-bit integer, as the notices' ids are compared.
int32_t noticeCellMyId() {
    const auto& me = ZPServer::sharedServer().myself;
    // The id is wrapped as JSON because ZPInteger32 reads JSON values; with nobody logged in the
    // result is 0.
    return me ? ZPInteger32(nlohmann::json(me->userId)) : 0;
}

} // namespace

// Channels are fractions of 1. The divisor must stay 255.0: with a plain 255 the integer division
// would turn each of these channels into 0.
platform::Color QV_ZPTransferNotice_QVCell::titleColor() { return platform::Color::rgba(143 / 255.0, 156 / 255.0, 187 / 255.0); }
platform::Color QV_ZPTransferNotice_QVCell::processingColor() { return platform::Color::rgba(238 / 255.0, 176 / 255.0, 38 / 255.0); }
platform::Color QV_ZPTransferNotice_QVCell::creditedColor() { return platform::Color::rgba(63 / 255.0, 158 / 255.0, 16 / 255.0); }
platform::Color QV_ZPTransferNotice_QVCell::textColor() { return ZPHouseStyle::kBodyText; }
platform::Color QV_ZPTransferNotice_QVCell::failedColor() { return platform::Color::rgba(203 / 255.0, 88 / 255.0, 88 / 255.0); }

// Builds every view once; later notices only change texts, fonts, colours, frames and visibility.
// Whatever one fill() changes and another doesn't set must therefore be reset in setDataWithMsg.
QV_ZPTransferNotice_QVCell::QV_ZPTransferNotice_QVCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
    setBackgroundColor(platform::Color::clearColor());
    contentView()->setBackgroundColor(platform::Color::clearColor());
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    setShowsSeparator(false);

    auto& factory = UIFactory::sharedUIFactory();
    baseView = std::make_shared<platform::View>();
    baseView->setBackgroundColor(platform::Color::whiteColor());
    baseView->setCornerRadius(factory.cardCornerRadius);
    baseView->setBorderColor(factory.cardBorderColor);
    baseView->setBorderWidth(factory.cardBorderWithd);
    // Cuts off whatever reaches below the card, whose height differs by notice kind.
    baseView->setClipsToBounds(true);
    baseView->setUserInteractionEnabled(false);
    contentView()->addSubview(baseView);

    auto& card = *baseView;
    const auto grey = platform::Color::lightGrayColor();
    title = noticeCellLabel(card, platform::Font::named("PingFangSC-Regular", 16), titleColor());
    moneyTit = noticeCellLabel(card, platform::Font::systemFont(kNoticeCellRowFontSize), grey);
    moneyTit->setTextAlignment(platform::TextAlignment::Center);
    moneyLab = noticeCellLabel(card, platform::Font::boldSystemFont(40), platform::Color::blackColor());
    moneyLab->setTextAlignment(platform::TextAlignment::Center);
    moneyLab->setAdjustsFontSizeToFitWidth(true);
    // A long amount shrinks from 40 points to 20 at the least before it is truncated.
    moneyLab->setMinimumScaleFactor(0.5);
    payTit = noticeCellRowTitle(card);
    nameLab = noticeCellLabel(card, platform::Font::systemFont(kNoticeCellRowFontSize), grey);
    noteTit = noticeCellRowTitle(card);
    noteLab = noticeCellLabel(card, platform::Font::systemFont(kNoticeCellRowFontSize), grey);
    backLab = noticeCellRowTitle(card);
    backTime = noticeCellLabel(card, platform::Font::systemFont(kNoticeCellRowFontSize), grey);
    sendLab = noticeCellRowTitle(card);
    sendTime = noticeCellLabel(card, platform::Font::systemFont(kNoticeCellRowFontSize), grey);
    textLab = noticeCellLabel(card, platform::Font::systemFont(kTextFontSize), textColor());
    textLab->setNumberOfLines(0);
    textLab->setLineBreakMode(platform::LineBreakMode::WordWrap);
    textLab->setHidden(true);
    // Gives the rows valid frames before the first notice arrives; the fill() that draws a record
    // lays them out again.
    layoutCard(kPaymentCardHeight, kLineHeight);
}

QV_ZPTransferNotice_QVCell::~QV_ZPTransferNotice_QVCell() = default;

// ---- reading a notice ---------------------------------------------------------------------------

std::optional<nlohmann::json> QV_ZPTransferNotice_QVCell::noticeObject(const QV_ZPMessageObject& msg) {
    // The nesting is checked on the raw text, before the parser builds anything from it, so the
    // order of these two steps matters.
    if (!msg.content || !ZPTextWithinNesting(*msg.content, kNoticeCellMaxNesting)) return std::nullopt;
    // The last argument turns exceptions off: malformed text yields a discarded value, which is no
    // object and so ends in nullopt below, as an array or a number does.
    nlohmann::json value = nlohmann::json::parse(*msg.content, nullptr, false);
    if (!value.is_object()) return std::nullopt;
    return value;
}

std::optional<std::string> QV_ZPTransferNotice_QVCell::noticeText(const QV_ZPMessageObject& msg) {
    // An empty tip doesn't count as text. It goes the way of a record, and getChatCellHeight then
    // gives it the payment card's height.
    if (msg.typeValue() != NoticeMsg::kTypeTip || !msg.content || msg.content->empty()) return std::nullopt;
    return *msg.content;
}

double QV_ZPTransferNotice_QVCell::heightForText(const std::string& text) {
    const double textHeight = getHeightLineWithString(text, noticeCellWidth() - 2 * kTextPadding,
                                                      platform::Font::systemFont(kTextFontSize));
    // Text 18 high needs 18 + 30 = 48, so the card takes the minimum of 50 and the row is 65; text
    // 36 high gives a card of 66 and a row of 81. fill(TextNotice) subtracts kRowExtra to get the
    // card back.
    return std::max(kTextCardMinHeight, textHeight + 2 * kTextPadding) + kRowExtra;
}

// Never yields a TextNotice: noticeText has to be asked first, as getChatCellHeight does. An
// object lacking fields still gives a record for a refund or a code payment, with those fields at
// their defaults.
QV_ZPTransferNotice_QVCell::Record QV_ZPTransferNotice_QVCell::recordFor(int64_t type, const nlohmann::json& object) {
    if (noticeCellIsRefund(type)) {
        QV_ZPTransferModel model;
        model.getTransferDataWithDict(object);
        return model;
    }
    if (noticeCellIsTopUp(type)) return QV_BankCardTrans_QVModel::fromDict(object);
    QV_ZPTransferNoticeModel model;
    model.getTransferNoticeWithDict(object);
    return model;
}

double QV_ZPTransferNotice_QVCell::getHeightLineWithString(const std::string& text, double width,
                                                          const platform::Font& font) {
    // No text counts as no height rather than one line, so a top-up without a note gets a card of
    // exactly kTopUpCardBase.
    if (text.empty()) return 0;
    // Measured as the note's label lays it out, so that it shows all of it.
    platform::Label label;
    label.setFont(font);
    label.setNumberOfLines(0);
    label.setLineBreakMode(platform::LineBreakMode::WordWrap);
    label.setText(text);
    // The cap serves twice: as the space offered to the label and as a limit on the height it
    // reports.
    return std::min(label.sizeThatFits(platform::Size(width, kMeasureMaxHeight)).height, kMeasureMaxHeight);
}

// Each result is the card height that the matching fill() passes to layoutCard, plus kRowExtra.
// Change one side without the other and cards overlap the next row or leave a gap.
double QV_ZPTransferNotice_QVCell::heightFor(int64_t type, const nlohmann::json& object) {
    if (noticeCellIsRefund(type)) return kRefundCardHeight + kRowExtra;
    if (noticeCellIsTopUp(type)) {
        const std::string note = ZPTextOrEmpty(ZPEntry(object, "statusMsg"));
        // Width and font must match those in fill() for top-ups. The note's label is the card less
        // 100, that is screen - 20 - 100, the same as the screen less kNoteWidthInset: 255 on a
        // screen 375 wide.
        return kTopUpCardBase + kRowExtra +
               getHeightLineWithString(note, platform::Screen::width() - kNoteWidthInset,
                                       platform::Font::systemFont(kNoteFontSize));
    }
    return kPaymentCardHeight + kRowExtra;
}

double QV_ZPTransferNotice_QVCell::getChatCellHeight(const QV_ZPMessageObject& msg) {
    // Text comes first because heightFor knows nothing of text notices and would give a tip the
    // payment height.
    if (const auto text = noticeText(msg)) return heightForText(*text);
    // Content that can't be read becomes an empty object, so the row keeps its type's height: 271
    // for a refund, 182 + 15 = 197 for a top-up, 215 otherwise.
    return heightFor(msg.typeValue(), noticeObject(msg).value_or(nlohmann::json::object()));
}

std::string QV_ZPTransferNotice_QVCell::getTitle(int64_t type) {
    switch (type) {
    case NoticeMsg::kTypeTransferRefunded: return localized("ZP_RefundNoticeOfOverdueTransfer");
    case NoticeMsg::kTypePaymentCodePaid:
    case NoticeMsg::kTypePaymentCodePaid2: return localized("ZP_PaymentNo.");
    case NoticeMsg::kTypePaymentCodeReceived:
    case NoticeMsg::kTypePaymentCodeReceived2: return localized("ZP_ReceiptNotice");
    case NoticeMsg::kTypeRechargeNotice:
    case NoticeMsg::kTypeWebPayNotice: return localized("ZP_RechargeNotice");
    default: return {};
    }
}

std::string QV_ZPTransferNotice_QVCell::getNote(int64_t type) {
    switch (type) {
    case NoticeMsg::kTypeTransferRefunded: return localized("ZP_TransferIsOverdueAndTheChange");
    case NoticeMsg::kTypePaymentCodePaid:
    case NoticeMsg::kTypePaymentCodePaid2: return localized("ZP_PaymentToFriend");
    case NoticeMsg::kTypePaymentCodeReceived:
    case NoticeMsg::kTypePaymentCodeReceived2: return localized("ZP_PaymentReceived");
    default: return {};
    }
}

std::string QV_ZPTransferNotice_QVCell::topUpStatusText(int64_t payStatus) {
    switch (payStatus) {
    case QV_BankCardTrans_QVModel::kPayProcessing: return localized("ZP_RechargeProcessing");
    case QV_BankCardTrans_QVModel::kPayCredited: return localized("ZP_RechargeSucceeded");
    case QV_BankCardTrans_QVModel::kPayTimedOut: return localized("ZP_RechargeTimedOut");
    // Any state outside the three named ones reads as not completed.
    default: return localized("ZP_RechargeNotCompleted");
    }
}

platform::Color QV_ZPTransferNotice_QVCell::topUpStatusColor(int64_t payStatus) {
    if (payStatus == QV_BankCardTrans_QVModel::kPayProcessing) return processingColor();
    if (payStatus == QV_BankCardTrans_QVModel::kPayCredited) return creditedColor();
    // A timed-out top-up shares this colour with the unnamed states; only its text differs.
    return failedColor();
}

// ---- filling the card ----------------------------------------------------------------------------

void QV_ZPTransferNotice_QVCell::layoutCard(double cardHeight, double noteHeight) {
    // Stacks the rows by moving y down. The second row starts at 10 + 30 + 28 + 63 = 131 and the
    // note at 159. With a note 18 high, it ends at 177 and the last time row at 233, which leaves
    // 23 below them in the cards of 200 and 256. The top-up base of 182 is likewise 159 + 23.
    const double width = noticeCellWidth();
    double y = kTitleTop;
    title->setFrame(platform::Rect(kGap, y, width - 2 * kGap, kTitleHeight));
    y += kTitleHeight + kGap;
    moneyTit->setFrame(platform::Rect(0, y, width, kMoneyTitleHeight));
    y += kMoneyTitleHeight + kGap;
    moneyLab->setFrame(platform::Rect(kGap, y, width - 2 * kGap, kMoneyHeight));
    y += kMoneyHeight + kSecondRowGap;
    const double valueWidth = width - kNoteCardInset;
    // y is captured by reference, so each call moves the next row down and the order of the calls
    // is the order on the card. The height applies to the value only; the title stays one line
    // high.
    const auto row = [&](platform::Label& left, platform::Label& right, double height) {
        left.setFrame(platform::Rect(kGap, y, kRowTitleWidth, kLineHeight));
        right.setFrame(platform::Rect(kValueLeft, y, valueWidth, height));
        y += height + kGap;
    };
    row(*payTit, *nameLab, kLineHeight);
    row(*noteTit, *noteLab, noteHeight);
    // The time rows get frames even when hidden. In a payment card of 200 they would lie at 187
    // and 215, across and below its edge, so hideTime has to go with the shorter cards.
    row(*backLab, *backTime, kLineHeight);
    row(*sendLab, *sendTime, kLineHeight);
    // The card starts 10 below the row's top, and the row is 15 taller than the card, which leaves
    // 5 beneath it.
    baseView->setFrame(platform::Rect(kCardInset, kCardInset, width, cardHeight));
}

void QV_ZPTransferNotice_QVCell::hideTime(bool hide) {
    for (const auto& label : {backLab, backTime, sendLab, sendTime}) label->setHidden(hide);
}

// Leaves the four time labels alone; each fill() settles those through hideTime.
void QV_ZPTransferNotice_QVCell::showTextOnly(bool textOnly) {
    for (const auto& label : {title, moneyTit, moneyLab, payTit, nameLab, noteTit, noteLab})
        label->setHidden(textOnly);
    textLab->setHidden(!textOnly);
    // Drops the old text when the cell goes back to showing a record.
    if (!textOnly) textLab->setText({});
}

// Resets what an earlier notice may have left, then lets the record's fill() override it, so the
// resets must stay ahead of the visit. Title and fixed note follow the message type while the rows
// follow the record, so the record has to come from the same message.
void QV_ZPTransferNotice_QVCell::setDataWithMsg(const QV_ZPMessageObject& msg, const Record& model) {
    const int64_t type = msg.typeValue();
    showTextOnly(std::holds_alternative<TextNotice>(model));
    title->setText(getTitle(type));
    // These three undo the larger, wrapping note that a top-up sets up.
    noteLab->setFont(platform::Font::systemFont(kNoticeCellRowFontSize));
    noteLab->setNumberOfLines(1);
    noteLab->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    // A top-up colours this label by its state; the other kinds rely on grey.
    nameLab->setTextColor(platform::Color::lightGrayColor());
    // Only a refund writes the two times, so they are emptied for the rest.
    backTime->setText({});
    sendTime->setText({});
    // The fixed note of the type; a top-up's record puts its own.
    noteLab->setText(getNote(type));
    // Overload resolution picks the fill() for the alternative held; a new alternative in Record
    // without its own fill() may not compile.
    std::visit([this](const auto& record) { fill(record); }, model);
}

void QV_ZPTransferNotice_QVCell::fill(const QV_ZPTransferModel& model) {
    moneyTit->setText(localized("ZP_Refunds"));
    moneyLab->setText(model.moneyDisplay());
    payTit->setText(localized("ZP_TheRefundWay"));
    nameLab->setText(localized("ZP_ReturnedToTheChange"));
    noteTit->setText(localized("ZP_ReturnReason"));
    backLab->setText(localized("ZP_ReturnTheTime"));
    backTime->setText(model.outTime);
    sendLab->setText(localized("ZP_TransferTime"));
    sendTime->setText(model.createTime);
    hideTime(false);
    layoutCard(kRefundCardHeight, kLineHeight);
}

// The only kind with a card of variable height: the note wraps over as many lines as it needs and
// the card grows with it.
void QV_ZPTransferNotice_QVCell::fill(const QV_BankCardTrans_QVModel& model) {
    moneyTit->setText(localized("ZP_AmountCredited"));
    moneyLab->setText(model.amount.display());
    payTit->setText(localized("ZP_CurrentStatus"));
    nameLab->setText(topUpStatusText(model.payStatus));
    nameLab->setTextColor(topUpStatusColor(model.payStatus));
    noteTit->setText(localized("ZP_NoteContent"));
    // One font object both draws and measures the note, so the measured height fits the text
    // shown.
    const auto font = platform::Font::systemFont(kNoteFontSize);
    noteLab->setFont(font);
    noteLab->setNumberOfLines(0);
    noteLab->setLineBreakMode(platform::LineBreakMode::WordWrap);
    noteLab->setText(model.statusMsg);
    hideTime(true);
    const double noteHeight =
        getHeightLineWithString(model.statusMsg, platform::Screen::width() - kNoteWidthInset, font);
    // The note's height counts in the card and in its row: a note 40 high gives a card of 222, and
    // heightFor gives the row 237.
    layoutCard(kTopUpCardBase + noteHeight, noteHeight);
}

void QV_ZPTransferNotice_QVCell::fill(const QV_ZPTransferNoticeModel& model) {
    moneyTit->setText(localized("ZP_GetMoney"));
    moneyLab->setText(model.money.display());
    const auto [key, name] = otherParty(model, noticeCellMyId());
    // An unknown kind of code payment has no key; its title is left blank instead of looking up an
    // empty key.
    payTit->setText(key.empty() ? std::string() : localized(key));
    nameLab->setText(name);
    noteTit->setText(localized("ZP_Note"));
    hideTime(true);
    layoutCard(kPaymentCardHeight, kLineHeight);
}

void QV_ZPTransferNotice_QVCell::fill(const TextNotice& notice) {
    textLab->setText(notice.text);
    hideTime(true);
    // Works back from the row height, so the card always agrees with the height the table was
    // given.
    const double cardHeight = heightForText(notice.text) - kRowExtra;
    // The label gets the card less its padding on all sides. At the minimum card of 50 that is 20,
    // at least as high as the measured text.
    textLab->setFrame(platform::Rect(kTextPadding, kTextPadding, noticeCellWidth() - 2 * kTextPadding,
                                     cardHeight - 2 * kTextPadding));
    // layoutCard isn't used here: the rows are hidden and keep their old frames until the next
    // record lays them out and resizes the card.
    baseView->setFrame(platform::Rect(kCardInset, kCardInset, noticeCellWidth(), cardHeight));
}

std::pair<std::string, std::string> QV_ZPTransferNotice_QVCell::otherParty(const QV_ZPTransferNoticeModel& model,
                                                                         int32_t myId) {
    // Both ids pass through ZPInteger32, myId already in noticeCellMyId, so they are compared in
    // the same form. The name returned is the payee's when this user paid and the payer's
    // otherwise.
    const bool iPaid = ZPInteger32(nlohmann::json(model.userId)) == myId;
    switch (model.type) {
    case QV_ZPTransferNoticeModel::kTypePaymentCode:
        return iPaid ? std::pair<std::string, std::string>{"ZP_Payee", model.toUserName}
                     : std::pair<std::string, std::string>{"ZP_Drawee", model.userName};
    case QV_ZPTransferNoticeModel::kTypeReceivingCode:
        return iPaid ? std::pair<std::string, std::string>{"ZP_Drawee", model.toUserName}
                     : std::pair<std::string, std::string>{"ZP_Payee", model.userName};
    default: return {};
    }
}
