/*
 * Shows each choice as a table section of one row, with a header view serving as the gap between
 * cards. viewDidLoad hangs the table on the screen's body and the confirm button on its header.
 * QV_selectIndex is the state the parts share: a tap overwrites it and reloads the table,
 * cellForRow derives the check mark from it, and confirming passes it to the receivers before the
 * screen quits.
 */
#include "QV_ZPSelector_QVVC.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TableViewCell.h"
#include "UIButton+QV_Button.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "ZPHouseStyle.h"

QV_ZPSelector_QVVC::QV_ZPSelector_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPSelector_QVVC::~QV_ZPSelector_QVVC() = default;

void QV_ZPSelector_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    const UIFactory& style = UIFactory::sharedUIFactory();
    const double width = platform::Screen::width();
    const double inset = style.globelEdgeInset;
    // A status bar taller than 20 points puts the confirm button at y 52 instead of 28.
    const bool tall = platform::Screen::statusBarHeight() > 20;

    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(style.globalBgColor);

    QV_tableView = std::make_shared<platform::TableView>(
        platform::Rect(inset, 0, width - 2 * inset, platform::Screen::height() - qv_heightHeader));
    QV_tableView->setBackgroundColor(style.globalBgColor);
    QV_tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    // shared_from_this() needs the screen to be owned by a shared_ptr already, so it must be
    // created as one before its view loads.
    auto self = std::static_pointer_cast<QV_ZPSelector_QVVC>(shared_from_this());
    QV_tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    QV_tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    qv_tableBody->addSubview(QV_tableView);

    confirmButton = std::make_shared<platform::Button>(platform::Rect(width - inset - 45, tall ? 52 : 28, 45, 28));
    confirmButton->setBackgroundColor(ZPHouseStyle::kHouseRed);
    confirmButton->setTitle(localized(kConfirmKey));
    confirmButton->setTitleColor(platform::Color::whiteColor());
    // Title and font are both set before the width is measured below, because the intrinsic width
    // depends on them: a word 40 points wide asks for 40 + 16 = 56.
    confirmButton->titleLabel()->setFont(platform::Font::named(kFontName, 14));
    confirmButton->titleLabel()->setTextAlignment(platform::TextAlignment::Right);
    // A longer word than the pill holds (English, Malay) widens it leftwards.
    UIButton_QV_Button::widenKeepingRightEdge(*confirmButton,
                                              confirmButton->titleLabel()->intrinsicContentSize().width + 16);
    // Half of the button's height of 28, which makes the ends round.
    confirmButton->setCornerRadius(14);
    confirmButton->setClipsToBounds(true);
    UIControl_QV_Custom::setCustom_acceptEventInterval(*confirmButton, kConfirmTapInterval);
    // The screen owns the button, so a strong capture in the button's handler would form a cycle
    // and keep both alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    confirmButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) static_cast<QV_ZPSelector_QVVC&>(*screen).QV_confirmBtnAction();
    });
    qv_tableHeader->addSubview(confirmButton);
}

void QV_ZPSelector_QVVC::QV_confirmBtnAction() {
    // Keeps the screen alive until actionQuit() has run, even if a receiver drops its own
    // reference meanwhile.
    auto self = std::static_pointer_cast<QV_ZPSelector_QVVC>(shared_from_this());
    // The index goes out unchecked against QV_array. An expired delegate is skipped and the screen
    // still closes.
    if (auto receiver = qv_selectorDelegate.lock()) receiver->selector(*this, QV_selectIndex);
    if (qv_didSelected.answers()) qv_didSelected.performOnMainThread(self);
    actionQuit();
}

// ---- the cards

int QV_ZPSelector_QVVC::numberOfSections(platform::TableView&) { return static_cast<int>(QV_array.size()); }

// With one row per section, the section number is the index of the choice and the row carries no
// information.
int QV_ZPSelector_QVVC::numberOfRows(platform::TableView&, int) { return 1; }

std::shared_ptr<platform::TableViewCell> QV_ZPSelector_QVVC::cellForRow(platform::TableView& table,
                                                                     const platform::IndexPath& indexPath) {
    const UIFactory& style = UIFactory::sharedUIFactory();
    std::shared_ptr<platform::TableViewCell> cell = table.dequeueReusableCell(kCellIdentifier);
    // The check view is added only to a new cell, so a reused one does not collect a second; it is
    // found again by its tag.
    if (!cell) {
        cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        const double width = platform::Screen::width() - 2 * style.globelEdgeInset;
        // Leaves 12 points to the right of the mark and centres it in the row: 20 + 15 + 20 = 55.
        auto check = std::make_shared<platform::ImageView>(platform::Rect(width - 27, 20, 15, 15));
        check->setTag(kCheckTag);
        check->setImage(QV_SkinManage::imageNamed(kCheckImage));
        cell->contentView()->addSubview(check);
    }
    cell->setClipsToBounds(true);
    cell->setCornerRadius(style.cardCornerRadius);
    cell->setBorderWidth(style.cardBorderWithd);
    cell->setBorderColor(style.cardBorderColor);
    const auto section = static_cast<size_t>(indexPath.section);
    auto text = cell->textLabel();
    // A section beyond the array gives an empty card instead of an out-of-range read.
    text->setText(section < QV_array.size() ? QV_array[section] : std::string());
    text->setTextColor(ZPHouseStyle::kBodyText);
    text->setFont(platform::Font::named(kFontName, 15));
    // Set both ways for every card, since a reused cell still has the state of the row it showed
    // before.
    if (auto check = cell->viewWithTag(kCheckTag)) check->setHidden(indexPath.section != QV_selectIndex);
    return cell;
}

std::shared_ptr<platform::View> QV_ZPSelector_QVVC::viewForHeader(platform::TableView&, int) {
    const UIFactory& style = UIFactory::sharedUIFactory();
    auto gap = std::make_shared<platform::View>(
        platform::Rect(0, 0, platform::Screen::width() - 2 * style.globelEdgeInset, kGapHeight));
    gap->setBackgroundColor(style.globalBgColor);
    return gap;
}

// The whole table is reloaded because two cards change: the one losing the mark and the one
// gaining it.
void QV_ZPSelector_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_selectIndex = indexPath.section;
    table.reloadData();
}
