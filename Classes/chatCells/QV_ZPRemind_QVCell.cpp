/*
 * Shows a notice as a centred pill of text and makes one keyword in it tappable. noticeText builds
 * the string, and the pill, the button and the row height are all measured from it by
 * measuredSize, so they agree with each other. findKeyword picks the word and the kind of action;
 * setCellData stores that kind in the message and lays an invisible button over the word. A tap
 * posts the message itself, with the kind in it.
 */
#include "QV_ZPRemind_QVCell.h"

#include "Font.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "TextLayout.h"
#include "TextUtf8.h"
#include "TimeUtil.h"
#include "Utf16.h"
#include "ZPChatCellNotifications.h"
#include "ZPHouseStyle.h"

#include <cmath>
#include <limits>

using platform::Color;
using platform::Rect;

platform::Color QV_ZPRemind_QVCell::textColor() { return ZPHouseStyle::kCaptionGrey; }
platform::Color QV_ZPRemind_QVCell::pillColor() { return Color::rgba(250 / 255.0, 250 / 255.0, 250 / 255.0); }
platform::Color QV_ZPRemind_QVCell::pillBorderColor() { return Color::rgba(231 / 255.0, 231 / 255.0, 231 / 255.0); }
platform::Color QV_ZPRemind_QVCell::keywordColor() { return ZPHouseStyle::kHouseRed; }

QV_ZPRemind_QVCell::QV_ZPRemind_QVCell(std::string reuseIdentifier)
    : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPRemind_QVCell::~QV_ZPRemind_QVCell() = default;

void QV_ZPRemind_QVCell::creatUI() {
    messageRemind = std::make_shared<platform::Label>(Rect(0, kPillTop, 200, 20));
    messageRemind->setUserInteractionEnabled(false);
    messageRemind->setLineBreakMode(platform::LineBreakMode::WordWrap);
    messageRemind->setNumberOfLines(0);
    messageRemind->setTextAlignment(platform::TextAlignment::Center);
    messageRemind->setBackgroundColor(pillColor());
    messageRemind->setBorderWidth(1);
    messageRemind->setBorderColor(pillBorderColor());
    messageRemind->setTextColor(textColor());
    messageRemind->setFont(platform::Font::systemFont(kDrawFontSize));
    messageRemind->setCornerRadius(10);
    messageRemind->setClipsToBounds(true);
    contentView()->addSubview(messageRemind);

    confirmBtn = std::make_shared<platform::Button>();
    confirmBtn->setBackgroundColor(Color::clearColor());
    // The button belongs to the cell, so its handler holds the cell weakly to avoid a cycle that
    // would never be freed.
    std::weak_ptr<QV_ZPRemind_QVCell> weak = std::static_pointer_cast<QV_ZPRemind_QVCell>(shared_from_this());
    confirmBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& c) {
        if (auto cell = weak.lock()) cell->btnAction(static_cast<platform::Button&>(c));
    });
    contentView()->addSubview(confirmBtn);
    // A notice has no sender's face, ring or bubble.
    headImage->setHidden(true);
    cerImgView->setHidden(true);
    bubbleBg->setHidden(true);
}

std::string QV_ZPRemind_QVCell::noticeText(const Msg& m) {
    std::string text = m.tipText();
    // Broken bytes are replaced before anything else uses the text, since the search, the UTF-16
    // offsets and the measuring all work on this one string.
    if (!platform::isValidUtf8(text)) text = platform::sanitizedUtf8(text);
    // The time goes into the notice's own text instead of a separate line above, so it is measured
    // with the rest and needs no extra band in the row height.
    if (m.isShowTime) text += " (" + TimeUtil::formatDate(m.timeSend.value_or(0), "MM-dd HH:mm") + ")";
    return text;
}

std::optional<QV_ZPRemind_QVCell::Keyword> QV_ZPRemind_QVCell::findKeyword(const std::string& text) {
    const auto rangeOf = [&text](const std::string& word) -> std::optional<platform::TextRange> {
        // An empty word would be found at position 0 of any text and make a keyword of no length.
        if (word.empty()) return std::nullopt;
        const size_t at = text.find(word);
        if (at == std::string::npos) return std::nullopt;
        // find counts bytes, but text ranges count UTF-16 units. After two Chinese characters of
        // three bytes each, a word found at byte 6 starts at unit 2.
        const size_t start = platform::utf16OffsetForUtf8(text, at);
        const size_t end = platform::utf16OffsetForUtf8(text, at + word.size());
        return platform::TextRange{start, end - start};
    };
    // The order decides when a notice holds several of these words: the join request words win
    // over the red packet word, and only one keyword is returned. Only the join request words are
    // coloured.
    for (const char* key : {"ZP_ToConfirm", "ZP_VerifyConfirmed"})
        if (auto r = rangeOf(localized(key))) return Keyword{*r, kRemindJoinRequest, true};
    if (auto r = rangeOf(localized("ZP_TessuRedPacket"))) return Keyword{*r, kRemindRedPacket, false};
    return std::nullopt;
}

// Text wraps at the screen width less 20. Pill, button and row must all be measured here, at the
// same font size, or they would drift apart.
platform::Size QV_ZPRemind_QVCell::measuredSize(const std::string& text) {
    return platform::TextLayout::measure(text, platform::Font::systemFont(kMeasureFontSize),
                                         platform::Screen::width() - 20);
}

void QV_ZPRemind_QVCell::setCellData() {
    if (!msg || msg->typeValue() != Msg::kTypeTip) return;
    const std::string text = noticeText(*msg);
    platform::AttributedString attributed(text);
    const auto keyword = findKeyword(text);
    if (keyword) {
        if (keyword->red) {
            platform::TextAttributes red;
            red.foregroundColor = keywordColor();
            attributed.addAttributes(red, keyword->range);
        }
        // Kept in the message because btnAction posts only the message, not the keyword.
        msg->remindType = keyword->remindType;
    }
    messageRemind->setAttributedText(attributed);

    const double W = screenWidth();
    const platform::Size size = measuredSize(text);
    const double pillWidth = std::trunc(size.width + kPillPadding);
    // Half of the width left over goes on each side, which centres the pill.
    const Rect pill((W - pillWidth) / 2, kPillTop, pillWidth, size.height + kPillPadding);
    messageRemind->setFrame(pill);
    if (keyword) {
        // The button's left edge is found by measuring the text before the keyword. For a keyword
        // at unit 5, the first five units are measured and their width is added to the pill's left
        // edge.
        const std::string before = platform::utf16Substring(text, {0, keyword->range.location});
        const platform::Size lead = measuredSize(before);
        confirmBtn->setFrame(Rect(pill.x() + lead.width, 0, kButtonWidth, lead.height + kPillPadding));
    }
}

// Uses the same text and measurement as setCellData, so the row always holds the pill. The height
// is worked out on each call and not stored in the message.
double QV_ZPRemind_QVCell::getChatCellHeight(Msg& m) {
    return measuredSize(noticeText(m)).height + kPillPadding + kRowExtra;
}

void QV_ZPRemind_QVCell::btnAction(platform::Button&) {
    platform::post(zpchatcells::kRemindNotification, msg);
}
