/*
 * Runs a load-more cycle over the states Idle, Refreshing and NoMoreData. Scrolling to the end of
 * the content or calling beginRefreshing() starts the handler; whoever loads must then call one of
 * the two end methods, or no further load starts.
 */
#include "LoadMoreControl.h"

#include "ScrollView.h"

namespace platform {

LoadMoreControl::LoadMoreControl(std::function<void()> handler) : RefreshControlBase(std::move(handler)) {}

Rect LoadMoreControl::frameInScrollView(const ScrollView& scrollView) const {
    return Rect(0, scrollView.contentSize().height, scrollView.bounds().width(), height());
}

EdgeInsets LoadMoreControl::insetContribution() const {
    EdgeInsets e;
    e.bottom = height();
    return e;
}

void LoadMoreControl::scrollViewDidScroll(ScrollView& scrollView) {
    if (state() != RefreshState::Idle) return;
    const double contentHeight = scrollView.contentSize().height;
    // Without this, an empty view would count as scrolled to its end and load at once.
    if (contentHeight <= 0) return;
    // The end of the content is in view (the control starts to show below
    // it): the visible bottom, above the caller's own bottom inset, reaches it.
    const double visibleBottom =
        scrollView.contentOffset().y + scrollView.bounds().height() - scrollView.contentInset().bottom;
    // Half a unit of slack absorbs rounding: content 1000 high in a view of 600 with no bottom
    // inset triggers from offset 399.5.
    if (visibleBottom + 0.5 < contentHeight) return;
    beginRefreshing();
}

void LoadMoreControl::beginRefreshing() {
    if (state() == RefreshState::Refreshing || state() == RefreshState::NoMoreData) return;
    // Set before the handler runs, so a handler that calls endRefreshing() straight away gets back
    // to Idle.
    setState(RefreshState::Refreshing);
    runHandler();
}

void LoadMoreControl::endRefreshing() {
    // A late call does not undo NoMoreData.
    if (state() == RefreshState::Refreshing) setState(RefreshState::Idle);
}

void LoadMoreControl::endRefreshingWithNoMoreData() { setState(RefreshState::NoMoreData); }

void LoadMoreControl::resetNoMoreData() {
    if (state() == RefreshState::NoMoreData) setState(RefreshState::Idle);
}

} // namespace platform
