/*
 * Builds a chat row from two labels once, then refits both to each message it is given. The
 * constructor's frames are provisional; setLiveChatCellData measures the name first, because the
 * message's position and width depend on where the name ends. Both texts and widths are set anew
 * on each call, so a reused row keeps nothing of its former message.
 */
#include "QV_ZPLiveChat_QVCell.h"

#include "Label.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "TextLayout.h"
#include "UIFactory.h"

using platform::Color;
using platform::Font;
using platform::Rect;

namespace {

// The sender's names show in this purple, light enough to read over the
// room's picture.
const Color kLiveChatNameColor = Color::rgba(0.8, 0.6, 1);

// Over a picture of any brightness the line's texts stand on a dark
// shadow.
void liveChatShadowed(platform::Label& label) { label.setShadow(Color::blackColor(), {0.5, 1}, 1, 1); }

} // namespace

QV_ZPLiveChat_QVCell::QV_ZPLiveChat_QVCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setBackgroundColor(Color::clearColor());
    contentView()->setBackgroundColor(Color::clearColor());
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    const Font font = Font::systemFont(kFontSize);
    nameLabel = UIFactory::QV_create_QVLabelWithTextFontTextColorBackgroundColor(
        Rect(kNameX, 0, 50, kLineHeight), "", font, kLiveChatNameColor, Color::clearColor());
    liveChatShadowed(*nameLabel);
    contentView()->addSubview(nameLabel);
    const double contentX = nameLabel->frame().maxX() + kGap;
    contentLabel = UIFactory::QV_create_QVLabelWithTextFontTextColorBackgroundColor(
        Rect(contentX, 0, contentView()->bounds().width() - nameLabel->frame().maxX() - 10, kLineHeight), "", font,
        Color::whiteColor(), Color::clearColor());
    // Zero lifts the line limit, so long messages wrap instead of being cut after one line.
    contentLabel->setNumberOfLines(0);
    liveChatShadowed(*contentLabel);
    contentView()->addSubview(contentLabel);
}

void QV_ZPLiveChat_QVCell::setLiveChatCellData(const std::shared_ptr<QV_ZPMessageObject>& message) {
    const Font font = Font::systemFont(kFontSize);
    const std::string name = message ? message->fromUserName.value_or("") : std::string();
    const std::string text = message ? message->content.value_or("") : std::string();
    // Without a message or a sender name the label still shows " :".
    const std::string nameText = name + " :";
    nameLabel->setText(nameText);
    Rect nameFrame = nameLabel->frame();
    // Measured in the label's own font; another size would cut the name or leave a gap.
    nameFrame.size.width = platform::TextLayout::measure(nameText, font, 0).width;
    nameLabel->setFrame(nameFrame);

    // On a screen 375 wide, a name 45 wide ends at 50, so the message gets 375 - 50 - 120 = 205
    // and starts at 55. An empty text is not measured and gets a height of 5.
    const double width = platform::Screen::width() - nameFrame.maxX() - kContentRightMargin;
    const double height = text.empty() ? 0 : platform::TextLayout::measure(text, font, width).height;
    contentLabel->setText(text);
    contentLabel->setFrame(Rect(nameFrame.maxX() + kGap, 0, width, height + 5));
}
