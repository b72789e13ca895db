#include "QV_AddFriend_QVCell.h"

#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"

#include <algorithm>

using platform::Rect;

namespace {

const platform::Color kAddFriendCellTitleColor = platform::Color::fromRgb(0x333333);
const platform::Color kAddFriendCellDetailColor = platform::Color::fromRgb(0x969696);

} // namespace

std::shared_ptr<QV_AddFriend_QVCell> QV_AddFriend_QVCell::initWithStyle(platform::TableViewCellStyle style,
                                                                       const std::string& reuseIdentifier) {
    return std::make_shared<QV_AddFriend_QVCell>(style, reuseIdentifier);
}

QV_AddFriend_QVCell::QV_AddFriend_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : QV_CardStyle_QVCell(style, std::move(reuseIdentifier)) {
    iconImageView = std::make_shared<platform::ImageView>();
    iconImageView->setContentMode(platform::ImageContentMode::AspectFit);
    bgView->addSubview(iconImageView);

    titleLabel = std::make_shared<platform::Label>();
    titleLabel->setFont(platform::Font::named(kFontName, 15));
    titleLabel->setTextColor(kAddFriendCellTitleColor);
    bgView->addSubview(titleLabel);

    contentLabel = std::make_shared<platform::Label>();
    contentLabel->setFont(platform::Font::named(kFontName, 14));
    contentLabel->setTextColor(kAddFriendCellDetailColor);
    contentLabel->setTextAlignment(platform::TextAlignment::Right);
    bgView->addSubview(contentLabel);

    accessoryImageView = std::make_shared<platform::ImageView>();
    accessoryImageView->setImage(QV_SkinManage::imageNamed(kArrowImage));
    bgView->addSubview(accessoryImageView);

    // The border lies over the pieces (a new round type puts a new one on
    // top as well).
    bgView->bringSubviewToFront(lineBgView);
    setType(type_);
}

QV_AddFriend_QVCell::~QV_AddFriend_QVCell() = default;

void QV_AddFriend_QVCell::setType(uint64_t type) {
    type_ = type;
    const bool titled = type == kTitleAndDetail || type == kTitleDetailAndArrow;
    iconImageView->setHidden(titled);
    accessoryImageView->setHidden(type == kTitleAndDetail);
    setNeedsLayout();
}

void QV_AddFriend_QVCell::layoutSubviews() {
    QV_CardStyle_QVCell::layoutSubviews();
    const Rect card = bgView->bounds();
    const double h = card.height();
    double left = kInset;
    if (!iconImageView->isHidden()) {
        iconImageView->setFrame(Rect(left, (h - kIconSide) / 2, kIconSide, kIconSide));
        left += kIconSide + kGap;
    }
    double right = card.width() - kInset;
    if (!accessoryImageView->isHidden()) {
        accessoryImageView->setFrame(Rect(right - kArrowWidth, (h - kArrowHeight) / 2, kArrowWidth, kArrowHeight));
        right -= kArrowWidth + kGap;
    }
    const double room = std::max(0.0, right - left);
    const double titleWidth = std::min(room, titleLabel->sizeThatFits(platform::Size(room, h)).width);
    titleLabel->setFrame(Rect(left, 0, titleWidth, h));
    const double detailLeft = left + titleWidth + kGap;
    contentLabel->setFrame(Rect(detailLeft, 0, std::max(0.0, right - detailLeft), h));
}
