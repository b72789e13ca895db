/*
 * Draws one picture cropped to a disc, or to a disc with a bite out of its rim. The setters store
 * a value and ask for a redraw; draw() then goes through drawInContext(), which clips an offscreen
 * image to the path from addOutline(), paints the picture and copies the result to the canvas. The
 * half-angle is read from JJHeadersConfig at drawing time, so a change there shows only once the
 * view is drawn again.
 */
#include "JJCustomLayer.h"

#include "Canvas.h"
#include "JJHeadersConfig.h"
#include "Screen.h"

#include <cmath>
#include <numbers>

using platform::Canvas;
using platform::ImageRef;
using platform::Point;
using platform::Rect;

// The frame is empty here, so nothing is drawn until the caller sets one.
std::shared_ptr<JJCustomLayer> JJCustomLayer::createWithImage(ImageRef image, int64_t degrees, bool isClip) {
    auto layer = std::make_shared<JJCustomLayer>();
    layer->updateWithImage(std::move(image), degrees, isClip);
    return layer;
}

JJCustomLayer::JJCustomLayer(Rect frame) : View(frame), contentsScale_(platform::Screen::scale()) {
    setUserInteractionEnabled(false);
}

JJCustomLayer::~JJCustomLayer() = default;

void JJCustomLayer::updateWithImage(ImageRef image, int64_t degrees, bool isClip) {
    image_ = std::move(image);
    degrees_ = degrees;
    isClip_ = isClip;
    contentsScale_ = platform::Screen::scale();
    setNeedsDisplay();
}

void JJCustomLayer::setDegrees(int64_t degrees) {
    degrees_ = degrees;
    setNeedsDisplay();
}

void JJCustomLayer::setImage(ImageRef image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void JJCustomLayer::setIsClip(bool isClip) {
    isClip_ = isClip;
    setNeedsDisplay();
}

void JJCustomLayer::setContentsScale(double scale) {
    // Written as a negated test so that NaN is refused along with zero and negative scales.
    if (!(scale > 0)) return;
    contentsScale_ = scale;
    setNeedsDisplay();
}

void JJCustomLayer::addOutline(Canvas& context) const {
    const Rect b = bounds();
    const double r = b.width() / 2;
    const Point centre{b.width() / 2, b.height() / 2};
    context.beginPath();
    if (!isClip_) {
        context.arc(centre, r, 0, 2 * std::numbers::pi);
        context.closePath();
        return;
    }
    // Angles from +x towards +y (down). The notch faces down (pi/2) turned
    // clockwise on screen by `degrees`; turning the outline shifts every
    // angle of both arcs by the same amount.
    const double alpha = JJHeadersConfig::share().headerClipHalfAngle() * std::numbers::pi / 180;
    const double turn = static_cast<double>(degrees_) * std::numbers::pi / 180;
    const double down = std::numbers::pi / 2 + turn;
    // Two circles of radius r this far apart cross at alpha either side of the line between their
    // centres. With r 10, alpha 30 and degrees 0 the cutting centre lies 17.32 below, and the rims
    // cross at (-5, 8.66) and (5, 8.66) from the disc's centre.
    const double reach = 2 * r * std::cos(alpha);
    const Point cutCentre{centre.x + reach * std::cos(down), centre.y + reach * std::sin(down)};
    // The disc's rim the long way round, from one end of the notch to the
    // other, then back along the cutting circle's near side (concave).
    context.arc(centre, r, down - alpha, down + alpha - 2 * std::numbers::pi, false);
    context.arc(cutCentre, r, down + std::numbers::pi - alpha, down + std::numbers::pi + alpha, true);
    context.closePath();
}

void JJCustomLayer::drawInContext(Canvas& context) const {
    if (!image_) return;
    const Rect b = bounds();
    const platform::Size size = frame().size;
    if (size.width <= 0 || size.height <= 0) return;
    // The clip stays in the offscreen image, so the caller's canvas needs no restoring.
    auto head = platform::Image::fromDrawing(size, contentsScale_, [&](Canvas& offscreen) {
        addOutline(offscreen);
        offscreen.clipToPath();
        offscreen.drawImage(*image_, Rect(0, 0, b.width(), b.height()));
    });
    if (head) context.drawImage(*head, Rect(0, 0, size.width, size.height));
}

void JJCustomLayer::draw(Canvas& canvas, const Rect&) { drawInContext(canvas); }
