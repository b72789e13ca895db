// Image views fed by the small image loader, against pictures served on
// loopback and the real cache table: the cropped and scaled layouts and
// their cached forms, a failed download, a second request on one view, the
// memory-only lookup and indirect addresses.

#include "ZIDadaTestSupport.h"

#include "ImageView.h"
#include "QV_ZPConstant.h"

namespace {

using platform::Color;
using platform::ImageView;
using platform::Rect;

// Drives UIImageView_ZIDadaCache against a local server and a real cache, and checks the view's
// image and frame, the completion block and the requests the server saw. A loading call shows the
// placeholder at once; the cache or a download then supplies the picture, so tests poll with
// waitFor and read the outcome from a LoaderResult. Cropped and scaled forms are stored under the
// address plus a suffix. restartCache empties memory but keeps the disk, which lets a test tell
// the two apart.
class UIImageViewZIDadaCacheTest : public ZIDadaLoaderTest {
protected:
    std::shared_ptr<ImageView> makeView(Rect frame) { return add(std::make_shared<ImageView>(frame)); }
    const platform::ImageRef placeholder = solid(Color::grayColor(), 10, 10);
};

} // namespace

TEST_F(UIImageViewZIDadaCacheTest, ClickAndLimitFitTheImageAndKeepTheFittedFormOnDisk) {
    // Red, green and blue stripes, 40 x 60 each: 120 x 60 in all.
    const auto picture = stripes({Color::redColor(), Color::greenColor(), Color::blueColor()}, 40, 60);
    const std::string url = servePng("/stripes.png", picture);
    const auto small = solid(Color::redColor(), 30, 20);
    const std::string smallUrl = servePng("/small.png", small);
    struct Case {
        const char* name;
        std::string url;
        int32_t layout;
        Rect frame;
        // The image is expected to have this size too, so the frame and the picture have to agree.
        Rect fittedFrame;
        const char* suffix;
        Color centre;
    };
    const Case cases[] = {
        // The centre 40 x 60 of the stripes: all green.
        {"click", url, HBImageLayoutClick, {5, 5, 40, 60}, {5, 5, 40, 60}, ".click", Color::greenColor()},
        // Scaled to 60 x 30; the frame follows, its origin kept.
        {"limit", url, HBImageLayoutLimit, {10, 20, 60, 60}, {10, 20, 60, 30}, ".limit", Color::greenColor()},
        // Smaller than the view: kept as it is, and the view shrinks to it.
        {"limit, small", smallUrl, HBImageLayoutLimit, {0, 0, 100, 100}, {0, 0, 30, 20}, ".limit", Color::redColor()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeView(c.frame);
        LoaderResult result;
        UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImageProcessComplete(view, c.url, c.layout,
                                                                                      placeholder, {}, result.block());
        // Checked before any waiting: the placeholder has to be in place when the call returns.
        EXPECT_EQ(view->image(), placeholder);
        ASSERT_TRUE(waitFor([&] { return result.completions == 1; }));
        EXPECT_EQ(view->frame(), c.fittedFrame);
        ASSERT_TRUE(view->image());
        EXPECT_EQ(view->image()->size(), c.fittedFrame.size);
        // The middle pixel shows which part of the picture was kept. In the limit row the 120 x 60
        // picture is halved, so the middle stands for x = 60 of the original, inside the green
        // stripe from 40 to 80.
        const auto centre = view->image()->pixel(view->image()->pixelWidth() / 2, view->image()->pixelHeight() / 2);
        EXPECT_TRUE(nearColor(centre, c.centre));

        // The fitted form is a file with its record under "<url>.click" /
        // "<url>.limit": a new view after a restart needs no request.
        const std::string key = c.url + c.suffix;
        // Completion does not show that the fitted form is stored yet, so record and memory are
        // both polled. The record must exist before it is dereferenced below, and before the
        // restart that leaves just the disk.
        ASSERT_TRUE(waitFor([&] { return storedRecord(kFirstUser, key).has_value(); }));
        ASSERT_TRUE(waitFor([&] { return cache().getBitmapFromMemory(key) != nullptr; }));
        const auto record = storedRecord(kFirstUser, key);
        EXPECT_EQ(record->cacheData, cache().cacheFilePath() + "/" + ZIDadaRequestCache::getFileName(key));
        EXPECT_TRUE(platform::FileSystem::exists(record->cacheData));
        restartCache();
        // Forgets the first view's download, so that a count of 0 below speaks for the second view
        // alone.
        http.clearRequests();
        auto again = makeView(c.frame);
        LoaderResult cached;
        UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImageProcessComplete(again, c.url, c.layout,
                                                                                      placeholder, {}, cached.block());
        ASSERT_TRUE(waitFor([&] { return cached.completions == 1; }));
        EXPECT_EQ(http.requestCount(), 0u);
        EXPECT_EQ(again->frame(), c.fittedFrame);
        ASSERT_TRUE(again->image());
        EXPECT_EQ(again->image()->size(), c.fittedFrame.size);
    }
}

TEST_F(UIImageViewZIDadaCacheTest, AFailedDownloadIsRetriedOnceThenReportedAndThePlaceholderStays) {
    http.reply("GET", "/missing.png", TestReply::text("no picture here", 404));
    auto view = makeView({0, 0, 50, 50});
    LoaderResult result;
    UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImageProcessComplete(
        view, http.url("/missing.png"), HBImageLayoutNormal, placeholder, {}, result.block());
    ASSERT_TRUE(waitFor([&] { return result.completions == 1; }));
    // The first try and one retry make 2; the block hears of the failure once, not once per try.
    EXPECT_EQ(http.requestsTo("/missing.png").size(), 2u);
    EXPECT_EQ(result.image, nullptr);
    EXPECT_FALSE(result.finished);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, 404);
    EXPECT_EQ(result.error->localizedDescription, localized("ZP_ImageIsNull"));
    EXPECT_EQ(result.error->localizedDescription.find("ZP_"), std::string::npos); // a text, not a missing key
    EXPECT_EQ(view->image(), placeholder);
    // Leaves time for a third request or a second completion to turn up; without it the two counts
    // below would prove little.
    idleBriefly();
    EXPECT_EQ(http.requestsTo("/missing.png").size(), 2u);
    EXPECT_EQ(result.completions, 1);
}

TEST_F(UIImageViewZIDadaCacheTest, ASecondRequestOnTheViewCancelsTheFirstAndFreesItsAddress) {
    const auto picture = solid(Color::blueColor());
    // The reply is kept back until openAll, so the first download is still under way when the
    // second call comes.
    http.on("GET", "/slow.png", held.holding("/slow.png", pngReply(picture)));
    const std::string url = http.url("/slow.png");
    auto view = makeView({0, 0, 40, 40});
    LoaderResult first, second;
    UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImageProcessComplete(view, url, HBImageLayoutNormal,
                                                                                  placeholder, {}, first.block());
    // Waits until the request reaches the server; a second call made earlier might cancel a cache
    // lookup and not a download.
    ASSERT_TRUE(waitFor([&] { return http.requestCount() == 1; }));
    ASSERT_TRUE(UIImageView_ZIDadaCache::currentOperation(view));

    UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImageProcessComplete(view, url, HBImageLayoutNormal,
                                                                                  placeholder, {}, second.block());
    // The first download is gone at once (the second is still in its
    // cache lookup): the address is free.
    EXPECT_FALSE(downloader().isDownloading(url));
    // The same address is asked for again: the second call makes a request of its own instead of
    // joining the cancelled one.
    ASSERT_TRUE(waitFor([&] { return http.requestCount() == 2; }));
    held.openAll();
    ASSERT_TRUE(waitFor([&] { return second.completions == 1; }));
    ASSERT_TRUE(second.image);
    EXPECT_EQ(view->image(), second.image);
    // openAll let go of the first reply as well; this gives a late completion time to show up, and
    // the first block must still stay silent.
    idleBriefly();
    EXPECT_EQ(first.completions, 0);
    EXPECT_EQ(http.requestCount(), 2u);
}

TEST_F(UIImageViewZIDadaCacheTest, TheCacheKeyFormShowsOnlyWhatMemoryHolds) {
    const std::string url = "http://pictures.test/keyed.png";
    // Stored under the suffixed key, because the lookup adds the layout's suffix to the plain
    // address it is given.
    ASSERT_TRUE(storeAndWait(solid(Color::redColor(), 30, 20), url + ".limit"));
    auto view = makeView({0, 0, 90, 90});
    UIImageView_ZIDadaCache::setImageWithCacheKey(view, url, HBImageLayoutLimit, placeholder);
    // No wait here: the image comes from memory during the call itself.
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size(), (platform::Size{30, 20}));
    EXPECT_EQ(view->frame(), (Rect{0, 0, 30, 20}));

    // Only on disk now: the placeholder, and the frame stays.
    restartCache();
    auto other = makeView({0, 0, 90, 90});
    UIImageView_ZIDadaCache::setImageWithCacheKey(other, url, HBImageLayoutLimit, placeholder);
    EXPECT_EQ(other->image(), placeholder);
    EXPECT_EQ(other->frame(), (Rect{0, 0, 90, 90}));
}

TEST_F(UIImageViewZIDadaCacheTest, AnUnknownLayoutShowsThePlaceholderAndAsksNothing) {
    // The address really answers, so a request made by mistake would reach the server and be
    // counted.
    const std::string url = servePng("/unused.png", solid(Color::redColor()));
    auto view = makeView({0, 0, 40, 40});
    LoaderResult result;
    UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImageProcessComplete(view, url, 3, placeholder, {},
                                                                                  result.block());
    idleBriefly();
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_EQ(http.requestCount(), 0u);
    // The block is not called for such a layout, not even with an error, so a caller must not wait
    // for it.
    EXPECT_EQ(result.completions, 0);
}

TEST_F(UIImageViewZIDadaCacheTest, AnIndirectAddressShowsTheImageItNames) {
    servePng("/real.png", solid(Color::greenColor()));
    http.reply("GET", "/indirect", TestReply::redirect("/real.png"));
    auto view = makeView({0, 0, 40, 40});
    UIImageView_ZIDadaCache::setImageWithIndirectURLLayoutPlaceholderImage(view, http.url("/indirect"),
                                                                          HBImageLayoutNormal, placeholder);
    EXPECT_EQ(view->image(), placeholder);
    // This call is given no block, so the change of image is the sign that loading is over. A null
    // image would also differ from the placeholder, hence the separate check after it.
    ASSERT_TRUE(waitFor([&] { return view->image() != placeholder; }));
    ASSERT_TRUE(view->image());
    EXPECT_TRUE(nearColor(view->image()->pixel(2, 2), Color::greenColor()));
}
