#pragma once

#include "CollectionView.h"
#include "RunLoop.h"
#include "TGBaseViewController.h"
#include "ZPContactsNotifications.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace platform {
class LoadMoreControl;
class RefreshControl;
} // namespace platform
class QV_SearchData;
class QV_ZPCollectionView;

// The public accounts the search form found, two to a row: pages of 20
// from "public/search/list", a pull-down loads page 0 again, a pull-up the
// next page once the page before has answered (one while a page is on its
// way does nothing; a page that failed is asked for again by the next
// pull-up); an empty list says so in a toast. A tap opens the account's
// profile (with the fromAddType of the search). Create, init(), set
// `isUserSearch`, `keyWorld` and `search`, push. Main thread only.
class QV_ZPSearchUserList_QVVC : public TGBaseViewController,
                                 public platform::CollectionViewDataSource,
                                 public platform::CollectionViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "QV_ZPNear_QVCell";
    // Posted by the profile page once it has dialled the person.
    static constexpr auto kNearRefreshCallPhoneNotification = zpcontacts::kNearRefreshCallPhoneNotification;
    static constexpr int kPageLimit = 20;
    static constexpr double kInset = 10;
    // The pull controls close this long after a pull-down.
    static constexpr double kPullDownEndDelay = 1.0;

    QV_ZPSearchUserList_QVVC();
    ~QV_ZPSearchUserList_QVVC() override;

    std::shared_ptr<QV_ZPCollectionView> collectionView;
    std::shared_ptr<platform::RefreshControl> refreshHeader;
    std::shared_ptr<platform::LoadMoreControl> refreshFooter;
    // NO (public accounts) from the search form.
    bool isUserSearch = false;
    int page = 0;
    std::shared_ptr<QV_SearchData> search;
    std::string keyWorld;
    nlohmann::json array = nlohmann::json::array();
    // The item tapped last.
    int selectNum = 0;

    void init();
    void QV_getServerData();
    void QV_scrollToPageUp();
    void QV_scrollToPageDown();
    // Redraws the item tapped last, when it is there.
    void refreshCallPhone();

    // The size of every item for a screen of that width.
    static platform::Size itemSizeForWidth(double width);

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
    void resultsCame(const nlohmann::json& reply);
    // The search for page `asked` failed: loading ends, and a failed page is
    // the next one asked.
    void searchFailed(int asked);
    platform::TimerToken pullEnd_;
    // A page request is on its way.
    bool loading_ = false;
};
