// The mosaic brush on the 3000 x 2000 photo: 50-pixel blocks of the photo
// revealed in a 20-point band where the finger went, on screen and in the
// result, which keeps the photo's own pixel size.

#include "ImageEditorTestSupport.h"

#include "QV_KKMosaicTool.h"

namespace {

class QV_KKMosaicToolTest : public ImageEditorTest {
protected:
    std::shared_ptr<QV_KKMosaicTool> startMosaic() { return openAndTapTool<QV_KKMosaicTool>("QV_KKMosaicTool"); }
    // A point of the fitted picture (375 x 250 at y 281) in the window, from
    // photo pixels: 8 pixels a point.
    static platform::Point onScreen(double px, double py) { return {px / 8, 281 + py / 8}; }
    // The mean of the 50-pixel block holding photo pixel (x, y).
    static platform::Color blockMean(int x, int y) {
        const int x0 = x / 50 * 50, y0 = y / 50 * 50;
        double r = 0, g = 0, b = 0;
        for (int j = y0; j < y0 + 50; ++j)
            for (int i = x0; i < x0 + 50; ++i) {
                const auto c = photoColor(i, j);
                r += c.red;
                g += c.green;
                b += c.blue;
            }
        return platform::Color::rgba(r / 2500, g / 2500, b / 2500, 1);
    }
};

TEST_F(QV_KKMosaicToolTest, PixellatesInBlocksOfTheirMeanCutAtTheEdges) {
    // 7 x 3 pixels in blocks of 3: columns 0-2, 3-5, 6; one band of rows.
    auto small = std::make_shared<platform::Image>(7, 3, 1.0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            auto* p = reinterpret_cast<uint32_t*>(small->mutableData() + y * small->stride()) + x;
            const uint32_t v = static_cast<uint32_t>(x * 30 + y * 3);
            *p = 0xFF000000u | (v << 16) | (v << 8) | v;
        }
    const auto out = qvKKMosaicPixellate(*small, 3);
    ASSERT_EQ(out->pixelWidth(), 7);
    ASSERT_EQ(out->pixelHeight(), 3);
    struct Case {
        int x, y;
        uint32_t value;
    } cases[] = {{0, 0, 33}, {2, 2, 33}, {3, 1, 123}, {5, 0, 123}, {6, 0, 183}, {6, 2, 183}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(out->rawPixel(c.x, c.y), 0xFF000000u | (c.value << 16) | (c.value << 8) | c.value);
    }
}

TEST_F(QV_KKMosaicToolTest, AStrokeRevealsBlocksOnScreenAndInTheFullSizeResult) {
    auto tool = startMosaic();
    ASSERT_TRUE(tool);
    ASSERT_TRUE(tool->mosaicView);
    EXPECT_EQ(tool->mosaicView->frameInWindow(), platform::Rect(0, 281, 375, 250));
    EXPECT_EQ(tool->mosaicView->image()->pixelWidth(), kPhotoWidth);
    const platform::Color before = shownAt(onScreen(1530, 1400));

    // Along photo row 1000, from x 400 to 2600.
    driver->drag(onScreen(400, 1000), onScreen(2600, 1000), 12);
    settle();
    // On screen: inside one block the colour is flat and is the block's mean.
    for (double px : {1005.0, 1045.0}) {
        const platform::Color c = shownAt(onScreen(px, 1020));
        EXPECT_TRUE(PixelProbe::near(c, blockMean(1020, 1020), 0.04)) << px << " " << PixelProbe::describe(c);
    }
    // Away from the band the photo is as it was.
    EXPECT_TRUE(PixelProbe::near(shownAt(onScreen(1530, 1400)), before, 0.02));
    driver->writeSnapshot("mosaic");

    ASSERT_TRUE(tapFinish());
    settle();
    const auto result = editor->originalImage;
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixelWidth(), kPhotoWidth);
    EXPECT_EQ(result->pixelHeight(), kPhotoHeight);
    EXPECT_FALSE(editor->currentTool());
    // In the band (10 points = 80 pixels either side of row 1000, less the
    // edge's smoothing): the block means; outside it: the photo's pixels.
    const PixelProbe probe(result);
    struct Case {
        int x, y;
        bool revealed;
    } cases[] = {{1000, 1000, true}, {1049, 1049, true}, {2212, 930, true}, {450, 1075, true},
                 {1000, 1090, false}, {1500, 900, false}, {2700, 1000, false}, {100, 1000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const platform::Color got = probe.at({c.x + 0.5, c.y + 0.5});
        const platform::Color want = c.revealed ? blockMean(c.x, c.y) : photoColor(c.x, c.y);
        EXPECT_TRUE(PixelProbe::near(got, want, 0.01)) << PixelProbe::describe(got) << " " << PixelProbe::describe(want);
    }
}

TEST_F(QV_KKMosaicToolTest, TwoStrokesStayApartAndNoStrokeGivesThePhoto) {
    auto tool = startMosaic();
    ASSERT_TRUE(tool);
    driver->drag(onScreen(400, 500), onScreen(1200, 500), 6);
    driver->drag(onScreen(400, 1500), onScreen(1200, 1500), 6);
    const auto result = tool->buildImage();
    ASSERT_TRUE(result);
    const PixelProbe probe(result);
    for (int y : {500, 1500})
        EXPECT_TRUE(PixelProbe::near(probe.at({800.5, y + 0.5}), blockMean(800, y), 0.01)) << y;
    // Between them (where a join of the two would run) the photo is left.
    for (int y : {700, 1000, 1300})
        EXPECT_TRUE(PixelProbe::near(probe.at({1200.5, y + 0.5}), photoColor(1200, y), 0.01)) << y;
    ASSERT_TRUE(tapCancel());
    settle();
    EXPECT_FALSE(driver->findByClass("QV_KKMosaicView"));
    EXPECT_TRUE(PixelProbe::samePicture(editor->originalImage, photo())) << "discarded";

    // Applying without a stroke gives the photo back at its size.
    editor->tappedToolMenuItem(*toolItem("QV_KKMosaicTool"));
    settle();
    ASSERT_TRUE(tapFinish());
    settle();
    EXPECT_TRUE(PixelProbe::samePicture(editor->originalImage, photo()));
}

TEST_F(QV_KKMosaicToolTest, ZoomedInAOneFingerDragStillBrushesTwentyViewPointsWide) {
    auto tool = startMosaic();
    ASSERT_TRUE(tool);
    editor->scrollView->setZoomScale(2);
    // 750 x 500 points, centred down the screen: photo pixel (x, y) is at
    // (x / 4, 156 + y / 4) in the window.
    ASSERT_EQ(shownFrame(), platform::Rect(0, 156, 750, 500));
    const platform::Point offset = editor->scrollView->contentOffset();
    driver->drag({400.0 / 4, 156 + 1000.0 / 4}, {1600.0 / 4, 156 + 1000.0 / 4}, 8);
    EXPECT_EQ(editor->scrollView->contentOffset(), offset) << "the finger brushed, it did not scroll";
    const auto result = tool->buildImage();
    ASSERT_TRUE(result);
    const PixelProbe probe(result);
    // Still 10 view points (80 pixels) either side of the line.
    EXPECT_TRUE(PixelProbe::near(probe.at({1000.5, 1075.5}), blockMean(1000, 1075), 0.01));
    EXPECT_TRUE(PixelProbe::near(probe.at({1000.5, 1090.5}), photoColor(1000, 1090), 0.01));
}

} // namespace
