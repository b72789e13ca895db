#pragma once

#include "RefreshControlBase.h"

namespace platform {

// Pull-down refresh above a scroll view's content: dragging the content
// down past the control's height turns it to Pulling; letting go there
// starts refreshing once (the handler runs) and keeps the control's room
// open above the content until endRefreshing().
class RefreshControl : public RefreshControlBase {
public:
    explicit RefreshControl(std::function<void()> handler = {});
    std::string className() const override { return "RefreshControl"; }

    // Starts refreshing as if pulled (scrolling the control into view).
    void beginRefreshing() override;
    // Back to Idle; the content moves back up when it was showing the room.
    void endRefreshing() override;

    // How far the content is pulled down beyond its top inset.
    double pullDistance() const;

    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView) override;
    EdgeInsets insetContribution() const override;
    Rect frameInScrollView(const ScrollView& scrollView) const override;
};

} // namespace platform
