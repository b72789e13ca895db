#pragma once

#include "Geometry.h"
#include "Image.h"
#include "ImageView.h"
#include "IndexPath.h"
#include "ZPSelector.h"
#include "ZPTouchGuard.h"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Canvas;
}

// An image view that acts as a button. Once a tap selector is set
// (setDidTouch) it takes touches and dims to kPressedAlpha while pressed
// (qv_changeAlpha). When a touch ends, the delegate is told in a later
// main-loop task, with the view: of a tap (didTouch) when the touch ends
// inside the view (its edges included), of a drag-out (qv_didDragout) when
// it ends outside; each only when the delegate answers that selector. For
// kGuardInterval after a handled release (qv_isAction), further releases
// send nothing. Touches also go on to the superview, as the platform's
// views pass them. A view with only a drag-out selector (the unread badge,
// made touchable by its owner) reports drag-outs without dimming.
//
// Setting an image can fade or slide it in (qv_animationType). A view that
// only shows an image (an avatar) sets no selector. The payload fields are
// the owner's, the view never reads them. Main thread only.
class QV_ZPImageView : public platform::ImageView {
public:
    static constexpr double kPressedAlpha = ZPPressDimmer::kPressedAlpha;
    // Seconds after a handled release during which releases send nothing.
    static constexpr double kGuardInterval = ZPTouchGuard::kInterval;
    // Seconds of the transition setImage() runs for qv_animationType 1 and 2.
    static constexpr int32_t kImageTransitionSeconds = 2;
    // qv_animationType: how setImage() shows a new image.
    static constexpr int32_t kAnimationNone = 0;
    static constexpr int32_t kAnimationFade = 1;
    static constexpr int32_t kAnimationPage = 2;
    // The key of the running transition among the view's animations.
    static constexpr const char* kTransitionKey = "QV_ZPImageViewTransition";

    // How a transition brings in the new image: cross-fading, moving in
    // over the old one, pushing the old one out, or sliding the old one
    // away to reveal the new one; the sliding kinds come from the left or
    // from the right.
    enum class TransitionKind { Fade, MoveIn, Push, Reveal };
    enum class TransitionSide { FromLeft, FromRight };

    explicit QV_ZPImageView(platform::Rect frame = {});
    ~QV_ZPImageView() override;
    std::string className() const override { return "QV_ZPImageView"; }

    // Clears the touch state and the owner's flags (both constructors run
    // it).
    void doSet();

    // Ignored when no selector is given; otherwise stores it, makes the
    // view take touches and turns dimming on (a caller that does not want
    // it clears qv_changeAlpha afterwards).
    void setDidTouch(ZPDelegateSelector selector);
    const ZPDelegateSelector& didTouch() const { return didTouch_; }

    // Dim while pressed.
    bool qv_changeAlpha = false;
    // Free flags for the owner.
    bool qv_selected = false;
    bool qv_enabled = false;
    // Set for kGuardInterval after a handled release.
    bool qv_isAction() const { return guard_.isEngaged(); }
    // kAnimationNone, kAnimationFade or kAnimationPage (any other value
    // shows the image at once).
    int32_t qv_animationType = kAnimationNone;
    std::weak_ptr<ZPSelectorTarget> qv_delegate;
    ZPDelegateSelector qv_didDragout;
    // Free payload for the owner: an object, the row of a list cell, a size.
    std::any qv_object;
    std::optional<platform::IndexPath> idxPath;
    platform::Size imageSize;

    // Shows the image, first starting the transition qv_animationType names
    // (of kImageTransitionSeconds). Hides the image view's own setImage, so
    // that callers holding this class get the transition.
    void setImage(platform::ImageRef image);
    // Starts a cross-fade of `seconds` from what the view shows now to the
    // image set next.
    void addAnimation(int32_t seconds);
    // The view's layer animations by key, as on every view.
    using platform::View::addAnimation;
    // Starts a transition of `seconds` chosen at random: move in, push,
    // reveal or fade, each with a chance of one in four, the first three
    // from the left or the right at even chances.
    void addAnimationPage(int32_t seconds);
    // Starts that transition (ease in, ease out) from what the view shows
    // now; a running one ends where it is.
    void addTransition(TransitionKind kind, TransitionSide side, double seconds);
    bool isTransitioning() const { return transition_.has_value(); }

    void touchesBegan(const std::vector<platform::Touch>& touches) override;
    void touchesEnded(const std::vector<platform::Touch>& touches) override;
    void touchesCancelled(const std::vector<platform::Touch>& touches) override;
    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;

private:
    struct Transition {
        TransitionKind kind;
        TransitionSide side;
        double seconds;
        double start;
        platform::ImageRef from;
        uint64_t generation;
    };

    // Whether a tap selector was set: the view reacts to touches.
    bool canChange_ = false;
    ZPDelegateSelector didTouch_;
    ZPTouchGuard guard_;
    ZPPressDimmer dimmer_;
    std::optional<Transition> transition_;
    uint64_t transitionGeneration_ = 0;
};
