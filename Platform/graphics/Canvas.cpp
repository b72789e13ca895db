/*
 * Draws in points through Cairo into an ARGB32 image surface whose device scale turns points into
 * pixels. A stack of frames beside Cairo's own state pairs saves, layers and shadows with their
 * ends and carries the fill and stroke colours and the open masks; closeFramesFrom() closes frames
 * innermost first. While a shadow is open, cr_ is a context on a recording surface, so the drawing
 * methods work unchanged. Closing it blurs the recorded ink, or takes a kept blur from a lent
 * ShadowCache, and then paints the recording on top. Kept blurs are found by the order in which
 * shadows begin, so the cache is lent before the drawing starts.
 */
#include "Canvas.h"

#include "Image.h"
#include "ImageCairo.h"
#include "Log.h"
#include "TextLayout.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

namespace {

void setSource(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

// Cairo's xx, yx, xy, yy correspond to a, b, c, d, so x' = a*x + c*y + tx. toCairo() passes the
// same order and is the exact inverse.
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

// The Cairo pointers in a frame are owned but have no destructor: closeFramesFrom() or ~Canvas
// must release them. Frames may therefore be moved, but a copy must not be released as well.
struct Frame {
    FrameKind kind = FrameKind::Base;
    Color fill = Color::blackColor();
    Color stroke = Color::blackColor();
    // Kept in the order they were opened and closed in reverse, to match Cairo's nested groups.
    std::vector<cairo_surface_t*> masks; // each with its group pushed
    double alpha = 1;                    // Layer
    // Shadow: the drawing inside goes to `recording` through its own
    // context; `outer` is the context to go back to.
    Color shadowColor;
    Point shadowOffset;
    double shadowBlur = 0;
    AffineTransform shadowTransform; // when it was begun
    cairo_t* outer = nullptr;
    cairo_surface_t* recording = nullptr;
    ShadowCache* cache = nullptr;
    size_t cacheIndex = 0;
    // The transform in force when the cache was lent, copied so that lending the cache again does
    // not affect a shadow already open.
    AffineTransform cacheSpace;
};

// Atomic, so canvases made on different threads get different numbers.
std::atomic<uint64_t> gNextCanvasSerial{1};

} // namespace

// One kept shadow: the blurred alpha (A8, device scale of the canvas) over
// the pixels `region` of the canvas it was made on, at `transform`.
struct ShadowCache::Entry {
    cairo_surface_t* alpha = nullptr;
    int x = 0, y = 0, width = 0, height = 0; // the region, canvas pixels
    // The pixels the drawing touched, before the blur's reach was added; reusableShadow() compares
    // them with the new drawing's.
    int inkX = 0, inkY = 0, inkWidth = 0, inkHeight = 0;
    bool cropped = false; // cut at the canvas: only good where it was made
    double scale = 0;
    double blur = 0;
    AffineTransform transform;
    // Set again at every painting, since a reused blur may have moved.
    Rect bounds; // the painted shadow, in the cache's coordinates

    Entry() = default;
    // An entry owns its surface; a copy would destroy it a second time.
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    ~Entry() {
        if (alpha) cairo_surface_destroy(alpha);
    }
};

// What the drawing code below reads and writes of a cache.
struct ShadowCacheAccess {
    using Entry = ShadowCache::Entry;
    // Slot n belongs to the shadow begun n-th, from 0, since the cache was lent. A slot is null
    // when its shadow had nothing to paint.
    static std::vector<std::unique_ptr<Entry>>& entries(ShadowCache& cache) { return cache.entries_; }
};

namespace {
using KeptShadow = ShadowCacheAccess::Entry;
} // namespace

// Defined here, where Entry is complete, because destroying the unique_ptrs needs the full type.
ShadowCache::ShadowCache() = default;
ShadowCache::~ShadowCache() = default;

void ShadowCache::clear() {
    // A shadow still open keeps its index; closeShadow() grows the list again to reach it.
    entries_.clear();
    next_ = 0;
}

Rect ShadowCache::shadowBounds() const {
    Rect out;
    // Counts the slots used since the cache was last lent. With five slots kept and three shadows
    // begun this time, the last two are left out.
    for (size_t i = 0; i < next_ && i < entries_.size(); ++i)
        if (entries_[i]) out = out.unionWith(entries_[i]->bounds);
    return out;
}

struct Canvas::Surface {
    cairo_surface_t* target = nullptr;
    int width = 0, height = 0;
    std::vector<Frame> frames;
    ShadowCache* shadowCache = nullptr;

    // Never called on an empty list: the constructor pushes a base frame, and closeFramesFrom()
    // does not pop it.
    Frame& top() { return frames.back(); }

    // While one of these is open, its drawing sits in a group or a recording and has not reached
    // the target.
    bool hasOpenGroups() const {
        for (const Frame& f : frames)
            if (!f.masks.empty() || f.kind == FrameKind::Layer || f.kind == FrameKind::Shadow) return true;
        return false;
    }

    // A surface of the canvas's pixel size in points (device scale applied).
    cairo_surface_t* scratch(cairo_format_t format, double scale) const {
        // The caller owns the surface; a mask's is destroyed in closeMask() or ~Canvas.
        cairo_surface_t* s = cairo_image_surface_create(format, width, height);
        cairo_surface_set_device_scale(s, scale, scale);
        return s;
    }
};

Canvas::Canvas(Size points, double scale)
    : surface_(std::make_unique<Surface>()), size_(points), scale_(std::isfinite(scale) && scale > 0 ? scale : 1.0),
      serial_(gNextCanvasSerial.fetch_add(1)) {
    int64_t w = imagecairo::pixelsFor(points.width, scale_), h = imagecairo::pixelsFor(points.height, scale_);
    // The sides are checked first, so the product is computed just for sides within the limit.
    if (w > imagecairo::kMaxSurfaceSide || h > imagecairo::kMaxSurfaceSide || w * h > imagecairo::kMaxPixels) {
        ZPLOG_WARN("Canvas: {}x{} points at scale {} is over the bitmap limits; drawing goes nowhere", points.width,
                   points.height, scale_);
        // An empty surface still gives a working context, so the drawing methods need no null
        // checks.
        w = h = 0;
    }
    surface_->width = static_cast<int>(w);
    surface_->height = static_cast<int>(h);
    surface_->target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, surface_->width, surface_->height);
    // The device scale lies outside the transform: at scale 2 a 10-point line covers 20 pixels,
    // yet currentTransform() still starts as the identity.
    cairo_surface_set_device_scale(surface_->target, scale_, scale_);
    cr_ = cairo_create(surface_->target);
    // Cairo's own default is 2.
    cairo_set_line_width(cr_, 1.0);
    surface_->frames.push_back({});
}

Canvas::~Canvas() {
    auto& frames = surface_->frames;
    // Goes from the innermost frame outwards, so that cr_ steps back through the outer contexts of
    // nested shadows and ends as the canvas's own context. Open saves and groups are released with
    // their context, and their drawing is dropped.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        for (cairo_surface_t* m : it->masks) cairo_surface_destroy(m);
        if (it->kind == FrameKind::Shadow) { // left open: its context goes
            cairo_destroy(cr_);
            cr_ = it->outer;
            cairo_surface_destroy(it->recording);
        }
    }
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

const uint8_t* Canvas::pixels() const {
    if (surface_->width == 0 || surface_->height == 0) return nullptr;
    // Finishes pending drawing so that the bytes are current. Drawing done later needs another
    // call before they are read again.
    cairo_surface_flush(surface_->target);
    return cairo_image_surface_get_data(surface_->target);
}

int Canvas::pixelStride() const { return cairo_image_surface_get_stride(surface_->target); }

// Works on raw pixels of the target, past the transform and the clip. Moving columns 0 to 9 by dx
// 3 fills columns 3 to 9 from 0 to 6; columns 0 to 2 keep what they had, and nothing outside the
// rectangle is read or changed.
void Canvas::movePixels(int x, int y, int width, int height, int dx, int dy) {
    const int w = surface_->width, h = surface_->height;
    const int x0 = std::clamp(x, 0, w), y0 = std::clamp(y, 0, h);
    const int x1 = std::clamp(x + width, 0, w), y1 = std::clamp(y + height, 0, h);
    // The part of the rectangle whose pixels come from inside it.
    const int toX0 = std::max(x0, x0 + dx), toX1 = std::min(x1, x1 + dx);
    const int toY0 = std::max(y0, y0 + dy), toY1 = std::min(y1, y1 + dy);
    if (toX1 <= toX0 || toY1 <= toY0 || (dx == 0 && dy == 0)) return;
    cairo_surface_flush(surface_->target);
    uint8_t* data = cairo_image_surface_get_data(surface_->target);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface_->target));
    const size_t bytes = static_cast<size_t>(toX1 - toX0) * 4;
    const auto row = [&](int to) {
        // With dy 0 the source and destination share a row and may overlap, so memmove is needed,
        // not memcpy.
        std::memmove(data + static_cast<size_t>(to) * stride + static_cast<size_t>(toX0) * 4,
                     data + static_cast<size_t>(to - dy) * stride + static_cast<size_t>(toX0 - dx) * 4, bytes);
    };
    // Rows taken from below are moved top first, from above bottom first.
    if (dy > 0) {
        for (int to = toY1 - 1; to >= toY0; --to) row(to);
    } else {
        for (int to = toY0; to < toY1; ++to) row(to);
    }
    // Tells Cairo that the bytes changed without it, so that it does not go on using older
    // contents it may have cached.
    cairo_surface_mark_dirty(surface_->target);
}

// ---------------------------------------------------------------- state

void Canvas::save() {
    // Cairo keeps the transform, clip, line settings and operator. The two colours are not Cairo
    // state, so they are copied into the new frame, and popping it brings the old ones back.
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
    // The group becomes the source before the transform is reset: a source is fixed to the
    // transform in force when it is set, so the group stays where it was drawn. The identity then
    // puts the mask, made in canvas points, over the same place.
    cairo_pop_group_to_source(cr);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}


// Pixel rectangles of the canvas.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

// The whole pixels covering x0...x1, y0...y1, kept to `bounds` (so that a
// drawing that covers everything stays a size a surface can have).
PixelRect pixelsCovering(double x0, double y0, double x1, double y1, const PixelRect& bounds) {
    // Clamped as a double first, since converting a value outside the range of int is undefined.
    auto clampTo = [](double v, int lo, int hi) { return static_cast<int>(std::clamp(v, double(lo), double(hi))); };
    PixelRect r;
    r.x = clampTo(std::floor(x0), bounds.x, bounds.x + bounds.width);
    r.y = clampTo(std::floor(y0), bounds.y, bounds.y + bounds.height);
    // The size comes from the clamped edges: 1.2...3.1 gives x 1 and width 3, and a span wholly
    // outside the bounds gives width 0.
    r.width = clampTo(std::ceil(x1), bounds.x, bounds.x + bounds.width) - r.x;
    r.height = clampTo(std::ceil(y1), bounds.y, bounds.y + bounds.height) - r.y;
    return r;
}

// The kept blur of `f` when it fits the drawing now: same scale, blur and
// linear transform, a translation by whole pixels, and ink over the same
// pixels moved by as much. `shiftX`/`shiftY` say how far it moved.
const KeptShadow* reusableShadow(const Frame& f, double scale, const PixelRect& ink, int& shiftX,
                                         int& shiftY) {
    if (!f.cache || f.cacheIndex >= ShadowCacheAccess::entries(*f.cache).size()) return nullptr;
    const KeptShadow* e = ShadowCacheAccess::entries(*f.cache)[f.cacheIndex].get();
    // Colour and offset are not compared: an entry holds plain alpha, and closeShadow() applies
    // both when it paints.
    if (!e || e->scale != scale || e->blur != f.shadowBlur) return nullptr;
    const AffineTransform &t = e->transform, &m = f.shadowTransform;
    if (t.a != m.a || t.b != m.b || t.c != m.c || t.d != m.d) return nullptr;
    // The move in pixels. At scale 2 a move of 0.5 points is one pixel and the blur can be reused;
    // 0.25 points is half a pixel and would need resampling, so it is refused. The 1e8 limit keeps
    // the casts below within int.
    const double dx = (m.tx - t.tx) * scale, dy = (m.ty - t.ty) * scale;
    const double rx = std::round(dx), ry = std::round(dy);
    if (std::fabs(dx - rx) > 1e-6 || std::fabs(dy - ry) > 1e-6 || std::fabs(rx) > 1e8 || std::fabs(ry) > 1e8)
        return nullptr;
    shiftX = static_cast<int>(rx);
    shiftY = static_cast<int>(ry);
    // A cropped blur lacks the part beyond its limit, which a move could bring into view.
    if (e->cropped && (shiftX != 0 || shiftY != 0)) return nullptr;
    // The ink must have moved by the same amount as the transform and kept its size; otherwise the
    // drawing itself changed.
    if (ink.x - shiftX != e->inkX || ink.y - shiftY != e->inkY || ink.width != e->inkWidth ||
        ink.height != e->inkHeight)
        return nullptr;
    return e;
}

// The blurred alpha of a recorded drawing over `ink` (canvas pixels) plus
// the blur's reach, cut to what can reach the canvas.
std::unique_ptr<KeptShadow> blurShadow(const Frame& f, double scale, const PixelRect& ink,
                                               const PixelRect& canvas) {
    const double blurPx = f.shadowBlur * scale;
    const int reach = imagecairo::blurReach(blurPx) + 1;
    // Beyond this the shadow cannot reach the canvas, offset included.
    const int margin = reach + 2 + static_cast<int>(std::ceil(std::max(std::fabs(f.shadowOffset.x),
                                                                       std::fabs(f.shadowOffset.y)) * scale));
    // The canvas widened by the farthest distance from which blurred and offset ink can still
    // show. It keeps the blurred surface small when the drawing runs far past the canvas.
    const PixelRect limit{canvas.x - margin, canvas.y - margin, canvas.width + 2 * margin,
                          canvas.height + 2 * margin};
    PixelRect region = pixelsCovering(ink.x - reach, ink.y - reach, double(ink.x) + ink.width + reach,
                                      double(ink.y) + ink.height + reach, limit);
    // No part of the shadow can reach the canvas, and closeShadow() then paints the drawing
    // without one.
    if (region.isEmpty()) return nullptr;
    auto entry = std::make_unique<KeptShadow>();
    entry->alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, region.width, region.height);
    if (cairo_surface_status(entry->alpha) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_set_device_scale(entry->alpha, scale, scale);
    // Puts canvas pixel (region.x, region.y) at the surface's first pixel, so the recording can be
    // painted at 0, 0 here and the result masked in canvas coordinates later.
    cairo_surface_set_device_offset(entry->alpha, -region.x, -region.y);
    cairo_t* ac = cairo_create(entry->alpha);
    cairo_set_source_surface(ac, f.recording, 0, 0);
    // The A8 surface keeps the drawing's coverage and drops its colours, so one blur serves any
    // shadow colour.
    cairo_paint(ac);
    cairo_destroy(ac);
    // The blur writes to the bytes directly, so Cairo must finish before it and be told of the
    // change after it.
    cairo_surface_flush(entry->alpha);
    // Under half a pixel the blur is skipped and the shadow keeps sharp edges.
    if (blurPx >= 0.5) {
        imagecairo::blurAlpha(cairo_image_surface_get_data(entry->alpha), cairo_image_surface_get_stride(entry->alpha),
                              0, 0, region.width, region.height, blurPx);
        cairo_surface_mark_dirty(entry->alpha);
    }
    entry->x = region.x;
    entry->y = region.y;
    entry->width = region.width;
    entry->height = region.height;
    entry->inkX = ink.x;
    entry->inkY = ink.y;
    entry->inkWidth = ink.width;
    entry->inkHeight = ink.height;
    // True when the limit cut off any side of the ink plus its reach.
    entry->cropped = region.x > ink.x - reach || region.y > ink.y - reach ||
                     region.x + region.width < ink.x + ink.width + reach ||
                     region.y + region.height < ink.y + ink.height + reach;
    entry->scale = scale;
    entry->blur = f.shadowBlur;
    entry->transform = f.shadowTransform;
    return entry;
}

// Ends a shadow: back to the outer context, the shadow painted (kept or
// blurred now), then the recorded drawing over it.
void closeShadow(cairo_t*& cr, Frame& f, double scale, int width, int height) {
    // `cr` is the canvas's own cr_, so from the next line on drawing goes to the outer context.
    // The recording outlives its context because the frame holds its own reference.
    cairo_destroy(cr);
    cr = f.outer;
    std::vector<std::unique_ptr<KeptShadow>>* kept = f.cache ? &ShadowCacheAccess::entries(*f.cache) : nullptr;
    // New slots are null. Inner shadows close before outer ones, so a higher index can arrive
    // first and the list may grow by more than one.
    if (kept && f.cacheIndex >= kept->size()) kept->resize(f.cacheIndex + 1);

    double ix = 0, iy = 0, iw = 0, ih = 0; // canvas pixels
    cairo_recording_surface_ink_extents(f.recording, &ix, &iy, &iw, &ih);
    const PixelRect canvas{0, 0, width, height};
    // A pixel more each way: antialiasing may touch it.
    const int far = imagecairo::kMaxSurfaceSide;
    PixelRect ink = pixelsCovering(ix - 1, iy - 1, ix + iw + 1, iy + ih + 1, PixelRect{-far, -far, 2 * far, 2 * far});
    // Without this, the extra pixel each way would turn an empty recording into a 2 by 2 rectangle
    // with a shadow to paint.
    if (iw <= 0 || ih <= 0 || width <= 0 || height <= 0) ink = PixelRect();

    // A fully transparent shadow is not blurred, and its kept entry is dropped below.
    if (!ink.isEmpty() && f.shadowColor.alpha > 0) {
        int shiftX = 0, shiftY = 0;
        const KeptShadow* shadow = reusableShadow(f, scale, ink, shiftX, shiftY);
        std::unique_ptr<KeptShadow> made;
        if (!shadow) {
            made = blurShadow(f, scale, ink, canvas);
            shadow = made.get();
        }
        if (shadow) {
            cairo_save(cr);
            // The shadow's offset is in canvas points, so the transform in force neither turns nor
            // scales it.
            cairo_identity_matrix(cr);
            setSource(cr, f.shadowColor);
            // The pixel shift becomes points: 3 pixels at scale 2 with an offset of 1 place the
            // mask at 2.5.
            const double sx = f.shadowOffset.x + shiftX / scale, sy = f.shadowOffset.y + shiftY / scale;
            cairo_mask_surface(cr, shadow->alpha, sx, sy);
            cairo_restore(cr);
            if (kept) {
                // A reused entry keeps the position and transform it was made with. The shift is
                // measured from there each time, so moves do not add up rounding errors.
                KeptShadow* entry = made ? made.get() : (*kept)[f.cacheIndex].get();
                Rect painted((entry->x + shiftX) / scale + f.shadowOffset.x,
                             (entry->y + shiftY) / scale + f.shadowOffset.y, entry->width / scale,
                             entry->height / scale);
                entry->bounds = f.cacheSpace.inverted().apply(painted);
                // Moved last, because `entry` and `shadow` point into it until the painting is
                // done; this also frees the older blur in the slot.
                if (made) (*kept)[f.cacheIndex] = std::move(made);
            }
        }
    } else if (kept) {
        (*kept)[f.cacheIndex].reset();
    }

    if (!ink.isEmpty()) {
        // The drawing itself, over the pixels it covers only (a recording
        // has no extent of its own); the path being built outside stays.
        cairo_path_t* path = cairo_copy_path(cr);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, ink.x / scale, ink.y / scale, ink.width / scale, ink.height / scale);
        cairo_clip(cr);
        cairo_set_source_surface(cr, f.recording, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        // cairo_save() does not cover the path, so it is put back by hand. This comes after the
        // restore because its points are in user space and need the transform they were copied
        // under.
        if (path->status == CAIRO_STATUS_SUCCESS && path->num_data > 0) cairo_append_path(cr, path);
        cairo_path_destroy(path);
    }
    cairo_surface_destroy(f.recording);
    f.recording = nullptr;
}

// Closes the frames above `index` and the frame at `index` itself.
void closeFramesFrom(cairo_t*& cr, std::vector<Frame>& frames, size_t index, double scale, int width, int height) {
    // Stops at the base frame, which has no end of its own.
    while (frames.size() > index && frames.size() > 1) {
        Frame f = std::move(frames.back());
        frames.pop_back();
        // Masks were opened after the frame itself, so their groups lie on top of its save, layer
        // or recording and must be popped before it ends.
        for (auto it = f.masks.rbegin(); it != f.masks.rend(); ++it) closeMask(cr, *it);
        switch (f.kind) {
        case FrameKind::Save: cairo_restore(cr); break;
        case FrameKind::Layer:
            // Popping a group also brings back the Cairo state from before the layer, its
            // transform and clip included.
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
    // The search leaves i - 1 at the nearest save. With Base, Save, Layer it stops at i = 2, so
    // the layer is closed first and then the save, with a warning because 2 is not 3.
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
    // A transform that cannot be inverted puts a Cairo context into a lasting error state, and
    // later drawing would be ignored. Refusing it here loses this one call instead.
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
    // The new transform applies to points first and the existing one after it, as with translate()
    // and scaleBy().
    cairo_transform(cr_, &m);
}

AffineTransform Canvas::currentTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return fromCairo(m);
}

// ---------------------------------------------------------------- clipping

void Canvas::clipToRect(const Rect& r) {
    // Drops any path being built. A clip can only shrink the one before it, and ending the
    // enclosing save brings the larger one back.
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.minX(), r.minY(), r.maxX() - r.minX(), r.maxY() - r.minY());
    cairo_clip(cr_);
}

void Canvas::clipToRoundedRect(const Rect& r, double radius) {
    cairo_new_path(cr_);
    addRoundedRect(r, radius);
    cairo_clip(cr_);
}

// Uses up the current path; with an empty path nothing can be drawn until the clip is restored.
void Canvas::clipToPath() { cairo_clip(cr_); }

// The mask is drawn once under the current transform, so later transforms do not move it. It
// starts transparent, so drawing outside `r` disappears. What follows is painted when the frame
// now on top closes; call this inside a save(), since the base frame has no end that would paint
// it.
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
    // At most half the shorter side, so opposite corners cannot overlap: a 100 by 20 rectangle
    // with radius 15 gets 10.
    const double rad = std::clamp(radius, 0.0, std::min(w, h) / 2);
    if (rad <= 0) {
        cairo_rectangle(cr_, x, y, w, h);
        return;
    }
    // Without a new sub-path Cairo would draw a line from the current point to the first corner.
    // It does join the arcs below by itself, which makes the straight sides.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - rad, y + rad, rad, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - rad, y + h - rad, rad, 0, M_PI / 2);
    cairo_arc(cr_, x + rad, y + h - rad, rad, M_PI / 2, M_PI);
    cairo_arc(cr_, x + rad, y + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Canvas::addEllipse(const Rect& r) {
    // An empty rectangle would lead to a zero scale, which Cairo treats as an error.
    if (r.isEmpty()) return;
    cairo_save(cr_);
    cairo_translate(cr_, r.midX(), r.midY());
    cairo_scale(cr_, (r.maxX() - r.minX()) / 2, (r.maxY() - r.minY()) / 2);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr_);
    // The points are already in the path, so restoring keeps the ellipse, while a later stroke
    // gets an even width instead of one stretched by the scale.
    cairo_restore(cr_);
}

void Canvas::closePath() { cairo_close_path(cr_); }

// ---------------------------------------------------------------- painting

void Canvas::setFillColor(Color c) { surface_->top().fill = c; }
void Canvas::setStrokeColor(Color c) { surface_->top().stroke = c; }
void Canvas::setLineWidth(double w) { cairo_set_line_width(cr_, std::max(0.0, w)); }

void Canvas::setLineCap(LineCap cap) {
    cairo_set_line_cap(cr_, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                            : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_BUTT);
}

void Canvas::setLineJoin(LineJoin join) {
    cairo_set_line_join(cr_, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                             : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                       : CAIRO_LINE_JOIN_MITER);
}

// No dashes means a solid line. Lengths must not be negative or all zero, as Cairo would put the
// context into an error state.
void Canvas::setLineDash(const double* dashes, int count, double offset) {
    if (!dashes || count <= 0) {
        cairo_set_dash(cr_, nullptr, 0, 0);
        return;
    }
    cairo_set_dash(cr_, dashes, count, offset);
}

void Canvas::fillPath() {
    // Set just before painting, because images, gradients and the one-colour methods replace
    // Cairo's single source in between.
    setSource(cr_, surface_->top().fill);
    cairo_fill(cr_);
}

void Canvas::strokePath() {
    setSource(cr_, surface_->top().stroke);
    cairo_stroke(cr_);
}

// Leaves the frame's fill colour alone but drops any path being built, as do the other methods
// here that fill or stroke a given shape.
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
    // SOURCE replaces the pixels instead of blending, so a transparent colour erases. The clip
    // still limits it.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    setSource(cr_, c);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

namespace {

struct CanvasBlendOperator {
    BlendMode mode;
    cairo_operator_t op;
};

// Read in both directions, so a mode and an operator should each appear once. Setting a mode
// missing here would change nothing, and an operator missing here reads back as Normal.
constexpr CanvasBlendOperator kCanvasBlendOperators[] = {
    {BlendMode::Normal, CAIRO_OPERATOR_OVER},       {BlendMode::Clear, CAIRO_OPERATOR_CLEAR},
    {BlendMode::Copy, CAIRO_OPERATOR_SOURCE},       {BlendMode::SourceIn, CAIRO_OPERATOR_IN},
    {BlendMode::DestinationOut, CAIRO_OPERATOR_DEST_OUT}, {BlendMode::Multiply, CAIRO_OPERATOR_MULTIPLY},
};

} // namespace

void Canvas::setBlendMode(BlendMode mode) {
    for (const CanvasBlendOperator& b : kCanvasBlendOperators)
        if (b.mode == mode) cairo_set_operator(cr_, b.op);
}

BlendMode Canvas::blendMode() const {
    const cairo_operator_t op = cairo_get_operator(cr_);
    for (const CanvasBlendOperator& b : kCanvasBlendOperators)
        if (b.op == op) return b.mode;
    return BlendMode::Normal;
}

void Canvas::fillLinearGradient(Point start, Point end, const std::vector<GradientStop>& stops, bool extend) {
    if (stops.empty()) return;
    std::vector<GradientStop> sorted;
    sorted.reserve(stops.size());
    // NaN and infinite locations are dropped, because they would break the ordering the sort
    // relies on.
    for (const GradientStop& s : stops)
        if (std::isfinite(s.location)) sorted.push_back({std::clamp(s.location, 0.0, 1.0), s.color});
    if (sorted.empty()) return;
    // Stable, so two stops at one location keep their given order and make a hard edge: red at 0
    // and 0.5 with blue at 0.5 and 1 changes colour abruptly halfway.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.location < b.location; });
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const GradientStop& s : sorted)
        cairo_pattern_add_color_stop_rgba(pattern, s.location, s.color.red, s.color.green, s.color.blue,
                                          s.color.alpha);
    cairo_pattern_set_extend(pattern, extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_set_source(cr_, pattern);
    // Covers the whole clip and not just the span from start to end, so a caller clips to its
    // shape first.
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_pattern_destroy(pattern);
}

void Canvas::drawImage(const Image& image, const Rect& r, double alpha) {
    imagecairo::paintImage(cr_, image, r, alpha, true);
}

void Canvas::drawImage(const Image& image, const Rect& bounds, ImageContentMode mode, double alpha) {
    Rect r = rectForContentMode(mode, image.size(), bounds);
    // The clip is needed just when the image sticks out of the bounds, as AspectFill or an
    // unscaled large image may.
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

void Canvas::drawCanvas(const Canvas& source, const Rect& r, double alpha) {
    // A canvas is not drawn onto itself, and empty sizes are refused because the scale below
    // divides by the source's size.
    if (&source == this || source.surface_->width == 0 || source.surface_->height == 0 || r.isEmpty() ||
        source.size_.width <= 0 || source.size_.height <= 0)
        return;
    cairo_surface_flush(source.surface_->target);
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_translate(cr_, r.origin.x, r.origin.y);
    // Maps the source's points onto `r`: a source 100 points wide in a rectangle of 50 is scaled
    // by 0.5. Its pixel density may differ, since its surface carries its own device scale.
    cairo_scale(cr_, r.size.width / source.size_.width, r.size.height / source.size_.height);
    cairo_rectangle(cr_, 0, 0, source.size_.width, source.size_.height);
    cairo_clip(cr_);
    cairo_set_source_surface(cr_, source.surface_->target, 0, 0);
    if (alpha >= 1) cairo_paint(cr_);
    else cairo_paint_with_alpha(cr_, std::max(0.0, alpha));
    cairo_restore(cr_);
}

// ---------------------------------------------------------------- layers

void Canvas::beginTransparencyLayer(double alpha) {
    // Drawing now collects in a transparent group. The alpha waits in the frame and is applied
    // once at the end, so overlapping shapes fade together as one picture.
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
    // Finds the nearest layer as restore() finds a save; frames opened inside it are closed along
    // with it.
    size_t i = frames.size();
    while (i > 1 && frames[i - 1].kind != FrameKind::Layer) --i;
    if (i <= 1) {
        ZPLOG_WARN("Canvas::endTransparencyLayer without a layer");
        return;
    }
    if (i != frames.size()) ZPLOG_WARN("Canvas::endTransparencyLayer closes a save or shadow left open inside it");
    closeFramesFrom(cr_, frames, i - 1, scale_, surface_->width, surface_->height);
}

namespace {

// A context for drawing into `target` in the state `from` is in (the
// transform, the line and fill settings, the current path), without its
// clip.
cairo_t* contextLike(cairo_t* from, cairo_surface_t* target) {
    cairo_t* cr = cairo_create(target);
    cairo_matrix_t m;
    cairo_get_matrix(from, &m);
    // Set before the path is copied below, because cairo_copy_path() gives points in user space.
    cairo_set_matrix(cr, &m);
    cairo_set_operator(cr, cairo_get_operator(from));
    cairo_set_tolerance(cr, cairo_get_tolerance(from));
    cairo_set_antialias(cr, cairo_get_antialias(from));
    cairo_set_fill_rule(cr, cairo_get_fill_rule(from));
    cairo_set_line_width(cr, cairo_get_line_width(from));
    cairo_set_line_cap(cr, cairo_get_line_cap(from));
    cairo_set_line_join(cr, cairo_get_line_join(from));
    cairo_set_miter_limit(cr, cairo_get_miter_limit(from));
    if (int count = cairo_get_dash_count(from); count > 0) {
        std::vector<double> dashes(static_cast<size_t>(count));
        double offset = 0;
        cairo_get_dash(from, dashes.data(), &offset);
        cairo_set_dash(cr, dashes.data(), count, offset);
    }
    cairo_path_t* path = cairo_copy_path(from);
    if (path->status == CAIRO_STATUS_SUCCESS && path->num_data > 0) cairo_append_path(cr, path);
    cairo_path_destroy(path);
    return cr;
}

} // namespace

void Canvas::beginShadow(Color color, Point offset, double blurRadius) {
    Frame f;
    f.kind = FrameKind::Shadow;
    f.fill = surface_->top().fill;
    f.stroke = surface_->top().stroke;
    f.shadowColor = color;
    f.shadowOffset = offset;
    // NaN and infinity become 0, since the blur sets the size of surfaces later.
    f.shadowBlur = std::isfinite(blurRadius) ? std::max(0.0, blurRadius) : 0.0;
    f.shadowTransform = currentTransform();
    if (ShadowCache* cache = surface_->shadowCache) {
        f.cache = cache;
        // Numbered at the beginning, so an outer shadow gets 0 and one nested in it 1, although
        // the inner one closes first.
        f.cacheIndex = cache->next_++;
        f.cacheSpace = cache->space_;
    }
    // The drawing is recorded, unclipped and unbounded: its ink says what
    // to blur, and the shadow does not depend on the clip.
    f.recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    // Gives the recording the canvas's pixel density, so that its ink extents come out in canvas
    // pixels.
    cairo_surface_set_device_scale(f.recording, scale_, scale_);
    f.outer = cr_;
    cr_ = contextLike(f.outer, f.recording);
    surface_->frames.push_back(std::move(f));
}

ShadowCache* Canvas::lendShadowCache(ShadowCache* cache) {
    ShadowCache* previous = surface_->shadowCache;
    surface_->shadowCache = cache;
    if (cache) {
        // Restarts the numbering but keeps the entries, so the first shadow of this drawing meets
        // the first of the last one. An open shadow holds a pointer to the cache, which must
        // outlive it.
        cache->next_ = 0;
        cache->space_ = currentTransform();
    }
    return previous;
}

// Puts back what lendShadowCache() returned without restarting its numbering, so an outer drawing
// goes on counting where it stopped.
void Canvas::restoreShadowCache(ShadowCache* cache) { surface_->shadowCache = cache; }

void Canvas::endShadow() {
    auto& frames = surface_->frames;
    // Finds the nearest shadow; when there is none, the open frames are left as they are.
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
    // Written as a negation so that a NaN radius is refused too.
    if (r.isEmpty() || !(radius > 0)) return;
    // The pixels under the rect: the canvas, or the group drawn into now.
    cairo_surface_t* t = cairo_get_group_target(cr_);
    // Inside a shadow the target is a recording, which has no pixels to blur, so the call does
    // nothing there.
    if (cairo_surface_get_type(t) != CAIRO_SURFACE_TYPE_IMAGE) return;
    cairo_format_t format = cairo_image_surface_get_format(t);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return;
    cairo_surface_flush(t);

    // Canvas points of the rect, inside the clip.
    AffineTransform ctm = currentTransform();
    Rect pts = ctm.apply(r);
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
    // Cairo gives the clip in user space, so it goes through the same transform as the rectangle
    // before the two are compared.
    pts = pts.intersection(ctm.apply(Rect(cx0, cy0, cx1 - cx0, cy1 - cy0)));
    if (pts.isEmpty()) return;

    double sx = 1, sy = 1, ox = 0, oy = 0;
    cairo_surface_get_device_scale(t, &sx, &sy);
    // A group's surface may cover just the clipped part of the canvas; its offset says where that
    // part lies.
    cairo_surface_get_device_offset(t, &ox, &oy);
    const int w = cairo_image_surface_get_width(t), h = cairo_image_surface_get_height(t);
    // From points to surface pixels: 10 at scale 2 with offset -4 is pixel 16. The 1e-6 absorbs
    // rounding errors, so that 20.0000001 on the far edge does not take in pixel 20 as well.
    int x0 = std::clamp(static_cast<int>(std::floor(pts.minX() * sx + ox + 1e-6)), 0, w);
    int y0 = std::clamp(static_cast<int>(std::floor(pts.minY() * sy + oy + 1e-6)), 0, h);
    int x1 = std::clamp(static_cast<int>(std::ceil(pts.maxX() * sx + ox - 1e-6)), 0, w);
    int y1 = std::clamp(static_cast<int>(std::ceil(pts.maxY() * sy + oy - 1e-6)), 0, h);
    if (x1 <= x0 || y1 <= y0) return;
    imagecairo::blurArgb(cairo_image_surface_get_data(t), cairo_image_surface_get_stride(t), x0, y0, x1 - x0, y1 - y0,
                         radius * sx);
    // The blur changed the bytes directly, and Cairo must be told which ones.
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
        // Avoids dividing by an empty image's size; the result is an empty rectangle at the
        // centre.
        if (iw <= 0 || ih <= 0) return centred(0, 0);
        double fx = b.width() / iw, fy = b.height() / ih;
        // A 100 by 50 image in a 200 by 200 box has factors 2 and 4: fitting gives 200 by 100,
        // filling gives 400 by 200, which reaches outside the box.
        double f = mode == ImageContentMode::AspectFit ? std::min(fx, fy) : std::max(fx, fy);
        return centred(iw * f, ih * f);
    }
    // From here on the image keeps its own size and is just aligned, so it may extend past the
    // bounds.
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
