/*
 * Draws one withdrawal account as a white card inside a clear table row. The constructor builds
 * the views once; for each account the table's owner sets dataDic and calls loadContent, which
 * fills in icon and text. Selection only swaps the mark's image, and layoutSubviews places
 * everything from the current bounds, including the pictures on the swipe buttons.
 */
#include "QV_SelectWithdrawList_QVCell.h"

#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_WithdrawalList_QVViewController.h"
#include "ZPHouseStyle.h"

#include <algorithm>

using platform::Rect;

namespace {

const platform::Color kSelectWithdrawListText = ZPHouseStyle::kBodyText;

} // namespace

QV_SelectWithdrawList_QVCell::QV_SelectWithdrawList_QVCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
    setBackgroundColor(platform::Color::clearColor());
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    setShowsSeparator(false);
    cardView = std::make_shared<platform::View>();
    cardView->setBackgroundColor(platform::Color::whiteColor());
    cardView->setCornerRadius(kCornerRadius);
    qv_iconImageView = std::make_shared<platform::ImageView>();
    qv_accountLabel = std::make_shared<platform::Label>();
    qv_accountLabel->setFont(platform::Font::named("PingFangSC-Regular", 17));
    qv_accountLabel->setTextColor(kSelectWithdrawListText);
    qv_selectedImageView = std::make_shared<platform::ImageView>();
    cardView->addSubview(qv_iconImageView);
    cardView->addSubview(qv_accountLabel);
    cardView->addSubview(qv_selectedImageView);
    // The card covers most of the row; with touches off they pass to the row, which handles
    // selection and swipe.
    cardView->setUserInteractionEnabled(false);
    contentView()->addSubview(cardView);
}

QV_SelectWithdrawList_QVCell::~QV_SelectWithdrawList_QVCell() = default;

void QV_SelectWithdrawList_QVCell::loadContent() {
    // Icon and text come from the list screen's own static rules, so an account looks the same in
    // both places. dataDic must be set first: changing it alone redraws nothing.
    qv_iconImageView->setImage(QV_SkinManage::imageNamed(QV_WithdrawalList_QVViewController::accountIconName(dataDic)));
    qv_accountLabel->setText(QV_WithdrawalList_QVViewController::accountText(dataDic));
    setNeedsLayout();
}

void QV_SelectWithdrawList_QVCell::setSelected(bool selected, bool animated) {
    platform::TableViewCell::setSelected(selected, animated);
    // A null image clears the mark, so a reused cell does not keep it.
    qv_selectedImageView->setImage(selected ? QV_SkinManage::imageNamed(kSelectedImage) : nullptr);
}

void QV_SelectWithdrawList_QVCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    // For a row of 375 by 72 the card is 355 by 60. The text starts at 15 + 25 + 10 = 50 and is
    // 355 - 50 - 50 = 255 wide, ending at 305; the mark starts at 325. The clamps keep a row not
    // yet sized from giving negative sizes.
    const double width = std::max(0.0, b.width() - 2 * kCardInset);
    const double height = std::max(0.0, b.height() - kCardTop);
    cardView->setFrame(Rect(kCardInset, kCardTop, width, height));
    qv_iconImageView->setFrame(Rect(kIconLeft, (height - kIconSide) / 2, kIconSide, kIconSide));
    const double textLeft = kIconLeft + kIconSide + kTextGap;
    qv_accountLabel->setFrame(Rect(textLeft, 0, std::max(0.0, width - kTextRightGap - textLeft), height));
    qv_selectedImageView->setFrame(Rect(width - kMarkRight - kMarkSide, (height - kMarkSide) / 2, kMarkSide, kMarkSide));
    // The swipe's delete button shows the delete picture before its title,
    // both within the part of the button the swipe has brought in (the
    // table may lay a button out wider than it reveals).
    for (const auto& button : actionButtons()) {
        button->setImage(QV_SkinManage::imageNamed(kDeleteImage));
        // A button 100 wide with 75 swiped in has 25 hidden, and that becomes the right inset, so
        // the content centres in the visible part. With several buttons the inset stays 0, as the
        // swipe offset then spans them all.
        const double hidden = std::max(0.0, button->bounds().width() - swipeOffset());
        button->setContentEdgeInsets(platform::EdgeInsets{0, 0, 0, actionButtons().size() == 1 ? hidden : 0});
    }
}
