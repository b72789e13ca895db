/*
 * Paints each stroke segment once into a kept bitmap and shows that bitmap over the base view's
 * own drawing. drawLine() gets the bitmap through strokes() and drops the cached image, which
 * strokesImage() makes again at the next request.
 */
#include "QV_KKDrawingView.h"

#include "Screen.h"

using platform::Canvas;
using platform::Color;
using platform::ImageRef;
using platform::Point;
using platform::Rect;
using platform::Size;

QV_KKDrawingView::QV_KKDrawingView(Rect frame) : ImageView(frame) {}

QV_KKDrawingView::~QV_KKDrawingView() = default;

// Makes the bitmap on first use, and a new one when the view's size or the screen's scale has
// changed. The returned reference ends with the old bitmap, so fetch it anew for each segment.
Canvas& QV_KKDrawingView::strokes() {
    const Size size = bounds().size;
    const double scale = platform::Screen::scale();
    if (!strokes_ || strokes_->size() != size || strokes_->scale() != scale) {
        auto fresh = std::make_unique<Canvas>(size, scale);
        // A resized view keeps its strokes, stretched over the new size.
        if (strokes_) fresh->drawCanvas(*strokes_, Rect(0, 0, size.width, size.height));
        strokes_ = std::move(fresh);
    }
    return *strokes_;
}

void QV_KKDrawingView::strokeSegment(Canvas& canvas, Point from, Point to, double width, Color color, bool erase) {
    canvas.save();
    canvas.setLineWidth(width);
    canvas.setStrokeColor(color);
    canvas.setLineCap(platform::LineCap::Round);
    // Clear wipes the covered pixels whatever the colour; restore() below keeps the mode from
    // reaching later drawing.
    if (erase) canvas.setBlendMode(platform::BlendMode::Clear);
    canvas.beginPath();
    canvas.moveTo(from);
    canvas.lineTo(to);
    canvas.strokePath();
    canvas.restore();
}

void QV_KKDrawingView::drawLine(Point from, Point to, double width, Color color, bool erase) {
    strokeSegment(strokes(), from, to, width, color, erase);
    // The cached image is out of date once a segment lands.
    image_.reset();
    setNeedsDisplay();
}

ImageRef QV_KKDrawingView::strokesImage() const {
    if (!image_) {
        if (strokes_) image_ = strokes_->makeImage();
        else image_ = Canvas(bounds().size, platform::Screen::scale()).makeImage();
    }
    return image_;
}

void QV_KKDrawingView::clearStrokes() {
    strokes_.reset();
    image_.reset();
    setNeedsDisplay();
}

void QV_KKDrawingView::draw(Canvas& canvas, const Rect& bounds) {
    ImageView::draw(canvas, bounds);
    if (strokes_) canvas.drawCanvas(*strokes_, Rect(0, 0, bounds.size.width, bounds.size.height));
}
