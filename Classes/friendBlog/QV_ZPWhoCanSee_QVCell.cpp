/*
 * Builds a fixed-height row in which a transparent button takes the taps and the tick and both
 * labels, laid over it, let them through. The pick has no field of its own: it is the selected
 * state of contentBtn, and setPicked() changes that state and the tick's picture together. Both
 * tap handlers end by passing this cell and its `index` to the delegate, so `index` must match the
 * row before the cell can be tapped.
 */
#include "QV_ZPWhoCanSee_QVCell.h"

#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "QV_SkinManage.h"
#include "Screen.h"
#include "ZPFeedStyle.h"
#include "ZPHouseStyle.h"
#include "ZPLabel.h"

using platform::Color;
using platform::Rect;

QV_ZPWhoCanSee_QVCell::QV_ZPWhoCanSee_QVCell(const std::string& reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, reuseIdentifier) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    const double width = platform::Screen::width();
    setFrame(Rect(0, 0, width, kRowHeight));
    const auto& content = contentView();

    contentBtn = std::make_shared<platform::Button>(Rect(0, 0, width, kRowHeight));
    contentBtn->setBackgroundColor(Color::clearColor());
    contentBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { contentBtnAction(); });
    content->addSubview(contentBtn);

    selImageView = std::make_shared<platform::ImageView>(Rect(30, 20, 20, 20));
    // Without this the tick, which lies above contentBtn, could swallow a tap meant for the row.
    selImageView->setUserInteractionEnabled(false);
    content->addSubview(selImageView);

    title = std::make_shared<ZPLabel>(Rect(60, 6, width - 90, 20));
    title->setFont(platform::Font::systemFont(16));
    title->setTextColor(ZPHouseStyle::kBodyText);
    title->setBackgroundColor(Color::clearColor());
    title->setUserInteractionEnabled(false);
    content->addSubview(title);

    userNames = std::make_shared<ZPLabel>(Rect(60, 32, width - 90, 17));
    userNames->setFont(platform::Font::systemFont(15));
    userNames->setTextColor(ZPFeedStyle::kFeedDetailGrey);
    userNames->setBackgroundColor(Color::clearColor());
    userNames->setUserInteractionEnabled(false);
    content->addSubview(userNames);

    // Added after contentBtn, so it lies on top and a tap on it does not flip the pick.
    editBtn = std::make_shared<platform::Button>(Rect(width - 40, 20, 20, 20));
    editBtn->setBackgroundImage(QV_SkinManage::imageNamed(kEditImage));
    editBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { editBtnAction(); });
    content->addSubview(editBtn);
}

QV_ZPWhoCanSee_QVCell::~QV_ZPWhoCanSee_QVCell() = default;

// Does not tell the delegate, so a table can call it while filling a row.
void QV_ZPWhoCanSee_QVCell::setPicked(bool picked) {
    contentBtn->setSelected(picked);
    selImageView->setImage(QV_SkinManage::imageNamed(picked ? kSelectedImage : kUnselectedImage));
}

void QV_ZPWhoCanSee_QVCell::contentBtnAction() {
    setPicked(!contentBtn->isSelected());
    // Keeps the cell alive if the delegate drops it during the call; the cell must therefore be
    // owned by a shared_ptr.
    auto keep = shared_from_this();
    if (auto listener = delegate.lock()) listener->whoCanSeeCellSelectAction(*this, index);
}

void QV_ZPWhoCanSee_QVCell::editBtnAction() {
    auto keep = shared_from_this();
    if (auto listener = delegate.lock()) listener->whoCanSeeCellEditBtnAction(*this, index);
}
