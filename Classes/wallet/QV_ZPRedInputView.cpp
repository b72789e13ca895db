/*
 * Builds the form for one kind of packet and keeps the large total in step with the amount typed.
 * A maker stores the kind and the room flag and then calls addRows(), which needs them to choose
 * the rows. Edits of the amount are judged by amountAccepts(); a change that gets through leads to
 * textFieldEditChanged(), which reads the text with amountOfText(). Each layout sets the frames
 * and also writes all the texts and the total again.
 */
#include "QV_ZPRedInputView.h"

#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "TextField.h"
#include "UIFactory.h"
#include "Utf16.h"
#include "ZPAmountField.h"

#include <limits>

using platform::Rect;

namespace {

constexpr double kRedInputNoticeFontSize = 13;
constexpr double kRedInputPromptFontSize = 12;
constexpr double kRedInputTotalFontSize = 40;
constexpr double kRedInputNamesFontSize = 15;
constexpr double kRedInputReceiveNoticeFontSize = 14;
constexpr double kRedInputArrowSide = 15;

std::shared_ptr<platform::Label> redInputLabel(double fontSize, platform::Color color) {
    auto label = std::make_shared<platform::Label>();
    label->setFont(platform::Font::systemFont(fontSize));
    label->setTextColor(color);
    return label;
}

std::shared_ptr<platform::TextField> redInputField(double fontSize, platform::KeyboardType keyboard) {
    auto field = std::make_shared<platform::TextField>();
    field->setFont(platform::Font::systemFont(fontSize));
    field->setTextColor(QV_ZPRedInputView::kTitleColor);
    field->setBorderStyle(platform::TextBorderStyle::None);
    field->setTextAlignment(platform::TextAlignment::Right);
    field->setKeyboardType(keyboard);
    field->setPlaceholderColor(QV_ZPRedInputView::kNoticeColor);
    return field;
}

// A white row card holding its title, its field and, when given, its unit.
std::shared_ptr<platform::View> redInputRow(const std::shared_ptr<platform::Label>& title,
                                            const std::shared_ptr<platform::TextField>& field,
                                            const std::shared_ptr<platform::Label>& unit) {
    auto row = std::make_shared<platform::View>();
    UIFactory::sharedUIFactory().setViewCardStyle(*row);
    row->addSubview(title);
    row->addSubview(field);
    if (unit) {
        unit->setTextAlignment(platform::TextAlignment::Right);
        row->addSubview(unit);
    }
    return row;
}

// Lays a row's title, field and unit out across the row's width.
void redInputLayRow(platform::View& row, double top, double width, platform::Label& title,
                    platform::TextField& field, platform::Label* unit) {
    using K = QV_ZPRedInputView;
    // With a form width of 375 the row is 355 wide and its title covers 15 to 95. A unit takes 300
    // to 340 and, after the gap of 5, the field gets 95 to 295; without a unit the field runs on
    // to 340.
    row.setFrame(Rect(K::kRowInset, top, width - 2 * K::kRowInset, K::kRowHeight));
    const double rowWidth = row.bounds().width();
    title.setFrame(Rect(K::kTitleLeft, 0, K::kTitleWidth, K::kRowHeight));
    double right = rowWidth - K::kTitleLeft;
    if (unit) {
        unit->setFrame(Rect(right - K::kUnitWidth, 0, K::kUnitWidth, K::kRowHeight));
        // The unit's own space, then a gap before the field's text.
        right -= K::kUnitWidth + 5;
    }
    const double left = K::kTitleLeft + K::kTitleWidth;
    field.setFrame(Rect(left, 0, std::max(0.0, right - left), K::kRowHeight));
}

} // namespace

// The rows are not built here because addRows() calls shared_from_this(), which works only once a
// shared_ptr owns the view.
QV_ZPRedInputView::QV_ZPRedInputView(const Rect& frame) : platform::View(frame) {}

QV_ZPRedInputView::~QV_ZPRedInputView() = default;

// The order matters: make_shared comes first for shared_from_this(), and type and isRoom are set
// before addRows(), which reads isRoom to decide on the count row. Changing isRoom later moves the
// other rows but neither adds nor removes that one.
std::shared_ptr<QV_ZPRedInputView> QV_ZPRedInputView::initWithFrameTypeIsRoomRoomMemebersDelegate(
    const Rect& frame, uint64_t type, bool isRoom, const std::string& roomMemebers,
    std::weak_ptr<QV_ZPSendRedPacket_QVViewController> delegate) {
    auto view = std::make_shared<QV_ZPRedInputView>(frame);
    view->type = type;
    view->isRoom = isRoom;
    view->count = roomMemebers;
    view->delegate = std::move(delegate);
    view->addRows();
    return view;
}

std::shared_ptr<QV_ZPRedInputView> QV_ZPRedInputView::initWithFrameTypeIsRoomDelegate(
    const Rect& frame, uint64_t type, bool isRoom, std::weak_ptr<QV_ZPSendRedPacket_QVViewController> delegate) {
    return initWithFrameTypeIsRoomRoomMemebersDelegate(frame, type, isRoom, std::string(), std::move(delegate));
}

void QV_ZPRedInputView::addRows() {
    // The amount card doubles as the mark that the rows exist; without this test a second call
    // would add a second set of views.
    if (qv_moneyView) return;
    const auto self = std::static_pointer_cast<QV_ZPRedInputView>(shared_from_this());
    // The fields keep these handlers and the view keeps the fields, so a strong pointer in a
    // handler would form a cycle and the view would never be freed.
    const std::weak_ptr<QV_ZPRedInputView> weak = self;
    const auto filter = [weak](platform::TextField& field, platform::TextRange range, const std::string& typed) {
        auto composer = weak.lock();
        // Once the form is gone there is no rule left to apply, so the change is let through.
        return !composer || composer->textFieldShouldChangeCharactersInRangeReplacementString(field, range, typed);
    };

    qv_moneyTitle = redInputLabel(16, kTitleColor);
    qv_moneyTextField = redInputField(16, platform::KeyboardType::DecimalPad);
    // The amount field goes to amountAccepts() from here and does not use the shared filter above,
    // which serves the count and greeting fields and accepts all their changes.
    zpamountfield::filterYuan(*qv_moneyTextField, [](const std::string& current, const std::string& proposed,
                                                     const std::string& typed) {
        return amountAccepts(current, proposed, typed);
    });
    qv_moneyTextField->addTarget(platform::ControlEvent::EditingChanged, [weak](platform::Control&) {
        if (auto composer = weak.lock()) composer->textFieldEditChanged();
    });
    qv_moneyUnit = redInputLabel(16, kTitleColor);
    qv_countTitle = redInputLabel(16, kTitleColor);
    qv_countTextField = redInputField(14, platform::KeyboardType::NumberPad);
    qv_countTextField->delegate().shouldChangeCharactersInRange = filter;
    qv_countUnit = redInputLabel(16, kTitleColor);
    qv_greetTitle = redInputLabel(16, kTitleColor);
    qv_greetTextField = redInputField(16, platform::KeyboardType::Default);
    qv_greetTextField->delegate().shouldChangeCharactersInRange = filter;

    // The count title, field and unit above are made for every form and only their card depends on
    // isRoom. That is why applyTexts() can write to them without a null check, while
    // layoutSubviews() has to test qv_countView.
    if (isRoom) {
        qv_countView = redInputRow(qv_countTitle, qv_countTextField, qv_countUnit);
        addSubview(qv_countView);
    }
    qv_moneyView = redInputRow(qv_moneyTitle, qv_moneyTextField, qv_moneyUnit);
    addSubview(qv_moneyView);
    qv_greetView = redInputRow(qv_greetTitle, qv_greetTextField, nullptr);
    addSubview(qv_greetView);

    qv_noticeTitle = redInputLabel(kRedInputNoticeFontSize, kNoticeColor);
    addSubview(qv_noticeTitle);

    qv_sendButton = std::make_shared<platform::Button>();
    qv_sendButton->setBackgroundColor(kSendColor);
    qv_sendButton->setTitleColor(platform::Color::whiteColor());
    qv_sendButton->setTitleColor(platform::Color::whiteColor(), platform::ControlState::Highlighted);
    qv_sendButton->titleLabel()->setFont(platform::Font::systemFont(16));
    qv_sendButton->setCornerRadius(UIFactory::sharedUIFactory().cardCornerRadius);
    addSubview(qv_sendButton);

    qv_totalMoneyTitle = redInputLabel(kRedInputTotalFontSize, kTotalColor);
    qv_totalMoneyTitle->setTextAlignment(platform::TextAlignment::Center);
    addSubview(qv_totalMoneyTitle);

    qv_promptTitle = redInputLabel(kRedInputPromptFontSize, kNoticeColor);
    qv_promptTitle->setTextAlignment(platform::TextAlignment::Center);
    addSubview(qv_promptTitle);

    // The exclusive receivers: made for the screen, never placed (the card
    // is never made).
    qv_canClaimTitle = redInputLabel(16, kTitleColor);
    qv_canclaimBtn = std::make_shared<platform::Button>();
    qv_canClaimPeoples = redInputLabel(kRedInputNamesFontSize, kNoticeColor.withAlpha(0.5));
    qv_canClaimPeoples->setTextAlignment(platform::TextAlignment::Right);
    qv_canclaimBtn->addSubview(qv_canClaimPeoples);
    qv_canClaimMark = std::make_shared<platform::ImageView>(Rect(0, 0, kRedInputArrowSide, kRedInputArrowSide));
    qv_canClaimMark->setImage(QV_SkinManage::imageNamed(kArrowImage));
    qv_canclaimBtn->addSubview(qv_canClaimMark);
    receiveNoticeLabel = redInputLabel(kRedInputReceiveNoticeFontSize, kNoticeColor);

    // Fills the total from the still empty field, so it shows the zero amount before anything is
    // typed.
    textFieldEditChanged();
    setNeedsLayout();
}

// Runs on each layout, so after a change of language a new layout is enough to replace the texts.
// It uses the labels unchecked and must not be called before addRows().
void QV_ZPRedInputView::applyTexts() {
    qv_countTitle->setText(localized("ZPRed_numberPackets"));
    qv_countTextField->setPlaceholder(localized("ZPRed_inputNumPackets"));
    qv_countUnit->setText(localized("ZPRed_A"));
    qv_moneyTitle->setText(localized("ZPRed_totalAmount"));
    qv_moneyTextField->setPlaceholder(localized("ZPRed_inputAmount"));
    qv_moneyUnit->setText(localized("ZP_ChinaMoney"));
    const std::string send = localized("ZPRed_send");
    qv_sendButton->setTitle(send);
    qv_sendButton->setTitle(send, platform::ControlState::Highlighted);
    qv_promptTitle->setText(localized("ZPRed_RefundNotice"));
    // Any kind other than lucky and password gets the notice for equal amounts.
    const char* notice = type == kTypeLucky      ? "ZPRed_ARandomAmount"
                         : type == kTypePassword ? "ZPRed_NoticeOrder"
                                                 : "ZPRed_sameAmount";
    qv_noticeTitle->setText(localized(notice));
    const bool password = type == kTypePassword;
    qv_greetTitle->setText(localized(password ? "ZPRed_setOrder" : "ZPRed_GreetTitle"));
    qv_greetTextField->setPlaceholder(localized(password ? "ZPRed_orderPlace" : "ZPRed_greetOlace"));
}

void QV_ZPRedInputView::layoutSubviews() {
    // A view made with the bare constructor has no rows yet, and everything below would use null
    // pointers.
    if (!qv_moneyView) return;
    const double width = bounds().width();
    redInputLayRow(*qv_moneyView, kAmountRowTop, width, *qv_moneyTitle, *qv_moneyTextField, qv_moneyUnit.get());
    if (qv_countView) {
        redInputLayRow(*qv_countView, kSecondRowTop, width, *qv_countTitle, *qv_countTextField,
                       qv_countUnit.get());
    }
    // Without a count row the greeting takes its place at 79, above the notice at 142. In a group
    // the count row fills 79 to 134, so the greeting goes below the notice at 174, and the total
    // and button move down too.
    redInputLayRow(*qv_greetView, isRoom ? kGroupGreetingTop : kSecondRowTop, width, *qv_greetTitle,
                   *qv_greetTextField, nullptr);
    qv_noticeTitle->setFrame(Rect(kNoticeLeft, kNoticeTop, std::max(0.0, width - 2 * kNoticeLeft), kNoticeHeight));
    const double inner = std::max(0.0, width - 2 * kRowInset);
    qv_totalMoneyTitle->setFrame(Rect(kRowInset, isRoom ? kGroupTotalTop : kSingleTotalTop, inner, kTotalHeight));
    const double sendTop = isRoom ? kGroupSendTop : kSingleSendTop;
    qv_sendButton->setFrame(Rect(kRowInset, sendTop, inner, kSendHeight));
    qv_sendButton->setTag(static_cast<int>(type));
    // The prompt hangs on the button and needs no group case of its own: 325 + 40 + 20 = 385 in a
    // group, 249 + 40 + 20 = 309 otherwise.
    qv_promptTitle->setFrame(Rect(0, sendTop + kSendHeight + kPromptGap, width, kPromptHeight));
    applyTexts();
    // The total keeps showing what is typed.
    qv_totalMoneyTitle->setText(amount().display());
}

void QV_ZPRedInputView::stopEdit() {
    for (const auto& field : {qv_countTextField, qv_moneyTextField, qv_greetTextField}) {
        // The fields are null until addRows() has run, so this may be called on an empty view.
        if (field) field->resignFirstResponder();
    }
}

bool QV_ZPRedInputView::textFieldShouldChangeCharactersInRangeReplacementString(platform::TextField& textField,
                                                                                platform::TextRange range,
                                                                                const std::string& string) {
    if (&textField != qv_moneyTextField.get()) return true;
    const std::string& current = textField.text();
    // The range counts UTF-16 units while the text is UTF-8, so both ends are turned into byte
    // offsets before cutting. Typing "3" over the "2" of "12.5" (location 1, length 1) gives "1" +
    // "3" + ".5", so "13.5" is judged.
    const size_t from = platform::utf8OffsetForUtf16(current, range.location);
    const size_t to = platform::utf8OffsetForUtf16(current, range.end());
    const std::string proposed = current.substr(0, from) + string + current.substr(to);
    return amountAccepts(current, proposed, string);
}

// A deletion arrives as an empty typed string: it passes the test for "0" and the character test,
// and is refused only if it would leave more than two characters after a point.
bool QV_ZPRedInputView::amountAccepts(std::string_view current, std::string_view proposed, std::string_view typed) {
    if (current.empty() && typed == ".") return false;
    if (current.find('.') != std::string_view::npos) {
        if (typed == ".") return false;
        const size_t point = proposed.find('.');
        // The proposed text is measured, so the place of the edit matters: with "1.25", a "3" at
        // the end gives "1.253" and is refused, while a "3" after the "1" gives "13.25" and
        // passes. If the edit removes the point, there is nothing to measure.
        if (point != std::string_view::npos && platform::utf16Length(proposed.substr(point + 1)) > 2) return false;
    }
    // This stops "0" from growing into "05". It also refuses typing "5" over a selected "0", so
    // the zero has to be deleted first.
    if (current == "0" && typed != "." && !typed.empty()) return false;
    return typed.find_first_not_of("1234567890.") == std::string_view::npos;
}

// Reads as far as the text makes sense and drops the rest. For " -12.345x" it skips the space,
// notes the minus, collects "012" and ".345", stops at the "x", and rounds 12.345 to 1235 fen,
// giving -12.35.
ZPMoneyAmount QV_ZPRedInputView::amountOfText(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    // Returns the index of the first character that is no digit, which is the start itself when no
    // digit is there.
    const auto digitsFrom = [&text](size_t from) {
        size_t end = from;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        return end;
    };
    const size_t wholeEnd = digitsFrom(at);
    // The leading zero gives the number a whole part even when none was typed: ".5" becomes "0.5"
    // and an empty text "0". It does not change the value of other numbers.
    std::string number = "0" + std::string(text.substr(at, wholeEnd - at));
    if (wholeEnd < text.size() && text[wholeEnd] == '.') {
        // Only one fraction is taken, so in "1.2.3" reading ends at the second point with "01.2".
        const size_t fractionEnd = digitsFrom(wholeEnd + 1);
        number += std::string(text.substr(wholeEnd, fractionEnd - wholeEnd));
    }
    const auto amount = ZPMoneyAmount::fromDecimalText(number);
    // Only too many digits fail to read: held at the end, as every reader of
    // outside numbers does.
    const int64_t fen = amount ? amount->fen() : std::numeric_limits<int64_t>::max();
    // The sign was kept out of the number, so fen is not negative here and turning it round cannot
    // overflow, even at the largest int64_t.
    return ZPMoneyAmount::fromFen(negative ? -fen : fen);
}

ZPMoneyAmount QV_ZPRedInputView::amount() const {
    // Before addRows() there is no field and the empty text counts as 0. The conditional makes a
    // temporary string, which lives until the call has returned, so the view into it stays valid.
    return amountOfText(qv_moneyTextField ? qv_moneyTextField->text() : std::string());
}

void QV_ZPRedInputView::textFieldEditChanged() {
    // The total label is null until addRows() makes it, after the amount field, so an earlier call
    // does nothing.
    if (qv_totalMoneyTitle) qv_totalMoneyTitle->setText(amount().display());
}
