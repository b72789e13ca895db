/*
 * Builds an announcement card and works out its row height from the same text measurement. The
 * table asks rowHeight for a notice, and setNotice later fills a cell with it; both go through
 * shownText and textHeight, so the label, the card and the row agree. Any change to the font, the
 * width or the cleaning of the text belongs in those shared helpers, because a change made on one
 * side only would clip the text or leave a gap.
 */
#include "QV_ZPAnnounce_QVCell.h"

#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "Screen.h"
#include "TextLayout.h"
#include "TimeUtil.h"
#include "UIFactory.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPJsonRead.h"
#include "ZPServer+Avatar.h"

#include <algorithm>
#include <cmath>

namespace {

platform::Font contentFont() { return platform::Font::named("PingFangSC-Regular", 16); }

// The card is the screen less two insets, and the text loses 30 more, which is kPadding on both
// sides. With a 375 point screen and an inset of 10 the card is 355 wide and the text 325.
double contentWidth() {
    return platform::Screen::width() - 2 * UIFactory::sharedUIFactory().globelEdgeInset -
           QV_ZPAnnounce_QVCell::kTextWidthLess;
}

} // namespace

QV_ZPAnnounce_QVCell::QV_ZPAnnounce_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    const UIFactory& factory = UIFactory::sharedUIFactory();
    const double inset = factory.globelEdgeInset;
    const double cardWidth = platform::Screen::width() - 2 * inset;
    setBackgroundColor(platform::Color::clearColor());
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    baseView = std::make_shared<platform::View>(platform::Rect(inset, inset, cardWidth, kCardExtra));
    baseView->setBackgroundColor(platform::Color::whiteColor());
    baseView->setCornerRadius(factory.cardCornerRadius);
    baseView->setBorderWidth(factory.cardBorderWithd);
    baseView->setBorderColor(factory.cardBorderColor);
    contentView()->addSubview(baseView);

    icon = std::make_shared<platform::ImageView>(platform::Rect(kPadding, kPadding, kAvatarSide, kAvatarSide));
    icon->setImage(QV_SkinManage::imageNamed("avatar_normal"));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*icon, 0);
    baseView->addSubview(icon);
    const double nameLeft = kPadding + kAvatarSide + 10;
    // The nickname starts at 15 + 40 + 10 = 65 and its width ends it exactly where the time label
    // begins, so a long name cannot run under the time.
    name = std::make_shared<platform::Label>(
        platform::Rect(nameLeft, kPadding, cardWidth - nameLeft - kTimeWidth - kPadding, 20));
    name->setFont(platform::Font::named("PingFangSC-Regular", 15));
    baseView->addSubview(name);
    time = std::make_shared<platform::Label>(
        platform::Rect(cardWidth - kPadding - kTimeWidth, kPadding, kTimeWidth, 20));
    time->setFont(platform::Font::named("PingFangSC-Regular", 12));
    time->setTextColor(platform::Color::grayColor());
    time->setTextAlignment(platform::TextAlignment::Right);
    baseView->addSubview(time);
    content = std::make_shared<platform::Label>(platform::Rect(kPadding, kContentTop, contentWidth(), 0));
    content->setFont(contentFont());
    // Zero lines means no limit, so the text wraps to as many lines as the measured height allows
    // for.
    content->setNumberOfLines(0);
    baseView->addSubview(content);
}

std::string QV_ZPAnnounce_QVCell::shownText(const nlohmann::json& notice) {
    std::string text = ZPTextOrEmpty(ZPEntry(notice, "text"));
    std::erase(text, '\r');
    return text;
}

double QV_ZPAnnounce_QVCell::textHeight(const std::string& text) {
    // Rounding up keeps the last line whole: a measured 38.2 becomes 39.
    return std::ceil(platform::TextLayout::measure(text, contentFont(), contentWidth()).height);
}

double QV_ZPAnnounce_QVCell::rowHeight(const nlohmann::json& notice) { return textHeight(shownText(notice)) + kRowExtra; }

void QV_ZPAnnounce_QVCell::setNotice(const nlohmann::json& notice) {
    const std::string nickname = ZPTextOrEmpty(ZPEntry(notice, "nickname"));
    ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(ZPTextOrEmpty(ZPEntry(notice, "userId")), nickname,
                                                                       icon);
    name->setText(nickname);
    time->setText(TimeUtil::getTimeStrStyle1(static_cast<int64_t>(ZPDate(ZPEntry(notice, "time")).value_or(0))));
    const std::string text = shownText(notice);
    content->setText(text);
    setCellHeightWithText(text);
}

// Changes heights only. A text 40 high ends at 72 + 40 = 112 in a card of 113, and rowHeight gives
// 128, which leaves 15 to share between the inset above the card and the gap below it.
void QV_ZPAnnounce_QVCell::setCellHeightWithText(const std::string& text) {
    const double height = textHeight(text);
    auto frame = content->frame();
    frame.size.height = height;
    content->setFrame(frame);
    auto card = baseView->frame();
    card.size.height = height + kCardExtra;
    baseView->setFrame(card);
}
