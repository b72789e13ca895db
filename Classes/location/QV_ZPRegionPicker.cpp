/*
 * Builds the common part of the region screens: a list of regions, the pick kept in selValue and
 * selected, and its hand-over to the screen that opened the picker. listChildren stores the
 * regions, childListRow and pickChild translate between table rows and those regions, and
 * regionRow makes the cells. deliver queues the opener's didSelect on the main run loop, so the
 * receiver reads the result fields only after the current tap handler has returned. openLower
 * chains a further picker, whose delegate is then this one.
 */
#include "QV_ZPRegionPicker.h"

#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TableViewCell.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"

#include <algorithm>
#include <cstdio>
#include <limits>

// The posted lambda copies the callable and holds both shared pointers, so the picker may be
// closed and released by others before the call runs. The receiver's class is checked here, the
// picker's class only inside the call, which does nothing on a mismatch.
void QV_RegionPickSelector::performOnMainThread(const std::shared_ptr<ZPSelectorTarget>& receiver,
                                                std::shared_ptr<QV_ZPRegionPicker> picker) const {
    if (!picker || !isAnsweredBy(receiver)) return;
    platform::RunLoop::main().post(
        [call = call_, receiver, picker = std::move(picker)] { call(*receiver, *picker); });
}

QV_ZPRegionPicker::QV_ZPRegionPicker() : QV_ZPTableViewController(kScreenDefaults) {}
QV_ZPRegionPicker::~QV_ZPRegionPicker() = default;

// Limits the id to the 32-bit range instead of letting it wrap: 3000000000 becomes 2147483647.
int32_t QV_ZPRegionPicker::regionId(std::int64_t id) {
    return static_cast<int32_t>(
        std::clamp<std::int64_t>(id, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t QV_ZPRegionPicker::parentOf(std::int64_t id) {
    const auto parent = QV_ZPConstant::sharedConstant().getParentWithCityId(id);
    return parent ? regionId(ZPIntegerOfText(*parent)) : 0;
}

// Needs a picker already owned by a shared_ptr, so it must not be called from a constructor.
std::shared_ptr<QV_ZPRegionPicker> QV_ZPRegionPicker::self() {
    return std::static_pointer_cast<QV_ZPRegionPicker>(shared_from_this());
}

void QV_ZPRegionPicker::deliver() { didSelect.performOnMainThread(delegate.lock(), self()); }

void QV_ZPRegionPicker::buildList(const std::string& title) {
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    setTitle(title);
    QV_createHeadAndFoot();
    setQv_isShowHeaderPull(false);
    setQv_isShowFooterPull(false);
    tableView->setBackgroundColor(platform::Color::whiteColor());
}

std::shared_ptr<platform::TableViewCell> QV_ZPRegionPicker::regionRow(platform::TableView& table,
                                                                      const platform::IndexPath& indexPath,
                                                                      const std::string& text, double fontSize,
                                                                      bool leadsFurther, bool lastInSection) {
    // The longest result, with an 11-character count and two 20-character numbers, is 60
    // characters and fits the buffer.
    char identifier[64];
    std::snprintf(identifier, sizeof identifier, "region_%d_%ld_%ld", _refreshCount,
                  static_cast<long>(indexPath.section), static_cast<long>(indexPath.row));
    // A cell found under the identifier is returned as it stands, with its old text. Whoever
    // changes what a row shows must therefore raise _refreshCount before reloading.
    if (auto cell = table.dequeueReusableCell(identifier)) return cell;
    auto cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, identifier);
    tableView->QV_addToPool(cell);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::Gray);
    const double width = platform::Screen::width();
    auto label = std::make_shared<platform::Label>(platform::Rect(20, 0, kLabelWidth, kRowHeight));
    label->setFont(platform::Font::systemFont(fontSize));
    label->setText(text);
    cell->contentView()->addSubview(label);
    if (!lastInSection) {
        // On a screen 375 points wide the line runs from x 18 for 337 points and ends at 355.
        auto line = std::make_shared<platform::View>(
            platform::Rect(kLineInset, kRowHeight - 0.5, width - kLineInset - kLineRightGap, 0.5));
        line->setBackgroundColor(ZPHouseStyle::kRowLine);
        cell->contentView()->addSubview(line);
    }
    if (leadsFurther) {
        auto more = std::make_shared<platform::ImageView>(platform::Rect(width - 20, 13, 7, 13));
        more->setImage(QV_SkinManage::imageNamed(kMoreImage));
        cell->contentView()->addSubview(more);
    }
    return cell;
}

// The lower picker refers back only weakly, so the two do not keep each other alive. The caller
// sets didSelect and runs init() first.
void QV_ZPRegionPicker::openLower(const std::shared_ptr<QV_ZPRegionPicker>& lower) {
    lower->delegate = self();
    ZPNavigation::push(lower);
}

// Both members are replaced together, because rows are looked up by position in regionIds and then
// by id in regions.
void QV_ZPRegionPicker::listChildren(const std::map<std::int64_t, std::string>& children) {
    regions = children;
    regionIds = QV_ZPConstant::getSortKeys(children);
}

std::shared_ptr<platform::TableViewCell> QV_ZPRegionPicker::childListRow(platform::TableView& table,
                                                                         const platform::IndexPath& indexPath,
                                                                         double fontSize, bool leadsFurther) {
    const int rows = childListRows();
    const bool last = indexPath.row == rows - 1;
    if (indexPath.row <= 0) return regionRow(table, indexPath, parentName, fontSize, false, last);
    // Row 1 shows regionIds[0], as row 0 is the parent. With three children there are four rows,
    // and row 3 is the last.
    const auto index = static_cast<std::size_t>(indexPath.row - 1);
    const std::string name = index < regionIds.size() ? regions[regionIds[index]] : std::string();
    return regionRow(table, indexPath, name, fontSize, leadsFurther, last);
}

// The parent is stored first, so a row without a child leaves the parent as the result. With
// children 101 and 102, row 2 picks 102, while row 3 gives nullopt. Testing row <= 0 first keeps
// row - 1 from turning into a huge unsigned index.
std::optional<std::int64_t> QV_ZPRegionPicker::pickChild(int row) {
    selValue = parentName;
    selected = parentId;
    if (row <= 0 || static_cast<std::size_t>(row - 1) >= regionIds.size()) return std::nullopt;
    const std::int64_t id = regionIds[static_cast<std::size_t>(row - 1)];
    selValue = regions[id];
    selected = regionId(id);
    return id;
}
