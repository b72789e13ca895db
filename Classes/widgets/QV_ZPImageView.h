#pragma once

#include "ImageView.h"
#include "RunLoop.h"
#include "ZPSelector.h"

#include <memory>
#include <string>

// An image view that acts as a button. Once a tap selector is set it
// takes touches and dims to half opacity while pressed. When a touch ends,
// the delegate is told in a later main-loop task, with the view: of a tap
// (didTouch) when the touch ends inside the view, of a drag-out
// (qv_didDragout) when it ends outside; each only when the delegate
// answers that selector. For kGuardInterval after a handled touch, further
// touches send nothing. Touches also go on to the superview, as the
// platform's views pass them.
//
// A view that only shows an image (an avatar) sets no selector. Main
// thread only.
class QV_ZPImageView : public platform::ImageView {
public:
    static constexpr double kPressedAlpha = 0.5;
    // Seconds after a handled touch during which touches send nothing.
    static constexpr double kGuardInterval = 1;

    explicit QV_ZPImageView(platform::Rect frame = {});
    ~QV_ZPImageView() override;
    std::string className() const override { return "QV_ZPImageView"; }

    // Ignored when no selector is given; otherwise stores it, makes the
    // view take touches and turns dimming on (a caller that does not want
    // it clears qv_changeAlpha afterwards).
    void setDidTouch(ZPDelegateSelector selector);
    const ZPDelegateSelector& didTouch() const { return didTouch_; }

    std::weak_ptr<ZPSelectorTarget> qv_delegate;
    ZPDelegateSelector qv_didDragout;
    // Dim while pressed.
    bool qv_changeAlpha = false;
    // Set for kGuardInterval after a handled touch.
    bool qv_isAction = false;

    void touchesBegan(const std::vector<platform::Touch>& touches) override;
    void touchesEnded(const std::vector<platform::Touch>& touches) override;
    void touchesCancelled(const std::vector<platform::Touch>& touches) override;

private:
    // Whether a tap selector was set: the view reacts to touches.
    bool canChange_ = false;
    ZPDelegateSelector didTouch_;
    platform::TimerToken guard_;
};
