/*
 * Shows a list that the server delivers in pages and keeps it consistent when requests overlap.
 * QV_getServerData gives each request a number from asked_ and sends the current _page; the reply
 * handlers carry both values, and takePage and pageFailed ignore a number that is no longer the
 * latest. takePage fills array and reloads the table, pageFailed sets _page back, and both end the
 * loading state. _page and the loading state are shared with the base class, so a change here has
 * to fit its pull handling.
 */
#include "QV_ZPTransferRecordTableVC.h"

#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRecord_QVCell.h"
#include "ZPJsonRead.h"
#include "ZPServer+Wallet.h"

#include <nlohmann/json.hpp>

QV_ZPTransferRecordTableVC::QV_ZPTransferRecordTableVC() : QV_ZPTableViewController(kScreenDefaults) {}

QV_ZPTransferRecordTableVC::~QV_ZPTransferRecordTableVC() = default;

void QV_ZPTransferRecordTableVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    setTitle(localized("ZP_TransferTheDetail"));
    setEmptyText("ZPEmpty_Transfers");
    QV_createHeadAndFoot();
    setQv_isShowHeaderPull(true);
    setQv_isShowFooterPull(true);
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView->registerCellClass(QV_ZPRecord_QVCell::kReuseIdentifier,
                                 [] { return std::make_shared<QV_ZPRecord_QVCell>(); });
    array.clear();
    // Has to be 0 before the first request, since the reply to page 0 replaces array while later
    // pages are appended.
    _page = 0;
    QV_getServerData();
}

void QV_ZPTransferRecordTableVC::QV_getServerData() {
    // Number and page are copied because both members may have moved on when the reply arrives. If
    // request 4 asks for page 2 and a pull-down then sends request 5 for page 0, reply 4 is
    // dropped because 4 is not 5.
    const uint64_t asked = ++asked_;
    const int32_t page = _page;
    _isLoading = true;
    ZPServer::sharedServer().wallet().QV_getConsumeRecordListInfoWithToUserId(
        qv_userId, page, kPageSize,
        reply()
            .onStart([this] {
                if (wait) wait->start();
            })
            .onOk([this, asked, page](const nlohmann::json& dict) { takePage(asked, page, dict); })
            .onFail([this, asked, page] {
                // Decided before pageFailed runs, so nothing that ending the load sets off can
                // change the answer.
                const bool latest = isLatest(asked);
                pageFailed(asked, page);
                return latest ? 1 : 0;
            })
            .onError([this, asked, page] {
                const bool latest = isLatest(asked);
                pageFailed(asked, page);
                return latest ? 1 : 0;
            }));
}

void QV_ZPTransferRecordTableVC::QV_scrollToPageUp() {
    // The base ends the pull-down's indicator after its second and asks
    // for page 0 unless a load is under way; then it is asked here.
    const uint64_t before = asked_;
    QV_ZPTableViewController::QV_scrollToPageUp();
    // A changed number means the base has sent the request: 7 before and 8 after. Asking again
    // would make that request's reply stale. If it is still 7, page 0 is asked for here.
    if (asked_ != before) return;
    _page = 0;
    QV_getServerData();
}

void QV_ZPTransferRecordTableVC::takePage(uint64_t asked, int32_t page, const nlohmann::json& dict) {
    if (!isLatest(asked)) return; // an older request's reply
    if (wait) wait->stop();
    QV_stopLoading();
    std::vector<QV_ZPRecordModel> records;
    const nlohmann::json& items = ZPValueIn(dict, "pageData");
    // Anything but an array leaves `records` empty, which clears the list on page 0 and adds
    // nothing on a later page.
    if (items.is_array()) {
        for (const auto& item : items) {
            QV_ZPRecordModel record;
            record.getDataWithDict(item);
            records.push_back(std::move(record));
        }
    }
    if (page == 0) array = std::move(records);
    else array.insert(array.end(), records.begin(), records.end());
    if (tableView) tableView->reloadData();
}

// _page goes back only if it still names the failed page: page 3 failing while _page is 3 makes it
// 2. Page 0 stays, as one less would be -1. A stale failure touches nothing, because the wait
// indicator and loading state now belong to the newer request.
void QV_ZPTransferRecordTableVC::pageFailed(uint64_t asked, int32_t page) {
    if (!isLatest(asked)) return;
    if (wait) wait->hide();
    QV_stopLoading();
    // The next pull-up asks for the failed page again.
    if (page > 0 && _page == page) --_page;
}

int QV_ZPTransferRecordTableVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(array.size()); }

double QV_ZPTransferRecordTableVC::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return QV_ZPRecord_QVCell::kRowHeight;
}

std::shared_ptr<platform::TableViewCell> QV_ZPTransferRecordTableVC::cellForRow(platform::TableView& table,
                                                                               const platform::IndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<QV_ZPRecord_QVCell>(table.dequeueReusableCell(QV_ZPRecord_QVCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QV_ZPRecord_QVCell>();
    const auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row >= 0 && row < array.size()) cell->setData(array[row]);
    QV_doAutoScroll(indexPath);
    return cell;
}

void QV_ZPTransferRecordTableVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    // A tap leads nowhere, so the row is released at once instead of staying highlighted.
    table.deselectRow(indexPath, true);
}
