/*
 * Builds, fills and lays out one row of the sticker store. The constructor creates all the views
 * once, setDataDic fills them from a pack record and keeps that record, and a tap on the add
 * button hands the kept record to the delegate. The add button and the "added" mark share one
 * frame, and the record's status decides which of them is visible.
 */
#include "HZAddEmoticonCell.h"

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

constexpr double kHZAddEmoticonCellInset = 15;
constexpr double kHZAddEmoticonCellIcon = 60;
constexpr double kHZAddEmoticonCellButtonWidth = 60;
constexpr double kHZAddEmoticonCellButtonHeight = 28;

} // namespace

HZAddEmoticonCell::HZAddEmoticonCell() : platform::TableViewCell(platform::TableViewCellStyle::Default, kIdentifier) {
    setBackgroundColor(platform::Color::whiteColor());
    iconImageV = std::make_shared<platform::ImageView>();
    iconImageV->setContentMode(platform::ImageContentMode::AspectFit);
    contentL = std::make_shared<platform::Label>();
    contentL->setFont(platform::Font::systemFont(16));
    contentL->setTextColor(ZPHouseStyle::kTitleText);
    desLabel = std::make_shared<platform::Label>();
    desLabel->setFont(platform::Font::systemFont(13));
    desLabel->setTextColor(platform::Color::fromRgb(0x999999));
    addBtn = hzStickerBorderedButton(localized(kAddKey), ZPHouseStyle::kHouseRed);
    aleadyAddBtn = hzStickerBorderedButton(localized(kAddedKey), platform::Color::fromRgb(0xCCCCCC));
    // A new row starts with the add button showing, so it has a definite state even before a
    // record with a known status arrives.
    aleadyAddBtn->setHidden(true);
    line_ = std::make_shared<platform::View>();
    line_->setBackgroundColor(ZPHouseStyle::kRowLine);
    for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{iconImageV, contentL, desLabel,
                                                                                    addBtn, aleadyAddBtn, line_})
        contentView()->addSubview(part);
    // The handler holds a plain pointer because the cell owns the button; a shared pointer to the
    // cell would form a cycle and keep both alive. The handler must therefore not be run after the
    // cell is gone.
    addBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control& sender) {
        addBtnClick(static_cast<platform::Button&>(sender));
    });
}

std::shared_ptr<HZAddEmoticonCell> HZAddEmoticonCell::cellWithTableView(platform::TableView& tableView,
                                                                        const platform::IndexPath&) {
    return hzStickerTableCell<HZAddEmoticonCell>(tableView);
}

void HZAddEmoticonCell::setDataDic(const nlohmann::json& dataDic) {
    dataDic_ = dataDic;
    UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(
        iconImageV, ZPTextOrEmpty(ZPEntry(dataDic, "emoPackFileUrl")), HBImageLayoutNormal,
        QV_SkinManage::imageNamed(HZStickerPicture::kPlaceholderImage));
    contentL->setText(ZPTextOrEmpty(ZPEntry(dataDic, "emoPackName")));
    desLabel->setText(ZPTextOrEmpty(ZPEntry(dataDic, "emoPackProfile")));
    // The status is compared as text, and each known value sets both buttons, so a reused row
    // never shows the two on top of each other.
    const std::string status = ZPTextOrEmpty(ZPEntry(dataDic, "emoDownStatus"));
    if (status == "0") {
        addBtn->setHidden(false);
        aleadyAddBtn->setHidden(true);
    } else if (status == "1") {
        addBtn->setHidden(true);
        aleadyAddBtn->setHidden(false);
    }
}

void HZAddEmoticonCell::addBtnClick(platform::Button&) {
    // The delegate is held weakly, and without one the tap does nothing. The buttons are not
    // switched here; they change when a record with a new status is set or when the delegate does
    // it.
    if (auto listener = delegate.lock())
        listener->addEmoticonDidClickWithAddBtnAndAleadyBtnDataDic(*addBtn, *aleadyAddBtn, dataDic_);
}

void HZAddEmoticonCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    // The text fills what is left between icon and button. In a row 375 wide it starts at 90, the
    // button starts at 300, and the text gets 300 - 15 - 90 = 195; a very narrow row gives 0
    // instead of a negative width.
    const double textX = kHZAddEmoticonCellInset * 2 + kHZAddEmoticonCellIcon;
    const double buttonX = width - kHZAddEmoticonCellInset - kHZAddEmoticonCellButtonWidth;
    const double textWidth = std::max(0.0, buttonX - kHZAddEmoticonCellInset - textX);
    iconImageV->setFrame({kHZAddEmoticonCellInset, (height - kHZAddEmoticonCellIcon) / 2, kHZAddEmoticonCellIcon,
                          kHZAddEmoticonCellIcon});
    // Name and description sit on either side of the middle: in a row 80 high the name takes 16 to
    // 38 and the description 42 to 62.
    contentL->setFrame({textX, height / 2 - 24, textWidth, 22});
    desLabel->setFrame({textX, height / 2 + 2, textWidth, 20});
    const platform::Rect button(buttonX, (height - kHZAddEmoticonCellButtonHeight) / 2, kHZAddEmoticonCellButtonWidth,
                                kHZAddEmoticonCellButtonHeight);
    addBtn->setFrame(button);
    aleadyAddBtn->setFrame(button);
    // The line starts at the icon's left edge, runs to the right edge of the row and lies within
    // its last half point.
    line_->setFrame({kHZAddEmoticonCellInset, height - 0.5, std::max(0.0, width - kHZAddEmoticonCellInset), 0.5});
}
