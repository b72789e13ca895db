/*
 * Drives a paged list of sticker packs for subclasses that supply the texts and send the requests.
 * Loading starts at page 0; takePage rebuilds or extends allDataArr from a reply and reloads the
 * table, while failures reported through packReply reach requestFailed, which may step _page back.
 * Row counts, taps and recordAt read that same array, so a change to it needs a table reload.
 */
#include "HZStickerPackListViewController.h"

#include "HZEmoticonDetailViewController.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "RefreshControl.h"
#include "UIFactory.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"

HZStickerPackListViewController::HZStickerPackListViewController() : QV_ZPTableViewController(kScreenDefaults) {}
HZStickerPackListViewController::~HZStickerPackListViewController() = default;

void HZStickerPackListViewController::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    setTitle(localized(titleKey()));
    setEmptyText(emptyTextKey(), emptyHintKey());
    QV_createHeadAndFoot();
    setQv_isShowHeaderPull(true);
    setQv_isShowFooterPull(true);
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    _page = 0;
    QV_getServerData();
}

void HZStickerPackListViewController::QV_scrollToPageUp() {
    _page = 0;
    QV_getServerData();
}

void HZStickerPackListViewController::openDetailOfPack(const nlohmann::json& pack) {
    auto detail = std::make_shared<HZEmoticonDetailViewController>();
    const nlohmann::json& items = ZPValueIn(pack, "imEmojiStoreListInfo");
    detail->dataArray = items.is_array() ? items : nlohmann::json::array();
    detail->setTitle(ZPTextOrEmpty(ZPEntry(pack, "emoPackName")));
    ZPNavigation::push(detail);
}

int HZStickerPackListViewController::numberOfRows(platform::TableView&, int) {
    return static_cast<int>(allDataArr.size());
}

const nlohmann::json* HZStickerPackListViewController::recordAt(const platform::IndexPath& indexPath) const {
    // With 3 packs, rows 0 to 2 are valid and row 3 gives null. The pointer leads into allDataArr,
    // so use it before the next takePage, which may replace or grow the array.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= allDataArr.size()) return nullptr;
    return &allDataArr[static_cast<size_t>(indexPath.row)];
}

void HZStickerPackListViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    table.deselectRow(indexPath, true);
    if (const nlohmann::json* pack = recordAt(indexPath)) openDetailOfPack(*pack);
}

void HZStickerPackListViewController::beginPullDownRefresh() {
    // The direct call covers a missing header, a hidden one and one that is already refreshing.
    if (header && !header->isHidden() && !header->isRefreshing()) header->beginRefreshing();
    else QV_scrollToPageUp();
}

void HZStickerPackListViewController::endLoading() {
    if (wait) wait->hide();
    QV_stopLoading();
}

void HZStickerPackListViewController::takePage(const QV_ZPConnection& request, const nlohmann::json& records) {
    const nlohmann::json asked = request.postValue("pageIndex");
    const int64_t page = asked.is_null() ? _page : ZPInteger(asked);
    // Page 0 clears the list even when the records are not an array, which leaves it empty; a
    // later page without an array changes nothing. Ending the load is left to the caller.
    if (page == 0) allDataArr = nlohmann::json::array();
    if (records.is_array())
        for (const auto& record : records) allDataArr.push_back(record);
    if (tableView) tableView->reloadData();
}

ZPReplyBuilder HZStickerPackListViewController::packReply() {
    const auto failed = [this](const ZPReply::Request& request) {
        requestFailed(request);
        return 1;
    };
    return zpreply(weak_from_this())
        .onFail([failed](const ZPReply::Request& request, const nlohmann::json&) { return failed(request); })
        .onError([failed](const ZPReply::Request& request, const ZPConnectionError&) { return failed(request); });
}

void HZStickerPackListViewController::requestFailed(const std::shared_ptr<QV_ZPConnection>& request) {
    endLoading();
    const nlohmann::json asked = request ? request->postValue("pageIndex") : nlohmann::json();
    // If page 3 fails while _page is 3, the counter goes back to 2. A late failure of page 3 after
    // a pull-down has set _page to 0 does not match and is ignored, and the counter cannot fall
    // below 0.
    if (!asked.is_null() && _page > 0 && ZPInteger(asked) == _page) --_page;
}
