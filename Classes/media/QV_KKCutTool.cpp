/*
 * Lays an adjustable rectangle over the editor's picture and cuts out the part beneath it. The
 * tool's setup builds the grid view, whose clippingRect_ is the one record of the crop; knob drags
 * and whole-rectangle drags both limit their result first and then pass it to setClippingRect,
 * which moves the knobs and hands the drawing layer its copy. Applying converts that rectangle
 * from display points to image points. It has to happen between setup and cleanup, because without
 * a grid view the completion gets no image.
 */
#include "QV_KKCutTool.h"

#include "Canvas.h"
#include "ImageView.h"
#include "PanGestureRecognizer.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"

#include <algorithm>
#include <cmath>

// ---- the grid's drawing

QV_KKCutGridLayer::QV_KKCutGridLayer(platform::Rect frame) : platform::View(frame) {
    // The layer covers the whole grid view, so it leaves touches to the grid, whose pan recogniser
    // moves the rectangle.
    setUserInteractionEnabled(false);
}

void QV_KKCutGridLayer::draw(platform::Canvas& canvas, const platform::Rect& bounds) {
    // The mask around the rectangle, the rectangle itself clear: the bounds
    // one way round and the rectangle the other, a hole under the non-zero
    // rule (one shape, so no seams where bands would meet).
    const platform::Rect r = clippingRect;
    canvas.beginPath();
    canvas.addRect(bounds);
    // Down the left side, along the bottom and up the right: the order of the corners is what
    // makes the hole. Going round the same way as the outer rectangle would fill the crop area
    // with the mask too.
    canvas.moveTo({r.minX(), r.minY()});
    canvas.lineTo({r.minX(), r.maxY()});
    canvas.lineTo({r.maxX(), r.maxY()});
    canvas.lineTo({r.maxX(), r.minY()});
    canvas.closePath();
    canvas.setFillColor(bgColor);
    canvas.fillPath();
    canvas.beginPath();
    // Steps 0 and 3 are the border, 1 and 2 the inner lines: a rectangle 300 wide gets uprights at
    // 0, 100, 200 and 300 from its left edge.
    for (int k = 0; k <= 3; ++k) {
        const double x = r.x() + k * r.width() / 3;
        canvas.moveTo({x, r.y()});
        canvas.lineTo({x, r.maxY()});
        const double y = r.y() + k * r.height() / 3;
        canvas.moveTo({r.x(), y});
        canvas.lineTo({r.maxX(), y});
    }
    canvas.setStrokeColor(gridColor);
    canvas.setLineWidth(kLineWidth);
    canvas.strokePath();
}

// ---- a knob

QV_KKCutCircle::QV_KKCutCircle() : platform::View(platform::Rect(0, 0, kSide, kSide)) {
    setBackgroundColor(platform::Color::clearColor());
}

void QV_KKCutCircle::draw(platform::Canvas& canvas, const platform::Rect& bounds) {
    // With the knob's 75 points the dot is 25 across and runs from 25 to 50 each way, so its
    // middle is the corner that setClippingRect centres the knob on.
    const double side = bounds.width() / 3;
    canvas.fillEllipse(platform::Rect(bounds.midX() - side / 2, bounds.midY() - side / 2, side, side),
                       platform::Color::redColor());
}

// ---- the grid

QV_KKCutGridView::QV_KKCutGridView(platform::Rect frame) : platform::View(frame) {}

QV_KKCutGridView::~QV_KKCutGridView() = default;

// Use this and not the constructor alone, which leaves the layer, knobs and recognisers unset. The
// parent must not be null. The grid joins it before the rectangle is set, because setClippingRect
// needs the superview to place the knobs.
std::shared_ptr<QV_KKCutGridView> QV_KKCutGridView::initWithSuperview(const std::shared_ptr<platform::View>& parent,
                                                                      platform::Rect frame) {
    auto grid = std::make_shared<QV_KKCutGridView>(frame);
    parent->addSubview(grid);
    grid->gridLayer = std::make_shared<QV_KKCutGridLayer>(grid->bounds());
    grid->addSubview(grid->gridLayer);
    // The grid owns the knobs and recognisers that hold these handlers, so a strong pointer in
    // them would keep the grid alive for good.
    std::weak_ptr<QV_KKCutGridView> weak = grid;
    int tag = kLeftTop;
    // The order must match the Knob values 1 to 4, since the tag simply counts up from kLeftTop
    // and moveKnob picks the edges by it.
    for (auto* knob : {&grid->ltView, &grid->lbView, &grid->rtView, &grid->rbView}) {
        *knob = std::make_shared<QV_KKCutCircle>();
        (*knob)->setTag(tag);
        parent->addSubview(*knob);
        (*knob)->pan = std::make_shared<platform::PanGestureRecognizer>();
        (*knob)->pan->addTarget([weak, tag](platform::GestureRecognizer& g) {
            auto self = weak.lock();
            if (!self) return;
            const auto state = g.state();
            // Other states, such as a cancelled drag, are ignored, and the rectangle stays where
            // the last change put it.
            if (state == platform::GestureRecognizer::State::Began ||
                state == platform::GestureRecognizer::State::Changed ||
                state == platform::GestureRecognizer::State::Ended)
                self->moveKnob(tag, g.locationInView(self.get()));
        });
        (*knob)->addGestureRecognizer((*knob)->pan);
        ++tag;
    }
    grid->pan_ = std::make_shared<platform::PanGestureRecognizer>();
    grid->pan_->addTarget([weak](platform::GestureRecognizer& g) {
        if (auto self = weak.lock()) self->panGrid(static_cast<platform::PanGestureRecognizer&>(g));
    });
    grid->addGestureRecognizer(grid->pan_);
    // Comes last, when the layer and all four knobs exist to receive the rectangle.
    grid->setClippingRect(grid->bounds());
    return grid;
}

void QV_KKCutGridView::layoutSubviews() {
    // Only the drawing follows a new size; the rectangle and the knobs change through
    // setClippingRect alone.
    if (gridLayer) gridLayer->setFrame(bounds());
}

void QV_KKCutGridView::setBgColor(platform::Color color) {
    // Needs the layer, so the grid must come from initWithSuperview; setGridColor has the same
    // condition.
    gridLayer->bgColor = color;
    gridLayer->setNeedsDisplay();
}

void QV_KKCutGridView::setGridColor(platform::Color color) {
    gridLayer->gridColor = color;
    gridLayer->setNeedsDisplay();
}

// Stores the rectangle as given, without limiting it; moveKnob and panGrid do that before calling,
// and any new caller must too.
void QV_KKCutGridView::setClippingRect(const platform::Rect& rect) {
    clippingRect_ = rect;
    auto parent = superview();
    // The knobs are the grid's siblings, so their centres must be in the parent's coordinates.
    // With an unscaled grid at (20, 50), the corner (10, 10) becomes (30, 60).
    const auto corner = [&](double x, double y) {
        const platform::Point p{x, y};
        return parent ? convertPointTo(p, parent.get()) : p;
    };
    if (ltView) ltView->setCenter(corner(rect.minX(), rect.minY()));
    if (lbView) lbView->setCenter(corner(rect.minX(), rect.maxY()));
    if (rtView) rtView->setCenter(corner(rect.maxX(), rect.minY()));
    if (rbView) rbView->setCenter(corner(rect.maxX(), rect.maxY()));
    if (gridLayer) {
        gridLayer->clippingRect = rect;
        gridLayer->setNeedsDisplay();
    }
    setNeedsDisplay();
}

// Two edges go to the finger's position and the opposite two stay, so the corner jumps to the
// finger instead of keeping its distance from it.
void QV_KKCutGridView::moveKnob(int tag, platform::Point p) {
    const double gridW = frame().width(), gridH = frame().height();
    const platform::Rect r = clippingRect_;
    double top = r.minY(), bottom = r.maxY(), left = r.minX(), right = r.maxX();
    // The moving edge stops a tenth of the grid short of the opposite one. In a grid 400 high with
    // bottom at 300, top may be 0 to 260, so a finger at 290 gives 260. The inner max and min keep
    // the two limits in order, which std::clamp requires.
    if (tag == kLeftTop || tag == kRightTop)
        top = std::clamp(p.y, 0.0, std::max(0.0, bottom - kMinimumFraction * gridH));
    else
        bottom = std::clamp(p.y, std::min(gridH, top + kMinimumFraction * gridH), gridH);
    if (tag == kLeftTop || tag == kLeftBottom)
        left = std::clamp(p.x, 0.0, std::max(0.0, right - kMinimumFraction * gridW));
    else
        right = std::clamp(p.x, std::min(gridW, left + kMinimumFraction * gridW), gridW);
    setClippingRect(platform::Rect(left, top, right - left, bottom - top));
}

void QV_KKCutGridView::panGrid(platform::PanGestureRecognizer& pan) {
    const auto state = pan.state();
    if (state == platform::GestureRecognizer::State::Began) {
        // Where the finger landed: the location less the distance moved.
        const platform::Point now = pan.locationInView(this);
        const platform::Point moved = pan.translationInView(this);
        // The landing point decides, as the finger has already moved by the time a pan begins: now
        // at (110, 60) after moving (10, 0) means it landed at (100, 60).
        dragInside_ = clippingRect_.contains(platform::Point{now.x - moved.x, now.y - moved.y});
        dragStart_ = clippingRect_;
    }
    // A drag that began outside is ignored to its end, because dragInside_ is only decided again
    // at the next Began.
    if (!dragInside_ || (state != platform::GestureRecognizer::State::Began &&
                         state != platform::GestureRecognizer::State::Changed &&
                         state != platform::GestureRecognizer::State::Ended))
        return;
    const platform::Point d = pan.translationInView(this);
    const double gridW = frame().width(), gridH = frame().height();
    // The whole translation is added to the rectangle as it was at the start, so overshoot at an
    // edge does not add up. With a grid 300 wide and a rectangle 100 wide starting at 150, a move
    // of 80 gives 230, held at 200; coming back to 20 gives 170.
    const double x = std::clamp(dragStart_.x() + d.x, 0.0, std::max(0.0, gridW - dragStart_.width()));
    const double y = std::clamp(dragStart_.y() + d.y, 0.0, std::max(0.0, gridH - dragStart_.height()));
    setClippingRect(platform::Rect(x, y, dragStart_.width(), dragStart_.height()));
}

void QV_KKCutGridView::removeFromSuperview() {
    // The knobs are children of the parent and not of the grid, so they would stay on screen if
    // only the grid were removed.
    for (const auto& knob : {ltView, lbView, rtView, rbView})
        if (knob) knob->removeFromSuperview();
    platform::View::removeFromSuperview();
}

// ---- the tool

QV_KKCutTool::~QV_KKCutTool() = default;

std::string QV_KKCutTool::defaultTitle() { return localized("ZP_ImageEditCut"); }
platform::ImageRef QV_KKCutTool::defaultIconImage() { return QV_SkinManage::imageNamed("ToolClipping"); }
uint64_t QV_KKCutTool::orderNum() { return 4; }

const QV_KKToolClass& QV_KKCutTool::toolClass() {
    static const QV_KKToolClass row = qvKKToolClassOf<QV_KKCutTool>("QV_KKCutTool");
    return row;
}

void QV_KKCutTool::setup() {
    auto e = editor.lock();
    if (!e || !e->imageView) return;
    // The zoom call comes before the frame is read below, since the grid takes its size from that
    // frame once and nothing here updates it later.
    e->fixZoomScaleWithAnimated(true);
    auto parent = e->imageView->superview();
    if (!parent) return;
    gridView = QV_KKCutGridView::initWithSuperview(parent, e->imageView->frame());
    gridView->setBackgroundColor(platform::Color::clearColor());
    gridView->setBgColor(platform::Color::rgba(0, 0, 0, 0.8));
    gridView->setGridColor(platform::Color::rgba(1, 0, 0, 0.8));
    gridView->setClipsToBounds(false);
    menuContainer = makePanel();
    slidePanelIn(menuContainer);
}

void QV_KKCutTool::cleanup() {
    if (auto e = editor.lock()) e->resetZoomScaleWithAnimated(true);
    if (gridView) gridView->removeFromSuperview();
    gridView.reset();
    slidePanelOut(menuContainer);
    menuContainer.reset();
}

void QV_KKCutTool::executeWithCompletionBlock(Completion completion) {
    auto e = editor.lock();
    const auto image = e && e->imageView ? e->imageView->image() : nullptr;
    // The width check guards the division that follows: a picture of no width would make the scale
    // factor infinite or undefined. In all these cases the caller still hears back, with a null
    // image.
    if (!image || !gridView || !(image->size().width > 0)) {
        if (completion) completion(nullptr, std::nullopt, nullptr);
        return;
    }
    // Display points per image point.
    const double k = e->imageView->frame().width() / image->size().width;
    // For a picture 1200 points wide shown 300 wide, k is 0.25, so a rectangle 100 wide at x 50
    // stands for 400 image points starting at 200.
    const platform::Rect r = gridView->clippingRect();
    // Sizes are rounded in pixels and then turned back into points: 401.2 points at scale 2 are
    // 802.4 pixels, rounded to 802, which is 401 points. The lower limit of 1 keeps the canvas
    // from having no pixels.
    const double scale = image->scale();
    // Whole pixels: a rectangle left as it was gives the picture's own size.
    const platform::Size size(std::max(1.0, std::round(r.width() / k * scale)) / scale,
                              std::max(1.0, std::round(r.height() / k * scale)) / scale);
    platform::Canvas canvas(size, scale);
    // The whole picture is drawn shifted left and up by the rectangle's origin, and the canvas
    // edges do the cutting. One factor, taken from the width, serves both directions, so the image
    // view must show the picture in its own proportions.
    canvas.drawImage(*image, platform::Rect(-r.x() / k, -r.y() / k, image->size().width, image->size().height));
    if (completion) completion(canvas.makeImage(), std::nullopt, nullptr);
}
