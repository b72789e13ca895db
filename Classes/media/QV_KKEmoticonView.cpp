/*
 * Builds a sticker from a picture, a delete button and a round handle, and turns drags on them
 * into moving, scaling and turning. The view is kButtonSide larger than the scaled picture in both
 * directions, so buttons centred on the picture's corners still lie inside it. setScale() turns
 * `scale` and `arg` into geometry. A handle drag stores its starting values at Began and works out
 * each later step from them, so rounding errors do not add up.
 */
#include "QV_KKEmoticonView.h"

#include "Canvas.h"
#include "Button.h"
#include "ImageView.h"
#include "PanGestureRecognizer.h"
#include "QV_KKEmoticonTool.h"
#include "QV_KKOverlayItem.h"

#include <algorithm>
#include <cmath>
#include <vector>

using platform::AffineTransform;
using platform::Color;
using platform::GestureRecognizer;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Where a scale gesture began: the handle's distance from the sticker's
// centre and its angle (one gesture at a time in the process).
struct EmoticonViewScaleStart {
    double radius = 1;
    double angle = 0;
};

EmoticonViewScaleStart& emoticonViewScaleStart() {
    static EmoticonViewScaleStart start;
    return start;
}

} // namespace

// ---- the handle

QV_KKScaleButton::QV_KKScaleButton(Rect frame) : View(frame) { setBackgroundColor(Color::clearColor()); }

// In a 32-point square the disc is 22.4 wide with a margin of 4.8; the 5-point rim straddles its
// edge and reaches 2.5 points outwards, still inside the bounds.
void QV_KKScaleButton::draw(platform::Canvas& canvas, const Rect& bounds) {
    const double w = bounds.width() * 0.7, h = bounds.height() * 0.7;
    const Rect disc(bounds.x() + (bounds.width() - w) / 2, bounds.y() + (bounds.height() - h) / 2, w, h);
    canvas.fillEllipse(disc, Color::whiteColor());
    canvas.setStrokeColor(Color::blackColor());
    canvas.setLineWidth(5);
    canvas.beginPath();
    canvas.addEllipse(disc);
    canvas.strokePath();
}

// ---- the sticker

QV_KKEmoticonView::QV_KKEmoticonView() = default;

QV_KKEmoticonView::~QV_KKEmoticonView() = default;

std::shared_ptr<QV_KKEmoticonView> QV_KKEmoticonView::initWithImage(const platform::ImageRef& image,
                                                                    const std::shared_ptr<QV_KKEmoticonTool>& tool) {
    // build() calls shared_from_this(), which needs an owning shared_ptr, so it cannot run in the
    // constructor.
    auto view = std::make_shared<QV_KKEmoticonView>();
    view->tool = tool;
    view->build(image);
    return view;
}

void QV_KKEmoticonView::build(const platform::ImageRef& image) {
    const Size picture = image ? image->size() : Size{};
    // A 100 by 60 picture gives a 132 by 92 view with the picture at (16, 16).
    setFrame(Rect(0, 0, picture.width + kButtonSide, picture.height + kButtonSide));
    imageView = std::make_shared<platform::ImageView>(Rect(kButtonSide / 2, kButtonSide / 2, picture.width, picture.height));
    imageView->setImage(image);
    imageView->setBorderColor(Color::blackColor());
    imageView->setCornerRadius(3);
    imageView->setUserInteractionEnabled(true);
    addSubview(imageView);

    // The sticker's own subviews keep these handlers; a strong pointer would be a cycle that keeps
    // the sticker alive.
    std::weak_ptr<QV_KKEmoticonView> weak = std::static_pointer_cast<QV_KKEmoticonView>(shared_from_this());
    QV_KKOverlayAddPan(*imageView, [weak](GestureRecognizer& g) {
        if (auto self = weak.lock()) self->viewDidPan(g);
    });
    deleteButton = QV_KKOverlayDeleteButton(kButtonSide, kDeleteLabel, [weak] {
        if (auto self = weak.lock()) self->pushedDeleteBtn();
    });
    addSubview(deleteButton);

    scaleBtn = std::make_shared<QV_KKScaleButton>(Rect(0, 0, kButtonSide, kButtonSide));
    scaleBtn->setAccessibilityLabel(kScaleLabel);
    scaleBtn->setUserInteractionEnabled(true);
    QV_KKOverlayAddPan(*scaleBtn, [weak](GestureRecognizer& g) {
        if (auto self = weak.lock()) self->scaleBtnDidPan(g);
    });
    addSubview(scaleBtn);

    scale = 1;
    arg = 0;
    placeButtons();
    setAvtive(false);
}

void QV_KKEmoticonView::placeButtons() {
    // The picture's corners as scaled, centred in the view.
    const Size picture = imageView->bounds().size;
    // At scale 2 a 100 by 60 picture sits in a 232 by 152 view, with the delete button at (16, 16)
    // and the handle at (216, 136).
    const double w = picture.width * scale, h = picture.height * scale;
    const Point c{bounds().width() / 2, bounds().height() / 2};
    deleteButton->setCenter(Point{c.x - w / 2, c.y - h / 2});
    scaleBtn->setCenter(Point{c.x + w / 2, c.y + h / 2});
}

void QV_KKEmoticonView::setAvtive(bool active) {
    deleteButton->setHidden(!active);
    scaleBtn->setHidden(!active);
    // The picture's transform also scales its border, so the width is divided by the scale: 0.5 at
    // scale 2 shows as 1 point. `scale` must therefore not be zero.
    imageView->setBorderWidth(active ? 1 / scale : 0);
}

// The delete button's visibility is the active state itself; setScale() reads it from here.
bool QV_KKEmoticonView::isActive() const { return deleteButton && !deleteButton->isHidden(); }

void QV_KKEmoticonView::setScale(double factor) {
    scale = factor;
    // The rotation comes off while the bounds and centres are laid out, and goes back on last. The
    // centre is saved and restored around the new bounds, so the sticker grows about its middle.
    setTransform(AffineTransform::identity());
    imageView->setTransform(AffineTransform::scaling(scale, scale));
    const Size picture = imageView->bounds().size;
    const Size scaled{picture.width * scale, picture.height * scale};
    const Point c = center();
    setBounds(Rect(0, 0, scaled.width + kButtonSide, scaled.height + kButtonSide));
    setCenter(c);
    imageView->setCenter(Point{bounds().width() / 2, bounds().height() / 2});
    placeButtons();
    setTransform(AffineTransform::rotation(arg));
    imageView->setBorderWidth(isActive() ? 1 / scale : 0);
    imageView->setCornerRadius(3 / scale);
}

std::shared_ptr<QV_KKEmoticonView> QV_KKEmoticonView::activeEmoticonView() { return QV_KKOverlayActiveItem<QV_KKEmoticonView>(); }

void QV_KKEmoticonView::setActiveEmoticonView(const std::shared_ptr<QV_KKEmoticonView>& view) { QV_KKOverlaySetActive(view); }

void QV_KKEmoticonView::viewDidPan(GestureRecognizer& gesture) {
    setActiveEmoticonView(std::static_pointer_cast<QV_KKEmoticonView>(shared_from_this()));
    QV_KKOverlayFollowPan(*this, initialPoint, gesture);
}

void QV_KKEmoticonView::scaleBtnDidPan(GestureRecognizer& gesture) {
    auto& pan = static_cast<platform::PanGestureRecognizer&>(gesture);
    auto parent = superview();
    const Point m = center();
    auto& start = emoticonViewScaleStart();
    if (gesture.state() == GestureRecognizer::State::Began) {
        // Measured in the parent's coordinates, which do not turn with the sticker during the
        // drag.
        initialPoint = convertPointTo(scaleBtn->center(), parent.get());
        start.radius = std::hypot(initialPoint.x - m.x, initialPoint.y - m.y);
        start.angle = std::atan2(initialPoint.y - m.y, initialPoint.x - m.x);
        initialArg = arg;
        initialScale = scale;
    }
    // With the handle on the centre there is no distance to scale against.
    if (start.radius <= 0) return;
    const Point moved = pan.translationInView(parent.get());
    const Point v{initialPoint.x + moved.x - m.x, initialPoint.y + moved.y - m.y};
    // A handle that starts at (30, 40) from the centre has radius 50. Dragged to (60, 80) it
    // doubles the scale and keeps the angle; dragged to (-40, 30) it keeps the scale and adds a
    // quarter turn.
    arg = std::atan2(v.y, v.x) + initialArg - start.angle;
    setScale(std::max(std::hypot(v.x, v.y) * initialScale / start.radius, kMinimumScale));
}

void QV_KKEmoticonView::pushedDeleteBtn() {
    // The neighbour is chosen while the sticker still sits among its siblings, so this comes
    // before the removal.
    setActiveEmoticonView(QV_KKOverlayNeighbour(std::static_pointer_cast<QV_KKEmoticonView>(shared_from_this())));
    removeFromSuperview();
}
