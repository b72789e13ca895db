#include "Canvas.h"

#include "Image.h"
#include "ImageCairo.h"
#include "Log.h"
#include "TextLayout.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

void setSource(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

AffineTransform fromCairo(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

cairo_matrix_t toCairo(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

} // namespace

namespace {

// One entry of the stack that pairs save() with restore(), layers and
// shadows with their ends, and holds the masks opened by clipToMask. Each
// mask keeps the drawing after it in a Cairo group; closing the frame that
// owns it paints the group through the mask.
enum class FrameKind { Base, Save, Layer, Shadow };

struct Frame {
    FrameKind kind = FrameKind::Base;
    Color fill = Color::blackColor();
    Color stroke = Color::blackColor();
    std::vector<cairo_surface_t*> masks; // each with its group pushed
    double alpha = 1;                    // Layer
    Color shadowColor;                   // Shadow
    Point shadowOffset;
    double shadowBlur = 0;
};

} // namespace

struct Canvas::Surface {
    cairo_surface_t* target = nullptr;
    int width = 0, height = 0;
    std::vector<Frame> frames;

    Frame& top() { return frames.back(); }

    bool hasOpenGroups() const {
        for (const Frame& f : frames)
            if (!f.masks.empty() || f.kind == FrameKind::Layer || f.kind == FrameKind::Shadow) return true;
        return false;
    }

    // A surface of the canvas's pixel size in points (device scale applied).
    cairo_surface_t* scratch(cairo_format_t format, double scale) const {
        cairo_surface_t* s = cairo_image_surface_create(format, width, height);
        cairo_surface_set_device_scale(s, scale, scale);
        return s;
    }
};

Canvas::Canvas(Size points, double scale)
    : surface_(std::make_unique<Surface>()), size_(points), scale_(std::isfinite(scale) && scale > 0 ? scale : 1.0) {
    int64_t w = imagecairo::pixelsFor(points.width, scale_), h = imagecairo::pixelsFor(points.height, scale_);
    if (w > imagecairo::kMaxSurfaceSide || h > imagecairo::kMaxSurfaceSide || w * h > imagecairo::kMaxPixels) {
        ZPLOG_WARN("Canvas: {}x{} points at scale {} is over the bitmap limits; drawing goes nowhere", points.width,
                   points.height, scale_);
        w = h = 0;
    }
    surface_->width = static_cast<int>(w);
    surface_->height = static_cast<int>(h);
    surface_->target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, surface_->width, surface_->height);
    cairo_surface_set_device_scale(surface_->target, scale_, scale_);
    cr_ = cairo_create(surface_->target);
    cairo_set_line_width(cr_, 1.0);
    surface_->frames.push_back({});
}

Canvas::~Canvas() {
    for (auto& f : surface_->frames)
        for (cairo_surface_t* m : f.masks) cairo_surface_destroy(m);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_->target);
}

int Canvas::pixelWidth() const { return surface_->width; }
int Canvas::pixelHeight() const { return surface_->height; }

std::shared_ptr<const Image> Canvas::makeImage() const {
    if (surface_->hasOpenGroups())
        ZPLOG_WARN("Canvas::makeImage: a mask, layer or shadow is still open; its drawing is left out");
    return imagecairo::copySurface(surface_->target, scale_);
}

bool Canvas::writePng(const std::string& path) const {
    if (surface_->width == 0 || surface_->height == 0) {
        ZPLOG_WARN("Canvas::writePng: nothing to write for an empty canvas ({})", path);
        return false;
    }
    cairo_surface_flush(surface_->target);
    cairo_status_t status = cairo_surface_write_to_png(surface_->target, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        ZPLOG_WARN("Canvas::writePng: cannot write {}: {}", path, cairo_status_to_string(status));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- state

void Canvas::save() {
    cairo_save(cr_);
    Frame f;
    f.kind = FrameKind::Save;
    f.fill = surface_->top().fill;
    f.stroke = surface_->top().stroke;
    surface_->frames.push_back(std::move(f));
}

namespace {

// Paints the group pushed for a mask through the mask, which is in canvas
// points.
void closeMask(cairo_t* cr, cairo_surface_t* mask) {
    cairo_pop_group_to_source(cr);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}


void closeShadow(cairo_t* cr, const Frame& f, double scale, int width, int height) {
    cairo_pattern_t* content = cairo_pop_group(cr);
    cairo_surface_t* group = nullptr;
    if (cairo_pattern_get_surface(content, &group) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(group) == CAIRO_SURFACE_TYPE_IMAGE && width > 0 && height > 0 &&
        f.shadowColor.alpha > 0) {
        // The content's alpha in canvas pixels: the group covers only the
        // clip's extents, its device offset says where.
        cairo_surface_t* alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
        cairo_surface_set_device_scale(alpha, scale, scale);
        cairo_t* ac = cairo_create(alpha);
        cairo_set_source_surface(ac, group, 0, 0);
        cairo_paint(ac);
        cairo_destroy(ac);
        cairo_surface_flush(alpha);

        const double blurPx = std::max(0.0, f.shadowBlur * scale);
        if (blurPx >= 0.5) {
            double ox = 0, oy = 0;
            cairo_surface_get_device_offset(group, &ox, &oy);
            const int reach = imagecairo::blurReach(blurPx) + 1;
            int x0 = std::clamp(static_cast<int>(std::floor(-ox)) - reach, 0, width);
            int y0 = std::clamp(static_cast<int>(std::floor(-oy)) - reach, 0, height);
            int x1 = std::clamp(static_cast<int>(std::ceil(-ox)) + cairo_image_surface_get_width(group) + reach, 0, width);
            int y1 = std::clamp(static_cast<int>(std::ceil(-oy)) + cairo_image_surface_get_height(group) + reach, 0, height);
            imagecairo::blurAlpha(cairo_image_surface_get_data(alpha), cairo_image_surface_get_stride(alpha), x0, y0,
                                  x1 - x0, y1 - y0, blurPx);
            cairo_surface_mark_dirty(alpha);
        }
        cairo_save(cr);
        cairo_identity_matrix(cr);
        setSource(cr, f.shadowColor);
        cairo_mask_surface(cr, alpha, f.shadowOffset.x, f.shadowOffset.y);
        cairo_restore(cr);
        cairo_surface_destroy(alpha);
    }
    cairo_set_source(cr, content);
    cairo_paint(cr);
    cairo_pattern_destroy(content);
}

// Closes the frames above `index` and the frame at `index` itself.
void closeFramesFrom(cairo_t* cr, std::vector<Frame>& frames, size_t index, double scale, int width, int height) {
    while (frames.size() > index && frames.size() > 1) {
        Frame f = std::move(frames.back());
        frames.pop_back();
        for (auto it = f.masks.rbegin(); it != f.masks.rend(); ++it) closeMask(cr, *it);
        switch (f.kind) {
        case FrameKind::Save: cairo_restore(cr); break;
        case FrameKind::Layer:
            cairo_pop_group_to_source(cr);
            if (f.alpha >= 1) cairo_paint(cr);
            else cairo_paint_with_alpha(cr, std::max(0.0, f.alpha));
            break;
        case FrameKind::Shadow: closeShadow(cr, f, scale, width, height); break;
        case FrameKind::Base: break;
        }
    }
}

} // namespace

void Canvas::restore() {
    auto& frames = surface_->frames;
    size_t i = frames.size();
    while (i > 1 && frames[i - 1].kind != FrameKind::Save) --i;
    if (i <= 1) {
        ZPLOG_WARN("Canvas::restore without a matching save");
        return;
    }
    if (i != frames.size()) ZPLOG_WARN("Canvas::restore closes a layer or shadow that was not ended");
    closeFramesFrom(cr_, frames, i - 1, scale_, surface_->width, surface_->height);
}

void Canvas::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }

void Canvas::scaleBy(double sx, double sy) {
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy)) {
        ZPLOG_WARN("Canvas::scaleBy({}, {}) ignored: it would flatten every drawing", sx, sy);
        return;
    }
    cairo_scale(cr_, sx, sy);
}

void Canvas::rotate(double radians) { cairo_rotate(cr_, radians); }

void Canvas::concat(const AffineTransform& t) {
    if (!t.isInvertible()) {
        ZPLOG_WARN("Canvas::concat ignored a transform that cannot be inverted");
        return;
    }
    cairo_matrix_t m = toCairo(t);
    cairo_transform(cr_, &m);
}

AffineTransform Canvas::currentTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return fromCairo(m);
}

// ---------------------------------------------------------------- clipping

void Canvas::clipToRect(const Rect& r) {
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.minX(), r.minY(), r.maxX() - r.minX(), r.maxY() - r.minY());
    cairo_clip(cr_);
}

void Canvas::clipToRoundedRect(const Rect& r, double radius) {
    cairo_new_path(cr_);
    addRoundedRect(r, radius);
    cairo_clip(cr_);
}

void Canvas::clipToPath() { cairo_clip(cr_); }

void Canvas::clipToMask(const Image& mask, const Rect& r) {
    cairo_surface_t* m = surface_->scratch(CAIRO_FORMAT_A8, scale_);
    cairo_t* mc = cairo_create(m);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr_, &ctm);
    cairo_set_matrix(mc, &ctm);
    imagecairo::paintImage(mc, mask, r, 1.0, true);
    cairo_destroy(mc);
    cairo_push_group(cr_);
    surface_->top().masks.push_back(m);
}

// ---------------------------------------------------------------- paths

void Canvas::beginPath() { cairo_new_path(cr_); }
void Canvas::moveTo(Point p) { cairo_move_to(cr_, p.x, p.y); }
void Canvas::lineTo(Point p) { cairo_line_to(cr_, p.x, p.y); }
void Canvas::curveTo(Point c1, Point c2, Point end) { cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, end.x, end.y); }

void Canvas::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    // Angles grow towards the y axis, which points down: Cairo's positive
    // direction is clockwise on screen.
    if (clockwise) cairo_arc(cr_, center.x, center.y, radius, startAngle, endAngle);
    else cairo_arc_negative(cr_, center.x, center.y, radius, startAngle, endAngle);
}

void Canvas::addRect(const Rect& r) { cairo_rectangle(cr_, r.minX(), r.minY(), r.maxX() - r.minX(), r.maxY() - r.minY()); }

void Canvas::addRoundedRect(const Rect& r, double radius) {
    const double x = r.minX(), y = r.minY(), w = r.maxX() - x, h = r.maxY() - y;
    const double rad = std::clamp(radius, 0.0, std::min(w, h) / 2);
    if (rad <= 0) {
        cairo_rectangle(cr_, x, y, w, h);
        return;
    }
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - rad, y + rad, rad, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - rad, y + h - rad, rad, 0, M_PI / 2);
    cairo_arc(cr_, x + rad, y + h - rad, rad, M_PI / 2, M_PI);
    cairo_arc(cr_, x + rad, y + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Canvas::addEllipse(const Rect& r) {
    if (r.isEmpty()) return;
    cairo_save(cr_);
    cairo_translate(cr_, r.midX(), r.midY());
    cairo_scale(cr_, (r.maxX() - r.minX()) / 2, (r.maxY() - r.minY()) / 2);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr_);
    cairo_restore(cr_);
}

void Canvas::closePath() { cairo_close_path(cr_); }

// ---------------------------------------------------------------- painting

void Canvas::setFillColor(Color c) { surface_->top().fill = c; }
void Canvas::setStrokeColor(Color c) { surface_->top().stroke = c; }
void Canvas::setLineWidth(double w) { cairo_set_line_width(cr_, std::max(0.0, w)); }

void Canvas::setLineDash(const double* dashes, int count, double offset) {
    if (!dashes || count <= 0) {
        cairo_set_dash(cr_, nullptr, 0, 0);
        return;
    }
    cairo_set_dash(cr_, dashes, count, offset);
}

void Canvas::fillPath() {
    setSource(cr_, surface_->top().fill);
    cairo_fill(cr_);
}

void Canvas::strokePath() {
    setSource(cr_, surface_->top().stroke);
    cairo_stroke(cr_);
}

void Canvas::fillRect(const Rect& r, Color c) {
    cairo_new_path(cr_);
    addRect(r);
    setSource(cr_, c);
    cairo_fill(cr_);
}

void Canvas::strokeRect(const Rect& r, Color c, double lineWidth) {
    cairo_save(cr_);
    cairo_new_path(cr_);
    addRect(r);
    setSource(cr_, c);
    cairo_set_line_width(cr_, std::max(0.0, lineWidth));
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void Canvas::fillRoundedRect(const Rect& r, double radius, Color c) {
    cairo_new_path(cr_);
    addRoundedRect(r, radius);
    setSource(cr_, c);
    cairo_fill(cr_);
}

void Canvas::strokeRoundedRect(const Rect& r, double radius, Color c, double lineWidth) {
    cairo_save(cr_);
    cairo_new_path(cr_);
    addRoundedRect(r, radius);
    setSource(cr_, c);
    cairo_set_line_width(cr_, std::max(0.0, lineWidth));
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void Canvas::fillEllipse(const Rect& r, Color c) {
    cairo_new_path(cr_);
    addEllipse(r);
    setSource(cr_, c);
    cairo_fill(cr_);
}

void Canvas::clear(Color c) {
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    setSource(cr_, c);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void Canvas::drawImage(const Image& image, const Rect& r, double alpha) {
    imagecairo::paintImage(cr_, image, r, alpha, true);
}

void Canvas::drawImage(const Image& image, const Rect& bounds, ImageContentMode mode, double alpha) {
    Rect r = rectForContentMode(mode, image.size(), bounds);
    if (bounds.contains(r)) {
        drawImage(image, r, alpha);
        return;
    }
    cairo_save(cr_);
    clipToRect(bounds);
    drawImage(image, r, alpha);
    cairo_restore(cr_);
}

void Canvas::drawText(const TextLayout& layout, Point origin) { layout.draw(*this, origin); }

// ---------------------------------------------------------------- layers

void Canvas::beginTransparencyLayer(double alpha) {
    cairo_push_group(cr_);
    Frame f;
    f.kind = FrameKind::Layer;
    f.fill = surface_->top().fill;
    f.stroke = surface_->top().stroke;
    f.alpha = std::clamp(alpha, 0.0, 1.0);
    surface_->frames.push_back(std::move(f));
}

void Canvas::endTransparencyLayer() {
    auto& frames = surface_->frames;
    size_t i = frames.size();
    while (i > 1 && frames[i - 1].kind != FrameKind::Layer) --i;
    if (i <= 1) {
        ZPLOG_WARN("Canvas::endTransparencyLayer without a layer");
        return;
    }
    if (i != frames.size()) ZPLOG_WARN("Canvas::endTransparencyLayer closes a save or shadow left open inside it");
    closeFramesFrom(cr_, frames, i - 1, scale_, surface_->width, surface_->height);
}

void Canvas::beginShadow(Color color, Point offset, double blurRadius) {
    cairo_push_group(cr_);
    Frame f;
    f.kind = FrameKind::Shadow;
    f.fill = surface_->top().fill;
    f.stroke = surface_->top().stroke;
    f.shadowColor = color;
    f.shadowOffset = offset;
    f.shadowBlur = std::isfinite(blurRadius) ? std::max(0.0, blurRadius) : 0.0;
    surface_->frames.push_back(std::move(f));
}

void Canvas::endShadow() {
    auto& frames = surface_->frames;
    size_t i = frames.size();
    while (i > 1 && frames[i - 1].kind != FrameKind::Shadow) --i;
    if (i <= 1) {
        ZPLOG_WARN("Canvas::endShadow without a shadow");
        return;
    }
    if (i != frames.size()) ZPLOG_WARN("Canvas::endShadow closes a save or layer left open inside it");
    closeFramesFrom(cr_, frames, i - 1, scale_, surface_->width, surface_->height);
}

void Canvas::blurRegion(const Rect& r, double radius) {
    if (r.isEmpty() || !(radius > 0)) return;
    // The pixels under the rect: the canvas, or the group drawn into now.
    cairo_surface_t* t = cairo_get_group_target(cr_);
    if (cairo_surface_get_type(t) != CAIRO_SURFACE_TYPE_IMAGE) return;
    cairo_format_t format = cairo_image_surface_get_format(t);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return;
    cairo_surface_flush(t);

    // Canvas points of the rect, inside the clip.
    AffineTransform ctm = currentTransform();
    Rect pts = ctm.apply(r);
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
    pts = pts.intersection(ctm.apply(Rect(cx0, cy0, cx1 - cx0, cy1 - cy0)));
    if (pts.isEmpty()) return;

    double sx = 1, sy = 1, ox = 0, oy = 0;
    cairo_surface_get_device_scale(t, &sx, &sy);
    cairo_surface_get_device_offset(t, &ox, &oy);
    const int w = cairo_image_surface_get_width(t), h = cairo_image_surface_get_height(t);
    int x0 = std::clamp(static_cast<int>(std::floor(pts.minX() * sx + ox + 1e-6)), 0, w);
    int y0 = std::clamp(static_cast<int>(std::floor(pts.minY() * sy + oy + 1e-6)), 0, h);
    int x1 = std::clamp(static_cast<int>(std::ceil(pts.maxX() * sx + ox - 1e-6)), 0, w);
    int y1 = std::clamp(static_cast<int>(std::ceil(pts.maxY() * sy + oy - 1e-6)), 0, h);
    if (x1 <= x0 || y1 <= y0) return;
    imagecairo::blurArgb(cairo_image_surface_get_data(t), cairo_image_surface_get_stride(t), x0, y0, x1 - x0, y1 - y0,
                         radius * sx);
    cairo_surface_mark_dirty_rectangle(t, x0, y0, x1 - x0, y1 - y0);
}

// ---------------------------------------------------------------- content modes

Rect rectForContentMode(ImageContentMode mode, Size image, const Rect& b) {
    const double iw = image.width, ih = image.height;
    auto centred = [&](double w, double h) { return Rect(b.midX() - w / 2, b.midY() - h / 2, w, h); };
    switch (mode) {
    case ImageContentMode::ScaleToFill: return b;
    case ImageContentMode::AspectFit:
    case ImageContentMode::AspectFill: {
        if (iw <= 0 || ih <= 0) return centred(0, 0);
        double fx = b.width() / iw, fy = b.height() / ih;
        double f = mode == ImageContentMode::AspectFit ? std::min(fx, fy) : std::max(fx, fy);
        return centred(iw * f, ih * f);
    }
    case ImageContentMode::Center: return centred(iw, ih);
    case ImageContentMode::Top: return Rect(b.midX() - iw / 2, b.minY(), iw, ih);
    case ImageContentMode::Bottom: return Rect(b.midX() - iw / 2, b.maxY() - ih, iw, ih);
    case ImageContentMode::Left: return Rect(b.minX(), b.midY() - ih / 2, iw, ih);
    case ImageContentMode::Right: return Rect(b.maxX() - iw, b.midY() - ih / 2, iw, ih);
    case ImageContentMode::TopLeft: return Rect(b.minX(), b.minY(), iw, ih);
    case ImageContentMode::TopRight: return Rect(b.maxX() - iw, b.minY(), iw, ih);
    case ImageContentMode::BottomLeft: return Rect(b.minX(), b.maxY() - ih, iw, ih);
    case ImageContentMode::BottomRight: return Rect(b.maxX() - iw, b.maxY() - ih, iw, ih);
    }
    return b;
}

} // namespace platform
