// The photo page: the picture sized for the screen, double-tap zoom steps,
// taps and long presses told to the owner, download progress, and GIFs
// served on loopback playing their own frames.

#include "MediaBrowserTestSupport.h"

#include "ImageTestSupport.h"
#include "ImageView.h"
#include "ProgressHud.h"
#include "QV_PhotoView.h"
#include "Screen.h"
#include "ScrollView.h"
#include "ZPAnimatedImageLoader.h"

#include <gtest/gtest.h>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Records what the page reports, with the pictures in the order they came, so a test can check how
// often it was told and that it was given the very picture shown.
class PhotoViewOwner : public QV_PhotoViewDelegate {
public:
    void tapHiddenQV_PhotoView() override { ++taps; }
    void longPressQV_PhotoView(const platform::ImageRef& image) override { pressed.push_back(image); }
    int taps = 0;
    std::vector<platform::ImageRef> pressed;
};

class QV_PhotoViewTest : public MediaBrowserTest {
protected:
    std::shared_ptr<QV_PhotoView> show(std::shared_ptr<QV_PhotoView> page) {
        page->setBackgroundColor(Color::blackColor());
        // The fixture holds the owner for the whole test, so it is there for each report whether
        // or not the page keeps it alive.
        page->delegate = owner;
        add(page);
        driver->layout();
        return page;
    }
    // The clock stands still between the two taps, so they count as one double tap. It then runs
    // just past the zoom, so the scale read afterwards is the final one.
    void doubleTapAt(Point p) {
        driver->tapAt(p);
        driver->tapAt(p);
        advance(QV_PhotoView::kDoubleTapZoomDuration + 0.1);
    }
    // A two-frame GIF of 16 x 16, `first` then `second`.
    static std::string gif(imagetest::Rgba first, imagetest::Rgba second) {
        // The two colours form the palette; the first frame fills the square with entry 0 and the
        // second with entry 1.
        return imagetest::gifBytes(16, 16, {first, second},
                                   {imagetest::gifFill(0, 0, 16, 16, 0), imagetest::gifFill(0, 0, 16, 16, 1)});
    }

    std::shared_ptr<PhotoViewOwner> owner = std::make_shared<PhotoViewOwner>();
};

TEST_F(QV_PhotoViewTest, APictureTakesTheScreenWidthCentredAndAtMostTheScreenHigh) {
    struct Case {
        Size picture;
        Rect frame;
    };
    // The height follows from the width of 375: 1000 x 500 gives 187.5, centred at (812 - 187.5) /
    // 2 = 312.25. 500 x 2000 would give 1500 and is held to 812. The last case stands for a null
    // picture, which gets no height at mid-screen.
    const Case cases[] = {
        {{1000, 500}, {0, 312.25, 375, 187.5}},
        {{500, 2000}, {0, 0, 375, 812}},
        {{375, 812}, {0, 0, 375, 812}},
        {{0, 0}, {0, 406, 375, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.width);
        const auto image = c.picture.width > 0 ? picture(c.picture) : nullptr;
        EXPECT_EQ(QV_PhotoView::caculateOriginImageSizeWith(image), c.frame);
    }
    auto redrawn = QV_PhotoView::imageCompressForWidthTargetWidth(picture({1000, 500}), 375);
    ASSERT_TRUE(redrawn);
    EXPECT_EQ(redrawn->size().width, 375);
    EXPECT_NEAR(redrawn->size().height, 187.5, 0.5); // whole pixels

    // On screen: the wide picture is a band across the middle, black above.
    auto page = show(QV_PhotoView::initWithFrameWithPhotoImage(platform::Screen::bounds(), picture({1000, 500})));
    EXPECT_EQ(page->imageView()->frame(), Rect(0, 312.25, 375, 187.5));
    EXPECT_TRUE(PixelProbe::near(pixelAt({187.5, 406}), Color::redColor()));
    // At y 200 the point lies above the picture's top edge of 312.25, so the page's own background
    // shows.
    EXPECT_TRUE(PixelProbe::near(pixelAt({187.5, 200}), Color::blackColor()));
    EXPECT_EQ(page->scrollView()->minimumZoomScale(), 1);
    EXPECT_EQ(page->scrollView()->maximumZoomScale(), 3);
}

TEST_F(QV_PhotoViewTest, ADoubleTapDoublesFromOneAndHalvesOtherwiseAroundTheTap) {
    // This picture is exactly twice 375 x 812, so it fills the page and a point on the screen is
    // the same point of the picture at scale 1.
    auto page = show(QV_PhotoView::initWithFrameWithPhotoImage(platform::Screen::bounds(), picture({750, 1624})));
    auto scroll = page->scrollView();
    doubleTapAt({100, 300});
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
    // The tapped point of the picture is the middle of what is shown.
    EXPECT_NEAR(scroll->contentOffset().x, 100 * 2 - 375 / 2.0, 0.5);
    // For the tap at (100, 300) the offset is 200 - 187.5 = 12.5 across and 600 - 406 = 194 down.
    EXPECT_NEAR(scroll->contentOffset().y, 300 * 2 - 812 / 2.0, 0.5);
    doubleTapAt({187, 406});
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
    // A scale of 3 tells halving from a return to 1: the double tap must leave 1.5.
    scroll->setZoomScale(3);
    doubleTapAt({187, 406});
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1.5);
    // The picture stays centred when zoomed out to the page again.
    scroll->setZoomScale(1);
    EXPECT_EQ(page->imageView()->frame(), Rect(0, 0, 375, 812));
    // Double taps are no single taps.
    EXPECT_EQ(owner->taps, 0);
}

TEST_F(QV_PhotoViewTest, ASingleTapAndTheStartOfALongPressGoToTheOwner) {
    const auto image = picture({1000, 500});
    show(QV_PhotoView::initWithFrameWithPhotoImage(platform::Screen::bounds(), image));
    driver->tapAt({187.5, 406});
    // A single tap can be told from the first half of a double tap only once the time for a second
    // tap has passed, so the clock has to move before the count is read.
    advance(0.5);
    EXPECT_EQ(owner->taps, 1);
    driver->longPress(Point{187.5, 406}, 1.0);
    // One entry for a press held a full second shows that only its start is reported, not its end
    // as well.
    ASSERT_EQ(owner->pressed.size(), 1u);
    EXPECT_EQ(owner->pressed[0], image);
    // Outside the picture neither is reported.
    driver->tapAt({187.5, 100});
    advance(0.5);
    EXPECT_EQ(owner->taps, 1);
}

TEST_F(QV_PhotoViewTest, ADownloadShowsItsProgressThenThePictureOrNothing) {
    const std::string png = picture({100, 50}, Color::blueColor())->pngData();
    // Sending the file in two halves with a pause leaves a moment at which progress is above 0 but
    // the picture is not there yet.
    http.reply("GET", "/slow.png", TestReply::chunked({png.substr(0, png.size() / 2), png.substr(png.size() / 2)}, 0.2));
    http.reply("GET", "/missing.png", TestReply::text("gone", 404));
    auto page = show(QV_PhotoView::initWithFrameWithPhotoUrl(platform::Screen::bounds(), http.url("/slow.png")));
    ASSERT_TRUE(page->HUD());
    EXPECT_EQ(page->HUD()->mode(), platform::ProgressHud::Mode::Determinate);
    EXPECT_TRUE(page->HUD()->isVisible());
    // The placeholder shows while it comes.
    EXPECT_TRUE(page->imageView()->image());
    // The page lets go of its ring when the download ends; this copy lets the test look at it
    // afterwards.
    auto hud = page->HUD();
    // The second condition ends the wait if the whole download finishes between two looks at the
    // progress.
    ASSERT_TRUE(waitFor([&] { return hud->progress() > 0 || !page->HUD(); }));
    ASSERT_TRUE(waitFor([&] { return !page->HUD(); }));
    EXPECT_FALSE(hud->isVisible());
    EXPECT_EQ(page->imageView()->frame(), Rect(0, 312.25, 375, 187.5));
    EXPECT_TRUE(PixelProbe::near(pixelAt({187.5, 406}), Color::blueColor()));

    // A page taken away while its picture comes leaves no ring up.
    http.reply("GET", "/late.png", TestReply::delayed(5));
    auto leaving = show(QV_PhotoView::initWithFrameWithPhotoUrl(platform::Screen::bounds(), http.url("/late.png")));
    auto ring = leaving->HUD();
    ASSERT_TRUE(ring && ring->isVisible());
    leaving->removeFromSuperview();
    EXPECT_FALSE(leaving->HUD());
    EXPECT_FALSE(ring->isVisible());

    auto failed = show(QV_PhotoView::initWithFrameWithPhotoUrl(platform::Screen::bounds(), http.url("/missing.png")));
    ASSERT_TRUE(waitFor([&] { return !failed->HUD(); }));
    // After a failure the placeholder goes too, and the frame falls to the height of a null
    // picture.
    EXPECT_FALSE(failed->imageView()->image());
    EXPECT_EQ(failed->imageView()->frame().height(), 0);
}

TEST_F(QV_PhotoViewTest, TwoGifsOfOneFileNameEachPlayTheirOwnFrames) {
    const imagetest::Rgba red{230, 20, 20, 255}, green{20, 200, 40, 255}, blue{20, 40, 230, 255};
    // The two addresses differ only in their folder. A cache that went by file name alone would
    // give both pages the same animation.
    http.reply("GET", "/a/anim.gif", imageReply(gif(red, green), "image/gif"));
    http.reply("GET", "/b/anim.gif", imageReply(gif(blue, green), "image/gif"));
    const Rect half(0, 0, 375, 406);
    auto a = show(QV_PhotoView::initWithFrameWithPhotoUrl(half, http.url("/a/anim.gif")));
    auto b = show(QV_PhotoView::initWithFrameWithPhotoUrl(Rect(0, 406, 375, 406), http.url("/b/anim.gif")));
    // Two frames are required as well as a running animation, so a still or a placeholder does not
    // count as playing.
    const auto playing = [](const std::shared_ptr<QV_PhotoView>& page) {
        return page->imageView()->isAnimating() && page->imageView()->image() &&
               page->imageView()->image()->frames().size() == 2;
    };
    ASSERT_TRUE(waitFor([&] { return playing(a) && playing(b); }));
    EXPECT_FALSE(a->HUD());
    EXPECT_FALSE(b->HUD());
    EXPECT_NE(ZPAnimatedImageLoader::cachePathForURL(http.url("/a/anim.gif")),
              ZPAnimatedImageLoader::cachePathForURL(http.url("/b/anim.gif")));
    // The second frame is green in both files, so only the first tells them apart: 230, 20, 20 is
    // 0xE61414 and 20, 40, 230 is 0x1428E6.
    const auto firstFrame = [](const std::shared_ptr<QV_PhotoView>& page) {
        return PixelProbe(page->imageView()->image()->frames().at(0).image).at({8, 8});
    };
    EXPECT_TRUE(PixelProbe::near(firstFrame(a), Color::fromRgb(0xE61414)));
    EXPECT_TRUE(PixelProbe::near(firstFrame(b), Color::fromRgb(0x1428E6)));
}

TEST_F(QV_PhotoViewTest, AHeldGifWhoseAnimationDoesNotComeShowsItsStillWithoutProgress) {
    // The image cache holds the still; the address itself answers nothing.
    const std::string url = http.url("/held/still.gif");
    http.reply("GET", "/held/still.gif", TestReply::text("gone", 404));
    const auto still = picture({200, 100}, Color::greenColor());
    // The still must be in the cache before the page is made, since the page shows it without a
    // ring from the start.
    ZIDadaRequestCache::shareCache().storeBitmapToMemory(still, url);
    auto page = show(QV_PhotoView::initWithFrameWithPhotoUrl(platform::Screen::bounds(), url));
    EXPECT_FALSE(page->HUD());
    EXPECT_EQ(page->imageView()->image(), still);
    // Waits for the failed request to end; before that, the checks below would only repeat the
    // ones above.
    ASSERT_TRUE(waitFor([&] { return platform::HttpClient::shared().activeCount() == 0; }));
    EXPECT_FALSE(page->HUD());
    EXPECT_EQ(page->imageView()->image(), still);
    EXPECT_TRUE(PixelProbe::near(pixelAt({187.5, 406}), Color::greenColor()));
}

} // namespace
