#pragma once

#include "Color.h"
#include "Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform {

class Image;
class TextLayout;

// Blurred shadows kept from one drawing to the next. Whoever draws the same
// thing again and again (a view) lends one to the canvas while it draws
// (Canvas::lendShadowCache): the n-th shadow drawn then reuses the n-th blur
// kept there when its blur radius, the canvas's scale and the transform
// are the ones it was made with (the translation may differ by whole
// pixels) and its content covers the same pixels; otherwise it is blurred
// again and kept. The owner clears the cache whenever what it draws
// changes: the cache cannot tell a new colour from an old one.
class ShadowCache {
public:
    ShadowCache();
    ~ShadowCache();
    ShadowCache(const ShadowCache&) = delete;
    ShadowCache& operator=(const ShadowCache&) = delete;

    void clear();
    bool isEmpty() const { return entries_.empty(); }
    // Where the shadows of the last drawing through this cache lie, in the
    // coordinates that were current when it was lent (empty when none).
    Rect shadowBounds() const;

private:
    friend class Canvas;
    friend struct ShadowCacheAccess;
    struct Entry;
    std::vector<std::unique_ptr<Entry>> entries_;
    size_t next_ = 0;
    AffineTransform space_;
};

// How an open line's ends and a path's corners are drawn.
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// How what is drawn combines with the pixels under it (Cairo operators).
// Normal: over them. Clear: the covered pixels become fully transparent,
// whatever the colour. Copy: replaces them. SourceIn: only where they have
// ink, taking their coverage. DestinationOut: removes them by the drawing's
// coverage. Multiply: darkens them by the drawing's colour.
enum class BlendMode { Normal, Clear, Copy, SourceIn, DestinationOut, Multiply };

// A colour at a place along a gradient, 0 (its start) to 1 (its end).
struct GradientStop {
    double location = 0;
    Color color;
};

enum class ImageContentMode { ScaleToFill, AspectFit, AspectFill, Center, Top, Bottom, Left, Right,
                              TopLeft, TopRight, BottomLeft, BottomRight };

// A drawing surface in points (Cairo underneath): a bitmap of
// size x scale pixels. Views draw into one; images are made from one.
class Canvas {
public:
    // A transparent bitmap canvas.
    Canvas(Size points, double scale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Size size() const { return size_; }
    double scale() const { return scale_; }
    // The bitmap's size: size x scale rounded up (0 x 0 when over the
    // bitmap limits).
    int pixelWidth() const;
    int pixelHeight() const;

    // The pixels drawn so far, as an image of the canvas's size and scale.
    // What is drawn inside an open mask, transparency layer or shadow
    // reaches the pixels when that is closed.
    std::shared_ptr<const Image> makeImage() const;
    // Writes the pixels as a PNG file; false on failure.
    bool writePng(const std::string& path) const;
    // The pixels drawn so far in place, without a copy: premultiplied
    // ARGB32 words, rows `pixelStride()` bytes apart; null for an empty
    // canvas. Valid until the next drawing.
    const uint8_t* pixels() const;
    int pixelStride() const;
    // Moves the pixels inside the rectangle (whole pixels of the bitmap) by
    // (dx, dy) pixels, as a scroll of what it shows: those moved past its
    // edges are dropped, and what the move leaves uncovered keeps the
    // pixels it had. Drawing state (transform, clip) is left alone.
    void movePixels(int x, int y, int width, int height, int dx, int dy);

    // State.
    void save();
    void restore();
    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& t);
    AffineTransform currentTransform() const;

    // Clipping (intersects with the current clip).
    void clipToRect(const Rect& r);
    void clipToRoundedRect(const Rect& r, double radius);
    void clipToPath(); // the current path
    // Only where the image has ink (its alpha) is painted from now on until
    // restore(): the mask image is drawn stretched into `r` (honouring its
    // cap insets).
    void clipToMask(const Image& mask, const Rect& r);

    // Paths.
    void beginPath();
    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point c1, Point c2, Point end);
    void arc(Point center, double radius, double startAngle, double endAngle, bool clockwise = true);
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, double radius);
    void addEllipse(const Rect& r);
    void closePath();

    // Painting.
    void setFillColor(Color c);
    void setStrokeColor(Color c);
    void setLineWidth(double w);
    void setLineDash(const double* dashes, int count, double offset = 0);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void fillPath();
    void strokePath();
    void fillRect(const Rect& r, Color c);
    void strokeRect(const Rect& r, Color c, double lineWidth);
    void fillRoundedRect(const Rect& r, double radius, Color c);
    void strokeRoundedRect(const Rect& r, double radius, Color c, double lineWidth);
    void fillEllipse(const Rect& r, Color c);
    void clear(Color c); // replaces every pixel (no blending)
    // The blend mode for what is drawn from now on, until restore() puts
    // back the one saved with save() (Normal on a new canvas).
    void setBlendMode(BlendMode mode);
    BlendMode blendMode() const;
    // Paints the current clip with a linear gradient in device RGB from
    // `start` to `end` (points); stops are taken in order of location
    // (clamped to 0..1). With `extend` the end colours continue past both
    // ends, else nothing is painted beyond them. No stops: nothing painted.
    void fillLinearGradient(Point start, Point end, const std::vector<GradientStop>& stops, bool extend = true);

    // Draws an image into `r` (points), scaled to fill; a stretchable image
    // keeps its cap-inset corners.
    void drawImage(const Image& image, const Rect& r, double alpha = 1.0);
    // Draws an image into `bounds` by a content mode (clipping to `bounds`
    // for the modes that overflow).
    void drawImage(const Image& image, const Rect& bounds, ImageContentMode mode, double alpha = 1.0);
    void drawText(const TextLayout& layout, Point origin);
    // Draws what another canvas holds now into `r` (points), scaled to fill,
    // straight from its pixels (no image is made). `source` must not be
    // this canvas.
    void drawCanvas(const Canvas& source, const Rect& r, double alpha = 1.0);

    // Everything drawn between begin and end is composited once with the
    // given alpha (group opacity).
    void beginTransparencyLayer(double alpha);
    void endTransparencyLayer();
    // A drop shadow for what is drawn between begin and end. The shadow is
    // made from everything drawn in between, the parts outside the clip
    // included (so a drawing clipped to part of the canvas gets the same
    // pixels there as a drawing of all of it), and only that drawing's
    // extent plus the blur's reach is blurred. The offset is in canvas
    // points, not turned by the transform. Inside a shadow, blurRegion
    // finds nothing to blur.
    void beginShadow(Color color, Point offset, double blurRadius);
    void endShadow();
    // Shadows begun from now on keep their blurs in `cache` (null: none),
    // numbered from the first again, their bounds in the coordinates
    // current now. Returns the cache lent before.
    ShadowCache* lendShadowCache(ShadowCache* cache);
    // Puts back a cache lent before (after a nested drawing lent its own),
    // carrying on its numbering.
    void restoreShadowCache(ShadowCache* cache);
    // Blurs what lies under `r` already (a frosted backdrop).
    void blurRegion(const Rect& r, double radius);

    // The Cairo context (points-based transform applied), for drawing code
    // inside the graphics and ui layers. Inside a shadow it is another
    // context than outside: fetch it again after beginShadow and endShadow.
    cairo_t* cairo() const { return cr_; }

    // A number no other canvas of this process had: tells a drawer whether
    // the pixels are the ones it left.
    uint64_t serial() const { return serial_; }

private:
    struct Surface;
    std::unique_ptr<Surface> surface_;
    cairo_t* cr_ = nullptr;
    Size size_;
    double scale_;
    uint64_t serial_;
};

// Where a content mode puts an image of `imageSize` in `bounds`.
Rect rectForContentMode(ImageContentMode mode, Size imageSize, const Rect& bounds);

} // namespace platform
