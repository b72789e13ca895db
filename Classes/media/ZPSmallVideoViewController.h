#pragma once

#include "CollectionView.h"
#include "RunLoop.h"
#include "ViewController.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class LoadMoreControl;
class RefreshControl;
class ScrollView;
class View;
} // namespace platform
class QV_GKDYVideoModel;

// The short-video grid: two columns of videos under a strip of categories
// (all videos, then seven topics), paging through
// "b/circle/msg/pureVideo" with the chosen category as "lable" (none for
// all). Pull down for the first page again, pull up for the next; the top
// bar slides away while the grid scrolls down and back when it scrolls
// up. A tapped video opens the short-video home on the grid's list at that
// video; the add button opens the recorder. A failed page request is
// silent and ends the loading state, so the pulls work again. Create,
// init() (asks for the first page at once), push. Main thread only.
class ZPSmallVideoViewController : public platform::ViewController,
                                   public platform::CollectionViewDataSource,
                                   public platform::CollectionViewDelegate {
public:
    // The category of all videos (sent without "lable").
    static constexpr int64_t kAllVideos = 8;
    static constexpr const char* kCellIdentifier = "ZPSmallVideoCell";
    static constexpr const char* kHeaderIdentifier = "HeaderView";
    static constexpr double kHeaderHeight = 144;
    // The category strip's buttons stand below the top bar: at 64, or at 88
    // under a status bar taller than 20 points (the header grows as much).
    static double stripTop();
    static double headerHeight();
    static constexpr double kItemHeight = 360;
    static constexpr double kSlideDuration = 0.3;
    // From a pull-down to the end of the loading state.
    static constexpr double kPullDownStop = 1;

    struct Category {
        int64_t tag;
        const char* titleKey;
        const char* image;
    };
    // The strip, left to right.
    static const std::vector<Category>& categories();

    ZPSmallVideoViewController();
    ~ZPSmallVideoViewController() override;

    // 1 to 7 a topic, kAllVideos all.
    int64_t type = kAllVideos;
    std::shared_ptr<platform::View> qv_navigationView;
    std::vector<std::shared_ptr<QV_GKDYVideoModel>> array;
    double qv_lastOffsetY = 0;
    std::shared_ptr<platform::LoadMoreControl> footer;
    std::shared_ptr<platform::RefreshControl> header;
    // The next page to ask for.
    int64_t page = 0;
    bool isLoading = false;
    std::shared_ptr<platform::Label> qv_titleLabel;
    std::shared_ptr<platform::Button> qv_backBtn;
    std::shared_ptr<platform::Button> qv_addBtn;
    // The category buttons, in the strip's order.
    std::vector<std::shared_ptr<platform::Button>> categoryButtons;

    // Made on first use.
    const std::shared_ptr<platform::CollectionView>& qv_collectionView();
    // The category strip, made once.
    const std::shared_ptr<platform::ScrollView>& qv_headView();

    void init();
    void QV_getServerData();
    void updateWithButton(platform::Button& button);
    void QV_scrollToPageDown();
    void QV_scrollToPageUp();
    void stopLoading();
    void actionQuit();
    void addVideoAction();
    // Opens the home on the video at that position.
    void openVideoAt(int64_t index);

    void viewDidLoad() override;

    // ---- grid
    int numberOfItems(platform::CollectionView&, int) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView& grid,
                                                              const platform::IndexPath& indexPath) override;
    std::shared_ptr<platform::View> viewForSupplementaryElement(platform::CollectionView& grid,
                                                                platform::CollectionElementKind kind,
                                                                const platform::IndexPath& indexPath) override;
    void didSelectItem(platform::CollectionView&, const platform::IndexPath& indexPath) override;
    std::optional<platform::Size> sizeForItem(platform::CollectionView&, const platform::IndexPath&) override;
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView&, int) override;
    std::optional<platform::Size> referenceSizeForHeader(platform::CollectionView&, int) override;
    void scrollViewDidScroll(platform::ScrollView& scrollView) override;

private:
    void pageCame(const nlohmann::json& list);
    int pageFailed();
    void buildTopBar();

    std::shared_ptr<platform::CollectionView> collectionView_;
    std::shared_ptr<platform::ScrollView> headView_;
    std::shared_ptr<platform::View> headerView_;
    platform::TimerToken pullDownStop_;
};
