/*
 * Loads the user's orders page by page and shows them as cards in a table under a tab bar. Tab
 * taps and the detail's callback go through myOrderListReq, which sets _page; QV_getServerData
 * then sends the request and hands the outcome to takePage or pageFailed. The number asked_ ties a
 * reply to its request, so only the newest request touches the rows and the loading state. The
 * table methods read items, which takePage fills.
 */
#include "QV_MyOrderList_QVViewController.h"

#include "Log.h"
#include "NoVek_OrderInfo_NVViewController.h"
#include "QV_MyOrderList_QVTableViewCell.h"
#include "QV_MyOrderTop_NavigationVew.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "View.h"
#include "ZPNavigation.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>

QV_MyOrderList_QVViewController::QV_MyOrderList_QVViewController() : QV_ZPTableViewController(kScreenDefaults) {
    // viewDidLoad reads this height to place the tab bar and the table, so it is set before the
    // view loads.
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    isFrom = 0;
}

QV_MyOrderList_QVViewController::~QV_MyOrderList_QVViewController() = default;

// Tab 1 gives "5" and tab 4 gives "3"; an index of -1 or 5 is outside the table and gives "0".
std::string QV_MyOrderList_QVViewController::typesOf(int index) {
    if (index < 0 || static_cast<size_t>(index) >= kTabTypes.size()) return kTabTypes[0];
    return kTabTypes[static_cast<size_t>(index)];
}

void QV_MyOrderList_QVViewController::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    setTitle(localized("ZPCoinOrder_Title"));
    setEmptyText("ZPEmpty_CoinOrders", "ZPEmpty_CoinOrdersHint");
    QV_createHeadAndFoot();
    setQv_isShowHeaderPull(true);
    setQv_isShowFooterPull(true);
    view()->setBackgroundColor(kBackgroundColor);
    const auto bounds = view()->bounds();
    const double top = qv_heightHeader;
    topNavView = QV_MyOrderTop_NavigationVew::make(
        platform::Rect(0, top, bounds.width(), kTabBarHeight),
        std::vector<std::string>{localized("ZPCoinOrder_TabAll"), localized("ZPCoinOrder_TabToPay"),
                                 localized("ZPCoinOrder_TabToRelease"), localized("ZPCoinOrder_TabDone"),
                                 localized("ZPCoinOrder_TabCancelled")});
    // typeIndex has to change before the request, because QV_getServerData reads it for the types
    // it sends. The lambda holds a plain this: the controller owns the bar, and a shared pointer
    // here would make the two keep each other alive.
    topNavView->SelectedOrderTypeBlock = [this](int index) {
        typeIndex = index;
        myOrderListReq(true);
    };
    view()->addSubview(topNavView);
    const double tableTop = top + kTabBarHeight;
    // The table takes what is left below the bar: with a header of 64 and a view 667 high it
    // starts at 108.5 and is 558.5 high. The max keeps the height from going negative in a very
    // short view.
    tableView->setFrame(platform::Rect(0, tableTop, bounds.width(), std::max(0.0, bounds.height() - tableTop)));
    tableView->setBackgroundColor(kBackgroundColor);
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView->registerCellClass(QV_MyOrderList_QVTableViewCell::kReuseIdentifier,
                                 [] { return std::make_shared<QV_MyOrderList_QVTableViewCell>(); });
    // The bar does not report its initial tab, so the first load is started here, once the table
    // and its cell class are set up.
    myOrderListReq(true);
}

// _page counts from 0 while the server is asked from 1: true sets _page to 0 and sends 1, a
// following false sets it to 1 and sends 2. The step is taken before the reply is known, so
// pageFailed has to take it back.
void QV_MyOrderList_QVViewController::myOrderListReq(bool firstPage) {
    if (firstPage) _page = 0;
    else ++_page;
    QV_getServerData();
}

void QV_MyOrderList_QVViewController::QV_getServerData() {
    // Raising asked_ makes the earlier requests stale at once, before this one is answered. The
    // handlers keep their own copies of the number and the page, since both members may have moved
    // on when the reply comes.
    const uint64_t asked = ++asked_;
    const int32_t page = pageNumber();
    _isLoading = true;
    if (wait) wait->start();
    ZPServer::sharedServer().wallet().paySystem_getOrderListWithTypes(
        typesOf(typeIndex), std::to_string(page),
        reply()
            .onOk([this, asked, page](const nlohmann::json&, const nlohmann::json& orders) {
                // Without this check a slow reply for the previous tab could replace the rows of
                // the tab chosen after it. It returns before the indicator is hidden, because the
                // newer request may still be waiting.
                if (asked != asked_) {
                    ZPLOG_INFO("coin orders: the reply to an older request; dropped");
                    return;
                }
                if (wait) wait->hide();
                QV_stopLoading();
                takePage(page, orders);
            })
            .onFail([this, asked, page] {
                pageFailed(asked, page);
                return 1;
            })
            .onError([this, asked, page] {
                pageFailed(asked, page);
                return 1;
            }));
}

void QV_MyOrderList_QVViewController::QV_scrollToPageUp() {
    // The base asks unless a load is under way (and ends the pull-down's
    // indicator after its second); then it is asked here.
    const uint64_t before = asked_;
    QV_ZPTableViewController::QV_scrollToPageUp();
    // asked_ rises only in QV_getServerData, so an unchanged value means that the base sent
    // nothing. Without the test a pull-down with no load under way would ask twice.
    if (asked_ == before) myOrderListReq(true);
}

// Ends the loading state for the newest request and leaves items alone. If page 3 fails, _page
// goes from 2 back to 1, so the next step forward asks for page 3 again. Page 1 takes no step
// back, which keeps _page from falling below 0.
void QV_MyOrderList_QVViewController::pageFailed(uint64_t asked, int32_t page) {
    if (asked != asked_) return;
    if (wait) wait->hide();
    QV_stopLoading();
    // The next pull-up asks for the failed page again.
    if (page > 1 && pageNumber() == page) --_page;
}

// Builds the models first and touches items afterwards. An entry that is no object is skipped and
// the rest of the page is kept. A reply that is no array counts as an empty page: for page 1 that
// clears the list, for a later page it changes nothing.
void QV_MyOrderList_QVViewController::takePage(int32_t page, const nlohmann::json& orders) {
    std::vector<std::shared_ptr<QV_OrderListModel>> taken;
    if (orders.is_array()) {
        taken.reserve(orders.size());
        for (const auto& order : orders) {
            if (order.is_object()) taken.push_back(QV_OrderListModel::fromJson(order));
            else ZPLOG_WARN("coin orders: an order that is no dictionary; left out");
        }
    } else {
        ZPLOG_WARN("coin orders: a page without a list of orders");
    }
    if (page == 1) {
        items = std::move(taken);
        if (tableView) tableView->reloadData();
        return;
    }
    if (taken.empty()) return;
    const size_t before = items.size();
    items.insert(items.end(), taken.begin(), taken.end());
    if (!tableView) return;
    if (before == 0) {
        tableView->reloadData();
        return;
    }
    // Only the new rows are measured, so a page costs the same however many
    // came before.
    std::vector<platform::IndexPath> added;
    added.reserve(items.size() - before);
    // The old count is the first new row: with 20 rows and 5 new orders, rows 20 to 24 are
    // inserted.
    for (size_t row = before; row < items.size(); ++row) added.push_back({0, static_cast<int>(row)});
    // items must already hold the new orders here, so that numberOfRows agrees with the table
    // after the insert.
    tableView->insertRows(added);
}

void QV_MyOrderList_QVViewController::openDetail(const std::shared_ptr<QV_OrderListModel>& order) {
    auto detail = std::make_shared<NoVek_OrderInfo_NVViewController>();
    detail->model = order;
    // The detail keeps this callback, so it gets a weak pointer: it does not hold the list alive,
    // and does nothing once the list is gone.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    detail->needRefreshOrderList = [weak] {
        if (auto self = std::static_pointer_cast<QV_MyOrderList_QVViewController>(weak.lock()))
            self->myOrderListReq(true);
    };
    ZPNavigation::push(detail);
}

int QV_MyOrderList_QVViewController::numberOfRows(platform::TableView&, int) {
    return static_cast<int>(items.size());
}

std::shared_ptr<platform::TableViewCell> QV_MyOrderList_QVViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_MyOrderList_QVTableViewCell>(
        table.dequeueReusableCell(QV_MyOrderList_QVTableViewCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QV_MyOrderList_QVTableViewCell>();
    // A row outside items skips setModel instead of reading past the end of the vector.
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < items.size())
        cell->setModel(items[static_cast<size_t>(indexPath.row)]);
    return cell;
}

double QV_MyOrderList_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return QV_MyOrderList_QVTableViewCell::kRowHeight;
}

void QV_MyOrderList_QVViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    table.deselectRow(indexPath, false);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= items.size()) return;
    openDetail(items[static_cast<size_t>(indexPath.row)]);
}
