/*
 * Builds and lays out one row of a pay-kind list, with an optional panel under the row's main line
 * that hosts an account field. The constructor makes the fixed parts once and show() fills them
 * for a row; for a chosen row showAccountPanel() has to follow, since show() by itself only takes
 * a panel away. The text field is made by the caller and shared with it. Frames are set in
 * layoutSubviews() alone, so both calls end by asking for a new layout.
 */
#include "QV_NewRecharge_QVTableViewCell.h"

#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "TextField.h"
#include "View.h"
#include "ZPHouseStyle.h"
#include "ZPWalletStyle.h"

#include <algorithm>

using platform::Rect;

namespace {

constexpr double kNewRechargeCellRight = 16;
constexpr double kNewRechargeCellBoxInset = 10;
constexpr double kNewRechargeCellNoteGap = 10;
constexpr platform::Color kNewRechargeCellText = ZPHouseStyle::kBodyText;
constexpr platform::Color kNewRechargeCellLine = ZPWalletStyle::kWalletListLine;
constexpr platform::Color kNewRechargeCellBox = ZPWalletStyle::kWalletBoxFill;
constexpr platform::Color kNewRechargeCellNote = ZPWalletStyle::kWalletPromptText;

} // namespace

QV_NewRecharge_QVTableViewCell::QV_NewRecharge_QVTableViewCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    iconImageView = std::make_shared<platform::ImageView>();
    nameLabel = std::make_shared<platform::Label>();
    nameLabel->setFont(platform::Font::named("PingFangSC-Regular", 17));
    nameLabel->setTextColor(kNewRechargeCellText);
    checkImageView = std::make_shared<platform::ImageView>();
    lineView = std::make_shared<platform::View>();
    lineView->setBackgroundColor(kNewRechargeCellLine);
    contentView()->addSubview(iconImageView);
    contentView()->addSubview(nameLabel);
    contentView()->addSubview(checkImageView);
    contentView()->addSubview(lineView);
}

void QV_NewRecharge_QVTableViewCell::show(const std::string& icon, const std::string& name, bool chosen,
                                          bool hairline) {
    iconImageView->setImage(QV_SkinManage::imageNamed(icon));
    nameLabel->setText(name);
    checkImageView->setImage(QV_SkinManage::imageNamed(chosen ? kSelectedImage : kDefaultImage));
    lineView->setHidden(!hairline);
    // A cell last drawn as the chosen row may still hold its panel, and this keeps the account
    // field off the other rows.
    if (!chosen) hideAccountPanel();
    setNeedsLayout();
}

void QV_NewRecharge_QVTableViewCell::showAccountPanel(const std::shared_ptr<platform::TextField>& field,
                                                      const std::string& note) {
    // The members below are overwritten, so an earlier panel that was not taken out first would
    // stay in the content view with nothing left here to remove it by.
    hideAccountPanel();
    accountPanel = std::make_shared<platform::View>();
    box_ = std::make_shared<platform::View>();
    box_->setBackgroundColor(kNewRechargeCellBox);
    box_->setCornerRadius(5);
    field_ = field;
    box_->addSubview(field_);
    noteLabel = std::make_shared<platform::Label>();
    noteLabel->setFont(platform::Font::named("PingFangSC-Regular", 14));
    noteLabel->setTextColor(kNewRechargeCellNote);
    noteLabel->setNumberOfLines(0);
    noteLabel->setText(note);
    accountPanel->addSubview(box_);
    accountPanel->addSubview(noteLabel);
    contentView()->addSubview(accountPanel);
    setNeedsLayout();
}

// Callers need no check of their own, as each part is tested before it is detached. The field is
// taken out of its box separately because the screen holds it too and it can outlive the panel.
void QV_NewRecharge_QVTableViewCell::hideAccountPanel() {
    if (accountPanel) accountPanel->removeFromSuperview();
    if (field_) field_->removeFromSuperview();
    accountPanel.reset();
    box_.reset();
    field_.reset();
    noteLabel.reset();
}

void QV_NewRecharge_QVTableViewCell::prepareForReuse() {
    platform::TableViewCell::prepareForReuse();
    hideAccountPanel();
}

// With a content width of 375 the check picture starts at 375 - 16 - 20 = 339, 23 from the top,
// and the name gets 339 - 53 - 8 = 278. The std::max calls keep widths from going negative while
// the cell is still very narrow.
void QV_NewRecharge_QVTableViewCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    iconImageView->setFrame(Rect(kIconLeft, kIconTop, kIconSide, kIconSide));
    const double checkLeft = width - kNewRechargeCellRight - kCheckSide;
    checkImageView->setFrame(Rect(checkLeft, (kRowHeight - kCheckSide) / 2, kCheckSide, kCheckSide));
    nameLabel->setFrame(Rect(kTextLeft, 0, std::max(0.0, checkLeft - kTextLeft - 8), kRowHeight));
    lineView->setFrame(Rect(kTextLeft, kHairlineTop, std::max(0.0, width - kTextLeft), 0.5));
    // The panel, its box and its note are created and reset together, so this one test covers all
    // three.
    if (!accountPanel) return;
    const double panelWidth = std::max(0.0, width - kTextLeft - kNewRechargeCellRight);
    accountPanel->setFrame(Rect(kTextLeft, kRowHeight, panelWidth, kPanelHeight));
    box_->setFrame(Rect(0, 0, panelWidth, kBoxHeight));
    if (field_)
        field_->setFrame(Rect(kNewRechargeCellBoxInset, 0, std::max(0.0, panelWidth - 2 * kNewRechargeCellBoxInset),
                              kBoxHeight));
    const double noteTop = kBoxHeight + kNewRechargeCellNoteGap;
    noteLabel->setFrame(Rect(0, noteTop, panelWidth, kPanelHeight - noteTop));
}
