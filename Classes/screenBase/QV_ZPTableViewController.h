#pragma once

#include "TGBaseViewController.h"
#include "TableView.h"
#include "ZPTableView.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class ImageView;
class LoadMoreControl;
class RefreshControl;
} // namespace platform

// The base of the app's list screens: the base screen's header and footer
// bars (a list header of its own: title 40 points in from the sides, the
// back arrow or a close cross), and as body a ZPTableView with a pull-down
// refresh control, a pull-up load-more control, a page counter for paged
// loads and automatic paging by the rows being shown.
//
// A list screen sets, before its view loads, isFrom (which pull controls:
// 0 both, 1 pull-up only, 2 pull-down only, other values none) and
// myTableViewStyle (0 plain, else grouped); then the heights, qv_isGotoBack,
// the title and the pull flags, and calls QV_createHeadAndFoot() once. It
// is the table's data source and delegate: it overrides the row operations
// (calling QV_doAutoScroll from cellForRow for automatic paging, and the
// base didSelectRow for the one-second tap guard) and QV_getServerData,
// which loads page _page, sets _isLoading and, when the result is in, calls
// QV_stopLoading.
//
// A load counts as under way while _isLoading is set and the screen (as an
// API caller, or through the replies made for it) still has a request
// pending with the API client: a page request meanwhile is ignored. A pull-down's indicator ends a second after
// the pull whether or not the load has come back. Main thread only.
class QV_ZPTableViewController : public TGBaseViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate,
                                 public ZPTableViewDelegate {
public:
    // How long the pull-down indicator shows, and the table ignores taps
    // after a row was tapped.
    static constexpr double kPullDownIndicatorSeconds = 1;
    static constexpr double kTapGuardSeconds = 1;
    // Automatic paging fires at most this often.
    static constexpr double kAutoScrollInterval = 0.5;
    static constexpr const char* kCloseImage = "QV_Close_Blue";
    static constexpr const char* kNoMatchKey = "ZPEmpty_NoMatch";

    QV_ZPTableViewController();
    // With the ordinary screen's defaults (TGBaseViewController's: the back
    // button, no footer, the standard header).
    explicit QV_ZPTableViewController(ScreenDefaults);
    ~QV_ZPTableViewController() override;

    // ---- loading
    // A load is under way: subclasses set it when they start a request.
    bool _isLoading = false;
    // The page to load next; 0 is the first.
    int32_t _page = 0;
    // Row count and time (seconds since 1970) when automatic paging last
    // fired.
    int32_t _oldRowCount = 0;
    double _lastScrollTime = 0;

    // ---- set before the view loads
    int32_t myTableViewStyle = 0;
    int32_t isFrom = 0;
    // The back button shows the close cross.
    bool isClose = false;

    // ---- built with the view
    std::shared_ptr<ZPTableView> tableView;
    std::shared_ptr<platform::RefreshControl> header;
    std::shared_ptr<platform::LoadMoreControl> footer;
    std::shared_ptr<platform::ImageView> headerBGImgView;

    // Whether the pull-down (and automatic paging up) is wanted; setting it
    // hides or shows the control when it exists already.
    bool qv_isShowHeaderPull() const { return qv_isShowHeaderPull_; }
    void setQv_isShowHeaderPull(bool show);
    // The same for the pull-up (and automatic paging down).
    bool qv_isShowFooterPull() const { return qv_isShowFooterPull_; }
    void setQv_isShowFooterPull(bool show);

    // ---- saying the list is empty
    // What the table says while it has no rows: the texts of these keys,
    // the hint naming the way to fill it (null: no hint line); given to
    // the table now or once it is built (ZPTableView::setEmptyText); both
    // null: the table says nothing (an empty state of the screen's own is
    // up). Every list screen whose list can have no rows sets one.
    void setEmptyText(const char* textKey, const char* hintKey = nullptr);
    // While `searching`, the table says instead that nothing matches
    // ("ZPEmpty_NoMatch").
    void setEmptyTextSearching(bool searching);

    // ---- building
    void loadView() override;
    // The table, once (a second call does nothing), with the pull controls
    // isFrom names.
    void createTableView();
    // Header, footer and the table between them; nothing when both heights
    // are 0.
    void QV_createHeadAndFoot();
    // The list header: background, title and, with qv_isGotoBack, the back
    // (or close) button.
    void createHeaderView();
    // The base screen's footer with the right button hidden.
    void createFooterView();
    void addHeader();
    void addFooter();

    // ---- paging
    // Loads page _page; empty here.
    virtual void QV_getServerData() {}
    // Unless loading: page 0 and a load. The pull-down indicator ends
    // kPullDownIndicatorSeconds later.
    virtual void QV_scrollToPageUp();
    // Unless loading: the next page and a load.
    virtual void QV_scrollToPageDown();
    // Not loading; both pull controls end refreshing.
    virtual void QV_stopLoading();
    // A reply (TGBaseViewController::reply) that keeps quiet on a refusal
    // and lets the API client's network-error message show on a transport
    // error; both stop the wait indicator and the load.
    ZPReplyBuilder quietReply();
    // Whether a load is under way (see above); clears _isLoading once the
    // screen has no request pending.
    bool QV_isLoading();
    // Automatic paging for the row about to be shown: once the row count has
    // changed and at most every kAutoScrollInterval, row 0 pages up (pull-
    // down only) and the last row pages down (pull-up on).
    void QV_doAutoScroll(const platform::IndexPath& indexPath);

    // The pull controls leave the table, then the base screen's way out.
    void actionQuit() override;
    // Takes the screen's view out of its superview.
    void QV_doQuit() { doQuit(); }
    const std::shared_ptr<ZPTableView>& QV_getTableView() const { return tableView; }

    // ---- the table
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    // The table takes no touches for kTapGuardSeconds.
    void didSelectRow(platform::TableView& table, const platform::IndexPath&) override;
    // Dragging the list closes the keyboard.
    void scrollViewWillBeginDragging(platform::ScrollView&) override;

private:
    void removePullControls();
    // The end of the pull-down's second.
    void pullDownSecondEnded();
    bool hasPendingRequest() const;
    void applyEmptyText();

    bool qv_isShowHeaderPull_ = false;
    bool qv_isShowFooterPull_ = false;
    std::string emptyTextKey_;
    std::string emptyHintKey_;
    bool emptyTextSearching_ = false;
};
