#include "QV_ZPImageView.h"

#include <algorithm>

QV_ZPImageView::QV_ZPImageView(platform::Rect frame) : ImageView(frame) {}

QV_ZPImageView::~QV_ZPImageView() = default;

void QV_ZPImageView::setDidTouch(ZPDelegateSelector selector) {
    if (!selector) return;
    didTouch_ = std::move(selector);
    canChange_ = true;
    setUserInteractionEnabled(true);
    qv_changeAlpha = true;
}

void QV_ZPImageView::touchesBegan(const std::vector<platform::Touch>& touches) {
    if (canChange_ && qv_changeAlpha) setAlpha(kPressedAlpha);
    ImageView::touchesBegan(touches);
}

void QV_ZPImageView::touchesEnded(const std::vector<platform::Touch>& touches) {
    // The superview's handling may take the view away.
    const auto self = shared_from_this();
    ImageView::touchesEnded(touches);
    if (canChange_) setAlpha(1);
    if (qv_isAction) return;
    qv_isAction = true;
    std::weak_ptr<View> weakSelf = weak_from_this();
    guard_ = platform::RunLoop::main().postAfter(kGuardInterval, [weakSelf] {
        if (auto self = std::static_pointer_cast<QV_ZPImageView>(weakSelf.lock())) self->qv_isAction = false;
    });

    const platform::Size size = bounds().size;
    const bool outside = std::any_of(touches.begin(), touches.end(), [&](const platform::Touch& touch) {
        const platform::Point p = touch.locationIn(*this);
        return p.x < 0 || p.y < 0 || p.x > size.width || p.y > size.height;
    });
    const ZPDelegateSelector& selector = outside ? qv_didDragout : didTouch_;
    selector.performOnMainThread(qv_delegate.lock(), self);
}

void QV_ZPImageView::touchesCancelled(const std::vector<platform::Touch>& touches) {
    if (canChange_) setAlpha(1);
    ImageView::touchesCancelled(touches);
}
