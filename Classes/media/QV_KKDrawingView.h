#pragma once

#include "Canvas.h"
#include "Color.h"
#include "Geometry.h"
#include "Image.h"
#include "ImageView.h"

#include <memory>
#include <string>

// The draw tool's strokes, kept as pixels of the view's size at the
// screen's scale: each segment is stroked onto the kept bitmap where it
// lies (the strokes drawn before are not painted again) and the view shows
// the bitmap as it is. strokesImage() is the strokes as an image, the same
// pixels a redraw of the previous image plus the segment gives.
class QV_KKDrawingView : public platform::ImageView {
public:
    explicit QV_KKDrawingView(platform::Rect frame = {});
    ~QV_KKDrawingView() override;
    std::string className() const override { return "QV_KKDrawingView"; }

    // One segment in the view's coordinates: `width` points, round caps, in
    // `color`, or erasing earlier strokes (the covered pixels become clear).
    void drawLine(platform::Point from, platform::Point to, double width, platform::Color color, bool erase);
    // The strokes so far (an empty picture of the view's size when none).
    platform::ImageRef strokesImage() const;
    // Forgets the strokes.
    void clearStrokes();

    // The segment's drawing itself, on any canvas (also the redrawing way:
    // a fresh canvas with the previous image drawn first).
    static void strokeSegment(platform::Canvas& canvas, platform::Point from, platform::Point to, double width,
                              platform::Color color, bool erase);

    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;

private:
    platform::Canvas& strokes();

    std::unique_ptr<platform::Canvas> strokes_;
    mutable platform::ImageRef image_;
};
