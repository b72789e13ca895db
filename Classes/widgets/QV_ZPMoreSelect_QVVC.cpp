/*
 * Presents a checklist with several possible ticks and returns the choice as comma-separated text.
 * viewDidLoad() sizes a table to its content and parses qv_indexStr into indexArr, which from then
 * on is the one record of what is ticked. Taps change indexArr and reload the row, and
 * cellForRow() reads the tick back from it. Confirm joins the same numbers, passes them to the
 * delegate and removes the view. The title, options and starting ticks must therefore be set
 * before the view loads.
 */
#include "QV_ZPMoreSelect_QVVC.h"

#include "Button.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "TableViewCell.h"
#include "ZPJsonRead.h"

#include <algorithm>
#include <sstream>

QV_ZPMoreSelect_QVVC::QV_ZPMoreSelect_QVVC(std::string title, std::vector<std::string> options)
    : titleStr(std::move(title)), dataArray(std::move(options)) {}

QV_ZPMoreSelect_QVVC::~QV_ZPMoreSelect_QVVC() = default;

void QV_ZPMoreSelect_QVVC::viewDidLoad() {
    const double width = platform::Screen::width();
    const double height = platform::Screen::height();
    std::shared_ptr<platform::View> root = view();
    root->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.1));
    baseView = std::make_shared<platform::View>(root->bounds());
    baseView->setBackgroundColor(platform::Color::clearColor());
    root->addSubview(baseView);

    // The two extra rows are the header and the footer. Three options give 5 * 44 = 220 points,
    // which on a screen 568 high puts the top at 174.
    const double tableHeight = static_cast<double>(dataArray.size()) * kRowHeight + 2 * kRowHeight;
    const double tableWidth = width - 2 * kSideInset;
    tableView = std::make_shared<platform::TableView>(
        platform::Rect(kSideInset, (height - tableHeight) / 2, tableWidth, tableHeight),
        platform::TableViewStyle::Plain);
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    // The rows, the header and the footer fill the table exactly; with no
    // bounce it cannot move (a scroll view with scrolling off here would
    // not take the taps on its rows either).
    tableView->setBounces(false);
    tableView->setAlwaysBounceVertical(false);
    tableView->setShowsVerticalScrollIndicator(false);
    tableView->setShowsHorizontalScrollIndicator(false);
    tableView->setRowHeight(kRowHeight);

    // Turns "2,0,5" into 2 and 5. This text is read once, so changing qv_indexStr after loading
    // has no effect on the ticks.
    indexArr.clear();
    std::istringstream parts(qv_indexStr);
    for (std::string part; std::getline(parts, part, ',');) {
        if (const int64_t number = ZPIntegerOfText(part); number != 0) indexArr.push_back(number);
    }

    auto header = std::make_shared<platform::Label>(platform::Rect(0, 0, tableWidth, kRowHeight));
    header->setText(titleStr);
    header->setTextAlignment(platform::TextAlignment::Center);
    tableView->setTableHeaderView(header);
    auto confirm = std::make_shared<platform::Button>(platform::Rect(0, 0, tableWidth, kRowHeight));
    confirm->setTitle(localized(kConfirmKey));
    confirm->setTitleColor(platform::Color::rgba(56 / 255.0, 56 / 255.0, 147 / 255.0));
    // The controller holds the table and, through its footer, this handler; a strong capture would
    // keep the controller alive for good. The cast back is sound because the pointer was taken
    // from this very object.
    std::weak_ptr<ViewController> weak = weak_from_this();
    confirm->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPMoreSelect_QVVC&>(*self).clickSureBtn();
    });
    tableView->setTableFooterView(confirm);

    // Connected after indexArr is filled, so the first cells already show the starting ticks.
    auto self = std::static_pointer_cast<QV_ZPMoreSelect_QVVC>(shared_from_this());
    tableView->setDataSource(self);
    tableView->setDelegate(self);
    baseView->addSubview(tableView);
}

int QV_ZPMoreSelect_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(dataArray.size()); }

// Rows count from 0 and the stored numbers from 1, so row 0 is ticked when indexArr holds 1.
bool QV_ZPMoreSelect_QVVC::isTicked(int row) const { return std::ranges::find(indexArr, row + 1) != indexArr.end(); }

std::shared_ptr<platform::TableViewCell> QV_ZPMoreSelect_QVVC::cellForRow(platform::TableView& table,
                                                                          const platform::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kCellIdentifier);
    const int row = indexPath.row;
    // A reused cell still carries another row's text and tick, so both are set each time,
    // including the None accessory.
    cell->textLabel()->setText(dataArray[static_cast<size_t>(row)]);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setAccessoryType(isTicked(row) ? platform::TableViewCellAccessoryType::Checkmark
                                         : platform::TableViewCellAccessoryType::None);
    return cell;
}

void QV_ZPMoreSelect_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    const int row = indexPath.row;
    if (isTicked(row)) {
        // Removes all copies, so a number given twice in qv_indexStr is fully unticked by one tap.
        std::erase(indexArr, row + 1);
    } else {
        // New ticks go to the end: ticking row 2 and then row 0 gives 3, 1, and the order is kept
        // in the report. Unticking and ticking again moves a number to the end.
        indexArr.push_back(row + 1);
    }
    // The tick is drawn in cellForRow(), so the row has to be reloaded for the change to show.
    table.reloadRows({indexPath});
}

void QV_ZPMoreSelect_QVVC::clickSureBtn() {
    auto d = delegate.lock();
    if (!d) return;
    // Holds 3 and 1 as "3,1". With nothing ticked the delegate still gets a call, with an empty
    // string.
    std::string joined;
    for (const int64_t number : indexArr) {
        if (!joined.empty()) joined += ",";
        joined += std::to_string(number);
    }
    // The delegate may let go of the list during the call, and hideView() still needs it
    // afterwards.
    auto keep = shared_from_this();
    d->didSureBtn(*this, joined);
    hideView();
}

void QV_ZPMoreSelect_QVVC::hideView() {
    // Takes the view away but releases nothing: the list lives as long as its owner holds it. A
    // view that was not loaded is not created just for this.
    if (isViewLoaded()) view()->removeFromSuperview();
}
