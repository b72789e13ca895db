// The draw tool in the editor: one-finger strokes on the manual clock,
// merged into the photo at the size it had when the tool started; the
// eraser clears strokes and never the photo; the brush colours, the stroke
// preview and the thinnest stroke.

#include "ImageToolTestSupport.h"

#include "QV_KKDrawTool.h"
#include "QV_KKDrawingView.h"
#include "ScrollView.h"
#include "Slider.h"

#include <cmath>

namespace {

using platform::Color;
using platform::Point;

// Strokes are made with touches on the photo and settings with slider actions; the tests then read
// either the live stroke layer or the photo after the merge. The tool has to be started first, as
// it takes the photo's size at that moment, and a result is in the editor's originalImage only
// after apply(). Touch positions are points of the photo, turned into screen points by onScreen,
// while direct calls to drawLine take points of the drawing view.
class QV_KKDrawToolTest : public ImageToolTest {
protected:
    std::shared_ptr<QV_KKDrawTool> startDraw() {
        return startTool<QV_KKDrawTool>("QV_KKDrawTool");
    }
    // The value goes in before the event is sent, so a handler that reads the slider finds the new
    // value.
    static void setSlider(platform::Slider& slider, double value) {
        slider.setValue(value);
        slider.sendActions(platform::ControlEvent::ValueChanged);
    }
    // A one-finger stroke between two points of the photo.
    void stroke(Point from, Point to) {
        driver->pan(onScreen(from), onScreen(to), 0.3, 12);
        driver->layout();
    }
};

TEST_F(QV_KKDrawToolTest, StartsBlackAtATenthWithThePanelAndMergesStrokesAtTheStartSize) {
    auto tool = startDraw();
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->colorSlider->value(), 0);
    EXPECT_NEAR(tool->widthSlider->value(), 0.1, 1e-9);
    EXPECT_EQ(tool->strokePreview->backgroundColor(), Color::blackColor());
    // The preview is a full-size disc shrunk by the slider's value, so the transform shows the
    // chosen width.
    EXPECT_NEAR(tool->strokePreview->transform().a, 0.1, 1e-9);
    // The border is widened against that shrinking: 20 x 0.1 gives 2 points on screen, the same as
    // 40 x 0.05 at the narrowest preview.
    EXPECT_NEAR(tool->strokePreview->borderWidth(), 20, 1e-9);
    EXPECT_EQ(tool->menuView->frame(), platform::Rect(0, platform::Screen::height() - 80, platform::Screen::width(), 80));
    EXPECT_EQ(tool->colorSlider->frame(), platform::Rect(10, 5, platform::Screen::width() - 90, 34));
    // The colour slider ends at 5 + 34 = 39; a gap of 5 points puts this one at 44.
    EXPECT_EQ(tool->widthSlider->frame().y(), 44);
    EXPECT_TRUE(tool->menuView->transform().isIdentity()) << "slid in";
    // As a child of the image view, the stroke layer moves and zooms with the picture.
    EXPECT_EQ(tool->drawingView->superview(), editor->imageView);
    EXPECT_EQ(tool->originalImageSize, photo()->size());

    const platform::Point scrollOffset = editor->scrollView->contentOffset();
    stroke({500, 1500}, {2500, 1500});
    EXPECT_EQ(editor->scrollView->contentOffset(), scrollOffset) << "one finger draws, it does not scroll";
    // The strokes, a 6.5-point black line on screen, reach the photo when
    // applied, at its own size and scale.
    apply();
    ASSERT_FALSE(editor->currentTool());
    const auto result = editor->originalImage;
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixelWidth(), 3000);
    EXPECT_EQ(result->pixelHeight(), 2000);
    EXPECT_EQ(result->scale(), 1);
    EXPECT_TRUE(PixelProbe::near(pixelAt(*result, {1500, 1500}), Color::blackColor()))
        << PixelProbe::describe(pixelAt(*result, {1500, 1500}));
    // The photo stays itself away from the stroke.
    for (const Point p : {Point{750, 500}, Point{2250, 500}, Point{750, 1750}, Point{1500, 1000}})
        EXPECT_EQ(pixelAt(*result, p), pixelAt(*photo(), p)) << p.x << "," << p.y;
    // The stroke is as thick as 6.5 screen points in photo pixels.
    const double photoPerPoint = 3000 / editor->imageView->frame().width();
    int dark = 0;
    // Counts the black pixels down one column, in a window of 200 rows round y = 1500. The window
    // has to stay wider than the stroke, or the count would be cut short.
    for (int y = 1400; y < 1600; ++y) dark += PixelProbe::near(result->pixel(1500, y), Color::blackColor(), 0.1);
    // 6.5 is a tenth of the widest stroke, 65 points. For a photo shown 375 points wide there are
    // 3000 / 375 = 8 pixels to a point, so about 52 rows are dark; the tolerance of 3 covers the
    // soft edges.
    EXPECT_NEAR(dark, 6.5 * photoPerPoint, 3);
    EXPECT_FALSE(editor->imageView->isUserInteractionEnabled());
}

// One stroke goes in each half of the photo and the eraser passes over the upper one only, so a
// single result shows both what is cleared and what is kept.
TEST_F(QV_KKDrawToolTest, TheEraserClearsStrokesButKeepsEveryPixelOfThePhoto) {
    auto tool = startDraw();
    ASSERT_TRUE(tool);
    // Past a third of the slider the colours are hues, so this stroke can be told from the black
    // that the preview shows while erasing.
    setSlider(*tool->colorSlider, 0.4);
    stroke({250, 750}, {2750, 750});
    stroke({250, 1250}, {2750, 1250});
    // Eraser on, widest: the first stroke goes entirely, the second stays.
    ASSERT_TRUE(driver->tap(driver->findByAccessibilityLabel(QV_KKDrawTool::kEraserLabel)));
    EXPECT_TRUE(tool->isErasing());
    EXPECT_FALSE(tool->eraserIcon->isHidden());
    EXPECT_EQ(tool->strokePreview->backgroundColor(), Color::blackColor());
    // At 1 the eraser is 65 points wide. With 8 photo pixels to a point it reaches 260 pixels
    // either side of y = 750, down to 1010, and stays clear of the stroke at 1250.
    setSlider(*tool->widthSlider, 1);
    // Runs 150 pixels past both ends of the first stroke, so that its round ends are cleared too.
    stroke({100, 750}, {2900, 750});
    // The slider's colour does not apply while erasing.
    setSlider(*tool->colorSlider, 0.9);
    EXPECT_EQ(tool->strokePreview->backgroundColor(), Color::blackColor());
    apply();
    const auto result = editor->originalImage;
    ASSERT_TRUE(result);
    // Pixel for pixel the photo in the upper half, where the erased stroke was.
    long differing = 0;
    // Raw values are compared with no tolerance, so even a faint rim left by the eraser counts as
    // a difference.
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 3000; ++x) differing += result->rawPixel(x, y) != photo()->rawPixel(x, y);
    EXPECT_EQ(differing, 0);
    // The kept stroke has the colour it was drawn with, 0.4, although the slider has moved to 0.9
    // since.
    const Color kept = QV_KKDrawTool::colorForValue(0.4);
    EXPECT_TRUE(PixelProbe::near(pixelAt(*result, {1500, 1250}), kept)) << PixelProbe::describe(pixelAt(*result, {1500, 1250}));
}

TEST_F(QV_KKDrawToolTest, TheEraserSwitchesBackToTheSlidersColour) {
    auto tool = startDraw();
    ASSERT_TRUE(tool);
    auto eraser = driver->findByAccessibilityLabel(QV_KKDrawTool::kEraserLabel);
    ASSERT_TRUE(driver->tap(eraser));
    driver->layout();
    driver->writeSnapshot("eraser-on");
    // A colour picked while erasing is kept but not shown: the preview stays black here and takes
    // 0.6 once the second tap turns the eraser off.
    setSlider(*tool->colorSlider, 0.6);
    EXPECT_EQ(tool->strokePreview->backgroundColor(), Color::blackColor());
    ASSERT_TRUE(driver->tap(eraser));
    EXPECT_FALSE(tool->isErasing());
    EXPECT_EQ(tool->strokePreview->backgroundColor(), QV_KKDrawTool::colorForValue(0.6));
    EXPECT_EQ(tool->colorSlider->thumbTintColor(), QV_KKDrawTool::colorForValue(0.6));
    EXPECT_EQ(tool->strokePreviewBackground->backgroundColor(), QV_KKDrawTool::colorForValue(0.6));
    // A tap with no movement draws nothing.
    driver->tapAt(onScreen({1500, 500}));
    EXPECT_EQ(PixelProbe(tool->drawingView->strokesImage()).count(tool->drawingView->bounds(),
                                                                    [](Color c) { return c.alpha > 0; }),
              0);
    // Discarding drops the strokes with the drawing view.
    stroke({500, 500}, {2000, 500});
    driver->writeSnapshot("draw-tool");
    editor->pushedCancelBtn();
    // The clock is manual, so time has to be moved on before the drawing view can be expected to
    // be gone.
    advance(0.35);
    EXPECT_EQ(tool->drawingView->superview(), nullptr);
    EXPECT_TRUE(PixelProbe::samePicture(editor->originalImage, photo()));
}

TEST_F(QV_KKDrawToolTest, TwoFingersZoomTheImageAndDrawNothing) {
    auto tool = startDraw();
    ASSERT_TRUE(tool);
    const double zoom = editor->scrollView->zoomScale();
    driver->pinch(onScreen({1500, 1000}), 60, 180);
    EXPECT_GT(editor->scrollView->zoomScale(), zoom * 1.5);
    // Counts over the whole drawing view, so a dot left by the first finger before the second came
    // down would fail here too.
    EXPECT_EQ(PixelProbe(tool->drawingView->strokesImage())
                  .count(tool->drawingView->bounds(), [](Color c) { return c.alpha > 0; }),
              0);
}

TEST_F(QV_KKDrawToolTest, ColorForValue) {
    const double kHueStep = 0.7 / 4; // from one sixth of the hues to the next
    struct Case {
        double value;
        Color color;
    };
    // Up to 0.3 the value gives greys, value / 0.3, so 0.15 is half white; from there to a third
    // it stays white, and red starts exactly at a third. At 1 the hue is (2 / 3) / 0.175 = 3.81
    // steps on, 0.81 of the way from cyan to blue, which leaves green at 0.19.
    for (const Case& c : {Case{0, Color::blackColor()}, Case{0.15, Color::white(0.5)}, Case{0.3, Color::whiteColor()},
                          Case{0.33, Color::whiteColor()}, Case{1.0 / 3, Color::redColor()},
                          Case{1.0 / 3 + kHueStep, Color::rgba(1, 1, 0)}, Case{1.0 / 3 + 2 * kHueStep, Color::greenColor()},
                          Case{1.0 / 3 + 3 * kHueStep, Color::rgba(0, 1, 1)}, Case{1, Color::rgba(0, 0.19, 1)}}) {
        const Color got = QV_KKDrawTool::colorForValue(c.value);
        EXPECT_TRUE(PixelProbe::near(got, c.color, 0.01)) << c.value << ": " << PixelProbe::describe(got);
    }
}

TEST_F(QV_KKDrawToolTest, WidthZeroStillDrawsOnePointStrokesAndThePreviewStopsAtFivePercent) {
    auto tool = startDraw();
    ASSERT_TRUE(tool);
    setSlider(*tool->widthSlider, 0);
    EXPECT_NEAR(tool->strokePreview->transform().a, 0.05, 1e-9);
    EXPECT_NEAR(tool->strokePreview->borderWidth(), 40, 1e-9);
    tool->drawLine({20, 50}, {120, 50});
    const PixelProbe probe(tool->drawingView->strokesImage());
    // Only pixels more than half covered count as ink, so soft edges do not widen the measured
    // box.
    const platform::Rect ink = probe.inkBounds(tool->drawingView->bounds(), [](Color c) { return c.alpha > 0.5; });
    EXPECT_NEAR(ink.height(), 1, 0.34);
    // The line is 100 points long and each round end adds half its width: 100 + 2 x 0.5 = 101.
    EXPECT_NEAR(ink.width(), 101, 0.7);
    // The widest stroke is the preview's 65 points.
    setSlider(*tool->widthSlider, 1);
    tool->drawLine({20, 150}, {120, 150});
    const PixelProbe wide(tool->drawingView->strokesImage());
    // The box starts at y = 100 to leave out the thin line at 50; the wide stroke covers 117.5 to
    // 182.5. Only the height is measured, as the left end, 20 - 32.5, runs out of the view.
    EXPECT_NEAR(wide.inkBounds(platform::Rect(0, 100, 150, 120), [](Color c) { return c.alpha > 0.5; }).height(), 65, 0.7);
}

// Checks the view's own way of keeping strokes against a plain reference: for every segment, a new
// canvas gets the whole previous image and then that one segment.
TEST_F(QV_KKDrawToolTest, TheKeptStrokesEqualRedrawingThePreviousImagePerSegment) {
    QV_KKDrawingView view(platform::Rect(0, 0, 120, 90));
    platform::ImageRef redrawn = platform::Canvas(view.bounds().size, platform::Screen::scale()).makeImage();
    const Point points[] = {{10, 10}, {60, 30}, {100, 80}, {30, 70}, {35, 20}};
    for (size_t i = 1; i < std::size(points); ++i) {
        // The third segment erases and the even ones are see-through blue, so the order of
        // blending shows. The last one ends at (35, 20), right on the first red line.
        const bool erase = i == 3;
        const Color color = i % 2 ? Color::redColor() : Color::blueColor().withAlpha(0.6);
        view.drawLine(points[i - 1], points[i], erase ? 12 : 6.5, color, erase);
        platform::Canvas canvas(view.bounds().size, platform::Screen::scale());
        canvas.drawImage(*redrawn, view.bounds());
        QV_KKDrawingView::strokeSegment(canvas, points[i - 1], points[i], erase ? 12 : 6.5, color, erase);
        redrawn = canvas.makeImage();
    }
    // Both sides draw with strokeSegment, so no tolerance is needed: one differing pixel means the
    // kept image was built up differently.
    EXPECT_EQ(PixelProbe::differingPixels(*view.strokesImage(), *redrawn), 0);
}

} // namespace
