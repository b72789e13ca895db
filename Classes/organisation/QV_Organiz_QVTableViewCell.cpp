/*
 * Builds a tree row's arrow, name label and add button once in the constructor, then refills them
 * for whichever department the row shows next. setupWithData stores the level and asks for a
 * layout, and layoutSubviews turns that level into positions, so a dequeued cell has to pass
 * through setupWithData before it is shown. QV_makeOrganizTreeView registers the cell with a new
 * tree and leaves the data source and delegate to its caller.
 */
#include "QV_Organiz_QVTableViewCell.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "TreeView.h"

#include <numbers>

QV_Organiz_QVTableViewCell::QV_Organiz_QVTableViewCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    qv_arrowView = std::make_shared<platform::ImageView>(platform::Rect(0, 0, kArrowSide, kArrowSide));
    qv_arrowView->setImage(QV_SkinManage::imageNamed(kArrowImage));
    contentView()->addSubview(qv_arrowView);
    qv_nameLabel = std::make_shared<platform::Label>();
    qv_nameLabel->setFont(platform::Font::named("PingFangSC-Regular", 15));
    qv_nameLabel->setTextAlignment(platform::TextAlignment::Left);
    contentView()->addSubview(qv_nameLabel);
    qv_additionButton = std::make_shared<platform::Button>(platform::Rect(0, 0, kButtonSide, kButtonSide));
    qv_additionButton->setImage(QV_SkinManage::imageNamed(kAddImage));
    // additionButtonTapAction is looked up at tap time, so the cell's user may set or replace it
    // after construction.
    qv_additionButton->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control& control) {
        QV_additionButtonTapped(static_cast<platform::Button&>(control));
    });
    contentView()->addSubview(qv_additionButton);
}

QV_Organiz_QVTableViewCell::~QV_Organiz_QVTableViewCell() = default;

void QV_Organiz_QVTableViewCell::setArrowExpand(bool expand, bool animated) {
    arrowExpand_ = expand;
    // The count moves on each call without being compared with arrowExpand_: from 0, true gives 1
    // (a quarter turn) and a following false gives 0, but two trues in a row give 2, a half turn.
    // Call this only when the state changes.
    arrowTurn_ += expand ? 1 : -1;
    const auto turn = platform::AffineTransform::rotation(arrowTurn_ * std::numbers::pi / 2);
    auto arrow = qv_arrowView;
    if (animated) platform::View::animate(kArrowTurnDuration, [arrow, turn] { arrow->setTransform(turn); });
    else arrow->setTransform(turn);
}

void QV_Organiz_QVTableViewCell::setupWithData(const QV_DepartRef& depart, std::int64_t level, bool expand) {
    qv_organizObject = depart;
    level_ = level;
    // A reused cell may still be turned, so the count and the transform go back to zero together;
    // one unanimated quarter turn then shows an expanded row correctly.
    arrowTurn_ = 0;
    qv_arrowView->setTransform(platform::AffineTransform());
    arrowExpand_ = false;
    if (expand) setArrowExpand(true, false);
    // A missing department or name sets an empty text, which clears the previous row's name.
    qv_nameLabel->setText(depart && depart->departName ? *depart->departName : std::string());
    const bool company = level == 0;
    setBackgroundColor(company ? platform::Color::fromRgb(0xE3E6E8) : platform::Color::whiteColor());
    qv_nameLabel->setTextColor(company ? platform::Color::blackColor() : platform::Color::grayColor());
    setNeedsLayout();
}

void QV_Organiz_QVTableViewCell::QV_additionButtonTapped(platform::Button& button) {
    if (additionButtonTapAction) additionButtonTapAction(button);
}

void QV_Organiz_QVTableViewCell::prepareForReuse() {
    platform::TableViewCell::prepareForReuse();
    // The transform and the turn count stay as they are until setupWithData resets them.
    arrowExpand_ = false;
}

void QV_Organiz_QVTableViewCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const platform::Size size = contentView()->bounds().size;
    // At level 2 in a cell 320 wide the indent is 40, the arrow's centre is at x 50, the name
    // starts at 62 and the button at 278, which leaves the name 278 - 5 - 62 = 211 points. On very
    // deep levels the name's width stops at 0 instead of going negative.
    const double indent = static_cast<double>(level_) * kIndent;
    qv_arrowView->setCenter({indent + kArrowSide / 2, size.height / 2});
    const double buttonX = bounds().size.width - kButtonRightGap - kButtonSide;
    qv_additionButton->setFrame({buttonX, (size.height - kButtonSide) / 2, kButtonSide, kButtonSide});
    const double nameX = indent + kArrowSide + 2;
    qv_nameLabel->setFrame({nameX, 0, std::max(0.0, buttonX - 5 - nameX), size.height});
}

std::shared_ptr<platform::TreeView> QV_makeOrganizTreeView(platform::Rect frame, double rowHeight) {
    auto tree = std::make_shared<platform::TreeView>(frame);
    tree->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    auto table = tree->tableView();
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::SingleLine);
    table->setTableFooterView(std::make_shared<platform::View>());
    table->setBackgroundColor(platform::Color::white(0.97));
    tree->setRowHeight(rowHeight);
    tree->registerCellClass(QV_Organiz_QVTableViewCell::kReuseIdentifier, [] { return std::make_shared<QV_Organiz_QVTableViewCell>(); });
    return tree;
}
