/*
 * Feeds the live state of the container's own pan into one edge test and wires both gesture
 * callbacks to it, negated for beginning and as it is for sharing, so the two answers stay
 * opposite.
 */
#include "GKDYScrollView.h"

#include "PanGestureRecognizer.h"
#include "Screen.h"

GKDYScrollView::GKDYScrollView(platform::Rect frame) : platform::ScrollView(frame) {
    pan_ = std::make_shared<platform::PanGestureRecognizer>();
    pan_->cancelsTouchesInView = false;
    pan_->shouldBegin = [this](platform::GestureRecognizer&) { return !panHandsBack(); };
    pan_->shouldRecognizeSimultaneously = [this](platform::GestureRecognizer&, platform::GestureRecognizer&) {
        return panHandsBack();
    };
    addGestureRecognizer(pan_);
}

GKDYScrollView::~GKDYScrollView() = default;

bool GKDYScrollView::handsBack(double dx, double touchX, double offsetX, double screenWidth) {
    // On a 375-wide screen, dx 12 with the touch at 40 and offset 0 hands back; at offset 375 a
    // negative dx does.
    if (dx > 0 && touchX < screenWidth && offsetX <= 0) return true;
    return dx < 0 && offsetX == screenWidth;
}

bool GKDYScrollView::panHandsBack() const {
    using State = platform::GestureRecognizer::State;
    if (pan_->state() != State::Possible && pan_->state() != State::Began) return false;
    const double dx = pan_->translationInView(this).x;
    const double touchX = pan_->locationInView(nullptr).x;
    return handsBack(dx, touchX, contentOffset().x, platform::Screen::width());
}
