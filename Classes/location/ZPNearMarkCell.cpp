/*
 * Makes a row's parts once in the constructor, fills the two texts through the refresh calls and
 * places everything from the current width at each layout. The selected state shows only as the
 * check mark, since the cell's own selection style is off.
 */
#include "ZPNearMarkCell.h"

#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "MapComponents.h"
#include "QV_SkinManage.h"
#include "ZPMyTools.h"
#include "ZPPlaceMarkModel.h"

#include <algorithm>

using platform::Rect;

ZPNearMarkCell::ZPNearMarkCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    markImgView = std::make_shared<platform::ImageView>();
    markImgView->setImage(QV_SkinManage::imageNamed(kMarkImage));
    contentView()->addSubview(markImgView);
    markName = std::make_shared<platform::Label>();
    markName->setFont(platform::Font::boldSystemFont(15));
    contentView()->addSubview(markName);
    markPlace = std::make_shared<platform::Label>();
    markPlace->setFont(platform::Font::systemFont(14));
    contentView()->addSubview(markPlace);
    selFlag = std::make_shared<platform::ImageView>();
    selFlag->setImage(QV_SkinManage::imageNamed(kSelectedImage));
    selFlag->setHidden(true);
    contentView()->addSubview(selFlag);
}

ZPNearMarkCell::~ZPNearMarkCell() = default;

void ZPNearMarkCell::refreshWithModel(const ZPPlaceMarkModel& model) {
    markName->setText(model.placeName);
    markPlace->setText(model.address);
}

void ZPNearMarkCell::refreshWith(const platform::MapItem& item) {
    // A missing name or street clears its label, so a reused row can't keep the text of the place
    // it showed before.
    markName->setText(item.name.value_or(""));
    markPlace->setText(item.placemark.name.value_or(""));
}

void ZPNearMarkCell::setSelected(bool selected, bool animated) {
    platform::TableViewCell::setSelected(selected, animated);
    if (selFlag) selFlag->setHidden(!selected);
}

void ZPNearMarkCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double width = bounds().width();
    // Centred in the 50-point row: 18 points high from y 16 to 34, with the middle at 25.
    markImgView->setFrame(Rect(10, 25 - 9, 15, 18));
    // The 65 points are 35 to the left of the text and 30 for the check mark: at width 320 the
    // label is 255 wide and ends at 290, where the mark begins. The lower bound keeps a very
    // narrow row from giving a negative width.
    markName->setFrame(Rect(35, 10, std::max(0.0, width - 65), 15));
    markPlace->setFrame(Rect(35, 30, std::max(0.0, width - 65), 12));
    selFlag->setFrame(Rect(width - 30, 10, 30, 30));
    // Made at the first layout and only moved after that, so repeated layouts don't pile up lines.
    if (!bottomLine_) {
        bottomLine_ = ZPMyTools::bottomLineWithFrame(Rect(8, 49.5, width - 16, 0.5));
        contentView()->addSubview(bottomLine_);
    }
    bottomLine_->setFrame(Rect(8, 49.5, std::max(0.0, width - 16), 0.5));
}
