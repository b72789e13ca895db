/*
 * Builds the row's views once in the constructor, then places them in layoutSubviews from whatever
 * the row holds at that moment. The amount column has a fixed width and sets how much room the
 * texts to its left may take, while the measured best-luck text decides where the crown goes. The
 * frames depend on the name, the reply's hidden flag and headImageWidthCon, so a change to one of
 * these needs another layout pass before it shows correctly. The best-luck mark starts hidden and
 * changes only its visibility, not its frame.
 */
#include "QV_ZPRPacketList_QVCell.h"

#include "Color.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "UIView+QV_HeaderRadius.h"
#include "View.h"
#include "ZPHouseStyle.h"
#include "ZPWalletStyle.h"

#include <algorithm>

namespace {

constexpr double kRPacketCellSide = 15;
constexpr double kRPacketCellGap = 10;
constexpr double kRPacketCellMoneyWidth = 120;
constexpr double kRPacketCellCrownWidth = 16;
constexpr double kRPacketCellCrownHeight = 14;
// The name takes at most this share of the room left of the amount; the
// reply text follows it.
constexpr double kRPacketCellNameShare = 0.6;

const platform::Color kRPacketCellDark = ZPHouseStyle::kBodyText;
const platform::Color kRPacketCellGrey = ZPWalletStyle::kWalletHintText;
const platform::Color kRPacketCellGold = platform::Color::rgba(245 / 255.0, 166 / 255.0, 35 / 255.0);

// Touches are off so that a tap on the text goes to the row. The parent keeps the label as a
// subview, and the returned pointer lets the cell fill it later.
std::shared_ptr<platform::Label> rpacketCellLabel(platform::View& parent, double size, platform::Color color) {
    auto label = std::make_shared<platform::Label>();
    label->setFont(platform::Font::systemFont(size));
    label->setTextColor(color);
    label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    label->setUserInteractionEnabled(false);
    parent.addSubview(label);
    return label;
}

} // namespace

QV_ZPRPacketList_QVCell::QV_ZPRPacketList_QVCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
    setShowsSeparator(false);
    auto& content = *contentView();
    headerImage = std::make_shared<platform::ImageView>();
    headerImage->setUserInteractionEnabled(false);
    content.addSubview(headerImage);
    nameLabel = rpacketCellLabel(content, 15, kRPacketCellDark);
    contentLab = rpacketCellLabel(content, 12, kRPacketCellGrey);
    timeLabel = rpacketCellLabel(content, 12, kRPacketCellGrey);
    moneyLabel = rpacketCellLabel(content, 15, kRPacketCellDark);
    moneyLabel->setTextAlignment(platform::TextAlignment::Right);
    kingImgV = std::make_shared<platform::ImageView>();
    kingImgV->setImage(QV_SkinManage::imageNamed(kCrownImage));
    kingImgV->setUserInteractionEnabled(false);
    content.addSubview(kingImgV);
    bestLab = rpacketCellLabel(content, 12, kRPacketCellGold);
    bestLab->setText(localized("ZP_RedPacketBestLuck"));
    bestLab->setTextAlignment(platform::TextAlignment::Right);
    buttomLine = std::make_shared<platform::View>();
    buttomLine->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.08));
    buttomLine->setUserInteractionEnabled(false);
    content.addSubview(buttomLine);
    // Has to come after kingImgV and bestLab are made, since it uses both without a null check.
    setBestLuckShown(false);
}

QV_ZPRPacketList_QVCell::~QV_ZPRPacketList_QVCell() = default;

void QV_ZPRPacketList_QVCell::setBestLuckShown(bool shown) {
    kingImgV->setHidden(!shown);
    bestLab->setHidden(!shown);
}

// Both views are public, so hiding just one of them by hand already counts as not shown.
bool QV_ZPRPacketList_QVCell::isBestLuckShown() const { return !kingImgV->isHidden() && !bestLab->isHidden(); }

void QV_ZPRPacketList_QVCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double width = bounds().width();
    // A negative width is treated as 0, which also hides the image.
    const double avatar = std::max(0.0, headImageWidthCon);
    headerImage->setHidden(avatar <= 0);
    // Only the width follows headImageWidthCon. The height stays 40, centred in the 60-point row
    // at y = 10.
    headerImage->setFrame(platform::Rect(kRPacketCellSide, (kRowHeight - kAvatarSide) / 2, avatar, kAvatarSide));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headerImage, 0);

    // With the 40-point avatar the texts start at 15 + 40 + 10 = 65. Collapsed, the gap goes as
    // well and they start at 15.
    const double left = kRPacketCellSide + (avatar > 0 ? avatar + kRPacketCellGap : 0);
    const double moneyLeft = width - kRPacketCellSide - kRPacketCellMoneyWidth;
    // In a row 375 wide with the avatar shown, moneyLeft is 240 and room is 240 - 10 - 65 = 165,
    // so beside a visible reply the name gets at most 99. A very narrow row ends at 0, not at a
    // negative width.
    const double room = std::max(0.0, moneyLeft - kRPacketCellGap - left);
    const double nameWidth =
        std::min(room * (contentLab->isHidden() ? 1.0 : kRPacketCellNameShare),
                 nameLabel->sizeThatFits(platform::Size(room, 20)).width);
    nameLabel->setFrame(platform::Rect(left, 10, nameWidth, 20));
    // The reply takes what the name leaves over. An empty name drops the 6-point gap too, so the
    // reply starts at the left edge of the texts.
    const double replyLeft = left + nameWidth + (nameWidth > 0 ? 6 : 0);
    contentLab->setFrame(platform::Rect(replyLeft, 12, std::max(0.0, moneyLeft - kRPacketCellGap - replyLeft), 17));
    timeLabel->setFrame(platform::Rect(left, 34, room, 16));

    moneyLabel->setFrame(platform::Rect(moneyLeft, 10, kRPacketCellMoneyWidth, 20));
    const double bestWidth = bestLab->sizeThatFits(platform::Size(kRPacketCellMoneyWidth, 16)).width;
    const double right = width - kRPacketCellSide;
    // Sized to its text so that the crown can sit 4 points before it. For a text 48 wide in a
    // 375-point row, the label starts at 312 and the crown at 292.
    bestLab->setFrame(platform::Rect(right - bestWidth, 34, bestWidth, 16));
    kingImgV->setFrame(platform::Rect(right - bestWidth - 4 - kRPacketCellCrownWidth, 35, kRPacketCellCrownWidth,
                                      kRPacketCellCrownHeight));
    buttomLine->setFrame(platform::Rect(left, kRowHeight - 0.5, width - left, 0.5));
}
