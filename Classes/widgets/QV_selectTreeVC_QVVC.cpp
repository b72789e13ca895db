/*
 * Shows the option tree as a table, one section per type and one row per value, and reports a
 * single choice. The constructor loads everything into parallel lists that share the section and
 * row indexes, and the table methods only read them. didSelectRow() either finishes at once or,
 * with hasSubtree, pushes a second picker whose choice returns through doSelect(). Both ways fill
 * selected, selValue and selNumber before finish() reports and closes.
 */
#include "QV_selectTreeVC_QVVC.h"

#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_selectValue_QVVC.h"
#include "Screen.h"
#include "TableViewCell.h"
#include "ZPHouseStyle.h"
#include "ZPNavigation.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Ids are 64 bits wide in the tree but selNumber has 32, so values outside its range stop at the
// limit: 3000000000 becomes 2147483647.
int32_t treePickerId(int64_t id) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(id, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A hairline of grey 230 across a row or a section header.
std::shared_ptr<platform::View> treePickerLine(const platform::Rect& frame) {
    auto line = std::make_shared<platform::View>(frame);
    line->setBackgroundColor(ZPHouseStyle::kRowLine);
    return line;
}

// The height of 40 matches both kRowHeight and kHeaderHeight, so the same label serves rows and
// section headers.
std::shared_ptr<platform::Label> treePickerLabel(const std::string& text) {
    auto label = std::make_shared<platform::Label>(platform::Rect(20, 0, 300, 40));
    label->setFont(platform::Font::systemFont(15));
    label->setText(text);
    return label;
}

} // namespace

QV_selectTreeVC_QVVC::QV_selectTreeVC_QVVC() {
    QV_ZPConstant& constants = QV_ZPConstant::sharedConstant();
    constants.getNameValues(parentId, _typeNames, _typeIds);
    // Each type adds one entry to _names and one to _ids, even when it has no values, so index s
    // means the same type in all four lists. Setting parentId later does not reload them.
    for (const int64_t type : _typeIds) {
        std::vector<std::string> names;
        std::vector<int64_t> ids;
        constants.getNameValues(type, names, ids);
        _names.push_back(std::move(names));
        _ids.push_back(std::move(ids));
    }
}

QV_selectTreeVC_QVVC::~QV_selectTreeVC_QVVC() = default;

std::shared_ptr<QV_selectTreeVC_QVVC> QV_selectTreeVC_QVVC::init() {
    auto picker = std::make_shared<QV_selectTreeVC_QVVC>();
    // The heights and the back flag are set before QV_createHeadAndFoot() builds the frame, and
    // the table is adjusted only after it.
    picker->qv_heightHeader = standardHeaderHeight();
    picker->qv_heightFooter = 0;
    picker->qv_isGotoBack = true;
    picker->QV_createHeadAndFoot();
    picker->setQv_isShowHeaderPull(false);
    picker->setQv_isShowFooterPull(false);
    picker->tableView->setBackgroundColor(platform::Color::whiteColor());
    return picker;
}

int QV_selectTreeVC_QVVC::numberOfSections(platform::TableView&) { return static_cast<int>(_typeNames.size()); }

int QV_selectTreeVC_QVVC::numberOfRows(platform::TableView&, int section) {
    if (section < 0 || static_cast<size_t>(section) >= _names.size()) return 0;
    return static_cast<int>(_names[static_cast<size_t>(section)].size());
}

std::shared_ptr<platform::View> QV_selectTreeVC_QVVC::viewForHeader(platform::TableView&, int section) {
    const double width = platform::Screen::width();
    auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(platform::Color::fromRgb(0xD9D9D9));
    const auto type = static_cast<size_t>(section);
    // A section outside the list gets an empty title; the sign is tested here because the cast
    // turns a negative section into a huge index.
    auto label = treePickerLabel(section >= 0 && type < _typeNames.size() ? _typeNames[type] : std::string());
    label->setTextColor(platform::Color::grayColor());
    header->addSubview(label);
    header->addSubview(treePickerLine(platform::Rect(0, 39.5, width, 0.5)));
    tableView->QV_addToPool(header);
    return header;
}

std::shared_ptr<platform::TableViewCell> QV_selectTreeVC_QVVC::cellForRow(platform::TableView& table,
                                                                       const platform::IndexPath& indexPath) {
    char identifier[64];
    // The identifier names one position, so a cell is reused only for its own row: section 1, row
    // 4 gives "msg_0_4_1" while _refreshCount is 0. A cell found in the table is returned with its
    // old contents, so changed names need a new _refreshCount to show up.
    std::snprintf(identifier, sizeof identifier, "msg_%d_%ld_%ld", _refreshCount, static_cast<long>(indexPath.row),
                  static_cast<long>(indexPath.section));
    if (auto cell = table.dequeueReusableCell(identifier)) return cell;
    auto cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, identifier);
    tableView->QV_addToPool(cell);
    const auto section = static_cast<size_t>(indexPath.section);
    const auto row = static_cast<size_t>(indexPath.row);
    // A negative row or section wraps to a huge value in the casts and fails this test, which
    // yields a cell with an empty label.
    const bool known = section < _names.size() && row < _names[section].size();
    const double width = platform::Screen::width();
    cell->contentView()->addSubview(treePickerLabel(known ? _names[section][row] : std::string()));
    cell->contentView()->addSubview(treePickerLine(platform::Rect(18, 39.5, 300, 0.5)));
    auto more = std::make_shared<platform::ImageView>(platform::Rect(width - 20, 13, 7, 13));
    more->setImage(QV_SkinManage::imageNamed(kMoreImage));
    cell->contentView()->addSubview(more);
    return cell;
}

void QV_selectTreeVC_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    const auto section = static_cast<size_t>(indexPath.section);
    const auto row = static_cast<size_t>(indexPath.row);
    // Names and ids are both checked, since the code below reads the same position in each.
    if (section >= _names.size() || row >= _names[section].size() || row >= _ids[section].size()) return;
    const int64_t id = _ids[section][row];
    auto self = std::static_pointer_cast<QV_selectTreeVC_QVVC>(shared_from_this());
    if (!hasSubtree) {
        // This is the row within its section and does not tell which section; selNumber carries
        // the value's id.
        selected = static_cast<int32_t>(row);
        selValue = _names[section][row];
        selNumber = treePickerId(id);
        finish();
        return;
    }
    // Emptied first so that no children of an earlier tap can remain.
    selNames.clear();
    selIds.clear();
    QV_ZPConstant::sharedConstant().getNameValues(id, selNames, selIds);
    auto picker = std::make_shared<QV_selectValue_QVVC>();
    picker->values = selNames;
    picker->selNumber = selNumber;
    std::vector<std::string> numbers;
    // The ids become text in the order of selIds, so that numbers and values match by index.
    for (const int64_t child : selIds) numbers.push_back(std::to_string(child));
    picker->numbers = std::move(numbers);
    picker->didSelect = {self, &QV_selectTreeVC_QVVC::doSelect};
    picker->quickSelect = true;
    picker->init();
    // Without a ZPNavigation as the navigation controller nothing is pushed and no choice is
    // reported.
    if (auto* navigation = dynamic_cast<ZPNavigation*>(navigationController()))
        navigation->pushViewController(picker, true);
}

void QV_selectTreeVC_QVVC::doSelect(QV_selectValue_QVVC& picker) {
    // With a subtree, `selected` comes from the value picker and is not a row of this table. If
    // that picker has no number, the earlier selNumber stays.
    selValue = picker.selValue;
    selected = picker.selected;
    selNumber = picker.selNumber.value_or(selNumber);
    finish();
}

void QV_selectTreeVC_QVVC::finish() {
    auto self = std::static_pointer_cast<QV_selectTreeVC_QVVC>(shared_from_this());
    // The picker itself is the argument, so the receiver reads the choice from its fields.
    // actionQuit() runs whether or not didSelect has someone to answer.
    if (didSelect.answers()) didSelect.performOnMainThread(self);
    actionQuit();
}
