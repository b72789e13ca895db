/*
 * Checks an image view by what it paints: where each content mode puts the image, which image
 * shows while highlighted, and which frame is up at a given moment of an animation. The fixture
 * puts one 80 x 80 view on a white window. Tests set its image, snapshot the window and read
 * colours at points given in the view's own coordinates. Animation tests step the clock and
 * compare the frame index, and they also look for timers left behind after an animation is over or
 * its view is gone.
 */
#include "ImageView.h"
#include "PixelProbe.h"
#include "UiTest.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class ImageViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // White is what the probes take for empty, so the test images need other colours wherever
        // the image's extent is read from pixels.
        window->setBackgroundColor(Color::whiteColor());
        imageView = add(std::make_shared<ImageView>(Rect(100, 100, 80, 80)));
    }
    // Takes a new snapshot at each call, so it shows the view as it is now. The point is converted
    // from the view to the window, where the probe looks.
    Color colourAt(Point inView) {
        PixelProbe probe(window->snapshot(2));
        return probe.at(imageView->convertPointTo(inView, nullptr));
    }
    std::shared_ptr<ImageView> imageView;
};

TEST_F(ImageViewTest, ContentModesPlaceThePixels) {
    // A 40 x 20 image: left half red, right half blue.
    auto image = Image::fromDrawing({40, 20}, 2, [](Canvas& c) {
        c.fillRect(Rect(0, 0, 20, 20), Color::redColor());
        c.fillRect(Rect(20, 0, 20, 20), Color::blueColor());
    });
    imageView->setImage(image);
    const Color red = Color::redColor(), blue = Color::blueColor(), white = Color::whiteColor();

    struct Probe {
        Point at; // in the 80 x 80 view
        Color expected;
    };
    struct Case {
        const char* name;
        ImageContentMode mode;
        std::vector<Probe> probes;
    };
    // Fit takes the smaller of 80 / 40 = 2 and 80 / 20 = 4, giving 80 x 40 at y 20 to 60. Fill
    // takes the larger, giving 160 x 80 at x -40 to 120 with the seam still at 40. The probes stay
    // at least 2 points off a seam or edge, where colours may blend.
    const Case cases[] = {
        // Stretched over the whole view.
        {"scale to fill", ImageContentMode::ScaleToFill, {{{2, 2}, red}, {{78, 78}, blue}, {{38, 40}, red}, {{42, 40}, blue}}},
        // 80 x 40 band in the middle.
        {"aspect fit", ImageContentMode::AspectFit, {{{40, 10}, white}, {{10, 30}, red}, {{70, 50}, blue}, {{40, 70}, white}}},
        // 160 x 80 centred: only the inner halves show, cut at the bounds.
        {"aspect fill", ImageContentMode::AspectFill, {{{2, 2}, red}, {{78, 78}, blue}, {{38, 40}, red}}},
        // Natural size in the middle: x 20...60, y 30...50.
        {"center", ImageContentMode::Center, {{{25, 40}, red}, {{55, 40}, blue}, {{10, 40}, white}, {{40, 20}, white}}},
        {"top left", ImageContentMode::TopLeft, {{{2, 2}, red}, {{38, 18}, blue}, {{60, 60}, white}}},
        {"bottom right", ImageContentMode::BottomRight, {{{45, 65}, red}, {{78, 78}, blue}, {{10, 10}, white}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        imageView->setContentMode(c.mode);
        // One snapshot per mode serves all its probes.
        PixelProbe probe(window->snapshot(2));
        for (const Probe& p : c.probes) {
            Color got = probe.at(imageView->convertPointTo(p.at, nullptr));
            EXPECT_TRUE(PixelProbe::near(got, p.expected))
                << "at " << p.at.x << "," << p.at.y << ": " << PixelProbe::describe(got);
        }
    }
    // Nothing spills outside the view, even when the image is larger.
    imageView->setContentMode(ImageContentMode::AspectFill);
    PixelProbe probe(window->snapshot(2));
    // Uncut, the 160 point wide image would cover x 60 to 220 in the window. Equality with the
    // view's frame, x 100 to 180, rules out both a spill and a gap.
    EXPECT_TRUE(probe.inkBounds(Rect(0, 0, 375, 812), Color::whiteColor()) == imageView->frameInWindow());
}

TEST_F(ImageViewTest, HighlightedImageShowsWhileHighlighted) {
    imageView->setImage(Image::solidColor(Color::redColor(), {8, 8}));
    imageView->setHighlightedImage(Image::solidColor(Color::greenColor(), {8, 8}));
    EXPECT_TRUE(PixelProbe::near(colourAt({40, 40}), Color::redColor()));
    imageView->setHighlighted(true);
    EXPECT_TRUE(PixelProbe::near(colourAt({40, 40}), Color::greenColor()));
}

TEST_F(ImageViewTest, GifFramesStepOnTheClock) {
    // A GIF-like image: three frames with their own delays.
    auto first = Image::solidColor(Color::redColor(), {10, 10});
    auto gif = std::make_shared<Image>(10, 10, 1.0);
    // The delays differ, so a view that gave each frame the same time would fail.
    gif->setFrames({{first, 0.125}, {Image::solidColor(Color::greenColor(), {10, 10}), 0.25},
                    {Image::solidColor(Color::blueColor(), {10, 10}), 0.125}});
    imageView->setImage(gif);
    // Setting an image with frames does not start it.
    EXPECT_FALSE(imageView->isAnimating());
    imageView->startAnimating();
    ASSERT_TRUE(imageView->isAnimating());

    struct Step {
        double advance;
        size_t frame;
        Color colour;
    };
    // Each step waits and then looks. The moments are 0, 0.1, 0.15, 0.35, 0.4 and 0.525 s, the
    // last being 0.025 s into the second pass. Apart from the start they lie off the frame
    // changes, so rounding can't tip a result.
    const Step steps[] = {
        // Frame 0 until 0.125 s, frame 1 until 0.375 s, frame 2 until 0.5 s.
        {0, 0, Color::redColor()},      {0.1, 0, Color::redColor()},  {0.05, 1, Color::greenColor()},
        {0.2, 1, Color::greenColor()},  {0.05, 2, Color::blueColor()}, {0.125, 0, Color::redColor()}, // loops
    };
    double t = 0;
    for (const Step& s : steps) {
        advance(s.advance);
        t += s.advance;
        SCOPED_TRACE(t);
        EXPECT_EQ(imageView->currentFrameIndex(), s.frame);
        EXPECT_TRUE(PixelProbe::near(colourAt({40, 40}), s.colour)) << PixelProbe::describe(colourAt({40, 40}));
    }
    imageView->stopAnimating();
    // Time goes on after the stop, so a timer still running would have had its chance to act.
    advance(1);
    EXPECT_FALSE(imageView->isAnimating());
    EXPECT_EQ(imageView->displayedImage(), gif);
}

TEST_F(ImageViewTest, AnimationImagesShareTheDurationAndStopAfterTheRepeats) {
    auto still = Image::solidColor(Color::blackColor(), {10, 10});
    imageView->setImage(still);
    imageView->setAnimationImages({Image::solidColor(Color::redColor(), {10, 10}),
                                   Image::solidColor(Color::greenColor(), {10, 10}),
                                   Image::solidColor(Color::blueColor(), {10, 10}),
                                   Image::solidColor(Color::whiteColor(), {10, 10})});
    imageView->setAnimationDuration(0.5); // 0.125 s a frame
    imageView->setAnimationRepeatCount(2);
    imageView->startAnimating();
    std::vector<size_t> seen;
    // Reads the frame before each wait, so four images in two passes give eight readings. The
    // eighth wait completes 1 s and ends the animation. 0.125 has an exact binary form, so the
    // sums hit the frame changes without drift.
    for (int i = 0; i < 8; ++i) {
        seen.push_back(imageView->currentFrameIndex());
        advance(0.125);
    }
    EXPECT_EQ(seen, (std::vector<size_t>{0, 1, 2, 3, 0, 1, 2, 3}));
    // Two passes done: back to the still image.
    EXPECT_FALSE(imageView->isAnimating());
    EXPECT_EQ(imageView->displayedImage(), still);
    // Ending by itself must also release the timer, not just show the still image.
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
}

TEST_F(ImageViewTest, SizeThatFitsIsTheImageSize) {
    // Without an image there is nothing to fit, so the size is zero whatever room is offered.
    EXPECT_EQ(imageView->sizeThatFits({300, 300}), (Size{0, 0}));
    // Made at scale 3, yet the size that fits is 30 x 12 points and not the pixel count.
    imageView->setImage(Image::solidColor(Color::redColor(), {30, 12}, 3));
    EXPECT_EQ(imageView->sizeThatFits({300, 300}), (Size{30, 12}));
    imageView->sizeToFit();
    EXPECT_EQ(imageView->frame().size, (Size{30, 12}));
    EXPECT_EQ(imageView->className(), "ImageView");
    // A view going away stops its animation timer.
    auto gif = std::make_shared<Image>(4, 4, 1.0);
    gif->setFrames({{Image::solidColor(Color::redColor(), {4, 4}), 0.1}, {Image::solidColor(Color::blueColor(), {4, 4}), 0.1}});
    imageView->setImage(gif);
    imageView->startAnimating();
    imageView->removeFromSuperview();
    // The superview and the fixture both let go of the view. The second that follows spans several
    // 0.1 s frames, in which a leftover timer would still be waiting or would call into a view
    // that is gone.
    imageView.reset();
    advance(1);
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
}

} // namespace
