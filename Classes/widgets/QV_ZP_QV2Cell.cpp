/*
 * Lays out one conversation row as a card and updates it as the cell is reused. buildViews()
 * creates the views, with starting frames derived from the avatar and the card; the setters then
 * change those views, so they come after it. layoutSubviews() places the name, the mute icon and
 * the badge from the avatar's current frame, which is how a compact avatar carries through. The
 * card's colour depends on two states, pinned and highlighted, which setIsStick() and
 * setHighlighted() settle between them.
 */
#include "QV_ZP_QV2Cell.h"

#include "QV_SkinManage.h"
#include "Screen.h"
#include "TextLayout.h"
#include "UIFactory.h"
#include "UIView+QV_HeaderRadius.h"

#include <algorithm>

using platform::Color;
using platform::Font;
using platform::Rect;

namespace {

// What the name leaves at the right of the card: the time's 115 and its
// margins, the icons after the name.
constexpr double kQV2TitleRightReserve = 12 + 115 + 25 + 8;
constexpr double kQV2TitleGap = 8;
constexpr double kQV2TagGap = 2;
constexpr double kQV2MuteGap = 5;

// A cell refilled with what it shows is not drawn again: its colours are
// set only when they change.
void qv2SetBackground(platform::View& view, const Color& color) {
    if (view.backgroundColor() != color) view.setBackgroundColor(color);
}

void qv2SetBorder(platform::View& view, const Color& color) {
    if (!(view.borderColor() == color)) view.setBorderColor(color);
}

} // namespace

std::shared_ptr<QV_ZP_QV2Cell> QV_ZP_QV2Cell::initWithStyle(platform::TableViewCellStyle style,
                                                           const std::string& reuseIdentifier) {
    return makeBuilt<QV_ZP_QV2Cell>(style, reuseIdentifier);
}

QV_ZP_QV2Cell::QV_ZP_QV2Cell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : QV_ZPRowCell(style, std::move(reuseIdentifier)) {}

QV_ZP_QV2Cell::~QV_ZP_QV2Cell() = default;

void QV_ZP_QV2Cell::buildViews() {
    const UIFactory& factory = UIFactory::sharedUIFactory();
    const double screenWidth = platform::Screen::width();
    const double card = screenWidth - 2 * factory.globelEdgeInset;
    const auto& content = contentView();

    bgView = std::make_shared<platform::View>(Rect(factory.globelEdgeInset, kCardTop, card, kCardHeight));
    bgView->setBackgroundColor(Color::whiteColor());
    bgView->setBorderWidth(factory.cardBorderWithd);
    bgView->setBorderColor(factory.cardBorderColor);
    bgView->setCornerRadius(kCardCornerRadius);
    content->addSubview(bgView);

    lineView = std::make_shared<platform::View>(Rect(80, 63.5, screenWidth, 0.5));
    lineView->setBackgroundColor(Color::white(kLineGrey));
    content->addSubview(lineView);

    const Rect avatar = avatarFrame();
    headImageView = std::make_shared<QV_ZPImageView>(avatar);
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImageView, factory.headViewCornerRadius);
    bgView->addSubview(headImageView);

    const double half = avatar.height() / 2;
    // The name has no width until layoutSubviews() measures its text, so the tag and the mute icon
    // placed from its right edge below have only provisional positions.
    lbTitle = makeRowLabel(Rect(avatar.maxX() + kQV2TitleGap, avatar.y(), 0, half),
                           Font::named("PingFangSC-Semibold", 15), titleColor());
    // The conversation's name and its last message keep to their one line.
    lbTitle->setCutsByDesign(true);
    bgView->addSubview(lbTitle);

    positionLabel = std::make_shared<platform::Label>(Rect(lbTitle->frame().maxX() + kQV2TagGap, 20, 20, 20));
    positionLabel->setFont(Font::systemFont(11));
    positionLabel->setTextColor(Color::whiteColor());
    positionLabel->setBackgroundColor(tagColor());
    positionLabel->setCornerRadius(5);
    positionLabel->setClipsToBounds(true);
    positionLabel->setTextAlignment(platform::TextAlignment::Center);
    positionLabel->setHidden(true);
    bgView->addSubview(positionLabel);

    lbSubTitle = makeRowLabel(Rect(avatar.maxX() + kQV2TitleGap, avatar.y() + half, card - 110, half),
                              Font::systemFont(13), titleColor());
    lbSubTitle->setCutsByDesign(true);
    bgView->addSubview(lbSubTitle);

    timeLabel = makeRowLabel(Rect(card - 127, 20, 115, 20), Font::systemFont(11), timeColor());
    timeLabel->setTextAlignment(platform::TextAlignment::Right);
    // Both fields point to one label, so text set through either name appears in the same place.
    lbBottomTitle = timeLabel;
    bgView->addSubview(timeLabel);

    makeReplayButton(*bgView, Rect(card - 35, 47, 35, 45), Rect(0, 0, 23, 23));

    const Rect preview = lbSubTitle->frame();
    stickView = std::make_shared<QV_ZPImageView>(
        Rect(timeLabel->frame().maxX() - kIconSide, preview.midY() - kIconSide / 2, kIconSide, kIconSide));
    stickView->setHidden(true);
    stickImgV = std::make_shared<platform::ImageView>(stickView->bounds());
    stickImgV->setImage(QV_SkinManage::imageNamed("msg_stick_icon"));
    stickView->addSubview(stickImgV);
    bgView->addSubview(stickView);

    const Rect title = lbTitle->frame();
    notPushImageView = makeIconView(
        Rect(title.maxX() + kQV2MuteGap, title.midY() - kIconSide / 2, kIconSide, kIconSide), "msg_not_push");
    bgView->addSubview(notPushImageView);

    const double b = factory.badgeWidthHeight;
    // With a badge of 18 the frame starts at x 57 - 18 + 3 = 42 and y 20 - 3 = 17. placeBadge()
    // computes the matching centre, 51 and 26, so the two formulas must change together.
    makeBadge(Rect(avatar.maxX() - b + kBadgeOverhang, avatar.y() - kBadgeOverhang, b, b));
    bgView->addSubview(bageNumber);
}

double QV_ZP_QV2Cell::titleMaxWidth(double card, const Rect& avatar) {
    // The reserve adds up to 160: a card 355 wide with the avatar ending at 57 leaves the name
    // 138. A card too narrow for the reserve gives 0 instead of a negative width.
    return std::max(0.0, card - avatar.maxX() - kQV2TitleRightReserve);
}

void QV_ZP_QV2Cell::layoutSubviews() {
    QV_ZPRowCell::layoutSubviews();
    // The name hugs its text, right of the avatar; the mute icon follows it.
    const Rect avatar = headImageView->frame();
    // The width is the smaller of the text's own and the limit, so the icon sits right after a
    // short name and a long one stops before the time. A text 80 wide spans 65 to 145 and puts the
    // icon at 150.
    const double width = std::min(lbTitle->sizeThatFits({0, 0}).width, titleMaxWidth(bgView->bounds().width(), avatar));
    lbTitle->setFrame(Rect(avatar.maxX() + kQV2TitleGap, avatar.y(), width, avatar.height() / 2));
    const Rect title = lbTitle->frame();
    notPushImageView->setFrame(
        Rect(title.maxX() + kQV2MuteGap, title.midY() - kIconSide / 2, kIconSide, kIconSide));
    placeBadge();
}

void QV_ZP_QV2Cell::placeBadge() {
    // Its centre on the avatar's corner, moved in by the overhang; its size
    // is the badge's own.
    const Rect avatar = headImageView->frame();
    const double half = UIFactory::sharedUIFactory().badgeWidthHeight / 2;
    bageNumber->setCenter({avatar.maxX() - half + kBadgeOverhang, avatar.y() + half - kBadgeOverhang});
}

void QV_ZP_QV2Cell::setIsStick(bool pinned) {
    isStick_ = pinned;
    stickView->setHidden(!pinned);
    // While the row is highlighted the card keeps that colour; setHighlighted(false) then takes
    // the resting colour from the new isStick_.
    if (!isHighlighted()) qv2SetBackground(*bgView, restingCardColor());
}

void QV_ZP_QV2Cell::setPositionTitle(const std::string& text) {
    QV_ZPRowCell::setPositionTitle(text);
    if (text.empty()) {
        positionLabel->setHidden(true);
        return;
    }
    positionLabel->setText(text);
    // Measures the name's text instead of reading the label's width, which is 0 before the first
    // layout, so the name must be set before the tag. For a name 80 wide and a tag text of 30, the
    // tag starts at 65 + 80 + 2 = 147 and is 34 wide; a tag text of 200 is held to 154.
    const double titleWidth = platform::TextLayout::measure(title(), lbTitle->font(), 0, 1).width;
    const platform::Size tag = platform::TextLayout::measure(text, positionLabel->font(), 0, 1);
    positionLabel->setFrame(Rect(lbTitle->frame().x() + titleWidth + kQV2TagGap, positionLabel->frame().y(),
                                 std::min(tag.width, kTagMaxTextWidth) + kTagPadding, tag.height));
    // Centring comes after the frame because the height has only just come from the text; the y
    // passed above is a placeholder.
    positionLabel->setCenter({positionLabel->center().x, kTagCenterY});
    positionLabel->setHidden(false);
}

void QV_ZP_QV2Cell::setIsNotPush(bool muted) {
    QV_ZPRowCell::setIsNotPush(muted);
    // Both outcomes set the colours, so a reused cell that was muted gets its normal badge back.
    qv2SetBorder(*bageNumber, muted ? mutedBadgeBorder() : Color::whiteColor());
    qv2SetBackground(*bageNumber, muted ? mutedBadgeColor() : UIFactory::sharedUIFactory().badgeBgColor);
}

void QV_ZP_QV2Cell::setIsSmall(bool on) {
    QV_ZPRowCell::setIsSmall(on);
    if (!on) return;
    headImageView->setFrame(smallAvatarFrame());
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImageView, UIFactory::sharedUIFactory().headViewCornerRadius);
    const double screenWidth = platform::Screen::width();
    const double left = headImageView->frame().maxX() + 14;
    lbTitle->setFrame(Rect(left, 10, screenWidth - 100 - left, 34));
    lineView->setFrame(Rect(left, 53.5, screenWidth, 0.5));
}

void QV_ZP_QV2Cell::setHighlighted(bool highlighted, bool animated) {
    QV_ZPRowCell::setHighlighted(highlighted, animated);
    // bgView is null until buildViews() has run, and a highlight call before that must not touch
    // it.
    if (bgView) qv2SetBackground(*bgView, highlighted ? highlightedCard() : restingCardColor());
}
