// The crop tool on the 3000 x 2000 photo: the grid and knobs over the
// picture shown at 70 %, the knobs' clamps, moving the rectangle, and the
// result at the picture's full resolution.

#include "ImageEditorTestSupport.h"

#include "QV_KKCutTool.h"
#include "ScrollView.h"

namespace {

// Crops the test photo inside the editor and checks the rectangle by its numbers and the result by
// its pixels. startCrop() opens the tool, the rectangle is then set directly, through moveKnob()
// or by a drag, and apply() finishes and returns the editor's picture. Two coordinate systems meet
// here: clippingRect() and moveKnob() count from the grid's own corner, while drags and samples
// use window points, which gridInWindow() helps to convert. One grid point stands for 3000 /
// 262.5, about 11.43, photo pixels.
class QV_KKCutToolTest : public ImageEditorTest {
protected:
    std::shared_ptr<QV_KKCutTool> startCrop() { return openAndTapTool<QV_KKCutTool>("QV_KKCutTool"); }
    // The grid's frame in the window: the picture at 70 % of 375 x 250.
    static platform::Rect gridInWindow() { return platform::Rect((375 - 262.5) / 2, (812 - 175) / 2.0, 262.5, 175); }
    // A window point given as fractions of `r`: (0, 0) is its left-top corner and (1, 1) its
    // right-bottom.
    static platform::Point corner(const platform::Rect& r, double fx, double fy) {
        return {r.x() + r.width() * fx, r.y() + r.height() * fy};
    }
    platform::ImageRef apply() {
        // The function returns a value, so ASSERT cannot be used. The picture is read only after
        // settle(), once the crop has had time to reach the editor.
        EXPECT_TRUE(tapFinish());
        settle();
        return editor->originalImage;
    }
    // For rectangles worked out from fractions such as 0.7 * 262.5, where rounding can keep
    // doubles from being exactly equal.
    static void expectNear(const platform::Rect& got, const platform::Rect& want) {
        EXPECT_NEAR(got.x(), want.x(), 1e-9);
        EXPECT_NEAR(got.y(), want.y(), 1e-9);
        EXPECT_NEAR(got.width(), want.width(), 1e-9);
        EXPECT_NEAR(got.height(), want.height(), 1e-9);
    }
    static constexpr double kGridW = 262.5, kGridH = 175;
};

TEST_F(QV_KKCutToolTest, ShowsTheMaskedGridWithKnobsAtTheCorners) {
    auto tool = startCrop();
    ASSERT_TRUE(tool);
    ASSERT_TRUE(tool->gridView);
    EXPECT_EQ(tool->gridView->frameInWindow(), gridInWindow());
    EXPECT_EQ(tool->gridView->clippingRect(), platform::Rect(0, 0, kGridW, kGridH));
    // The knobs are centred on the corners, so three quarters of each 75-point square lie outside
    // the grid.
    EXPECT_EQ(tool->gridView->ltView->frameInWindow().center(), gridInWindow().origin);
    EXPECT_EQ(tool->gridView->rbView->frameInWindow().center(),
              (platform::Point{gridInWindow().maxX(), gridInWindow().maxY()}));
    EXPECT_EQ(tool->gridView->ltView->frame().size, platform::Size(75, 75));
    // The editor's own menu moves down by 93, and the tool's bar, also 93 high, takes the place at
    // the bottom.
    EXPECT_EQ(editor->menuView->transform(), platform::AffineTransform::translation(0, 93));
    ASSERT_TRUE(tool->menuContainer);
    EXPECT_EQ(tool->menuContainer->frameInWindow(), platform::Rect(0, 812 - 93, 375, 93));

    // A smaller rectangle: the mask darkens the picture around it, the
    // picture shows as it is inside, the knob is red.
    tool->gridView->setClippingRect(platform::Rect(52.5, 35, 105, 70));
    settle();
    const platform::Rect g = gridInWindow();
    // In grid points the rectangle spans x 52.5 to 157.5 and y 35 to 105, so (100, 60) is inside
    // and (200, 150) is beyond both far edges.
    const platform::Point inside{g.x() + 100, g.y() + 60}, outside{g.x() + 200, g.y() + 150};
    // Converts a window point to the photo pixel under it. The inside point gives 100 / 262.5 *
    // 3000, cut to 1142, and 60 / 175 * 2000, cut to 685.
    const auto photoAt = [&](platform::Point p) {
        return photoColor(static_cast<int>((p.x - g.x()) / kGridW * kPhotoWidth),
                          static_cast<int>((p.y - g.y()) / kGridH * kPhotoHeight));
    };
    const platform::Color in = shownAt(inside), out = shownAt(outside);
    EXPECT_NEAR(in.red, photoAt(inside).red, 0.05) << PixelProbe::describe(in);
    EXPECT_NEAR(in.green, photoAt(inside).green, 0.05) << PixelProbe::describe(in);
    // The mask leaves a fifth of the brightness.
    EXPECT_NEAR(out.red, photoAt(outside).red * 0.2, 0.05) << PixelProbe::describe(out);
    EXPECT_NEAR(out.green, photoAt(outside).green * 0.2, 0.05) << PixelProbe::describe(out);
    const platform::Color knob = shownAt(tool->gridView->rbView->frameInWindow().center());
    EXPECT_TRUE(PixelProbe::near(knob, platform::Color::redColor())) << PixelProbe::describe(knob);
    driver->writeSnapshot("crop");
}

TEST_F(QV_KKCutToolTest, ApplyingUntouchedGivesTheWholePictureAtFullSize) {
    ASSERT_TRUE(startCrop());
    const auto result = apply();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixelWidth(), kPhotoWidth);
    EXPECT_EQ(result->pixelHeight(), kPhotoHeight);
    // Compared with the photo itself, so the 70 % view must not have cost any resolution.
    EXPECT_TRUE(PixelProbe::samePicture(result, photo()));
    EXPECT_FALSE(editor->currentTool());
    EXPECT_EQ(shownFrame(), platform::Rect(0, 281, 375, 250)) << "zoom reset, re-fitted";
}

TEST_F(QV_KKCutToolTest, ADraggedKnobCropsAtFullResolutionAndASecondCropWorksOnTheResult) {
    auto tool = startCrop();
    ASSERT_TRUE(tool);
    const platform::Rect g = gridInWindow();
    // Left-top by a fifth of the grid each way, right-bottom back by a tenth.
    driver->drag(g.origin, corner(g, 0.2, 0.2), 8);
    driver->drag(corner(g, 1, 1), corner(g, 0.9, 0.9), 8);
    // The edges now lie at 0.2 and 0.9 of the grid, which leaves 0.7 of it: 183.75 x 122.5 points,
    // starting at (52.5, 35).
    expectNear(tool->gridView->clippingRect(), platform::Rect(52.5, 35, 0.7 * kGridW, 0.7 * kGridH));
    const platform::Point knobAt = tool->gridView->rbView->frameInWindow().center();
    EXPECT_NEAR(knobAt.x, corner(g, 0.9, 0.9).x, 1e-9);
    EXPECT_NEAR(knobAt.y, corner(g, 0.9, 0.9).y, 1e-9);
    const auto result = apply();
    ASSERT_TRUE(result);
    // 0.7 of 3000 is 2100 and 0.7 of 2000 is 1400; the corner at 0.2 falls on pixel (600, 400).
    EXPECT_EQ(result->pixelWidth(), 2100);
    EXPECT_EQ(result->pixelHeight(), 1400);
    EXPECT_TRUE(PixelProbe::samePicture(result, photo()->cropped(platform::Rect(600, 400, 2100, 1400))));

    // Cropping again starts from the cropped picture: its left half.
    editor->tappedToolMenuItem(*toolItem("QV_KKCutTool"));
    settle();
    // Fetched again, because applying ended the first tool and the old pointer no longer stands
    // for the current one.
    tool = std::dynamic_pointer_cast<QV_KKCutTool>(editor->currentTool());
    ASSERT_TRUE(tool);
    // Read from the new grid, so the step does not depend on how large the cropped picture is
    // shown.
    const platform::Rect whole = tool->gridView->clippingRect();
    tool->gridView->moveKnob(QV_KKCutGridView::kRightBottom, {whole.width() / 2, whole.height()});
    const auto second = apply();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->pixelWidth(), 1050);
    EXPECT_EQ(second->pixelHeight(), 1400);
    // Cut from the untouched photo with the first crop's corner and half its width, which holds
    // only if the second crop worked on the first one's result.
    EXPECT_TRUE(PixelProbe::samePicture(second, photo()->cropped(platform::Rect(600, 400, 1050, 1400))));
}

TEST_F(QV_KKCutToolTest, KnobsStopAtATenthFromTheOppositeEdgesAndAtTheGrid) {
    auto tool = startCrop();
    ASSERT_TRUE(tool);
    auto& grid = *tool->gridView;
    // 26.25 and 17.5 points, the smallest width and height a knob may leave.
    const double minW = 0.1 * kGridW, minH = 0.1 * kGridH;
    // `to` is in grid points and may lie outside the grid. Left-top moved to (400, 400) stops at x
    // 262.5 - 26.25 = 236.25 and y 175 - 17.5 = 157.5, while the right and bottom edges stay put.
    struct Case {
        int tag;
        platform::Point to;
        platform::Rect expected;
    } cases[] = {
        // Past the opposite corner: a tenth of the grid is left.
        {QV_KKCutGridView::kLeftTop, {400, 400}, {kGridW - minW, kGridH - minH, minW, minH}},
        {QV_KKCutGridView::kRightBottom, {-50, -50}, {0, 0, minW, minH}},
        {QV_KKCutGridView::kLeftBottom, {kGridW, -20}, {kGridW - minW, 0, minW, minH}},
        {QV_KKCutGridView::kRightTop, {-20, kGridH + 5}, {0, kGridH - minH, minW, minH}},
        // Beyond the grid's edges: clamped to the grid.
        {QV_KKCutGridView::kLeftTop, {-100, -100}, {0, 0, kGridW, kGridH}},
        {QV_KKCutGridView::kRightBottom, {kGridW + 100, kGridH + 100}, {0, 0, kGridW, kGridH}},
        {QV_KKCutGridView::kRightTop, {kGridW + 9, -9}, {0, 0, kGridW, kGridH}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Back to the whole grid each time, so no case depends on the one before.
        grid.setClippingRect(grid.bounds());
        grid.moveKnob(c.tag, c.to);
        expectNear(grid.clippingRect(), c.expected);
    }
    // The same with a finger: the left-top knob dragged far down-right.
    grid.setClippingRect(grid.bounds());
    const platform::Rect g = gridInWindow();
    driver->drag(g.origin, {g.maxX() + 30, g.maxY() + 30}, 8);
    // The finger ends 30 points beyond the far corner, yet the limit is the same as for
    // moveKnob().
    expectNear(grid.clippingRect(), platform::Rect(kGridW - minW, kGridH - minH, minW, minH));
}

TEST_F(QV_KKCutToolTest, TheRectangleMovesWithinTheGridKeepingItsSize) {
    auto tool = startCrop();
    ASSERT_TRUE(tool);
    auto& grid = *tool->gridView;
    const platform::Rect g = gridInWindow();
    grid.setClippingRect(platform::Rect(50, 40, 100, 60));
    // Inside: moves by the drag.
    driver->drag({g.x() + 100, g.y() + 70}, {g.x() + 130, g.y() + 50}, 6);
    // The drag starts at the rectangle's centre and goes by (30, -20), taking its corner from (50,
    // 40) to (80, 20).
    EXPECT_EQ(grid.clippingRect(), platform::Rect(80, 20, 100, 60));
    // Far past the bottom-right: stops at the edges, same size.
    driver->drag({g.x() + 130, g.y() + 50}, {g.x() + 400, g.y() + 400}, 6);
    // The corner can go no further than 262.5 - 100 = 162.5 and 175 - 60 = 115.
    EXPECT_EQ(grid.clippingRect(), platform::Rect(kGridW - 100, kGridH - 60, 100, 60));
    // A drag starting outside the rectangle leaves it.
    driver->drag({g.x() + 20, g.y() + 20}, {g.x() + 60, g.y() + 60}, 6);
    EXPECT_EQ(grid.clippingRect(), platform::Rect(kGridW - 100, kGridH - 60, 100, 60));
}

TEST_F(QV_KKCutToolTest, DiscardTakesTheGridAwayAndKeepsThePicture) {
    auto tool = startCrop();
    ASSERT_TRUE(tool);
    // Makes a change first, so that there is a crop to discard.
    tool->gridView->moveKnob(QV_KKCutGridView::kLeftTop, {100, 100});
    // Kept so that the knob can still be asked for its superview once the tool has gone.
    auto knob = tool->gridView->ltView;
    ASSERT_TRUE(tapCancel());
    settle();
    EXPECT_FALSE(editor->currentTool());
    EXPECT_FALSE(knob->superview());
    EXPECT_FALSE(driver->findByClass("QV_KKCutGridView"));
    EXPECT_EQ(editor->originalImage->pixelWidth(), kPhotoWidth);
    // The picture is back at its full 375 x 250, no longer at the 70 % used for cropping.
    EXPECT_EQ(shownFrame(), platform::Rect(0, 281, 375, 250));
}

} // namespace
