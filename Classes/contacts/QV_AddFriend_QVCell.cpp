/*
 * Makes the row's views once in the constructor and afterwards only shows, hides, restyles and
 * places them, so a reused cell can change its type without new views. setType stores the type and
 * runs applyType, which settles visibility and text style and asks for a layout. layoutSubviews
 * then reads the same type and picks one of two arrangements: form rows have fixed slots, while
 * the other types are packed around the pieces visible at that moment.
 */
#include "QV_AddFriend_QVCell.h"

#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "TextField.h"
#include "ZPHouseStyle.h"

#include <algorithm>

using platform::Rect;

namespace {

const platform::Color kAddFriendCellTitleColor = platform::Color::fromRgb(0x333333);
const platform::Color kAddFriendCellDetailColor = platform::Color::fromRgb(0x969696);
// Rows 1 to 3.
const platform::Color kAddFriendFormTitleColor = ZPHouseStyle::kBodyText;
const platform::Color kAddFriendFormPlaceholderColor = platform::Color::fromRgb(0x8F9CBB);
constexpr double kAddFriendFormDetailSize = 12;
constexpr double kAddFriendCellDetailSize = 14;

// Asked by both applyType and layoutSubviews, so a row's text style and its arrangement cannot
// disagree.
bool addFriendCellIsFormRow(uint64_t type) {
    return type == QV_AddFriend_QVCell::kLinkRow || type == QV_AddFriend_QVCell::kTitleRow ||
           type == QV_AddFriend_QVCell::kSearchRow;
}

// An image view's own width and height, never stretched.
platform::Size addFriendCellImageSize(const platform::ImageView& view) {
    // A view without a picture counts as 0 by 0; a form row then keeps only the insets and gaps
    // around it.
    return view.image() ? view.image()->size() : platform::Size(0, 0);
}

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
    contentLabel->setFont(platform::Font::named(kFontName, kAddFriendCellDetailSize));
    contentLabel->setTextColor(kAddFriendCellDetailColor);
    contentLabel->setTextAlignment(platform::TextAlignment::Right);
    bgView->addSubview(contentLabel);

    accessoryImageView = std::make_shared<platform::ImageView>();
    accessoryImageView->setImage(QV_SkinManage::imageNamed(kArrowImage));
    bgView->addSubview(accessoryImageView);

    textField = std::make_shared<platform::TextField>();
    textField->setFont(platform::Font::named(kFontName, 15));
    textField->setPlaceholderColor(kAddFriendFormPlaceholderColor);
    textField->setBorderStyle(platform::TextBorderStyle::None);
    // The cell is not yet shared here; the destructor takes the hook away.
    textField->delegate().shouldReturn = [this](platform::TextField& field) {
        // Runs a copy, because the handler may replace or clear the hook while it runs, for
        // instance by having the cell filled anew, and that would destroy the function being
        // executed.
        if (onTextFieldReturnKeyPress) {
            auto callback = onTextFieldReturnKeyPress;
            callback(*this, field);
        }
        return true;
    };
    bgView->addSubview(textField);

    // The border lies over the pieces (a new round type puts a new one on
    // top as well).
    bgView->bringSubviewToFront(lineBgView);
    // type_ already holds its default here and setType ignores an equal type, so a new cell given
    // that type would otherwise never be styled.
    applyType();
}

// The hook captures a bare this, and the text field is shared, so another holder could keep it
// longer than the cell. textField must still be the field made in the constructor.
QV_AddFriend_QVCell::~QV_AddFriend_QVCell() { textField->delegate().shouldReturn = nullptr; }

void QV_AddFriend_QVCell::setType(uint64_t type) {
    if (type == type_) return;
    type_ = type;
    applyType();
}

void QV_AddFriend_QVCell::applyType() {
    // A type outside 1 to 5 leaves all three flags false: icon, title, detail and arrow all show,
    // with the larger detail text set to the right.
    const bool titled = type_ == kTitleAndDetail || type_ == kTitleDetailAndArrow;
    const bool form = addFriendCellIsFormRow(type_);
    const bool search = type_ == kSearchRow;
    iconImageView->setHidden(titled);
    accessoryImageView->setHidden(type_ == kTitleAndDetail || search);
    titleLabel->setHidden(search);
    contentLabel->setHidden(search || type_ == kTitleRow);
    textField->setHidden(!search);
    titleLabel->setTextColor(form ? kAddFriendFormTitleColor : kAddFriendCellTitleColor);
    contentLabel->setFont(platform::Font::named(kFontName, form ? kAddFriendFormDetailSize : kAddFriendCellDetailSize));
    contentLabel->setTextColor(kAddFriendCellDetailColor);
    contentLabel->setTextAlignment(form ? platform::TextAlignment::Left : platform::TextAlignment::Right);
    setNeedsLayout();
}

// Places all the pieces whether hidden or not, so the icon's and the arrow's room stays reserved
// on a search row too.
void QV_AddFriend_QVCell::layoutFormRow(const Rect& card) {
    const double h = card.height();
    platform::Size icon = addFriendCellImageSize(*iconImageView);
    // A larger picture is shown at the icon size, its shape kept.
    if (icon.width > kIconSide || icon.height > kIconSide) {
        // The longer side decides: a 60 by 40 picture gets scale 0.5 and is shown 30 by 20.
        const double scale = kIconSide / std::max(icon.width, icon.height);
        icon = platform::Size(icon.width * scale, icon.height * scale);
    }
    iconImageView->setFrame(Rect(kFormIconInset, (h - icon.height) / 2, icon.width, icon.height));
    const platform::Size arrow = addFriendCellImageSize(*accessoryImageView);
    const double arrowX = card.width() - kFormArrowInset - arrow.width;
    accessoryImageView->setFrame(Rect(arrowX, (h - arrow.height) / 2, arrow.width, arrow.height));
    const double left = kFormIconInset + icon.width + kFormTextGap;
    // On a card 345 wide with a 30-point icon and a 7-point arrow, arrowX is 326, left is 65 and
    // the texts get 246. A card too narrow gives 0, not a negative width.
    const double width = std::max(0.0, arrowX - kFormTextGap - left);
    const double room = std::max(0.0, h - 2 * verticalEdge);
    // With a card 56 high and the edge at 5, room is 46: a link row puts the title at 5 to 28 and
    // the detail at 28 to 51, while a title row gives the title all 46.
    const double detailHeight = type_ == kLinkRow ? room / 2 : 0;
    contentLabel->setFrame(Rect(left, h - verticalEdge - detailHeight, width, detailHeight));
    titleLabel->setFrame(Rect(left, verticalEdge, width, room - detailHeight));
    textField->setFrame(Rect(left, 0, width, h));
}

void QV_AddFriend_QVCell::layoutSubviews() {
    // The base class goes first, so the card's bounds are read after anything it does to them.
    QV_CardStyle_QVCell::layoutSubviews();
    const Rect card = bgView->bounds();
    if (addFriendCellIsFormRow(type_)) {
        layoutFormRow(card);
        return;
    }
    const double h = card.height();
    double left = kInset;
    // Goes by the hidden flag and not by the type, so a piece the owner hid gives its room to the
    // texts.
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
    // The title takes the width it needs first and the detail gets what is left, down to 0. On a
    // card 345 wide with the arrow and no icon, room is 298; a 60-point title leaves the detail
    // 228, starting at 85.
    const double titleWidth = std::min(room, titleLabel->sizeThatFits(platform::Size(room, h)).width);
    titleLabel->setFrame(Rect(left, 0, titleWidth, h));
    const double detailLeft = left + titleWidth + kGap;
    contentLabel->setFrame(Rect(detailLeft, 0, std::max(0.0, right - detailLeft), h));
}
