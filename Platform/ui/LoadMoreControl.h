#pragma once

#include "RefreshControlBase.h"

namespace platform {

// Pull-up load-more below a scroll view's content. It keeps its own height
// open below the content; when the end of the content scrolls into view
// (the control starting to show), it starts refreshing once (the handler
// runs) until endRefreshing(). endRefreshingWithNoMoreData() leaves it in NoMoreData,
// where it starts nothing until resetNoMoreData().
class LoadMoreControl : public RefreshControlBase {
public:
    explicit LoadMoreControl(std::function<void()> handler = {});
    std::string className() const override { return "LoadMoreControl"; }

    void beginRefreshing() override;
    void endRefreshing() override;
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();

    void scrollViewDidScroll(ScrollView& scrollView) override;
    EdgeInsets insetContribution() const override;
    Rect frameInScrollView(const ScrollView& scrollView) const override;
};

} // namespace platform
