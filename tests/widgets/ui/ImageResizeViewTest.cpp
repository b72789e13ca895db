// The picture operations that take views (fit, centre and fill a view's
// frame, snapshots and their JPEG files), and the group picture of
// addresses loaded by the desktop picture loader: pictures served on
// loopback and read from files.

#include "FileSystem.h"
#include "HttpTestServer.h"
#include "ImageResize.h"
#include "RunLoop.h"
#include "TestPatience.h"
#include "UIImage+QV_Addtions.h"
#include "UiTest.h"
#include "WidgetsTestSupport.h"
#include "WorkerPool.h"
#include "ZPImageLoader.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <optional>

using platform::Color;
using platform::ImageRef;
using widgetstest::hueAt;

namespace {

// Runs the operations on small views with known colours and compares single pixels of the results,
// so a wrong offset or scale shows at once. The group picture goes through the image loader set on
// the shared `ZPServer` and answers later on the run loop. Because that server and the worker pool
// outlive a test, each test has its own temporary app home and clears the shared state before and
// after.
class ImageResizeViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The home is made before the shared objects are reset, and removed only after they are
        // reset again, so they don't outlast the folder.
        appHome_.emplace();
        widgetstest::resetSharedObjects();
    }
    // The order matters: the loader goes first, then running work is waited for, then one turn of
    // the run loop delivers what that work posted. Only then are the shared objects reset and the
    // folder removed.
    void TearDown() override {
        ZPServer::sharedServer().imageLoader.reset();
        platform::WorkerPool::shared().waitIdle();
        loop().runOnce(0);
        widgetstest::resetSharedObjects();
        appHome_.reset();
        UiTest::TearDown();
    }

    // Valid between SetUp and TearDown; outside them `appHome_` is empty.
    std::string folder() const { return appHome_->path(); }

    // A 100 x 50 view, red with a blue right half, placed at (10, 10).
    std::shared_ptr<platform::View> twoColouredView() {
        auto view = add(std::make_shared<platform::View>(platform::Rect(10, 10, 100, 50)));
        view->setBackgroundColor(Color::redColor());
        // The frame is in the parent's coordinates, so blue covers columns 50 to 99 of a snapshot
        // wherever the parent stands.
        auto right = std::make_shared<platform::View>(platform::Rect(50, 0, 50, 50));
        right->setBackgroundColor(Color::blueColor());
        view->addSubview(right);
        return view;
    }

    // Optional, so that the home comes and goes at set points of SetUp and TearDown instead of
    // with the fixture object.
    std::optional<TemporaryAppHome> appHome_;
};

} // namespace

TEST_F(ImageResizeViewTest, SnapshotsAtOnePixelPerPoint) {
    const auto view = twoColouredView();
    // Both functions must give the same picture. The view stands at (10, 10), yet its corner is
    // pixel (0, 0): the snapshot follows the view's own bounds, not its place in the window.
    for (const auto& snapshot : {ImageResize::imageFromView(view), ImageResize::getImageFromView(view)}) {
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->scale(), 1.0);
        EXPECT_EQ(snapshot->pixelWidth(), 100);
        EXPECT_EQ(snapshot->pixelHeight(), 50);
        EXPECT_EQ(snapshot->pixel(0, 0), Color::redColor());
        EXPECT_EQ(snapshot->pixel(49, 49), Color::redColor());
        EXPECT_EQ(snapshot->pixel(50, 0), Color::blueColor());
        EXPECT_EQ(snapshot->pixel(99, 49), Color::blueColor());
    }
    // No view, or one without area, gives no picture rather than an empty one.
    EXPECT_FALSE(ImageResize::imageFromView(nullptr));
    EXPECT_FALSE(ImageResize::imageFromView(std::make_shared<platform::View>(platform::Rect(0, 0, 0, 20))));
}

TEST_F(ImageResizeViewTest, FitCentreAndFillTheViewsFrame) {
    // Never added to a window. The results are 80 x 80 whatever the origin, so (30, 40) must not
    // show up in any offset below.
    auto frame = std::make_shared<platform::View>(platform::Rect(30, 40, 80, 80));
    const ImageRef wide = widgetstest::bands(160, 40, {Color::redColor(), Color::greenColor()});
    // Fitted: 80 x 20 at y = 30.
    const ImageRef fitted = ImageResize::imageFitInView(wide, frame);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->pixelWidth(), 80);
    EXPECT_EQ(fitted->pixelHeight(), 80);
    // The scale is 80 / 160 = 0.5, which makes the height 20 and the margin (80 - 20) / 2 = 30.
    // The picture fills rows 30 to 49, and rows 29 and 50 stay clear.
    EXPECT_EQ(fitted->pixel(40, 29).alpha, 0);
    EXPECT_EQ(hueAt(fitted, 10, 40), "red");
    EXPECT_EQ(hueAt(fitted, 70, 40), "green");
    EXPECT_EQ(fitted->pixel(40, 50).alpha, 0);
    // Centred: at its own size from x = -40, y = 20.
    const ImageRef centred = ImageResize::imageCenterInView(wide, frame);
    ASSERT_TRUE(centred);
    // The offsets are (80 - 160) / 2 = -40 and (80 - 40) / 2 = 20, so rows 20 to 59 are filled and
    // the colours meet at column -40 + 80 = 40. Nothing is scaled, so exact colours can be
    // compared.
    EXPECT_EQ(centred->pixel(0, 19).alpha, 0);
    EXPECT_EQ(centred->pixel(0, 20), Color::redColor());
    EXPECT_EQ(centred->pixel(39, 59), Color::redColor());
    EXPECT_EQ(centred->pixel(40, 59), Color::greenColor());
    EXPECT_EQ(centred->pixel(0, 60).alpha, 0);
    // Filled: 320 x 80 from x = -120, so only the middle 80 points show.
    const ImageRef filled = ImageResize::imageFillView(wide, frame);
    ASSERT_TRUE(filled);
    // The scale is 80 / 40 = 2, and the colours meet at column -120 + 160 = 40. The samples at 37
    // and 43 keep 3 pixels away, as enlarging may blend the colours there.
    EXPECT_EQ(hueAt(filled, 2, 0), "red");
    EXPECT_EQ(hueAt(filled, 37, 79), "red");
    EXPECT_EQ(hueAt(filled, 43, 0), "green");
    EXPECT_EQ(hueAt(filled, 77, 79), "green");
    EXPECT_FALSE(ImageResize::imageFillView(wide, nullptr));
}

TEST_F(ImageResizeViewTest, SavingASnapshot) {
    const auto view = twoColouredView();
    const std::string path = folder() + "/snapshot.jpg";
    ASSERT_TRUE(ImageResize::saveImageFromView(path, view));
    const auto written = platform::FileSystem::readFile(path);
    ASSERT_TRUE(written);
    // JPEG of quality 1.0 of the snapshot.
    EXPECT_EQ(*written, ImageResize::imageFromView(view)->jpegData(1.0));
    const ImageRef saved = platform::Image::decode(*written);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pixelWidth(), 100);
    // JPEG loses detail, so the hue is checked rather than the exact colour, well away from the
    // seam at column 50.
    EXPECT_EQ(hueAt(saved, 20, 25), "red");
    EXPECT_EQ(hueAt(saved, 80, 25), "blue");

    // Nothing to snapshot, or nowhere to write: false, and no file.
    const std::string none = folder() + "/none.jpg";
    EXPECT_FALSE(ImageResize::saveImageFromView(none, nullptr));
    EXPECT_FALSE(ImageResize::saveImageFromView(none, std::make_shared<platform::View>()));
    EXPECT_FALSE(platform::FileSystem::exists(none));
    // Saving doesn't create missing folders.
    EXPECT_FALSE(ImageResize::saveImageFromView(folder() + "/missing/x.jpg", view));
    EXPECT_FALSE(platform::FileSystem::exists(folder() + "/missing"));
}

TEST_F(ImageResizeViewTest, AGroupPictureOfLoadedAddresses) {
    HttpTestServer http;
    TestReply served;
    served.body = platform::Image::solidColor(Color::blueColor(), {40, 40}, 1.0)->pngData();
    served.contentType = "image/png";
    http.reply("GET", "/blue.png", served);
    const std::string red = folder() + "/red.png";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(red, widgetstest::solid(40, 40, Color::redColor())->pngData()));
    // Has to be set before the group picture is asked for. Its cache lies in the temporary home
    // and goes away with it.
    ZPServer::sharedServer().imageLoader = makeDesktopImageLoader(folder() + "/cache");

    const Color background = Color::fromRgb(0xDDDEE0);
    std::vector<ImageRef> results;
    // Two of the four must fail: the server was given no reply for /missing.png, and one file
    // doesn't exist. The other two come from the server and from disk.
    UIImage_QV_Addtions::groupIconWithURLArray(
        {http.url("/missing.png"), http.url("/blue.png"), folder() + "/no such file.png", red}, background,
        [&](ImageRef icon) { results.push_back(icon); });
    // The answer comes through the run loop, so the test has to turn it; the time limit makes a
    // lost answer a failure, not a hang.
    ASSERT_TRUE(loop().runUntil([&] { return !results.empty(); }, kPatienceSeconds));
    // One call for the whole group, not one for each picture.
    ASSERT_EQ(results.size(), 1u);
    const ImageRef icon = results[0];
    ASSERT_TRUE(icon);
    // The two that loaded, in the order of their addresses, side by side.
    EXPECT_EQ(hueAt(icon, 55, 100), "blue");
    EXPECT_EQ(hueAt(icon, 145, 100), "red");
    // Between the two pictures and above them the background shows: a failed address leaves no
    // placeholder there.
    EXPECT_EQ(icon->pixel(100, 100), background);
    EXPECT_EQ(icon->pixel(100, 30), background);
}
