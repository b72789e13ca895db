/*
 * Shows the locally stored labels with a check box each and hands the chosen ones to a delegate.
 * `selLabels` holds the choice and the boxes mirror it: cellForRow() sets a box from isPicked(),
 * and a changed box reports through didSelectedCheckBox() to tick(), which updates the list. A tap
 * on a row flips its box and so takes the same path. Boxes are reused with their cells, and the
 * tag tells which row a box stands for.
 */
#include "QV_ZPSelectLabels_QVVC.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLabelObject.h"
#include "Screen.h"
#include "TableViewCell.h"
#include "ZPHouseStyle.h"
#include "ZPLabelMembers.h"
#include "ZPTableView.h"

#include <algorithm>

using platform::Color;
using platform::Rect;

namespace {

constexpr const char* kLabelCellReuse = "labelCell";

} // namespace

QV_ZPSelectLabels_QVVC::QV_ZPSelectLabels_QVVC() : QV_ZPTableViewController(kScreenDefaults) {}
QV_ZPSelectLabels_QVVC::~QV_ZPSelectLabels_QVVC() = default;

void QV_ZPSelectLabels_QVVC::init() {
    isFrom = 3;
    setTitle(localized("ZP_SelectionLabel"));
    QV_createHeadAndFoot();
    setQv_isShowHeaderPull(false);
    setQv_isShowFooterPull(false);
    array = QV_ZPLabelObject::sharedInstance()->fetchAllLabelsFromLocal();
    // Pruned before the reload, so titles and member names are drawn from the pruned labels.
    for (const auto& label : array)
        if (label) ZPLabelMembers::prune(*label);
    // Holds a box for each cell made, not for each row. `selLabels` is left as it is, so labels
    // chosen before init() show as ticked.
    checkBoxArr.clear();
    const bool tall = standardHeaderHeight() == kHeaderHeightTall;
    confirmButton = std::make_shared<platform::Button>(Rect(platform::Screen::width() - 70, tall ? 54 : 30, 60, 24));
    confirmButton->setTitle(localized("ZP_Confirm"));
    confirmButton->setTitleColor(ZPHouseStyle::kHouseRed);
    // The screen holds the button, so a strong pointer in its handler would form a cycle.
    std::weak_ptr<QV_ZPSelectLabels_QVVC> weak = std::static_pointer_cast<QV_ZPSelectLabels_QVVC>(shared_from_this());
    confirmButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto picker = weak.lock()) picker->QV_confirmBtnAction();
    });
    qv_tableHeader->addSubview(confirmButton);
    tableView->reloadData();
}

bool QV_ZPSelectLabels_QVVC::isPicked(const QV_ZPLabelObject& label) const {
    // Compared by group id and not by pointer, because the labels read in init() may be other
    // objects than those chosen earlier.
    return std::any_of(selLabels.begin(), selLabels.end(),
                       [&](const LabelRef& picked) { return picked && picked->groupId == label.groupId; });
}

// Null when no box in a cell carries that row as its tag, for instance for a row not drawn yet;
// didSelectRow() then changes nothing.
std::shared_ptr<QCheckBox> QV_ZPSelectLabels_QVVC::boxOfRow(int row) const {
    for (const auto& box : checkBoxArr)
        if (box->tag() == row && box->superview()) return box;
    return nullptr;
}

int QV_ZPSelectLabels_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(array.size()); }

double QV_ZPSelectLabels_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) { return kRowHeight; }

std::shared_ptr<platform::TableViewCell> QV_ZPSelectLabels_QVVC::cellForRow(platform::TableView& table,
                                                                            const platform::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kLabelCellReuse);
    std::shared_ptr<QCheckBox> box;
    if (!cell) {
        cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Subtitle, kLabelCellReuse);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        cell->textLabel()->setTextColor(Color::blackColor());
        cell->textLabel()->setFont(platform::Font::systemFont(16));
        cell->detailTextLabel()->setTextColor(Color::grayColor());
        cell->detailTextLabel()->setFont(platform::Font::systemFont(15));
        auto line = std::make_shared<platform::View>(Rect(0, 59.5, platform::Screen::width(), 0.5));
        line->setBackgroundColor(Color::fromRgb(0xDCDCDC));
        cell->contentView()->addSubview(line);
        box = QCheckBox::initWithDelegate({});
        // The box ends 15 short of the right edge: on a width of 320 it runs from 280 to 305.
        box->setFrame(Rect(platform::Screen::width() - 40, 17, 25, 25));
        cell->contentView()->addSubview(box);
        checkBoxArr.push_back(box);
        if (tableView) tableView->QV_addToPool(cell);
    } else {
        // A plain cell has no member for its box, so the box is found by the content view it was
        // added to.
        for (const auto& candidate : checkBoxArr)
            if (candidate->superview() == cell->contentView()) box = candidate;
    }
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= array.size()) return cell;
    const auto& label = array[static_cast<std::size_t>(indexPath.row)];
    cell->textLabel()->setText(ZPLabelMembers::rowTitle(*label));
    cell->detailTextLabel()->setText(ZPLabelMembers::memberNames(*label));
    if (box) {
        // tick() takes the tag as the row, so it has to be set again on each reuse of the cell.
        box->setTag(indexPath.row);
        // Detached while the state is set: otherwise drawing a picked row could report a change,
        // and tick() would add the label a second time.
        box->setDelegate({});
        box->setChecked(isPicked(*label));
        box->setDelegate(std::static_pointer_cast<QV_ZPSelectLabels_QVVC>(shared_from_this()));
    }
    return cell;
}

void QV_ZPSelectLabels_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    // The box reports the change to its delegate, which leads to tick(); calling tick() here as
    // well would count the tap twice.
    if (auto box = boxOfRow(indexPath.row)) box->setChecked(!box->checked());
}

void QV_ZPSelectLabels_QVVC::didSelectedCheckBox(QCheckBox& checkBox, bool checked) { tick(checkBox.tag(), checked); }

void QV_ZPSelectLabels_QVVC::tick(int row, bool checked) {
    if (row < 0 || static_cast<std::size_t>(row) >= array.size()) return;
    const LabelRef& label = array[static_cast<std::size_t>(row)];
    if (checked) {
        // New picks go to the end, so the list keeps the order of ticking.
        selLabels.push_back(label);
        return;
    }
    // Found by group id for the same reason as in isPicked(); a label that is not in the list
    // leaves it unchanged.
    auto found = std::find_if(selLabels.begin(), selLabels.end(),
                              [&](const LabelRef& picked) { return picked && picked->groupId == label->groupId; });
    if (found != selLabels.end()) selLabels.erase(found);
}

void QV_ZPSelectLabels_QVVC::QV_confirmBtnAction() {
    // Keeps the screen alive until the method ends, as closing it may release the last outside
    // reference.
    auto keep = shared_from_this();
    // An empty choice is handed over too. Without a living delegate the choice is dropped, and the
    // screen still closes.
    if (auto listener = delegate.lock()) listener->selectLabelsVC(*this, selLabels);
    actionQuit();
}
