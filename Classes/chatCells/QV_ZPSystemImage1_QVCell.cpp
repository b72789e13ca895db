/*
 * Shows a posted article as a card that grows with its title and summary. Both setCellData and
 * getChatCellHeight measure the texts through textHeight, which keeps the bubble and its row in
 * agreement. setCellData gives the title and summary their sizes first, and setSubViewFrame then
 * stacks everything under the title.
 */
#include "QV_ZPSystemImage1_QVCell.h"

#include "Font.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "TextLayout.h"
#include "ZPChatCardContent.h"
#include "ZPChatCellNotifications.h"
#include "ZPHouseStyle.h"

using platform::Color;
using platform::Rect;

namespace {

const Color kSystemImage1CellLine = ZPHouseStyle::kCardLine;

} // namespace

QV_ZPSystemImage1_QVCell::QV_ZPSystemImage1_QVCell(std::string reuseIdentifier)
    : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPSystemImage1_QVCell::~QV_ZPSystemImage1_QVCell() = default;

// The card is W - 66 wide, so after the left inset of 18 this width leaves 12 points free on the
// right.
double QV_ZPSystemImage1_QVCell::textWidth() { return platform::Screen::width() - 96; }

double QV_ZPSystemImage1_QVCell::textHeight(const std::string& text, double fontSize) {
    // An empty text takes no height at all, though the gaps around it remain.
    if (text.empty()) return 0;
    return platform::TextLayout::measure(text, platform::Font::systemFont(fontSize), textWidth()).height;
}

void QV_ZPSystemImage1_QVCell::creatUI() {
    const double W = platform::Screen::width();
    const double A = textWidth();
    imageBackground = zpchatcard::makeWhiteCard();
    bubbleBg->addSubview(imageBackground);

    title = std::make_shared<platform::Label>(Rect(kInset, kGap, A, 30));
    title->setFont(platform::Font::systemFont(kTitleFont));
    title->setNumberOfLines(0);
    imageBackground->addSubview(title);

    // The x, width and height given here stay for the life of the cell, as setSubViewFrame changes
    // nothing but y. The same holds for the line, the read label and the arrow.
    imageV = std::make_shared<platform::ImageView>(Rect(kInset, title->frame().maxY() + kGap, A, kPictureHeight));
    imageV->setClipsToBounds(true);
    imageBackground->addSubview(imageV);

    subtitle = std::make_shared<platform::Label>(Rect(kInset, imageV->frame().maxY() + kGap, A, 30));
    subtitle->setFont(platform::Font::systemFont(kSummaryFont));
    subtitle->setTextColor(Color::grayColor());
    subtitle->setNumberOfLines(0);
    imageBackground->addSubview(subtitle);

    lineView = std::make_shared<platform::View>(Rect(kInset, subtitle->frame().maxY() + kGap, A, 0.5));
    lineView->setBackgroundColor(kSystemImage1CellLine);
    imageBackground->addSubview(lineView);

    showAllLabel = std::make_shared<platform::Label>(Rect(kInset, lineView->frame().maxY() + kGap, 100, 20));
    showAllLabel->setFont(platform::Font::systemFont(kSummaryFont));
    showAllLabel->setText(localized("ZP_ReadPassage"));
    imageBackground->addSubview(showAllLabel);

    // In a card W - 66 wide the 10-point arrow ends at W - 81, which leaves 15 points to the right
    // edge.
    showAllImageView = std::make_shared<platform::ImageView>(Rect(W - 91, lineView->frame().maxY() + 13, 10, 15));
    showAllImageView->setImage(QV_SkinManage::imageNamed("more_flag"));
    imageBackground->addSubview(showAllImageView);
}

void QV_ZPSystemImage1_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    const double W = platform::Screen::width();
    const nlohmann::json article = zpchatcard::parse(msg->content);
    zpchatcard::loadPicture(imageV, zpchatcard::text(article, "img"), "Default_Gray");
    const std::string titleText = zpchatcard::text(article, "title");
    const std::string summary = zpchatcard::text(article, "sub");
    title->setText(titleText);
    subtitle->setText(summary);
    showAllLabel->setText(localized("ZP_ReadPassage"));
    const double t = textHeight(titleText, kTitleFont);
    const double s = textHeight(summary, kSummaryFont);
    title->setFrame(Rect(kInset, kGap, textWidth(), t));
    // The y of 0 is provisional: setSubViewFrame moves the summary under the picture and needs
    // just its height from here.
    subtitle->setFrame(Rect(kInset, 0, textWidth(), s));
    setSubViewFrame();

    const double width = W - 66;
    // The 260.5 is what surrounds the two texts: six gaps of 15, the picture's 150, the line's 0.5
    // and the read label's 20. A title of 20 and a summary of 40 make a bubble of 320.5.
    bubbleBg->setFrame(Rect(zpchatcard::bubbleOrigin(*this, 22, -2), platform::Size{width, t + s + 260.5}));
    imageBackground->setFrame(bubbleBg->bounds());
    setMaskLayer(*imageBackground);
}

// The order matters, since each view takes its y from the frame set just before it; moving one
// earlier would place it by the last message's layout. The title's frame must be set before the
// call.
void QV_ZPSystemImage1_QVCell::setSubViewFrame() {
    Rect r = imageV->frame();
    r.origin.y = title->frame().maxY() + kGap;
    imageV->setFrame(r);
    r = subtitle->frame();
    r.origin.y = imageV->frame().maxY() + kGap;
    subtitle->setFrame(r);
    r = lineView->frame();
    r.origin.y = subtitle->frame().maxY() + kGap;
    lineView->setFrame(r);
    r = showAllLabel->frame();
    r.origin.y = lineView->frame().maxY() + kGap;
    showAllLabel->setFrame(r);
    r = showAllImageView->frame();
    r.origin.y = lineView->frame().maxY() + kGap;
    showAllImageView->setFrame(r);
}

// A tap changes nothing in the cell or the message; it is passed on whole to whoever listens.
void QV_ZPSystemImage1_QVCell::didTouch(platform::Button&) {
    if (msg) platform::post(zpchatcells::kSystemImage1DidTouchNotification, msg);
}

double QV_ZPSystemImage1_QVCell::getChatCellHeight(Msg& m) {
    return cachedChatCellHeight(m, [&m] {
        const nlohmann::json article = zpchatcard::parse(m.content);
        // Measured at the labels' own width, so that the row holds the
        // bubble whatever the text.
        const double t = textHeight(zpchatcard::text(article, "title"), kTitleFont);
        const double s = textHeight(zpchatcard::text(article, "sub"), kSummaryFont);
        // The row is 20 points taller than the bubble, 280.5 against 260.5 around the texts,
        // before the time line is added. A change to the gaps or the picture height has to be made
        // in both sums, or bubble and row drift apart.
        return t + s + 270.5 + (m.isShowTime ? kTimeLineBand : 0) + 10;
    });
}
