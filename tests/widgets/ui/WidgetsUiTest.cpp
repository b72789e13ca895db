// The view halves: video thumbnails set on image views, view snapshots and
// the skin's gradient under a view.

#include "FileInfo.h"
#include "ImageView.h"
#include "Photo.h"
#include "QV_SkinManage.h"
#include "UiTest.h"
#include "WidgetsTestSupport.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>

using platform::Color;
using widgetstest::hueAt;

namespace {

// Checks thumbnail loading, view snapshots and skin gradients by reading back pixels at known
// places. Each test runs with a temporary app home and a signed-in user id, set up again from
// scratch. Thumbnails are made on the worker pool and reach the image view through the main loop,
// so those tests turn the loop before they look; snapshots and gradients are ready when the call
// returns.
class WidgetsUiTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        appHome_.emplace();
        widgetstest::resetSharedObjects();
        ZPServer::sharedServer().myself->userId = "10001";
    }
    void TearDown() override {
        // The order matters: jobs still in the pool may use the shared objects or the app home, so
        // the pool is drained first. One turn of the loop then runs what those jobs handed to the
        // main thread, and only after that are the objects and the folder taken away.
        platform::WorkerPool::shared().waitIdle();
        loop().runOnce(0);
        widgetstest::resetSharedObjects();
        appHome_.reset();
        UiTest::TearDown();
    }

    // A 1280 x 720 clip: columns 0-279 red, 280-999 green, 1000-1279 blue.
    std::string wideClip() {
        widgetstest::Clip clip;
        clip.width = 1280;
        clip.height = 720;
        clip.frames = 1;
        // The colour borders match the crop under test: a centred 720-pixel square starts at (1280
        // - 720) / 2 = 280 and ends at column 999, so it holds the green band and nothing else.
        clip.color = [](int x, int) {
            return x < 280 ? Color::redColor() : x < 1000 ? Color::greenColor() : Color::blueColor();
        };
        const std::string path = appHome_->path() + "/wide.mp4";
        EXPECT_TRUE(widgetstest::writeClip(path, clip));
        return path;
    }

    // Runs the main loop until the view shows an image (or the worker pool
    // and the loop have nothing left to do).
    static void waitForImage(const platform::ImageView& view) {
        // The view must start without an image. With one already set the condition is true at once
        // and nothing is waited for, which is why tests with a filled view use settle() instead.
        platform::RunLoop::main().runUntil([&] { return view.image() != nullptr; }, 30);
    }
    // For outcomes where no image is expected and there is no condition to wait on: finish the
    // jobs, then give the main loop one turn to deliver their results.
    static void settle() {
        platform::WorkerPool::shared().waitIdle();
        platform::RunLoop::main().runOnce(0);
    }

    std::optional<TemporaryAppHome> appHome_;
};

TEST_F(WidgetsUiTest, VideoThumbnailIsTheCentredSquareOfTheFirstFrame) {
    const std::string path = wideClip();
    auto view = std::make_shared<platform::ImageView>(platform::Rect(0, 0, 60, 60));
    FileInfo::getFirstImageFromVideoImageView(path, view);
    EXPECT_FALSE(view->image()); // it comes from the worker pool
    waitForImage(*view);
    auto square = view->image();
    ASSERT_TRUE(square);
    EXPECT_EQ(square->pixelWidth(), 720);
    EXPECT_EQ(square->pixelHeight(), 720);
    // Columns 8 and 711 of the square are columns 288 and 991 of the clip, both green. A crop from
    // the left edge, or the whole frame squeezed into a square, would show red at column 8.
    EXPECT_EQ(hueAt(square, 8, 360), "green");
    EXPECT_EQ(hueAt(square, 711, 360), "green");
    // The frame was cached for the user.
    EXPECT_EQ(FileInfo::getFiles(FileInfo::temporaryMediaFolder()).size(), 1u);

    auto full = std::make_shared<platform::ImageView>();
    FileInfo::getFullFirstImageFromVideo(path, full);
    waitForImage(*full);
    ASSERT_TRUE(full->image());
    EXPECT_EQ(full->image()->pixelWidth(), 1280);
    // Column 100 lies in the red band that the square crop leaves out, so the frame was not
    // cropped here.
    EXPECT_EQ(hueAt(full->image(), 100, 360), "red");
}

TEST_F(WidgetsUiTest, NoThumbnailLeavesTheViewAsItWas) {
    auto shown = Photo::createImageWithColor(Color::whiteColor());
    auto view = std::make_shared<platform::ImageView>();
    view->setImage(shown);
    // Neither a missing path nor a path without a file may clear the view, so both calls go to the
    // same view before the check.
    FileInfo::getFirstImageFromVideoImageView(std::nullopt, view);
    FileInfo::getFullFirstImageFromVideo(appHome_->path() + "/missing.mp4", view);
    settle();
    EXPECT_EQ(view->image(), shown);

    // A view that went away meanwhile is left alone.
    auto gone = std::make_shared<platform::ImageView>();
    FileInfo::getFirstImageFromVideoImageView(wideClip(), gone);
    std::weak_ptr<platform::ImageView> weak = gone;
    // Drops the test's own reference while the job may still be under way. The weak pointer then
    // shows that once the job is done nothing keeps the view alive.
    gone.reset();
    settle();
    EXPECT_TRUE(weak.expired());
}

TEST_F(WidgetsUiTest, SnapshotsOfAViewHierarchy) {
    auto view = add(std::make_shared<platform::View>(platform::Rect(10, 10, 100, 50)));
    view->setBackgroundColor(Color::redColor());
    auto right = std::make_shared<platform::View>(platform::Rect(50, 0, 50, 50));
    right->setBackgroundColor(Color::blueColor());
    view->addSubview(right);
    const double scale = platform::Screen::scale();
    // Sizes are in points but hueAt() takes pixels, so sample positions are multiplied by the
    // scale: at a scale of 2, point (90, 25) is pixel (180, 50).
    const int s = static_cast<int>(scale);

    // The 1 x 1 rectangle given to viewSnapshot() does not crop: the same full 100 x 50 size is
    // expected from all three calls.
    for (const auto& image : {Photo::screenshot(view), Photo::snapshot(view),
                              Photo::viewSnapshot(view, platform::Rect(0, 0, 1, 1))}) {
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (platform::Size{100, 50}));
        EXPECT_EQ(image->scale(), scale);
        EXPECT_EQ(hueAt(image, 10 * s, 25 * s), "red");
        EXPECT_EQ(hueAt(image, 90 * s, 25 * s), "blue");
    }
    // The rectangle runs from x = 40 to 60 across the colour border at 50, so x = 5 in the part is
    // 45 in the view (red) and x = 15 is 55 (blue).
    auto part = Photo::screenshotWithRect(view, platform::Rect(40, 0, 20, 50));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->size(), (platform::Size{20, 50}));
    EXPECT_EQ(hueAt(part, 5 * s, 25 * s), "red");
    EXPECT_EQ(hueAt(part, 15 * s, 25 * s), "blue");
    // An area without width and a null view both give no image instead of an empty one.
    EXPECT_FALSE(Photo::screenshotWithRect(view, platform::Rect(0, 0, 0, 10)));
    EXPECT_FALSE(Photo::screenshot(nullptr));
}

TEST_F(WidgetsUiTest, GradientsGoUnderTheViewsContent) {
    QV_SkinManage::sharedInstance().switchSkinIndex(1);
    const Color start = QV_SkinManage::sharedInstance().themeStartColor();
    const Color end = QV_SkinManage::sharedInstance().themeEndColor();
    auto near = [](const Color& a, const Color& b) {
        // Allows a small difference in each channel, since the sampled pixels lie just inside the
        // ends of the gradient and need not have the exact end colours.
        return std::abs(a.red - b.red) < 0.03 && std::abs(a.green - b.green) < 0.03 && std::abs(a.blue - b.blue) < 0.03;
    };
    struct Case {
        int direction;
        // Pixels (in points) nearest the start and the end colour.
        platform::Point first, last;
    };
    // The points spell out the directions: 0 runs down, 1 up, 2 to the right, 3 to the left, and
    // the unlisted value 7 falls back to running down. In a 100 x 40 view the last column is 99
    // and the last row 39.
    for (const auto& c : {Case{0, {50, 0}, {50, 39}}, Case{1, {50, 39}, {50, 0}}, Case{2, {0, 20}, {99, 20}},
                          Case{3, {99, 20}, {0, 20}}, Case{7, {50, 0}, {50, 39}}}) {
        auto view = std::make_shared<platform::View>(platform::Rect(0, 0, 100, 40));
        auto content = std::make_shared<platform::View>(platform::Rect(0, 0, 10, 10));
        view->addSubview(content);
        QV_SkinManage::sharedInstance().setViewGradientWithView(view, c.direction);
        ASSERT_EQ(view->subviews().size(), 2u);
        // Subviews are drawn from front to back of this list, so the content staying last means
        // that it covers the gradient.
        EXPECT_EQ(view->subviews().back(), content);
        auto layer = std::dynamic_pointer_cast<platform::ImageView>(view->subviews().front());
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->frame(), platform::Rect(0, 0, 100, 40));
        EXPECT_FALSE(layer->isUserInteractionEnabled());
        const auto image = layer->image();
        ASSERT_TRUE(image);
        const double s = image->scale();
        auto at = [&](platform::Point p) {
            // Turns points into pixels and holds them to the last column and row, so a sample at
            // the edge cannot fall outside the image.
            return image->pixel(std::min(image->pixelWidth() - 1, int(p.x * s)),
                                std::min(image->pixelHeight() - 1, int(p.y * s)));
        };
        EXPECT_TRUE(near(at(c.first), start)) << c.direction;
        EXPECT_TRUE(near(at(c.last), end)) << c.direction;

        // A second call adds one more under the content.
        QV_SkinManage::sharedInstance().setViewGradientWithView(view, c.direction);
        ASSERT_EQ(view->subviews().size(), 3u);
        EXPECT_TRUE(std::dynamic_pointer_cast<platform::ImageView>(view->subviews()[1]));
        EXPECT_EQ(view->subviews().back(), content);
    }
}

} // namespace
