#pragma once

#include "ScrollView.h"
#include "TGBaseViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The pager's scroll view. While isFilterCellGest is set, a page swipe
// leaves touches on a table row's content to the row (so a row's swipe
// wins over a page swipe); the pager takes no user scrolling, so the rule
// stands ready for a pager that does.
class QV_SlideConflict_Scroll_QVView : public platform::ScrollView {
public:
    static constexpr const char* kCellContentViewClass = "UITableViewCellContentView";

    explicit QV_SlideConflict_Scroll_QVView(const platform::Rect& frame = {});
    ~QV_SlideConflict_Scroll_QVView() override;
    std::string className() const override { return "QV_SlideConflict_Scroll_QVView"; }

    bool isFilterCellGest = false;
    // False for a touch on a row's content while filtering, else true;
    // `touchedClass` is the class name of the view the touch is on.
    bool gestureRecognizerShouldReceiveTouch(const std::string& touchedClass) const;
};

// The pager of the contacts tab: its pages side by side in a paging scroll
// view that takes no user scrolling; setCurrentPageIndex() shows a page.
// Every page's view is loaded when the pages are set, so each page runs its
// own loading (its data, first fetch and observers) at once and stays alive
// with its owner. Main thread only.
class QV_AddressbookSwitch_QVController : public TGBaseViewController, public platform::ScrollViewDelegate {
public:
    QV_AddressbookSwitch_QVController();
    ~QV_AddressbookSwitch_QVController() override;

    std::vector<std::shared_ptr<platform::ViewController>> viewControllers;
    std::shared_ptr<QV_SlideConflict_Scroll_QVView> bgScrollView;
    int64_t currentPageIndex = 0;
    std::function<void(int64_t)> onCurrentIndexChange;

    void setupUI();
    void setupViewControllers(std::vector<std::shared_ptr<platform::ViewController>> pages);
    void setCurrentPageIndex(int64_t index);
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    void viewDidLayoutSubviews() override;

protected:
    void viewDidLoad() override;

private:
    void layoutPages();
};
