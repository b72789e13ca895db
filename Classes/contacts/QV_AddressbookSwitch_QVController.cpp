/*
 * Places the views of several controllers side by side in one scroll view and moves between them
 * by content offset. Loading the view creates the scroll view, setupViewControllers() fills it,
 * and each layout pass sizes the pages again. The page number changes either through
 * setCurrentPageIndex() or when a scroll comes to rest, and both paths also update the touch
 * filter.
 */
#include "QV_AddressbookSwitch_QVController.h"

#include <cmath>
#include <utility>

QV_SlideConflict_Scroll_QVView::QV_SlideConflict_Scroll_QVView(const platform::Rect& frame)
    : platform::ScrollView(frame) {}

QV_SlideConflict_Scroll_QVView::~QV_SlideConflict_Scroll_QVView() = default;

bool QV_SlideConflict_Scroll_QVView::gestureRecognizerShouldReceiveTouch(const std::string& touchedClass) const {
    if (!isFilterCellGest) return true;
    return touchedClass != kCellContentViewClass;
}

QV_AddressbookSwitch_QVController::QV_AddressbookSwitch_QVController() = default;

QV_AddressbookSwitch_QVController::~QV_AddressbookSwitch_QVController() = default;

void QV_AddressbookSwitch_QVController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    setupUI();
}

void QV_AddressbookSwitch_QVController::setupUI() {
    if (bgScrollView) return;
    bgScrollView = std::make_shared<QV_SlideConflict_Scroll_QVView>(view()->bounds());
    bgScrollView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    bgScrollView->setScrollEnabled(false);
    view()->addSubview(bgScrollView);
}

// Asking for the view first makes viewDidLoad() create bgScrollView, which the lines below use
// without a test. The controller must already be owned by a shared_ptr, since it registers itself
// as delegate through shared_from_this().
void QV_AddressbookSwitch_QVController::setupViewControllers(std::vector<std::shared_ptr<platform::ViewController>> pages) {
    (void)view();
    for (const auto& page : viewControllers)
        if (page && page->isViewLoaded()) page->view()->removeFromSuperview();
    viewControllers = std::move(pages);
    bgScrollView->setPagingEnabled(true);
    bgScrollView->setShowsHorizontalScrollIndicator(false);
    bgScrollView->setDelegate(std::static_pointer_cast<QV_AddressbookSwitch_QVController>(shared_from_this()));
    for (const auto& page : viewControllers)
        if (page) bgScrollView->addSubview(page->view());
    layoutPages();
}

// A null page still takes up its slot, so page i stays at width times i. With a width of 375,
// three pages start at 0, 375 and 750 and the content is 1125 wide.
void QV_AddressbookSwitch_QVController::layoutPages() {
    if (!bgScrollView) return;
    const platform::Size size = bgScrollView->bounds().size;
    for (size_t i = 0; i < viewControllers.size(); ++i)
        if (viewControllers[i] && viewControllers[i]->isViewLoaded())
            viewControllers[i]->view()->setFrame(
                platform::Rect(size.width * static_cast<double>(i), 0, size.width, size.height));
    bgScrollView->setContentSize(platform::Size(size.width * static_cast<double>(viewControllers.size()), size.height));
}

void QV_AddressbookSwitch_QVController::viewDidLayoutSubviews() {
    TGBaseViewController::viewDidLayoutSubviews();
    layoutPages();
}

// Expects an index within the pages. It does not call onCurrentIndexChange, so a caller updates
// its own controls.
void QV_AddressbookSwitch_QVController::setCurrentPageIndex(int64_t index) {
    if (index == currentPageIndex) return;
    currentPageIndex = index;
    if (bgScrollView) {
        bgScrollView->isFilterCellGest = index != 1;
        bgScrollView->setContentOffset(
            platform::Point(bgScrollView->bounds().width() * static_cast<double>(index), 0), true);
    }
}

void QV_AddressbookSwitch_QVController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    const double width = scrollView.bounds().width();
    const int64_t page = width > 0 ? static_cast<int64_t>(std::trunc(scrollView.contentOffset().x / width)) : 0;
    // Stored before the callback runs, so a listener that passes the same page back to
    // setCurrentPageIndex() changes nothing. The page is truncated: at width 375 an offset of 750
    // gives 2 and 740 gives 1.
    currentPageIndex = page;
    if (onCurrentIndexChange) onCurrentIndexChange(page);
    if (bgScrollView) bgScrollView->isFilterCellGest = page != 1;
}
