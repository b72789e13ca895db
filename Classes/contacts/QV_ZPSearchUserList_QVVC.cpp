/*
 * Shows the public accounts that match `keyWorld` as a grid with two columns and loads them page
 * by page. viewDidLoad() builds the grid and its two pull controls and sends the first request;
 * resultsCame() merges each answer into `array`, from which the grid callbacks draw. `page` moves
 * forward with a pull-up and back again when that page fails, and `loading_` holds back a further
 * pull-up while a request is out.
 */
#include "QV_ZPSearchUserList_QVVC.h"

#include "CollectionViewFlowLayout.h"
#include "AppDelegateHooks.h"
#include "LoadMoreControl.h"
#include "QV_SearchData.h"
#include "QV_SearchFriendResult_QVController.h"
#include "QV_ZPCollectionView.h"
#include "QV_ZPConstant.h"
#include "QV_ZPNear_QVCell.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "RefreshControl.h"
#include "Screen.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+User.h"

#include <algorithm>

using platform::Rect;

QV_ZPSearchUserList_QVVC::QV_ZPSearchUserList_QVVC() : TGBaseViewController(kScreenDefaults) {}
QV_ZPSearchUserList_QVVC::~QV_ZPSearchUserList_QVVC() = default;

platform::Size QV_ZPSearchUserList_QVVC::itemSizeForWidth(double width) {
    // Three insets are taken off, left, middle and right: a width of 320 gives (320 - 30) / 2 =
    // 145 for the side. The text strip is added to the height only.
    const double side = (width - 3 * kInset) / 2;
    return {side, side + QV_ZPNear_QVCell::kTextHeight};
}

void QV_ZPSearchUserList_QVVC::init() {
    qv_isNotCreateqv_tableBody = true;
    array = nlohmann::json::array();
    page = 0;
    // Weak, so the observer does not keep the screen alive; once the screen is gone the
    // notification does nothing. A shared_ptr must already own the screen here, or the pointer
    // stays empty.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_addObserver(kNearRefreshCallPhoneNotification, [weak] {
        if (auto self = std::static_pointer_cast<QV_ZPSearchUserList_QVVC>(weak.lock())) self->refreshCallPhone();
    });
}

void QV_ZPSearchUserList_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    setTitle(localized("ZP_SearchPublicNumber"));
    createHeadAndFoot();
    const Rect bounds = view()->bounds();
    // A negative header height counts as 0, and the grid height is kept from going below 0 when
    // the header is taller than the view.
    const double top = std::max(0, qv_heightHeader);
    platform::CollectionViewFlowLayout layout;
    layout.setMinimumLineSpacing(kInset);
    layout.setMinimumInteritemSpacing(kInset);
    layout.setSectionInset(platform::EdgeInsets{kInset, kInset, 0, kInset});
    collectionView = QV_ZPCollectionView::initWithFrameCollectionViewLayout(
        Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)), layout);
    collectionView->setBackgroundColor(platform::Color::fromRgb(0xE0EEEE));
    collectionView->registerCellClass(kCellIdentifier, [] { return std::make_shared<QV_ZPNear_QVCell>(kCellIdentifier); });
    auto self = std::static_pointer_cast<QV_ZPSearchUserList_QVVC>(shared_from_this());
    collectionView->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(self));
    view()->addSubview(collectionView);

    // The screen holds both controls, so a strong pointer in their callbacks would form a cycle
    // and neither side would be freed.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    refreshHeader = std::make_shared<platform::RefreshControl>([weak] {
        if (auto screen = std::static_pointer_cast<QV_ZPSearchUserList_QVVC>(weak.lock())) {
            screen->QV_scrollToPageUp();
            screen->page = 0;
        }
    });
    collectionView->setRefreshHeader(refreshHeader);
    refreshFooter = std::make_shared<platform::LoadMoreControl>([weak] {
        if (auto screen = std::static_pointer_cast<QV_ZPSearchUserList_QVVC>(weak.lock())) screen->QV_scrollToPageDown();
    });
    collectionView->setRefreshFooter(refreshFooter);
    // Searches with `keyWorld` as it is now, so the opener must set it before the view loads.
    QV_getServerData();
}

void QV_ZPSearchUserList_QVVC::QV_getServerData() {
    loading_ = true;
    startWaiting();
    // Remembers the page of this request, since `page` may have changed by the time it fails.
    const int asked = page;
    auto failed = [this, asked] {
        searchFailed(asked);
        return 1;
    };
    auto answer = reply()
                      .onStart([this] { startWaiting(); })
                      .onOk([this](const nlohmann::json&, const nlohmann::json& rows) { resultsCame(rows); })
                      .onFail(failed)
                      .onError(failed);
    ZPServer::sharedServer().users().QV_searchPublicWithKeyWorld(keyWorld, kPageLimit, page, answer);
}

void QV_ZPSearchUserList_QVVC::QV_scrollToPageUp() {
    page = 0;
    QV_getServerData();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Closes the pull controls after the delay even when no answer has come; resultsCame() may
    // have closed them earlier.
    pullEnd_ = platform::RunLoop::main().postAfter(kPullDownEndDelay, [weak] {
        if (auto self = std::static_pointer_cast<QV_ZPSearchUserList_QVVC>(weak.lock())) self->endPulls();
    });
}

void QV_ZPSearchUserList_QVVC::QV_scrollToPageDown() {
    // Without this a second pull before the answer would raise `page` again: with page 1 still
    // out, page 2 would be asked for too.
    if (loading_) return;
    ++page;
    QV_getServerData();
}

void QV_ZPSearchUserList_QVVC::endPulls() {
    if (refreshHeader) refreshHeader->endRefreshing();
    if (refreshFooter) refreshFooter->endRefreshing();
}

void QV_ZPSearchUserList_QVVC::refreshCallPhone() {
    // The grid does not exist before viewDidLoad(), and a new search may have left too few items
    // for `selectNum`. Before the first tap `selectNum` is 0, so the first item is the one
    // redrawn.
    if (!collectionView || selectNum < 0 || static_cast<size_t>(selectNum) >= array.size()) return;
    collectionView->reloadItems({platform::IndexPath(0, selectNum)});
}

// ---- grid ------------------------------------------------------------------------------------

int QV_ZPSearchUserList_QVVC::numberOfItems(platform::CollectionView&, int) {
    // A JSON value that is not an array can still report a size, 1 for a number or a string, so
    // the type is checked first.
    return array.is_array() ? static_cast<int>(array.size()) : 0;
}

std::shared_ptr<platform::CollectionViewCell> QV_ZPSearchUserList_QVVC::cellForItem(
    platform::CollectionView& grid, const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZPNear_QVCell>(grid.dequeueReusableCell(kCellIdentifier));
    // An index past the results returns the cell unfilled, and a failed cast returns null.
    if (!cell || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= array.size()) return cell;
    cell->setBackgroundColor(platform::Color::whiteColor());
    cell->doRefreshNearExpert(array[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void QV_ZPSearchUserList_QVVC::didSelectItem(platform::CollectionView&, const platform::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= array.size()) return;
    // Kept for refreshCallPhone(), which redraws this item later.
    selectNum = indexPath.row;
    const nlohmann::json& result = array[static_cast<size_t>(indexPath.row)];
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = ZPTextOrJson(ZPValueIn(result, "userId"));
    profile->qv_fromAddType = QV_fromAddTypeForResult(result, keyWorld);
    profile->init();
    ZPNavigation::push(profile);
}

std::optional<platform::Size> QV_ZPSearchUserList_QVVC::sizeForItem(platform::CollectionView&,
                                                                   const platform::IndexPath&) {
    return itemSizeForWidth(platform::Screen::width());
}

// The same insets as the layout gets in viewDidLoad(). itemSizeForWidth() counts on kInset at the
// left and right, so a change has to be made in all three places.
std::optional<platform::EdgeInsets> QV_ZPSearchUserList_QVVC::insetForSection(platform::CollectionView&, int) {
    return platform::EdgeInsets{kInset, kInset, 0, kInset};
}

// ---- server results --------------------------------------------------------------------------

void QV_ZPSearchUserList_QVVC::resultsCame(const nlohmann::json& reply) {
    // Cleared first, so the next pull-up is let through.
    loading_ = false;
    stopWaiting();
    endPulls();
    QV_mergeSearchResults(array, reply, page);
    // The test is on the merged list and not on the answer: an empty further page raises no toast
    // while earlier results remain.
    if (array.empty() && !isUserSearch) AppDelegateHooks::shared().showAlert(localized("ZP_NoSuchServerNo.IsAvailable"));
    if (collectionView) collectionView->reloadData();
}

void QV_ZPSearchUserList_QVVC::searchFailed(int asked) {
    stopWaiting();
    loading_ = false;
    // Steps back so that the next pull-up asks for the same page: page 2 fails, `page` returns to
    // 1, and the pull makes it 2 again. When a pull-down has set it to 0 meanwhile it stays 0, and
    // a failed page 0 does not lead to -1.
    if (page > 0 && asked == page) --page;
}
