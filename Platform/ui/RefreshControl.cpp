/*
 * Drives the pull-down cycle from the scroll view's callbacks: scrolling switches between Idle and
 * Pulling, lifting the finger in Pulling starts refreshing, and endRefreshing() closes the cycle.
 * The state must change before insetDidChange(), because insetContribution() is derived from it.
 */
#include "RefreshControl.h"

#include "ScrollView.h"

namespace platform {

RefreshControl::RefreshControl(std::function<void()> handler) : RefreshControlBase(std::move(handler)) {}

double RefreshControl::pullDistance() const {
    auto* s = scrollView();
    if (!s) return 0;
    // Measured from the caller's own top inset, not the room held open.
    return -(s->contentOffset().y + s->contentInset().top);
}

Rect RefreshControl::frameInScrollView(const ScrollView& scrollView) const {
    return Rect(0, -scrollView.contentInset().top - height(), scrollView.bounds().width(), height());
}

EdgeInsets RefreshControl::insetContribution() const {
    EdgeInsets e;
    if (isRefreshing()) e.top = height();
    return e;
}

void RefreshControl::scrollViewDidScroll(ScrollView& scrollView) {
    if (!scrollView.isDragging() || isRefreshing()) return;
    // With a top inset of 10 and a height of 54, an offset of -64 gives a distance of 54 and so
    // Pulling.
    setState(pullDistance() >= height() ? RefreshState::Pulling : RefreshState::Idle);
}

void RefreshControl::scrollViewDidEndDragging(ScrollView&) {
    if (state() != RefreshState::Pulling) return;
    setState(RefreshState::Refreshing);
    insetDidChange();
    runHandler();
}

void RefreshControl::beginRefreshing() {
    if (isRefreshing()) return;
    setState(RefreshState::Refreshing);
    insetDidChange();
    if (auto* s = scrollView()) {
        // The state is Refreshing by now, so the minimum offset counts the opened room unless the
        // control is hidden.
        s->setContentOffset({s->contentOffset().x, s->minimumContentOffset().y}, true);
    }
    runHandler();
}

void RefreshControl::endRefreshing() {
    if (!isRefreshing()) return;
    setState(RefreshState::Idle);
    insetDidChange();
    if (auto* s = scrollView()) {
        if (!s->isDragging()) s->settleWithinBounds();
    }
}

} // namespace platform
