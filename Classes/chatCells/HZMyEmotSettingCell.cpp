/*
 * Lays out a row with a pack's cover, name, remove button and bottom line, and passes taps on the
 * button to a delegate. setDataDic fills the row and keeps the record, and removeBtnClick hands
 * that kept record on, so the listener learns which pack is meant without a row index. The cell
 * itself deletes nothing and stays as it is after a tap.
 */
#include "HZMyEmotSettingCell.h"

#include "Button.h"
#include "HZStickerCells.h"
#include "HZStickerPicture.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "UIImageView+ZIDadaCache.h"
#include "ZIDadaOperationDelegate.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Sizes in points. In a row of 50 the 36-point icon has 7 points above and below it, and the
// 28-point button has 11.
constexpr double kHZMyEmotSettingCellInset = 15;
constexpr double kHZMyEmotSettingCellIcon = 36;
constexpr double kHZMyEmotSettingCellButtonWidth = 60;
constexpr double kHZMyEmotSettingCellButtonHeight = 28;

} // namespace

HZMyEmotSettingCell::HZMyEmotSettingCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kIdentifier) {
    setBackgroundColor(platform::Color::whiteColor());
    iconImageView = std::make_shared<platform::ImageView>();
    iconImageView->setContentMode(platform::ImageContentMode::AspectFit);
    titleL = std::make_shared<platform::Label>();
    titleL->setFont(platform::Font::systemFont(16));
    titleL->setTextColor(ZPHouseStyle::kTitleText);
    const auto red = ZPHouseStyle::kHouseRed;
    RemoveBtn = hzStickerBorderedButton(localized(kRemoveKey), red);
    line_ = std::make_shared<platform::View>();
    line_->setBackgroundColor(ZPHouseStyle::kRowLine);
    for (const auto& part :
         std::initializer_list<std::shared_ptr<platform::View>>{iconImageView, titleL, RemoveBtn, line_})
        contentView()->addSubview(part);
    // The cell owns the button, which owns this closure, so a bare pointer avoids a cycle; a
    // shared pointer to the cell could not be had inside the constructor anyway.
    RemoveBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control& sender) {
        removeBtnClick(static_cast<platform::Button&>(sender));
    });
}

std::shared_ptr<HZMyEmotSettingCell> HZMyEmotSettingCell::cellWithTableView(platform::TableView& tableView,
                                                                            const platform::IndexPath&) {
    return hzStickerTableCell<HZMyEmotSettingCell>(tableView);
}

void HZMyEmotSettingCell::setDataDic(const nlohmann::json& dataDic) {
    // Kept for removeBtnClick: after reuse the button must report the pack now shown, so the
    // record has to change together with the cover and name.
    dataDic_ = dataDic;
    UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(
        iconImageView, ZPTextOrEmpty(ZPEntry(dataDic, "emoPackFileUrl")), HBImageLayoutNormal,
        QV_SkinManage::imageNamed(HZStickerPicture::kPlaceholderImage));
    titleL->setText(ZPTextOrEmpty(ZPEntry(dataDic, "emoPackName")));
}

void HZMyEmotSettingCell::removeBtnClick(platform::Button& sender) {
    // The delegate is held weakly, so a tap after the listener has gone does nothing.
    if (auto listener = delegate.lock()) listener->MyEmotSettingCellDidClickRemoveBtnDataDic(sender, dataDic_);
}

void HZMyEmotSettingCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    // The title takes what the icon and button leave. At a width of 375 it starts at 15 * 2 + 36 =
    // 66, the button starts at 375 - 15 - 60 = 300, and the title is 300 - 15 - 66 = 219 wide.
    const double textX = kHZMyEmotSettingCellInset * 2 + kHZMyEmotSettingCellIcon;
    const double buttonX = width - kHZMyEmotSettingCellInset - kHZMyEmotSettingCellButtonWidth;
    iconImageView->setFrame({kHZMyEmotSettingCellInset, (height - kHZMyEmotSettingCellIcon) / 2,
                             kHZMyEmotSettingCellIcon, kHZMyEmotSettingCellIcon});
    // In a very narrow row the difference turns negative, so the title shrinks to zero width.
    titleL->setFrame({textX, 0, std::max(0.0, buttonX - kHZMyEmotSettingCellInset - textX), height});
    RemoveBtn->setFrame({buttonX, (height - kHZMyEmotSettingCellButtonHeight) / 2, kHZMyEmotSettingCellButtonWidth,
                         kHZMyEmotSettingCellButtonHeight});
    // The line starts at the left inset but runs to the right edge, half a point high inside the
    // row's bottom.
    line_->setFrame({kHZMyEmotSettingCellInset, height - 0.5, std::max(0.0, width - kHZMyEmotSettingCellInset), 0.5});
}
