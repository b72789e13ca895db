/*
 * Lays out one full-width list row, with the avatar at the left and a thin vertical line between
 * it and the name. The horizontal lines are pinned to the cell's own edges; the vertical line, the
 * name and the badge get their places in layoutSubviews(), from the avatar's current frame.
 * setIsSmall() changes that frame, so they follow it at the next layout. setLineDisplayOrHidden()
 * has to be called whenever the cell is filled for a row, as the top line depends on the row's
 * place.
 */
#include "QV_ZP_QVCell.h"

#include "QV_ZPConstant.h"
#include "Screen.h"
#include "UIFactory.h"
#include "UIView+QV_HeaderRadius.h"

using platform::Color;
using platform::Font;
using platform::LayoutAttribute;
using platform::Rect;

namespace {

// The name's width: the screen width less this and the avatar's right edge.
constexpr double kQVTitleWidthReserve = 100 + 14;

// A line of the separator's grey on the cell itself, kLineWidth high,
// along the sides and the given edge.
std::shared_ptr<platform::View> qvEdgeLine(platform::View& cell, LayoutAttribute edge) {
    auto line = std::make_shared<platform::View>(Rect(0, 0, platform::Screen::width(), QV_ZP_QVCell::kLineWidth));
    line->setBackgroundColor(Color::white(QV_ZP_QVCell::kLineGrey));
    cell.addSubview(line);
    // Pins refer to the superview, so the line must be added before them; the frame above only
    // gives it a starting size.
    line->pinToSuperview(LayoutAttribute::Left);
    line->pinToSuperview(LayoutAttribute::Right);
    line->pinToSuperview(edge);
    line->setConstantSize(LayoutAttribute::Height, QV_ZP_QVCell::kLineWidth);
    return line;
}

} // namespace

std::shared_ptr<QV_ZP_QVCell> QV_ZP_QVCell::initWithStyle(platform::TableViewCellStyle style,
                                                         const std::string& reuseIdentifier) {
    return makeBuilt<QV_ZP_QVCell>(style, reuseIdentifier);
}

QV_ZP_QVCell::QV_ZP_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : QV_ZPRowCell(style, std::move(reuseIdentifier)) {}

QV_ZP_QVCell::~QV_ZP_QVCell() = default;

void QV_ZP_QVCell::buildViews() {
    const UIFactory& factory = UIFactory::sharedUIFactory();
    const double screenWidth = platform::Screen::width();
    const auto& content = contentView();

    lineView = qvEdgeLine(*this, LayoutAttribute::Bottom);
    topLine = qvEdgeLine(*this, LayoutAttribute::Top);
    topLine->setHidden(true);
    verticalLine = std::make_shared<platform::View>();
    verticalLine->setBackgroundColor(Color::white(kLineGrey));
    addSubview(verticalLine);

    const Rect avatar = avatarFrame();
    headImageView = std::make_shared<QV_ZPImageView>(avatar);
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImageView, factory.headViewCornerRadius);
    content->addSubview(headImageView);

    lbTitle = makeRowLabel(Rect(), Font::named("PingFangSC-Regular", 16), titleColor());
    // A person's or a group's name and the preview keep to their one line.
    lbTitle->setCutsByDesign(true);
    content->addSubview(lbTitle);

    positionLabel = std::make_shared<platform::Label>(Rect(screenWidth - 10 - 50, 0, 50, 60));
    positionLabel->setFont(Font::named("PingFangSC-Regular", 16));
    positionLabel->setTextColor(roleColor());
    positionLabel->setTextAlignment(platform::TextAlignment::Right);
    positionLabel->setHidden(true);
    content->addSubview(positionLabel);

    lbSubTitle = makeRowLabel(Rect(avatar.maxX() + 20, 43, screenWidth - 86 - 50, 20), Font::systemFont(14),
                              detailColor());
    lbSubTitle->setCutsByDesign(true);
    content->addSubview(lbSubTitle);

    timeLabel = makeRowLabel(Rect(screenWidth - 120, 13, 115, 20), Font::systemFont(13), detailColor());
    timeLabel->setTextAlignment(platform::TextAlignment::Right);
    lbBottomTitle = timeLabel;
    content->addSubview(timeLabel);

    makeReplayButton(*content, Rect(screenWidth - 25 - 20, 13, 45, 45), Rect(20, 20, 15, 15));

    notPushImageView = makeIconView(Rect(screenWidth - 25 - 15 - 10, 33, 15, 15), "msg_not_push");
    content->addSubview(notPushImageView);

    makeBadge(Rect(avatar.maxX() - kBadgeSide / 2, avatar.y() - kBadgeSide / 2, kBadgeSide, kBadgeSide));
    bageNumber->setCornerRadius(factory.badgeWidthHeight / 2);
    content->addSubview(bageNumber);
}

void QV_ZP_QVCell::layoutSubviews() {
    QV_ZPRowCell::layoutSubviews();
    // The vertical line follows the avatar, the name follows the line.
    const Rect content = contentView()->frame();
    const Rect avatar = headImageView->frame();
    // The vertical line is on the cell and so needs the content's x added; the name is inside the
    // content and does not. With the content at 0, the avatar ending at 60, a gap of 12 and a line
    // of 0.5, the line is at 72 and the name at 84.5, which gets 375 - 114 - 60 = 201 on a screen
    // 375 wide.
    verticalLine->setFrame(
        Rect(content.x() + avatar.maxX() + kVerticalLineGap, 0, kLineWidth, bounds().height()));
    lbTitle->setFrame(Rect(avatar.maxX() + kVerticalLineGap + kLineWidth + kVerticalLineGap, 0,
                           platform::Screen::width() - kQVTitleWidthReserve - avatar.maxX(), content.height()));
    placeBadge();
}

void QV_ZP_QVCell::placeBadge() {
    const Rect avatar = headImageView->frame();
    // Half the side each way puts the badge's centre on the avatar's top-right corner: a side of
    // 20 with the corner at (60, 10) gives an origin of (50, 0). The whole frame is set, so each
    // layout brings the size back to kBadgeSide.
    bageNumber->setFrame(Rect(avatar.maxX() - kBadgeSide / 2, avatar.y() - kBadgeSide / 2, kBadgeSide, kBadgeSide));
}

std::vector<std::string> QV_ZP_QVCell::previewMarks() const {
    return {localized("ZP_Draft"), searchContent, localized("ZP_Someone@Me")};
}

void QV_ZP_QVCell::setPositionTitle(const std::string& text) {
    QV_ZPRowCell::setPositionTitle(text);
    // The ordinary role counts as no tag. The test compares displayed text, so the caller must
    // pass the string of the same localization key.
    const bool shown = !text.empty() && text != localized("ZPGroup_RoleNormal");
    if (shown) positionLabel->setText(text);
    positionLabel->setHidden(!shown);
}

void QV_ZP_QVCell::setIsSmall(bool on) {
    QV_ZPRowCell::setIsSmall(on);
    // Both states set the frame, so a reused cell returns to the full size. This comes first
    // because the positions below are taken from the avatar's new right edge.
    headImageView->setFrame(on ? smallAvatarFrame() : avatarFrame());
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImageView, UIFactory::sharedUIFactory().headViewCornerRadius);
    const double screenWidth = platform::Screen::width();
    const double right = headImageView->frame().maxX();
    lbTitle->setFrame(on ? Rect(right + 23, 19, screenWidth - 100 - right - 14, 34)
                         : Rect(right + 12, 14, screenWidth - 100 - right - 12, 24));
    lineView->setFrame(Rect(right + 14, on ? 53.5 : 63.5, screenWidth, kLineWidth));
}

void QV_ZP_QVCell::setLineDisplayOrHidden(const platform::IndexPath& indexPath) {
    // Each row has its own bottom line, which also separates it from the next, so only row 0 needs
    // one on top. Both outcomes are set because a reused cell may come from another row.
    topLine->setHidden(indexPath.row != 0);
}
