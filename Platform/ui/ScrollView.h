#pragma once

#include "RunLoop.h"
#include "View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class ScrollView;
class PinchGestureRecognizer;
class RefreshControlBase;
class RefreshControl;
class LoadMoreControl;

// What a scroll view reports while it scrolls and zooms. Every hook has a
// default that does nothing.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    // The subview that zooming scales, or null for no zooming.
    virtual std::shared_ptr<View> viewForZooming(ScrollView&) { return nullptr; }
    // After every change of the zoom scale.
    virtual void scrollViewDidZoom(ScrollView&) {}
    // A pinch starts zooming `view`, and ends at `scale`.
    virtual void scrollViewWillBeginZooming(ScrollView&, View& /*view*/) {}
    virtual void scrollViewDidEndZooming(ScrollView&, View& /*view*/, double /*scale*/) {}
};

// A view whose content is larger than itself: the content offset is the
// bounds origin, so subviews placed in content coordinates move as it
// scrolls. A finger drags the content (the touches reach the scroll view
// itself, come up from subviews that do not handle them, or are handed
// over by a control they started on, see Control); when it lifts
// with some speed the content decelerates on run-loop timers and, past an
// edge, springs back inside the content. Paging snaps to whole pages of the
// view's size when dragging ends. A drag this view cannot follow goes on to
// the nearest enclosing scroll view, and inside a paging one so does a drag
// that pushes against the edge the content stands at (a zoomed page of a
// photo pager). Two fingers zoom (see zooming below).
class ScrollView : public View {
public:
    // How far a finger moves before the touch becomes a drag.
    static constexpr double kDragSlop = 8;
    // Timer interval of deceleration and animations.
    static constexpr double kFrameInterval = 1.0 / 60;
    // Duration of an animated setContentOffset.
    static constexpr double kAnimationDuration = 0.3;
    // How long the content glides after a wheel notch.
    static constexpr double kWheelDuration = 0.15;

    explicit ScrollView(Rect frame = {});
    ~ScrollView() override;
    std::string className() const override { return "ScrollView"; }

    // ---- content
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // Moves the content at once (stopping any deceleration or animation),
    // or over kAnimationDuration.
    void setContentOffset(Point offset, bool animated = false);
    // Extra room around the content, the offset range grows by it.
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets inset);
    // The inset in use: contentInset plus the room the refresh controls
    // keep open.
    EdgeInsets adjustedContentInset() const;
    // The offsets that show only content and inset.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // Scrolls the least amount that shows the rect (content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);
    // The mouse wheel: the content glides by `delta` over the next frames
    // (kWheelDuration, easing out), never past its edges. A notch while it
    // glides adds to the distance left and starts the ease again; a touch,
    // setContentOffset or stopScrolling stops it where it is.
    void scrollByWheel(Point delta);

    // ---- behaviour
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e) { scrollEnabled_ = e; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool e) { pagingEnabled_ = e; }
    // Whether the content follows the finger (at half speed) past its edges
    // and springs back.
    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    // Whether dragging along an axis is allowed even when the content fits.
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool s) { showsVertical_ = s; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool s) { showsHorizontal_ = s; }
    // Velocity kept per millisecond while decelerating (0.998 normal, 0.99
    // fast).
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double r) { decelerationRate_ = r; }

    // ---- state
    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    // Whether the touch under way became a scroll: a drag of this view, a
    // row's sideways track, or a drag handed to an enclosing scroll view.
    // Such a touch ends as cancelled for whatever watches the view's own
    // touches, as a recogniser that takes a touch cancels it in its view.
    bool touchBecameScroll() const { return dragging_ || horizontalTracking_ || !passedTo_.expired(); }
    bool isDecelerating() const { return decelerating_; }
    bool isAnimatingScroll() const { return animating_; }
    // While the content glides after the wheel (not an animated scroll).
    bool isWheelScrolling() const { return wheelScrolling_; }
    // Whether the scroll indicators are shown now (while scrolling and a
    // moment after).
    bool isShowingScrollIndicators() const { return indicatorsShown_; }
    // The indicator frames in own coordinates (empty when not shown).
    Rect verticalScrollIndicatorFrame() const;
    Rect horizontalScrollIndicatorFrame() const;

    // ---- zooming
    double zoomScale() const { return zoomScale_; }
    // Scales the delegate's zoom view about the content origin; the content
    // size follows the scaled view.
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double s);
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double s);
    // While a pinch zooms (and inside setZoomScale).
    bool isZooming() const { return zooming_; }
    // The pinch the scroll view puts on itself while it has a delegate and
    // the maximum zoom scale is above the minimum (null otherwise). A pinch
    // begins only when the delegate gives a view for zooming; it scales
    // that view within the limits, keeping the content point between the
    // fingers under them, and tells the delegate as it begins and ends.
    std::shared_ptr<PinchGestureRecognizer> pinchGestureRecognizer() const { return pinch_; }

    // ---- delegate (held weakly)
    std::shared_ptr<ScrollViewDelegate> delegate() const { return scrollDelegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate);

    // ---- pull-down refresh and pull-up load-more (a hidden one keeps no
    // room open and starts nothing)
    void setRefreshHeader(std::shared_ptr<RefreshControl> header);
    std::shared_ptr<RefreshControl> refreshHeader() const { return refreshHeader_; }
    void setRefreshFooter(std::shared_ptr<LoadMoreControl> footer);
    std::shared_ptr<LoadMoreControl> refreshFooter() const { return refreshFooter_; }

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    void layoutSubviews() override;

    // Whether a touch that went down on a control inside this view and has
    // moved by `moved` (window points) since is a drag for this view to take
    // over: scrolling is on, and the move goes beyond kDragSlop along an
    // axis the view scrolls, more along that axis than across it.
    bool takesOverDragFromContent(Point moved) const;

    // Stops dragging, deceleration and animation where the content is.
    void stopScrolling();
    // Moves the content back inside its offset range (animated).
    void settleWithinBounds();

protected:
    // Hooks for lists. A touch went down (content coordinates); it was
    // lifted without becoming a drag; it became a drag or was cancelled.
    virtual void touchDown(Point /*contentPoint*/) {}
    virtual void tapped(Point /*contentPoint*/) {}
    virtual void touchAbandoned() {}
    // A horizontal move of the first touch before it became a vertical
    // drag: return true to take the touch over (a row swipe). Then
    // trackedMove gets the distance moved since the touch went down and
    // trackedEnd the lift.
    virtual bool beginsHorizontalTracking(Point /*contentPoint*/, double /*dx*/) { return false; }
    virtual void trackedMove(double /*dx*/, double /*dy*/) {}
    virtual void trackedEnd(double /*dx*/, double /*velocityX*/) {}
    // Called after every change of the content offset.
    virtual void contentOffsetDidChange();
    void boundsSizeDidChange(Size oldSize) override;

private:
    friend class RefreshControlBase;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    Point clampOffset(Point p) const;
    void setOffsetInternal(Point p);
    void startDeceleration();
    void decelerationStep();
    void finishDeceleration();
    void animationStep();
    void wheelStep();
    static Point onScreenPixels(Point p);
    void showIndicators();
    void hideIndicatorsLater();
    void refreshControlsInsetChanged();
    void placeIndicators();
    // Scales the zoom view and sizes the content for it, without telling
    // the delegate.
    void applyZoomScale(View& view, double scale);
    void updatePinchRecognizer();
    void pinchChanged(PinchGestureRecognizer& pinch);
    // The enclosing scroll view a drag this one cannot take goes to.
    ScrollView* enclosingScrollView() const;
    // Whether a drag by `d` that this view could follow goes to the
    // enclosing pager instead: it pushes against an edge the content is at.
    bool passesDragToPager(const ScrollView& outer, Point d) const;

    Size contentSize_;
    EdgeInsets contentInset_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    double decelerationRate_ = 0.998;

    // The touch in progress.
    bool tracking_ = false;
    bool dragging_ = false;
    bool horizontalTracking_ = false;
    bool movedTooFar_ = false; // moved beyond the slop: no longer a tap
    Point touchStart_;       // window coordinates
    Point dragOrigin_;       // window location where the drag began
    Point offsetAtDragStart_;
    Point lastTouch_;
    double lastTouchTime_ = 0;
    Point velocity_;         // points per second, in offset terms
    Touch firstTouch_;       // as it went down
    // The enclosing scroll view this touch sequence was handed to.
    std::weak_ptr<View> passedTo_;

    bool decelerating_ = false;
    double lastStepTime_ = 0;
    double decelerationStart_ = 0;
    // Where the deceleration is, in parts of a pixel.
    Point decelerationOffset_;
    TimerToken decelerationTimer_;

    bool animating_ = false;
    // The wheel's glide runs on the animation's timer and ends points.
    bool wheelScrolling_ = false;
    Point animationFrom_, animationTo_;
    double animationStart_ = 0;
    TimerToken animationTimer_;

    bool indicatorsShown_ = false;
    TimerToken indicatorTimer_;
    std::shared_ptr<View> verticalIndicator_, horizontalIndicator_;

    double zoomScale_ = 1;
    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    bool zooming_ = false;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    double pinchStartScale_ = 1;
    Point pinchAnchor_; // the content point under the fingers, in the zoom view

    std::weak_ptr<ScrollViewDelegate> scrollDelegate_;
    std::shared_ptr<RefreshControl> refreshHeader_;
    std::shared_ptr<LoadMoreControl> refreshFooter_;
};

using ScrollViewRef = std::shared_ptr<ScrollView>;

} // namespace platform
