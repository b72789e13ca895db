#pragma once

#include "CollectionView.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPTopSiftJobView.h"
#include "RunLoop.h"
#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Button;
class LoadMoreControl;
class RefreshControl;
} // namespace platform
class QV_SearchData;
class QV_ZPCollectionView;
class QV_ZPGooMap_QVVC;
class QV_ZPLocMap_QVVC;

// People near the user, in two tabs under the header: a grid of person
// cards (QV_ZPNear_QVCell) paged twelve at a time from "nearby/user" (or,
// for the special account, "nearby/newUser"), and a map of the people around
// the map's position (QV_ZPLocMap_QVVC, or QV_ZPGooMap_QVVC when the user
// prefers the second map service). The header's filter button picks a sex,
// its places button opens the places round the user's position (the
// callout map); a tap on a person opens the profile. The screen opens on the map tab.
//
// Search mode is the user search's result list: the opener sets
// qv_isSearch, init(), pushes, then calls doSearch() with the filter; the
// grid then lists the matching users without a position.
//
// Requests are not serialised, but only the reply to the newest one is
// applied: a reply that a filter change, a pull or a tab switch has
// overtaken is dropped. Main thread only.
class QV_ZPNear_QVVC : public TGBaseViewController,
                       public platform::CollectionViewDataSource,
                       public platform::CollectionViewDelegate,
                       public QV_ZPTopSiftJobViewDelegate,
                       public QV_ZPActionSheet_QVVCDelegate {
public:
    static constexpr int kPageSize = 12;
    static constexpr double kTabBarHeight = 40;
    static constexpr double kInset = 10;
    // Item height = item width + this.
    static constexpr double kTextHeight = 65;
    static constexpr int kGridTab = 0;
    static constexpr int kMapTab = 1;
    // The pull controls close this long after a pull-down.
    static constexpr double kPullDownEndDelay = 1.0;
    // Taps on people closer than this open one profile.
    static constexpr double kSelectGuard = 0.2;
    // The map tab's kind of map screen.
    static constexpr int32_t kMapType = 2;
    // Where the person was found, for the profile's friend request.
    static constexpr int kFromAddType = 6;
    static constexpr const char* kCellIdentifier = "QV_ZPNear_QVCell";
    static constexpr const char* kFindImage = "QV_Find_Blue";
    static constexpr const char* kFilterImage = "QV_Filter";
    static constexpr const char* kPlacesImage = "location_gray";

    QV_ZPNear_QVVC();
    ~QV_ZPNear_QVVC() override;

    // ---- state
    // The grid's rows, in reply order.
    nlohmann::json qv_nearArray = nlohmann::json::array();
    // The row of the person opened last.
    int64_t qv_selectNum = 0;
    // The current filter (shared with the map tab's requests).
    std::shared_ptr<QV_SearchData> qv_search;
    // Ask for people near the user's position.
    bool qv_bNearOnly = true;
    // The page asked for last, 0 the first.
    int32_t qv_page = 0;
    // Search mode; set by the opener before the screen is shown.
    bool qv_isSearch = false;
    std::shared_ptr<QV_ZPLocMap_QVVC> qv_mapVC;
    std::shared_ptr<QV_ZPGooMap_QVVC> qv_goomapVC;

    // ---- built when the view loads
    std::shared_ptr<QV_ZPTopSiftJobView> topSiftView;
    std::shared_ptr<QV_ZPCollectionView> collectionView;
    std::shared_ptr<platform::RefreshControl> refreshHeader;
    std::shared_ptr<platform::LoadMoreControl> refreshFooter;
    std::shared_ptr<platform::Button> findButton;
    std::shared_ptr<platform::Button> filterButton;
    // The places round the user's position (the callout map).
    std::shared_ptr<platform::Button> placesButton;
    void onPlaces();
    // The sex chooser while it is up.
    std::shared_ptr<QV_ZPActionSheet_QVVC> sexSheet;

    // The selected tab (kGridTab, kMapTab).
    int selMenu() const { return selMenu_; }
    // The end of the list was reached by the last later page.
    bool isNoMoreData() const { return isNoMoreData_; }
    // The body's frame: under the header, and under the tab bar outside
    // search mode.
    platform::Rect bodyFrame();

    void init();
    void setQv_isSearch(bool search) { qv_isSearch = search; }
    // Takes the filter as the current one and lists its first page on the
    // grid, without a position.
    void doSearch(const QV_SearchData& search);
    // Redraws the cell of the person opened last, wherever that person's
    // row now is.
    void refreshCallPhone();

    void QV_getServerData();
    // Page 0, near the user again.
    void QV_scrollToPageUp();
    // The next page; after the end was reached, the first page again.
    void QV_scrollToPageDown();
    // Switches to the tab (0 the grid, 1 the map).
    void checkAfterScroll(double index);
    void changeToMap();
    // The sex chooser.
    void onScreening();
    // The add-friend page.
    void onFind();

    // The size of every item for a screen of that width.
    static platform::Size itemSizeForWidth(double width);

    // ---- tab bar, sex chooser
    void topItemBtnClick(platform::Button& button) override;
    void actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) override;

    // ---- grid
    int numberOfItems(platform::CollectionView&, int) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView& grid,
                                                              const platform::IndexPath& indexPath) override;
    void didSelectItem(platform::CollectionView&, const platform::IndexPath& indexPath) override;
    std::optional<platform::Size> sizeForItem(platform::CollectionView& grid, const platform::IndexPath&) override;
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView&, int) override;

protected:
    void viewDidLoad() override;

private:
    void endPulls();
    void peopleCame(int32_t asked, const nlohmann::json& rows);
    void requestEnded();
    void createMap();
    void hideMaps();

    int selMenu_ = kMapTab;
    bool selected_ = false;
    bool isNoMoreData_ = false;
    // Counts the requests sent; a reply is applied only when it answers
    // the newest.
    uint64_t requestSerial_ = 0;
    // The user id of the person opened last.
    std::string selectedUserId_;
    platform::TimerToken pullEnd_;
    platform::TimerToken selectGuard_;
};
