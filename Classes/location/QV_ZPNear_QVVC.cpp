/*
 * Runs a screen that shows nearby people either as a two-column grid or on a map. selMenu_ decides
 * which: QV_getServerData sends a grid request or hands over to createMap, and numberOfItems gives
 * the grid no rows while the map is chosen. Grid pages gather in qv_nearArray through peopleCame,
 * and requestSerial_ lets in only the reply of the newest request. Pulls, the sex chooser and
 * doSearch first change the page, filter or near-only flag and then request. init must run before
 * the view loads, since viewDidLoad uses the header height and tab it sets.
 */
#include "QV_ZPNear_QVVC.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "CollectionViewFlowLayout.h"
#include "LoadMoreControl.h"
#include "Log.h"
#include "QV_AddFriend_QVController.h"
#include "QV_SearchData.h"
#include "QV_ZPCollectionView.h"
#include "QV_ZPConstant.h"
#include "QV_ZPGooMap_QVVC.h"
#include "QV_ZPLocMap_QVVC.h"
#include "QV_ZPNear_QVCell.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "RefreshControl.h"
#include "Screen.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "ZPCalloutMapVC.h"
#include "Window.h"
#include "ZPContactsNotifications.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Friend.h"

#include <algorithm>

using platform::Rect;

namespace {

// With no logged-in user this is false, so createMap falls back to QV_ZPLocMap_QVVC.
bool nearScreenUsesGoogleMap() {
    const auto& me = ZPServer::sharedServer().myself;
    return me && ZPInteger(me->profile().isUseGoogleMap) >= 1;
}

// The age range of 0 to 200 is wide enough to leave nobody out, so this filter restricts neither
// age nor sex.
std::shared_ptr<QV_SearchData> nearScreenAnyoneFilter() {
    auto filter = std::make_shared<QV_SearchData>();
    filter->minAge = 0;
    filter->maxAge = 200;
    filter->sex = QV_SearchData::kAnySex;
    return filter;
}

} // namespace

QV_ZPNear_QVVC::QV_ZPNear_QVVC() : TGBaseViewController(kScreenDefaults) {}
QV_ZPNear_QVVC::~QV_ZPNear_QVVC() = default;

platform::Size QV_ZPNear_QVVC::itemSizeForWidth(double width) {
    // Three insets are taken off: left edge, gap between the two columns, right edge. With an
    // inset of 10, a width of 320 would give (320 - 30) / 2 = 145 for each card.
    const double side = (width - 3 * kInset) / 2;
    return {side, side + kTextHeight};
}

void QV_ZPNear_QVVC::init() {
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isFreeOnClose = true;
    qv_isGotoBack = true;
    qv_isNotCreateqv_tableBody = true;
    qv_nearArray = nlohmann::json::array();
    qv_page = 0;
    // The screen starts on the map, so the first load in viewDidLoad opens the map instead of
    // asking for grid rows.
    selMenu_ = kMapTab;
    // weak_from_this only works once a shared_ptr owns the screen, which is why this belongs in
    // init and not in the constructor. The weak pointer also keeps the observer from holding the
    // screen alive.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_addObserver(zpcontacts::kNearRefreshCallPhoneNotification, [weak] {
        if (auto self = std::static_pointer_cast<QV_ZPNear_QVVC>(weak.lock())) self->refreshCallPhone();
    });
}

Rect QV_ZPNear_QVVC::bodyFrame() {
    const Rect bounds = view()->bounds();
    // A search leaves no room for the tab bar, so its grid begins right under the header. The grid
    // takes this frame once, in viewDidLoad, so qv_isSearch has to be set before that; the maps
    // ask again each time they are shown.
    const double top = std::max(0, qv_heightHeader) + (qv_isSearch ? 0 : kTabBarHeight);
    return Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top));
}

void QV_ZPNear_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    UIFactory& ui = UIFactory::sharedUIFactory();
    view()->setBackgroundColor(ui.globalBgColor);
    setTitle(localized(qv_isSearch ? "Quvo_ZPNear_QuvoVC_AddFriends" : "Quvo_ZPNear_QuvoVC_NearHere"));
    createHeadAndFoot();
    const double width = view()->bounds().width();
    auto self = std::static_pointer_cast<QV_ZPNear_QVVC>(shared_from_this());

    topSiftView = QV_ZPTopSiftJobView::initWithFrame(Rect(0, qv_heightHeader, width, kTabBarHeight));
    topSiftView->qv_delegate = std::static_pointer_cast<QV_ZPTopSiftJobViewDelegate>(self);
    topSiftView->qv_isShowMoreParaBtn = false;
    topSiftView->qv_preferred = static_cast<uint64_t>(selMenu_);
    topSiftView->setQv_dataArray({localized("Quvo_ZPNear_QuvoVC_NearPer"), localized("Quvo_ZPNear_QuvoVC_Map")});
    view()->addSubview(topSiftView);

    platform::CollectionViewFlowLayout layout;
    layout.setMinimumLineSpacing(kInset);
    layout.setMinimumInteritemSpacing(kInset);
    layout.setSectionInset(platform::EdgeInsets{kInset, kInset, 0, kInset});
    collectionView = QV_ZPCollectionView::initWithFrameCollectionViewLayout(bodyFrame(), layout);
    collectionView->setBackgroundColor(ui.globalBgColor);
    // A search's filter found nobody, or nobody near has said where he is.
    if (qv_isSearch)
        collectionView->setEmptyText(localized("ZPEmpty_NoMatch"));
    else
        collectionView->setEmptyText(localized("ZPEmpty_Nearby"), localized("ZPEmpty_NearbyHint"));
    collectionView->registerCellClass(kCellIdentifier, [] { return std::make_shared<QV_ZPNear_QVCell>(kCellIdentifier); });
    collectionView->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(self));
    view()->addSubview(collectionView);
    // The screen owns the grid and the controls, and they own these callbacks. A strong pointer in
    // them would form a cycle and the screen would never be freed.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    refreshHeader = std::make_shared<platform::RefreshControl>([weak] {
        if (auto screen = std::static_pointer_cast<QV_ZPNear_QVVC>(weak.lock())) {
            screen->QV_scrollToPageUp();
            screen->qv_page = 0;
        }
    });
    collectionView->setRefreshHeader(refreshHeader);
    refreshFooter = std::make_shared<platform::LoadMoreControl>([weak] {
        if (auto screen = std::static_pointer_cast<QV_ZPNear_QVVC>(weak.lock())) screen->QV_scrollToPageDown();
    });
    collectionView->setRefreshFooter(refreshFooter);

    // With the tall header all three buttons sit 24 points lower. Their left edges are 38 points
    // apart (28, 66 and 104 from the inset), which is a 28 point button and a gap of 10.
    const bool tall = standardHeaderHeight() == kHeaderHeightTall;
    findButton = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(std::string(kFindImage), std::nullopt,
                                                                               [weak](auto&&...) {
        if (auto screen = std::static_pointer_cast<QV_ZPNear_QVVC>(weak.lock())) screen->onFind();
    });
    findButton->setFrame(Rect(width - ui.globelEdgeInset - 66, tall ? 52 : 28, 28, 28));
    UIControl_QV_Custom::setCustom_acceptEventInterval(*findButton, 1);
    view()->addSubview(findButton);
    filterButton = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(std::string(kFilterImage),
                                                                                 std::nullopt, [weak](auto&&...) {
        if (auto screen = std::static_pointer_cast<QV_ZPNear_QVVC>(weak.lock())) screen->onScreening();
    });
    filterButton->setFrame(Rect(width - ui.globelEdgeInset - 28, tall ? 50 : 26, 28, 28));
    UIControl_QV_Custom::setCustom_acceptEventInterval(*filterButton, 1);
    view()->addSubview(filterButton);
    // Left of the search: the places round the user's position on a map.
    placesButton = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(std::string(kPlacesImage),
                                                                                 std::nullopt, [weak](auto&&...) {
        if (auto screen = std::static_pointer_cast<QV_ZPNear_QVVC>(weak.lock())) screen->onPlaces();
    });
    placesButton->setFrame(Rect(width - ui.globelEdgeInset - 104, tall ? 52 : 28, 28, 28));
    UIControl_QV_Custom::setCustom_acceptEventInterval(*placesButton, 1);
    view()->addSubview(placesButton);

    // The filter must exist before the load below, because both the grid request and the map take
    // it from qv_search.
    qv_search = nearScreenAnyoneFilter();
    QV_scrollToPageUp();
}

void QV_ZPNear_QVVC::doSearch(const QV_SearchData& search) {
    qv_search = std::make_shared<QV_SearchData>(search);
    qv_bNearOnly = false;
    // Must be set before checkAfterScroll: with an empty list that method would otherwise call
    // QV_scrollToPageUp, sending an extra request and turning qv_bNearOnly back on.
    qv_isSearch = true;
    qv_page = 0;
    selMenu_ = kGridTab;
    if (topSiftView) topSiftView->QV_resetBottomLineIndex(kGridTab);
    checkAfterScroll(kGridTab);
    QV_getServerData();
}

// ---- loading ---------------------------------------------------------------------------------

void QV_ZPNear_QVVC::QV_getServerData() {
    startWaiting();
    // The map fetches its own people, so no grid request is sent here and the wait indicator just
    // started is stopped again.
    if (selMenu_ == kMapTab) {
        stopWaiting();
        changeToMap();
        return;
    }
    // Each grid request takes a new number. If request 5 is still out when 6 is sent, the reply to
    // 5 finds requestSerial_ at 6 and is dropped, leaving the list and the wait indicator to 6.
    const uint64_t serial = ++requestSerial_;
    // Kept by value because qv_page may have moved on when the reply comes, and peopleCame must
    // know whether these rows replace the list or extend it.
    const int32_t asked = qv_page;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Gives null both when the screen is gone and when a newer request has been sent, so each
    // handler needs only this one test.
    const auto current = [weak, serial]() -> std::shared_ptr<QV_ZPNear_QVVC> {
        auto self = std::static_pointer_cast<QV_ZPNear_QVVC>(weak.lock());
        return self && self->requestSerial_ == serial ? self : nullptr;
    };
    const auto ended = [current] {
        if (auto self = current()) self->requestEnded();
        return 1;
    };
    auto answer = reply()
                      .onStart([this] { startWaiting(); })
                      .onOk([current, asked](const nlohmann::json&, const nlohmann::json& rows) {
                          if (auto self = current())
                              self->peopleCame(asked, rows);
                          else
                              ZPLOG_INFO("nearby: a reply overtaken by a newer request dropped");
                      })
                      .onFail(ended)
                      .onError(ended);
    auto& server = ZPServer::sharedServer();
    // The special account's call is handed no position, while the ordinary one is given the
    // server's stored latitude and longitude.
    if (QV_ZPNear_QVCell::isSpecialAccount())
        server.friends().QV_nearbyNewUserWithData(qv_search, qv_bNearOnly, qv_page, answer);
    else
        server.friends().nearbyUser(qv_search, qv_bNearOnly, server.latitude, server.longitude, qv_page, answer);
}

void QV_ZPNear_QVVC::QV_scrollToPageUp() {
    qv_page = 0;
    qv_bNearOnly = true;
    QV_getServerData();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Ends the pull animation after a fixed delay even if no reply does it, as on the map tab,
    // where no grid request is sent.
    pullEnd_ = platform::RunLoop::main().postAfter(kPullDownEndDelay, [weak] {
        if (auto self = std::static_pointer_cast<QV_ZPNear_QVVC>(weak.lock())) self->endPulls();
    });
}

// Suppose page 3 comes back empty: peopleCame sets isNoMoreData_ and page 0. The next pull then
// leaves the page at 0, and the reply replaces the whole list instead of adding to it.
void QV_ZPNear_QVVC::QV_scrollToPageDown() {
    // Past the end the page is 0 again: the first page comes back.
    if (!isNoMoreData_) ++qv_page;
    QV_getServerData();
}

void QV_ZPNear_QVVC::endPulls() {
    // The controls are made in viewDidLoad, but doSearch can start a request earlier, so both may
    // still be null.
    if (refreshHeader) refreshHeader->endRefreshing();
    if (refreshFooter) refreshFooter->endRefreshing();
}

void QV_ZPNear_QVVC::requestEnded() {
    stopWaiting();
    endPulls();
}

void QV_ZPNear_QVVC::peopleCame(int32_t asked, const nlohmann::json& rows) {
    requestEnded();
    // Read before the flag is cleared, since the scroll at the end depends on whether the previous
    // reply had reached the end.
    const bool wasAtEnd = isNoMoreData_;
    isNoMoreData_ = false;
    const nlohmann::json list = rows.is_array() ? rows : nlohmann::json::array();
    if (!rows.is_array() && !rows.is_null()) ZPLOG_WARN("nearby: the reply's data is not a list, taken as empty");
    // The first page replaces the list even when it is empty, so the people of an earlier filter
    // don't linger.
    if (asked == 0) {
        qv_nearArray = list;
    } else if (!list.empty()) {
        for (const auto& row : list) qv_nearArray.push_back(row);
    } else {
        // An empty later page marks the end. The rows stay, but the next pull starts over from
        // page 0, near only and with a fresh filter for any sex, so a search's criteria no longer
        // apply.
        AppDelegateHooks::shared().toast(localized("ZP_NotMoreData"));
        isNoMoreData_ = true;
        qv_bNearOnly = true;
        qv_search = std::make_shared<QV_SearchData>();
        qv_search->sex = QV_SearchData::kAnySex;
        qv_page = 0;
    }
    if (!collectionView) return;
    collectionView->reloadData();
    // Starting over after the end brings the user back to the top. Item 0 exists only with a
    // filled list on the grid tab, because numberOfItems reports none on the map tab.
    if (wasAtEnd && !qv_nearArray.empty() && selMenu_ == kGridTab)
        collectionView->scrollToItem(platform::IndexPath(0, 0), platform::CollectionViewScrollPosition::Start, true);
}

// Reloads only the card whose profile was opened last. The dial time is read from the user's
// phoneDic when the cell is filled, so the record itself needs no change.
void QV_ZPNear_QVVC::refreshCallPhone() {
    if (!collectionView || selectedUserId_.empty() || !qv_nearArray.is_array()) return;
    for (size_t row = 0; row < qv_nearArray.size(); ++row) {
        // Both sides went through ZPTextOrJson, so an id sent as a number still matches the text
        // stored by didSelectItem.
        if (ZPTextOrJson(ZPValueIn(qv_nearArray[row], "userId")) != selectedUserId_) continue;
        collectionView->reloadItems({platform::IndexPath(0, static_cast<int>(row))});
        return;
    }
}

// ---- tabs, the map, the filter -----------------------------------------------------------------

void QV_ZPNear_QVVC::topItemBtnClick(platform::Button& button) {
    // The tag is the base plus the tab's index, so base + 1 gives index 1.
    checkAfterScroll(button.tag() - QV_ZPTopSiftJobView::kItemTagBase);
    if (topSiftView) topSiftView->QV_resetAllParaBtn();
}

// The index is cut to a whole number, so 0.9 counts as 0. Everything that isn't kGridTab is
// treated as the map.
void QV_ZPNear_QVVC::checkAfterScroll(double index) {
    if (static_cast<int>(index) == kGridTab) {
        // Set before the reload and before a possible request: numberOfItems returns 0 and
        // QV_getServerData goes to the map as long as this names the map tab.
        selMenu_ = kGridTab;
        if (!qv_nearArray.empty()) {
            if (collectionView) {
                collectionView->reloadData();
                collectionView->scrollToItem(platform::IndexPath(0, 0), platform::CollectionViewScrollPosition::Start,
                                             false);
            }
        } else if (!qv_isSearch) {
            QV_scrollToPageUp();
        }
        hideMaps();
        return;
    }
    selMenu_ = kMapTab;
    // With selMenu_ on the map tab this reload empties the grid; the rows stay in qv_nearArray for
    // the way back.
    if (collectionView) collectionView->reloadData();
    changeToMap();
    if (topSiftView) topSiftView->QV_resetBottomLineIndex(kMapTab);
}

void QV_ZPNear_QVVC::hideMaps() {
    // The maps are hidden and not released, so createMap can show the same objects again.
    if (qv_mapVC) qv_mapVC->view()->setHidden(true);
    if (qv_goomapVC) qv_goomapVC->view()->setHidden(true);
}

void QV_ZPNear_QVVC::changeToMap() { createMap(); }

void QV_ZPNear_QVVC::createMap() {
    // Without a loaded view there is nothing to add the map to; viewDidLoad ends with a load that
    // comes back here if the map tab is still chosen.
    if (!isViewLoaded()) return;
    const Rect body = bodyFrame();
    const Rect frame(0, 0, view()->bounds().width(), body.height());
    const QV_SearchData filter = qv_search ? *qv_search : QV_SearchData();
    // Runs on every switch to the map, so a changed filter or body frame reaches a map made
    // earlier. The filter is handed over before the people are fetched, so the fetch can use it.
    const auto show = [&](auto& map) {
        map->setSearch(filter);
        map->view()->setFrame(body);
        map->view()->setHidden(false);
        map->getDataByCurrentLocation();
    };
    // Checked on every call: if the user's setting changes, the next switch makes or shows the
    // other map and hides the one used before.
    if (nearScreenUsesGoogleMap()) {
        if (!qv_goomapVC) {
            qv_goomapVC = QV_ZPGooMap_QVVC::initWithFrame(frame, kMapType);
            view()->addSubview(qv_goomapVC->view());
        }
        if (qv_mapVC) qv_mapVC->view()->setHidden(true);
        show(qv_goomapVC);
    } else {
        if (!qv_mapVC) {
            qv_mapVC = QV_ZPLocMap_QVVC::initWithFrame(frame, kMapType);
            view()->addSubview(qv_mapVC->view());
        }
        if (qv_goomapVC) qv_goomapVC->view()->setHidden(true);
        show(qv_mapVC);
    }
}

void QV_ZPNear_QVVC::onScreening() {
    // The order of these choices matters, because actionSheet turns the chosen index directly into
    // the filter's sex value.
    sexSheet = QV_ZPActionSheet_QVVC::initWithImages(
        {}, {localized("ZP_OnlySeeFemale"), localized("ZP_OnlyLookAtMen"), localized("ZP_NoGender")});
    sexSheet->delegate = std::static_pointer_cast<QV_ZPActionSheet_QVVCDelegate>(
        std::static_pointer_cast<QV_ZPNear_QVVC>(shared_from_this()));
    // The view may not be in a window yet, so the key window serves as fallback. With neither, the
    // chooser is dropped, since it could not be shown.
    platform::Window* host = view()->window();
    if (!host) host = platform::Window::keyWindow();
    if (!host) {
        ZPLOG_WARN("nearby: no window for the sex chooser");
        sexSheet.reset();
        return;
    }
    host->addSubview(sexSheet->view());
}

void QV_ZPNear_QVVC::actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) {
    // May release the last reference to the sheet, so the sheet must not be used after this line.
    if (sexSheet.get() == &sheet) sexSheet.reset();
    // An index outside the three choices leaves the filter alone and requests nothing.
    if (index < 0 || index > 2) return;
    if (!qv_search) qv_search = nearScreenAnyoneFilter();
    // 0 and 1 are stored as they are, and 2, the choice for no preference, becomes kAnySex. The
    // age limits in the filter are kept.
    qv_search->sex = index == 2 ? QV_SearchData::kAnySex : index;
    startWaiting();
    QV_scrollToPageUp();
}

void QV_ZPNear_QVVC::onFind() {
    auto page = std::make_shared<QV_AddFriend_QVController>();
    page->init();
    ZPNavigation::push(page);
}

// ---- grid ------------------------------------------------------------------------------------

int QV_ZPNear_QVVC::numberOfItems(platform::CollectionView&, int) {
    // Reporting no rows on the map tab also covers a grid reply that arrives after the user has
    // switched to the map.
    if (selMenu_ != kGridTab || !qv_nearArray.is_array()) return 0;
    return static_cast<int>(qv_nearArray.size());
}

std::shared_ptr<platform::CollectionViewCell> QV_ZPNear_QVVC::cellForItem(platform::CollectionView& grid,
                                                                         const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZPNear_QVCell>(grid.dequeueReusableCell(kCellIdentifier));
    if (!cell) return cell;
    cell->setBackgroundColor(platform::Color::whiteColor());
    // The bounds test covers a row asked for after the list has become shorter; the cell then
    // comes back without new content.
    if (selMenu_ == kGridTab && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < qv_nearArray.size())
        cell->doRefreshNearExpert(qv_nearArray[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void QV_ZPNear_QVVC::didSelectItem(platform::CollectionView&, const platform::IndexPath& indexPath) {
    // Blocks a second tap until kSelectGuard has passed, so a double tap doesn't push two
    // profiles. The row is tested before the flag is set, so a tap on an invalid row blocks
    // nothing.
    if (selected_) return;
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= qv_nearArray.size()) return;
    selected_ = true;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    selectGuard_ = platform::RunLoop::main().postAfter(kSelectGuard, [weak] {
        if (auto self = std::static_pointer_cast<QV_ZPNear_QVVC>(weak.lock())) self->selected_ = false;
    });
    qv_selectNum = indexPath.row;
    const nlohmann::json& person = qv_nearArray[static_cast<size_t>(indexPath.row)];
    // Remembered beyond this push: refreshCallPhone uses it to find the card to redraw.
    selectedUserId_ = ZPTextOrJson(ZPValueIn(person, "userId"));
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = selectedUserId_;
    profile->isAddFriend = static_cast<int>(ZPInteger(ZPValueIn(person, "isAddFriend")));
    profile->qv_fromAddType = kFromAddType;
    profile->init();
    ZPNavigation::push(profile, true);
}

std::optional<platform::Size> QV_ZPNear_QVVC::sizeForItem(platform::CollectionView&, const platform::IndexPath&) {
    return itemSizeForWidth(platform::Screen::width());
}

std::optional<platform::EdgeInsets> QV_ZPNear_QVVC::insetForSection(platform::CollectionView&, int) {
    // Has to match the insets in itemSizeForWidth, which subtracts kInset for both edges; a wider
    // inset here alone would leave too little room for two columns.
    return platform::EdgeInsets{kInset, kInset, 0, kInset};
}

void QV_ZPNear_QVVC::onPlaces() {
    auto map = std::make_shared<ZPCalloutMapVC>();
    map->init();
    ZPNavigation::push(map, true);
}
