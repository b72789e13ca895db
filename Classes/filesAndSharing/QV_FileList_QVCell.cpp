/*
 * Builds a file row once in the constructor, with zero-size labels, and gives the views their real
 * places in layoutSubviews from the content view's current size. Whoever fills the row sets only
 * the image and texts.
 */
#include "QV_FileList_QVCell.h"

#include "Font.h"
#include "ImageView.h"
#include "Label.h"

#include <algorithm>

namespace {

constexpr double kFileListIconSide = 40;
constexpr double kFileListInset = 12;

} // namespace

QV_FileList_QVCell::QV_FileList_QVCell() : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseId) {
    auto& content = contentView();
    headImage = std::make_shared<platform::ImageView>(platform::Rect(0, 0, kFileListIconSide, kFileListIconSide));
    headImage->setContentMode(platform::ImageContentMode::AspectFit);
    content->addSubview(headImage);
    title = std::make_shared<platform::Label>(platform::Rect());
    title->setFont(platform::Font::systemFont(16));
    title->setTextColor(platform::Color::blackColor());
    content->addSubview(title);
    subtitle = std::make_shared<platform::Label>(platform::Rect());
    subtitle->setFont(platform::Font::systemFont(13));
    subtitle->setTextColor(platform::Color::grayColor());
    content->addSubview(subtitle);
}

QV_FileList_QVCell::~QV_FileList_QVCell() = default;

// The base class lays out first, because the content view's bounds are read right after. With
// bounds of 320 by 60 the icon sits at y 10, the texts start at x 64 and are 244 wide, the title
// spans y 9 to 31 and the subtitle 33 to 51.
void QV_FileList_QVCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const platform::Rect bounds = contentView()->bounds();
    headImage->setFrame(platform::Rect(kFileListInset, (bounds.height() - kFileListIconSide) / 2, kFileListIconSide,
                                       kFileListIconSide));
    const double left = kFileListInset * 2 + kFileListIconSide;
    // A row narrower than 76 would give a negative width, so it stops at 0.
    const double width = std::max(0.0, bounds.width() - left - kFileListInset);
    title->setFrame(platform::Rect(left, bounds.height() / 2 - 21, width, 22));
    subtitle->setFrame(platform::Rect(left, bounds.height() / 2 + 3, width, 18));
}
