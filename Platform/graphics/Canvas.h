#pragma once

#include "Color.h"
#include "Geometry.h"

#include <memory>
#include <string>

typedef struct _cairo cairo_t;

namespace platform {

class Image;
class TextLayout;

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
    void fillPath();
    void strokePath();
    void fillRect(const Rect& r, Color c);
    void strokeRect(const Rect& r, Color c, double lineWidth);
    void fillRoundedRect(const Rect& r, double radius, Color c);
    void strokeRoundedRect(const Rect& r, double radius, Color c, double lineWidth);
    void fillEllipse(const Rect& r, Color c);
    void clear(Color c); // replaces every pixel (no blending)

    // Draws an image into `r` (points), scaled to fill; a stretchable image
    // keeps its cap-inset corners.
    void drawImage(const Image& image, const Rect& r, double alpha = 1.0);
    // Draws an image into `bounds` by a content mode (clipping to `bounds`
    // for the modes that overflow).
    void drawImage(const Image& image, const Rect& bounds, ImageContentMode mode, double alpha = 1.0);
    void drawText(const TextLayout& layout, Point origin);

    // Everything drawn between begin and end is composited once with the
    // given alpha (group opacity).
    void beginTransparencyLayer(double alpha);
    void endTransparencyLayer();
    // A drop shadow for what is drawn between begin and end.
    void beginShadow(Color color, Point offset, double blurRadius);
    void endShadow();
    // Blurs what lies under `r` already (a frosted backdrop).
    void blurRegion(const Rect& r, double radius);

    // The Cairo context (points-based transform applied), for drawing code
    // inside the graphics and ui layers.
    cairo_t* cairo() const { return cr_; }

private:
    struct Surface;
    std::unique_ptr<Surface> surface_;
    cairo_t* cr_ = nullptr;
    Size size_;
    double scale_;
};

// Where a content mode puts an image of `imageSize` in `bounds`.
Rect rectForContentMode(ImageContentMode mode, Size imageSize, const Rect& bounds);

} // namespace platform
