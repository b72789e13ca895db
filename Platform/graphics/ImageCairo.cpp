/*
 * Connects Image pixels with Cairo: it checks sizes, lays a surface over an image's memory, copies
 * a surface back into an image, and paints. Painting wraps the image at one unit per pixel, clips
 * to the destination, then either scales the whole surface once or cuts both axes into three spans
 * and paints up to nine cells. The wrapped surface borrows the image's pixels and is destroyed
 * before painting returns. No state is kept between calls.
 */
#include "ImageCairo.h"

#include "Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform::imagecairo {

bool acceptablePixelSize(int64_t w, int64_t h, int64_t maxSide, const char* what) {
    if (w <= 0 || h <= 0) {
        ZPLOG_WARN("{}: empty picture size {}x{}", what, w, h);
        return false;
    }
    // The sides are tested first, so the product is only formed from sides within maxSide. At
    // 16384 a side it is exactly kMaxPixels and passes; the total matters for larger side limits
    // such as 32767.
    if (w > maxSide || h > maxSide || w * h > kMaxPixels) {
        ZPLOG_WARN("{}: picture size {}x{} is over the limit ({} a side, {} pixels)", what, w, h, maxSide,
                   kMaxPixels);
        return false;
    }
    return true;
}

int64_t pixelsFor(double points, double scale) {
    double v = points * scale;
    if (!(v > 0)) return 0;                  // also NaN
    // The cap also keeps infinity away from the cast below, where an out-of-range double has no
    // defined result.
    if (v > 1e12) return int64_t(1e12);      // far over every limit
    // A product of 11.0000001 gives 11, while 11.2 gives 12. A positive length under a millionth
    // of a pixel gives 0.
    return static_cast<int64_t>(std::ceil(v - 1e-6));
}

cairo_surface_t* wrap(const Image& image, bool deviceScale) {
    // Cairo only reads from a source surface, so handing it the const
    // pixels is safe.
    auto* data = const_cast<unsigned char*>(image.data());
    cairo_surface_t* s = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, image.pixelWidth(),
                                                             image.pixelHeight(), image.stride());
    if (deviceScale && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
        cairo_surface_set_device_scale(s, image.scale(), image.scale());
    // A failed surface is returned too, so the caller checks its status and destroys it in either
    // case.
    return s;
}

std::shared_ptr<Image> copySurface(cairo_surface_t* surface, double scale) {
    // Drawing that Cairo still holds back must reach memory before the pixels are read.
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    cairo_format_t format = cairo_image_surface_get_format(surface);
    auto image = std::make_shared<Image>(w, h, scale);
    // A surface without readable pixels gives the image as constructed, not null.
    if (!src || w <= 0 || h <= 0) return image;
    uint8_t* dst = image->mutableData();
    for (int y = 0; y < h; ++y) {
        // Rows are copied one by one because the surface and the image may have different strides.
        const unsigned char* row = src + static_cast<size_t>(y) * stride;
        uint8_t* out = dst + static_cast<size_t>(y) * image->stride();
        if (format == CAIRO_FORMAT_ARGB32) {
            std::memcpy(out, row, static_cast<size_t>(w) * 4);
        } else if (format == CAIRO_FORMAT_RGB24) {
            // RGB24 leaves its top byte undefined, so alpha is forced to 255.
            for (int x = 0; x < w; ++x) {
                uint32_t p;
                std::memcpy(&p, row + x * 4, 4);
                p |= 0xFF000000u;
                std::memcpy(out + x * 4, &p, 4);
            }
        } else if (format == CAIRO_FORMAT_A8) {
            // Coverage becomes black ink of that alpha: 0x80 turns into 0x80000000, which is
            // already premultiplied.
            for (int x = 0; x < w; ++x) {
                uint32_t p = uint32_t(row[x]) << 24;
                std::memcpy(out + x * 4, &p, 4);
            }
        }
    }
    return image;
}

namespace {

// Filter and extend belong to the pattern that setting the source creates, so they are set after
// it. The pattern is borrowed from the context and not destroyed here.
void setSourceImage(cairo_t* cr, cairo_surface_t* s) {
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_t* p = cairo_get_source(cr);
    cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
    // Edge pixels repeat outwards instead of fading into transparency when
    // scaled.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
}

void paintWithAlpha(cairo_t* cr, double alpha) {
    if (alpha >= 1.0) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, alpha);
}

// Source pixels [sx, sx+sw) x [sy, sy+sh) of `s` (pixel units) into the
// user-space rectangle dx, dy, dw, dh. Cell edges are not anti-aliased so
// that neighbouring cells share no pixel (no seams, no overlap).
void paintCell(cairo_t* cr, cairo_surface_t* s, int sx, int sy, int sw, int sh, double dx, double dy, double dw,
               double dh, double alpha) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    // Restricting the source to the cell makes the repeated edge pixels the cell's own, so a
    // stretched middle takes no colour from a neighbouring corner.
    cairo_surface_t* sub = cairo_surface_create_for_rectangle(s, sx, sy, sw, sh);
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, dx, dy, dw, dh);
    cairo_clip(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, dw / sw, dh / sh);
    setSourceImage(cr, sub);
    paintWithAlpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(sub);
}

// Splits `pixels` source pixels with caps `lead` and `trail` (points) and a
// destination length `length` (user units) into three spans each.
struct Spans {
    int src[3] = {0, 0, 0};    // source lengths in pixels
    int srcStart[3] = {0, 0, 0};
    double dst[3] = {0, 0, 0}; // destination lengths
};

// With 60 pixels, caps of 10 and 10 points, scale 2 and length 100, the source splits into 20, 20,
// 20 pixels and the destination into 10, 80, 10. The lead cap is served first when both do not fit
// in the source. `pixels` must be at least 1.
Spans splitSpans(int pixels, double lead, double trail, double scale, double length) {
    Spans s;
    int a = std::clamp(static_cast<int>(std::lround(std::max(0.0, lead) * scale)), 0, pixels);
    int b = std::clamp(static_cast<int>(std::lround(std::max(0.0, trail) * scale)), 0, pixels - a);
    s.src[0] = a;
    s.src[2] = b;
    s.srcStart[0] = 0;
    s.srcStart[2] = pixels - b;
    if (pixels - a - b > 0) {
        s.srcStart[1] = a;
        s.src[1] = pixels - a - b;
    } else {
        // Caps cover the whole image: stretch the pixel where they meet.
        s.srcStart[1] = std::clamp(a, 0, pixels - 1);
        s.src[1] = 1;
    }
    double da = a / scale, db = b / scale;
    double mid = length - da - db;
    if (mid < 0) {
        // Too small for both caps: they shrink in proportion.
        double f = (da + db) > 0 ? length / (da + db) : 0;
        // Caps of 10 and 10 in a length of 5 give f = 0.25, so each becomes 2.5 and the spans
        // still add up to the length.
        da *= f;
        db *= f;
        mid = 0;
    }
    s.dst[0] = da;
    s.dst[1] = mid;
    s.dst[2] = db;
    return s;
}

} // namespace

void paintImage(cairo_t* cr, const Image& image, const Rect& rect, double alpha, bool honourCapInsets) {
    const int pw = image.pixelWidth(), ph = image.pixelHeight();
    const double x = rect.minX(), y = rect.minY(), w = rect.maxX() - x, h = rect.maxY() - y;
    // The negated comparisons reject NaN along with zero and negative values.
    if (pw <= 0 || ph <= 0 || !(w > 0) || !(h > 0) || !(alpha > 0)) return;
    cairo_surface_t* s = wrap(image, false);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        ZPLOG_WARN("drawImage: cannot wrap a {}x{} image", pw, ph);
        cairo_surface_destroy(s);
        return;
    }
    alpha = std::min(alpha, 1.0);
    cairo_save(cr);
    // The clip bounds the paint below: with edge pixels repeating outwards, an unclipped paint
    // would cover everything around the rectangle.
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    if (honourCapInsets && image.isStretchable()) {
        const EdgeInsets& caps = image.capInsets();
        Spans cols = splitSpans(pw, caps.left, caps.right, image.scale(), w);
        Spans rows = splitSpans(ph, caps.top, caps.bottom, image.scale(), h);
        double dy = y;
        for (int j = 0; j < 3; ++j) {
            double dx = x;
            for (int i = 0; i < 3; ++i) {
                paintCell(cr, s, cols.srcStart[i], rows.srcStart[j], cols.src[i], rows.src[j], dx, dy, cols.dst[i],
                          rows.dst[j], alpha);
                dx += cols.dst[i];
            }
            dy += rows.dst[j];
        }
    } else {
        cairo_translate(cr, x, y);
        cairo_scale(cr, w / pw, h / ph);
        setSourceImage(cr, s);
        paintWithAlpha(cr, alpha);
    }
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

} // namespace platform::imagecairo
