/*
 * Builds and draws the map's speech bubble and passes taps on it to a delegate. The factory sets
 * up the frame, the tap recognizer and the content view; drawing fills the outline that
 * getDrawPath() leaves as the canvas's current path. The background stays clear, so only that
 * outline shows.
 */
#include "CallOutAnnotationView.h"

#include "Canvas.h"
#include "TapGestureRecognizer.h"

#include <numbers>

using platform::Point;
using platform::Rect;

CallOutAnnotationView::CallOutAnnotationView(std::shared_ptr<platform::MKAnnotation> annotation,
                                             std::string reuseIdentifier)
    : MKAnnotationView(std::move(annotation), std::move(reuseIdentifier)) {}

std::shared_ptr<CallOutAnnotationView> CallOutAnnotationView::initWithAnnotation(
    std::shared_ptr<platform::MKAnnotation> annotation, std::string reuseIdentifier,
    std::weak_ptr<CallOutAnnotationViewDelegate> delegate) {
    auto view = std::make_shared<CallOutAnnotationView>(std::move(annotation), std::move(reuseIdentifier));
    view->setBackgroundColor(std::nullopt);
    view->canShowCallout = false;
    // The offset moves the centre: 80 high and centred 55 above the anchor, the bubble reaches
    // from 95 to 15 above it, which leaves 15 points between tip and anchor.
    view->centerOffset = {0, -55};
    view->setFrame({{0, 0}, {kWidth, kHeight}});
    view->setShadow(platform::Color::blackColor(), {0, 0}, 3, 1);
    view->delegate = std::move(delegate);
    // Decided once, here: a delegate assigned later gets no taps, as no recognizer was added. The
    // view owns the recognizer, so the handler holds the view weakly to avoid a cycle.
    if (!view->delegate.expired()) {
        auto tap = std::make_shared<platform::TapGestureRecognizer>();
        tap->addTarget([weak = std::weak_ptr<CallOutAnnotationView>(view)](platform::GestureRecognizer&) {
            if (auto self = weak.lock()) self->tapAction();
        });
        view->addGestureRecognizer(tap);
    }
    view->contentView = std::make_shared<platform::View>(Rect{{0, 0}, {kWidth, kContentHeight}});
    view->contentView->setBackgroundColor(std::nullopt);
    view->addSubview(view->contentView);
    return view;
}

void CallOutAnnotationView::tapAction() {
    // Keeps the bubble alive through the call, even if the delegate drops it from the map
    // meanwhile.
    auto keep = std::static_pointer_cast<CallOutAnnotationView>(shared_from_this());
    if (auto d = delegate.lock()) d->didSelectAnnotationView(*this);
}

void CallOutAnnotationView::getDrawPath(platform::Canvas& canvas, const Rect& rect) const {
    const double left = rect.origin.x, top = rect.origin.y;
    const double right = left + rect.size.width, bottom = top + rect.size.height;
    // For a 240 by 80 rect the box ends at 65 and the middle is 120: the pointer runs from (120,
    // 80) to (105, 65) and comes back from (135, 65).
    const double boxBottom = bottom - kArrowHeight;
    const double middle = left + rect.size.width / 2;
    const double r = kCornerRadius;
    constexpr double pi = std::numbers::pi;
    canvas.beginPath();
    // Clockwise from the pointer's tip, the middle of the bottom edge.
    canvas.moveTo({middle, bottom});
    canvas.lineTo({middle - kArrowHeight, boxBottom});
    canvas.arc({left + r, boxBottom - r}, r, pi / 2, pi);
    canvas.arc({left + r, top + r}, r, pi, pi * 3 / 2);
    canvas.arc({right - r, top + r}, r, pi * 3 / 2, 2 * pi);
    canvas.arc({right - r, boxBottom - r}, r, 0, pi / 2);
    canvas.lineTo({middle + kArrowHeight, boxBottom});
    canvas.closePath();
}

void CallOutAnnotationView::draw(platform::Canvas& canvas, const Rect& bounds) {
    View::draw(canvas, bounds);
    getDrawPath(canvas, this->bounds());
    canvas.setFillColor(platform::Color::whiteColor());
    canvas.setLineWidth(2);
    canvas.fillPath();
}
