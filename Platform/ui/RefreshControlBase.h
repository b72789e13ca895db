#pragma once

#include "Label.h"
#include "View.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

class ScrollView;

enum class RefreshState {
    Idle,       // nothing going on
    Pulling,    // pulled far enough: letting go starts refreshing
    Refreshing, // the handler ran; waiting for endRefreshing()
    NoMoreData, // (load-more only) everything is loaded
};

// What the pull-down refresh and pull-up load-more controls share: a state,
// a handler that runs once when refreshing starts, and a title label showing
// the caller's text for the current state. A control is attached to a
// scroll view (ScrollView::setRefreshHeader / setRefreshFooter), which tells
// it about scrolling and dragging.
class RefreshControlBase : public View {
public:
    static constexpr double kDefaultHeight = 54;

    explicit RefreshControlBase(std::function<void()> handler = {});
    ~RefreshControlBase() override;

    RefreshState state() const { return state_; }
    bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
    void setRefreshingHandler(std::function<void()> handler) { handler_ = std::move(handler); }
    // Called whenever the state changes.
    std::function<void(RefreshState)> onStateChange;

    // The height of the control, which is also how far it must be pulled.
    double height() const { return height_; }
    void setHeight(double h);

    // The title shown in each state (empty: the label is empty).
    void setTitle(RefreshState state, std::string title);
    std::string title(RefreshState state) const;
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }

    virtual void beginRefreshing() = 0;
    virtual void endRefreshing() = 0;

    // ---- from the scroll view it is attached to
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&) {}
    // The room the control keeps open around the content.
    virtual EdgeInsets insetContribution() const { return {}; }
    // Where the control sits in the scroll view's content coordinates.
    virtual Rect frameInScrollView(const ScrollView& scrollView) const = 0;

    void layoutSubviews() override;
    void didMoveToSuperview() override;

protected:
    // The scroll view this control is attached to, or null.
    ScrollView* scrollView() const;
    void setState(RefreshState state);
    // Runs the handler (once per start of refreshing).
    void runHandler();
    // Tells the scroll view that insetContribution() changed.
    void insetDidChange();

private:
    RefreshState state_ = RefreshState::Idle;
    std::function<void()> handler_;
    double height_ = kDefaultHeight;
    std::map<RefreshState, std::string> titles_;
    std::shared_ptr<Label> titleLabel_;
};

} // namespace platform
