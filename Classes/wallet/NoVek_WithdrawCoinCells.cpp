/*
 * Builds and lays out the table rows of the coin withdrawal screens. A constructor creates a row's
 * subviews once with their fixed fonts and colours; the screen then fills in texts and callbacks,
 * and layoutSubviews places the parts from the content view's current size. Controls inside a row
 * pass their events to a std::function member that the screen sets, and an unset one is skipped.
 * Whatever a screen sets on a row stays there until it is set again, which matters when the table
 * reuses the row. The copy row handles its own tap, writing to the pasteboard and showing a toast.
 */
#include "NoVek_WithdrawCoinCells.h"

#include "AttributedString.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Pasteboard.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "TextField.h"
#include "View.h"
#include "ZPCoinScreens.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"
#include "ZPWalletStyle.h"

#include <algorithm>

using platform::Rect;

namespace {

// The left and right margin shared by the layouts below; on a row 375 wide it leaves 343 for the
// content.
constexpr double kCoinCellSide = 16;
constexpr platform::Color kCoinCellTitle = ZPHouseStyle::kBodyText;
constexpr platform::Color kCoinCellPrompt = ZPWalletStyle::kWalletPromptText;
constexpr platform::Color kCoinCellField{248 / 255.0, 248 / 255.0, 248 / 255.0, 1.0};
constexpr platform::Color kCoinCellLine = ZPWalletStyle::kWalletListLine;
constexpr platform::Color kCoinCellBlue = ZPWalletStyle::kWalletActionBlue;
constexpr platform::Color kCoinCellDark = ZPWalletStyle::kWalletDarkText;
constexpr platform::Color kCoinCellGrey = ZPWalletStyle::kWalletNoteText;

// Adds the label to the parent at once but gives it no frame; the calling cell keeps the returned
// pointer in a member and places the label in its layoutSubviews.
std::shared_ptr<platform::Label> coinCellLabel(platform::View& parent, const platform::Font& font,
                                               platform::Color color) {
    auto label = std::make_shared<platform::Label>();
    label->setFont(font);
    label->setTextColor(color);
    parent.addSubview(label);
    return label;
}

// Measures the content view rather than the cell, because the frames set below are in the content
// view's coordinates.
double coinCellWidth(platform::TableViewCell& cell) { return cell.contentView()->bounds().width(); }

} // namespace

// ---- the amount ---------------------------------------------------------------------------------

NoVek_InputCoinNum_NoVekCell::NoVek_InputCoinNum_NoVekCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kIdentifier) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    auto& content = *contentView();
    titleLabel = coinCellLabel(content, platform::Font::systemFont(17), kCoinCellTitle);
    unitLabel = coinCellLabel(content, platform::Font::named("PingFangSC-Medium", 18), kCoinCellTitle);
    unitLabel->setText(localized("ZPCoin_Unit"));
    unitLabel->setTextAlignment(platform::TextAlignment::Right);
    inputTF = std::make_shared<platform::TextField>();
    inputTF->setFont(platform::Font::systemFont(16));
    inputTF->setBorderStyle(platform::TextBorderStyle::None);
    zpcoin::doneEndsEditing(*inputTF);
    // The handler looks up onInputTFEditChanged at each edit, so a screen can set or replace it
    // after construction. It captures a bare this because a shared pointer to the cell, held by
    // the cell's own field, would keep the cell alive for good.
    inputTF->addTarget(platform::ControlEvent::EditingChanged, [this](platform::Control& control) {
        if (onInputTFEditChanged) onInputTFEditChanged(static_cast<platform::TextField&>(control));
    });
    content.addSubview(inputTF);
}

void NoVek_InputCoinNum_NoVekCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double width = coinCellWidth(*this);
    titleLabel->setFrame(Rect(kCoinCellSide, kCoinCellSide, std::max(0.0, width - 2 * kCoinCellSide), 24));
    // The unit is measured before the field is placed, because the field gets the width the unit
    // leaves over.
    const double unitWidth = unitLabel->sizeThatFits({1000, 30}).width;
    unitLabel->setFrame(Rect(width - kCoinCellSide - unitWidth, 72, unitWidth, 26));
    // Level with the unit, well under the title.
    inputTF->setFrame(Rect(kCoinCellSide, 72 + 13 - 20,
                           std::max(0.0, width - kCoinCellSide - unitWidth - 15 - kCoinCellSide), 40));
}

// ---- the address --------------------------------------------------------------------------------

NoVek_InputCoinAddress_NoVekCell::NoVek_InputCoinAddress_NoVekCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kIdentifier) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    auto& content = *contentView();
    titleLabel = coinCellLabel(content, platform::Font::systemFont(17), kCoinCellTitle);
    inputTF = std::make_shared<platform::TextField>();
    inputTF->setFont(platform::Font::systemFont(17));
    inputTF->setBorderStyle(platform::TextBorderStyle::None);
    inputTF->setBackgroundColor(kCoinCellField);
    inputTF->setCornerRadius(5);
    inputTF->setHorizontalTextInset(10);
    zpcoin::doneEndsEditing(*inputTF);
    inputTF->addTarget(platform::ControlEvent::EditingChanged, [this](platform::Control& control) {
        if (onInpuTFEditChanged) onInpuTFEditChanged(static_cast<platform::TextField&>(control));
    });
    content.addSubview(inputTF);
    promptLabel = coinCellLabel(content, platform::Font::named("PingFangSC-Medium", 14), kCoinCellPrompt);
    // Zero lifts the line limit, so a long prompt wraps; layoutSubviews then measures how tall it
    // has become.
    promptLabel->setNumberOfLines(0);
}

// Line spacing can only be given through a paragraph style, so the prompt is set as attributed
// text. The font and colour are repeated in the attributes to match those the constructor gave the
// label.
void NoVek_InputCoinAddress_NoVekCell::setPrompt(const std::string& text) {
    platform::TextAttributes attributes;
    attributes.font = platform::Font::named("PingFangSC-Medium", 14);
    attributes.foregroundColor = kCoinCellPrompt;
    platform::ParagraphStyle spacing;
    spacing.lineSpacing = 5;
    attributes.paragraphStyle = spacing;
    promptLabel->setAttributedText(platform::AttributedString(text, attributes));
    // The prompt's height depends on its text, so a new text needs a new layout pass.
    setNeedsLayout();
}

void NoVek_InputCoinAddress_NoVekCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double width = std::max(0.0, coinCellWidth(*this) - 2 * kCoinCellSide);
    titleLabel->setFrame(Rect(kCoinCellSide, kCoinCellSide, width, 24));
    inputTF->setFrame(Rect(kCoinCellSide, titleLabel->frame().maxY() + 5, width, 40));
    // The parts are stacked from the top: the title ends at 40, the field spans 45 to 85 and the
    // prompt starts at 93. The prompt is measured at the width it will be given, since its
    // wrapping sets its height; the row's own height is not changed here.
    const double promptTop = inputTF->frame().maxY() + 8;
    const double promptHeight = promptLabel->sizeThatFits({width, 10000}).height;
    promptLabel->setFrame(Rect(kCoinCellSide, promptTop, width, promptHeight));
}

// ---- a summary line -----------------------------------------------------------------------------

NoVek_TitleWithContent_NoVekCell::NoVek_TitleWithContent_NoVekCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kIdentifier) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    auto& content = *contentView();
    titleLabel = coinCellLabel(content, platform::Font::systemFont(16), platform::Color::blackColor());
    contentLabel = coinCellLabel(content, platform::Font::named("PingFangSC-Medium", 16), platform::Color::blackColor());
    contentLabel->setTextAlignment(platform::TextAlignment::Right);
    lineView = std::make_shared<platform::View>();
    lineView->setBackgroundColor(kCoinCellLine);
    content.addSubview(lineView);
}

// Replaces both texts together, so a reused row keeps nothing of the item it showed before.
void NoVek_TitleWithContent_NoVekCell::showItem(const nlohmann::json& item) {
    titleLabel->setText(ZPTextOrEmpty(ZPEntry(item, "title")));
    contentLabel->setText(ZPTextOrEmpty(ZPEntry(item, "content")));
    // The title's measured width decides where the content starts, so both labels must be placed
    // again.
    setNeedsLayout();
}

void NoVek_TitleWithContent_NoVekCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double width = coinCellWidth(*this);
    const double height = contentView()->bounds().height();
    // The title takes its natural width but at most half the row, so a long title cannot push the
    // content out.
    const double titleWidth = std::min(titleLabel->sizeThatFits({1000, height}).width, width / 2);
    titleLabel->setFrame(Rect(kCoinCellSide, 0, titleWidth, height));
    const double contentLeft = kCoinCellSide + titleWidth + 8;
    // On a row 375 wide, a title at its limit of 187.5 makes the content start at 211.5 with 147.5
    // left for it. The content is right-aligned, so a short one still ends at the right margin.
    contentLabel->setFrame(Rect(contentLeft, 0, std::max(0.0, width - kCoinCellSide - contentLeft), height));
    lineView->setFrame(Rect(kCoinCellSide, height - 0.5, std::max(0.0, width - 2 * kCoinCellSide), 0.5));
}

// ---- the button ---------------------------------------------------------------------------------

NoVek_BtnInCenter_NoVekCell::NoVek_BtnInCenter_NoVekCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kIdentifier) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // The cell and its content view are both cleared so that the table's background shows around
    // the button.
    setBackgroundColor(platform::Color::clearColor());
    contentView()->setBackgroundColor(platform::Color::clearColor());
    button = std::make_shared<platform::Button>();
    button->setBackgroundColor(kCoinCellBlue);
    // A radius of half the height, 22 of 44, makes the two ends half circles; it stays right only
    // while layoutSubviews uses the same kButtonHeight.
    button->setCornerRadius(kButtonHeight / 2);
    button->setTitleColor(platform::Color::whiteColor());
    button->titleLabel()->setFont(platform::Font::systemFont(17));
    button->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) {
        if (onClickButton) onClickButton(*this, *button);
    });
    contentView()->addSubview(button);
}

void NoVek_BtnInCenter_NoVekCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double width = coinCellWidth(*this);
    const double height = contentView()->bounds().height();
    // The button keeps its height and is centred in whatever height the row has: in a row 80 high
    // it starts at 18.
    button->setFrame(
        Rect(kCoinCellSide, (height - kButtonHeight) / 2, std::max(0.0, width - 2 * kCoinCellSide), kButtonHeight));
}

// ---- a detail line ------------------------------------------------------------------------------

NoVek_WithdrawInfo_NoVekCell::NoVek_WithdrawInfo_NoVekCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kIdentifier) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    titleLabel = coinCellLabel(*contentView(), platform::Font::systemFont(14), kCoinCellPrompt);
    copiedBtn = std::make_shared<platform::Button>();
    copiedBtn->setImage(QV_SkinManage::imageNamed(kCopyImage));
    // Matches isShowCopy_, which starts as false; a line gets its copy button only through
    // setIsShowCopy.
    copiedBtn->setHidden(true);
    copiedBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { copyAction(); });
    contentView()->addSubview(copiedBtn);
}

// Change the copy state through this method, so that the flag and the button's visibility stay in
// step. On a reused row it has to be called with false as well, or the earlier line's button stays
// visible.
void NoVek_WithdrawInfo_NoVekCell::setIsShowCopy(bool show) {
    isShowCopy_ = show;
    copiedBtn->setHidden(!show);
}

// Copies copiedStr as it is at the time of the tap, not the label's text, so a line can show a
// caption and copy just the value. Whoever changes the title must update copiedStr too.
void NoVek_WithdrawInfo_NoVekCell::copyAction() {
    platform::Pasteboard::general().setString(copiedStr);
    ZPServer::sharedServer().showMsg(localized("ZPCoin_Copied"));
}

void NoVek_WithdrawInfo_NoVekCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double width = coinCellWidth(*this);
    const double height = contentView()->bounds().height();
    // Room for the button and the gap of 22 is set aside even while the button is hidden, so
    // switching it on or off does not move the title.
    const double room = std::max(0.0, width - 2 * kCoinCellSide - 22 - kCopySide);
    const double labelWidth = std::min(titleLabel->sizeThatFits({10000, height}).width, room);
    titleLabel->setFrame(Rect(kCoinCellSide, 0, labelWidth, height));
    // The button follows the end of the text instead of sitting at the right edge. On a row 375
    // wide the label can take up to 301, which puts the button at 339 to 359, just inside the
    // margin.
    copiedBtn->setFrame(Rect(kCoinCellSide + labelWidth + 22, (height - kCopySide) / 2, kCopySide, kCopySide));
}

// ---- the state ----------------------------------------------------------------------------------

NoVek_WithdrawStatus_NoVekCell::NoVek_WithdrawStatus_NoVekCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kIdentifier) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    titleLabel = coinCellLabel(*contentView(), platform::Font::systemFont(15), kCoinCellDark);
    titleLabel->setNumberOfLines(0);
    contactBtn = std::make_shared<platform::Button>();
    contactIcon = std::make_shared<platform::ImageView>();
    contactIcon->setImage(QV_SkinManage::imageNamed(kContactImage));
    // The icon and the title lie on top of the button; with interaction off they let touches
    // through to it, so a tap on either counts as a tap on the button.
    contactIcon->setUserInteractionEnabled(false);
    contactTitle = std::make_shared<platform::Label>();
    contactTitle->setFont(platform::Font::systemFont(12));
    contactTitle->setTextColor(kCoinCellDark);
    contactTitle->setTextAlignment(platform::TextAlignment::Center);
    contactTitle->setText(localized("ZPCoin_Contact"));
    contactTitle->setUserInteractionEnabled(false);
    contactBtn->addSubview(contactIcon);
    contactBtn->addSubview(contactTitle);
    contactBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) {
        if (onClickContactBtn) onClickContactBtn(*contactBtn);
    });
    contentView()->addSubview(contactBtn);
}

// Builds one text in two styles and replaces the label's whole content, so an earlier note
// disappears when the new one is empty. No layout is requested, because the label's frame depends
// on the row's size and not on its text.
void NoVek_WithdrawStatus_NoVekCell::setState(const std::string& state, const std::string& note) {
    platform::TextAttributes stateAttributes;
    stateAttributes.font = platform::Font::systemFont(15);
    stateAttributes.foregroundColor = kCoinCellDark;
    platform::AttributedString text(state, stateAttributes);
    if (!note.empty()) {
        platform::TextAttributes noteAttributes;
        noteAttributes.font = platform::Font::systemFont(12);
        noteAttributes.foregroundColor = kCoinCellGrey;
        // The note is joined on without a separator; a space or line break between the two has to
        // be part of the texts passed in.
        text.append(platform::AttributedString(note, noteAttributes));
    }
    titleLabel->setAttributedText(std::move(text));
}

void NoVek_WithdrawStatus_NoVekCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double width = coinCellWidth(*this);
    const double height = contentView()->bounds().height();
    // The button is placed from the right edge and the label takes what is left: on a row 375 wide
    // the button starts at 309 and the label is 288 wide, leaving a gap of 5.
    const double buttonLeft = width - kCoinCellSide - kContactWidth;
    contactBtn->setFrame(Rect(buttonLeft, 21, kContactWidth, kContactHeight));
    constexpr double kIconSide = 22;
    // These two frames are relative to the button. The icon is centred at 14 and fills the top 22;
    // the title starts at 25 and has the remaining 15 of the button's 40.
    contactIcon->setFrame(Rect((kContactWidth - kIconSide) / 2, 0, kIconSide, kIconSide));
    contactTitle->setFrame(Rect(0, kIconSide + 3, kContactWidth, kContactHeight - kIconSide - 3));
    titleLabel->setFrame(Rect(kCoinCellSide, 0, std::max(0.0, buttonLeft - 5 - kCoinCellSide), height));
}
