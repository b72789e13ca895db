// The full-screen image browser: a page's fitting, double-tap and pinch
// zoom, taps and long-press sheet; the pager with its indicator; large
// pictures loaded by address.

#include "ActivityIndicatorView.h"
#include "HBImageScroller.h"
#include "HBImageViewList.h"
#include "HttpTestServer.h"
#include "ImageBrowserTestSupport.h"
#include "ImageView.h"
#include "LongPressGestureRecognizer.h"
#include "PageControl.h"
#include "PixelProbe.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "SwipeGestureRecognizer.h"
#include "TestPatience.h"
#include "UIImageView+ZIDadaCache.h"
#include "ViewController.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <algorithm>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Receives a browser's single taps.
class BrowserTapReceiver {
public:
    // Only the address is kept, for comparing identity; it does not keep the view alive.
    void tapped(platform::ImageView& view) { taps.push_back(&view); }
    std::vector<platform::ImageView*> taps;
};

// For frames reached through a zoom scale, where floating-point remainders rule out exact
// equality.
void expectRectNear(const Rect& got, const Rect& want, double tolerance = 0.01) {
    EXPECT_NEAR(got.x(), want.x(), tolerance);
    EXPECT_NEAR(got.y(), want.y(), tolerance);
    EXPECT_NEAR(got.width(), want.width(), tolerance);
    EXPECT_NEAR(got.height(), want.height(), tolerance);
}

class ImageBrowserPageTest : public ImageBrowserTest {
protected:
    // A page of the whole screen showing a picture of `size`, in place of
    // the last one.
    std::shared_ptr<HBImageScroller> showPage(Size size) {
        // The old page covers the whole screen too, so it goes first and taps can reach only the
        // new one.
        if (page) page->removeFromSuperview();
        page = add(HBImageScroller::initWithImage(picture(size), platform::Screen::bounds()));
        driver->layout();
        return page;
    }
    void doubleTap(Point p) {
        driver->tapAt(p);
        driver->tapAt(p);
        // Lets the zoom run to its end, so that callers read final frames and offsets. There is no
        // advance between the two taps, which keeps them close enough to count as one double tap.
        advance(HBImageScroller::kDoubleTapDuration);
    }
    std::shared_ptr<HBImageScroller> page;
};

// Fitting does not enlarge a small picture: 100 x 100 keeps its size, centred at (375 - 100) / 2 =
// 137.5 and (667 - 100) / 2 = 283.5. The wide one shrinks by 375 / 2000 to a height of 93.75.
// Zooming takes the square to the page's width, 375, and the wide one to the page's height, where
// 2000 x 667 / 500 gives 2668.
TEST_F(ImageBrowserPageTest, APictureFitsThePageAndADoubleTapZoomsItAndBack) {
    struct Case {
        Size picture;
        Rect fitted, zoomed;
        // The zoomed content is at least as large as the page in both directions, so the square
        // picture, 375 high, still has a content height of 667.
        Size content;
    };
    const Case cases[] = {
        {{100, 100}, {137.5, 283.5, 100, 100}, {0, 146, 375, 375}, {375, 667}},
        {{2000, 500}, {0, 286.625, 375, 93.75}, {0, 0, 2668, 667}, {2668, 667}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.width);
        showPage(c.picture);
        EXPECT_EQ(page->qv_imageView()->frame(), c.fitted);
        EXPECT_EQ(page->contentSize(), Size(375, 667));
        // In the top-left quarter: it zooms without scrolling.
        doubleTap({c.fitted.x() + 10, c.fitted.y() + 10});
        EXPECT_TRUE(page->isMax());
        expectRectNear(page->qv_imageView()->frame(), c.zoomed);
        EXPECT_NEAR(page->contentSize().width, c.content.width, 0.01);
        EXPECT_NEAR(page->contentSize().height, c.content.height, 0.01);
        EXPECT_EQ(page->contentOffset(), Point(0, 0));
        // The next one fits it again.
        doubleTap({c.fitted.x() + 10, c.fitted.y() + 10});
        EXPECT_FALSE(page->isMax());
        // Compared exactly, not with a tolerance: zooming back has to restore the fitted frame
        // itself, with nothing left over from the zoom.
        EXPECT_EQ(page->qv_imageView()->frame(), c.fitted);
        EXPECT_EQ(page->contentSize(), Size(375, 667));
    }
}

// The quarters meet at the page's centre, (187.5, 333.5). The offset goes to the far edge only
// along the side where the zoomed picture overflows: 2668 - 375 = 2293 for the wide one, 1500 -
// 667 = 833 for the tall one. The other coordinate stays 0. The wide picture's taps at y 300 and
// 360 both fall on its strip, which runs from 286.625 to 380.375.
TEST_F(ImageBrowserPageTest, ADoubleTapScrollsToTheCornerOfTheTappedQuarter) {
    struct Case {
        const char* name;
        Size picture;
        Point tap;
        Point offset;
    };
    // The wide picture zooms to about 2668 x 667, the tall one to 375 x 1500.
    const Case cases[] = {
        {"wide, top left", {2000, 500}, {100, 300}, {0, 0}},
        {"wide, top right", {2000, 500}, {300, 300}, {2293, 0}},
        {"wide, bottom left", {2000, 500}, {100, 360}, {0, 0}},
        {"wide, bottom right", {2000, 500}, {300, 360}, {2293, 0}},
        {"tall, top left", {500, 2000}, {150, 100}, {0, 0}},
        {"tall, top right", {500, 2000}, {220, 100}, {0, 0}},
        {"tall, bottom left", {500, 2000}, {150, 500}, {0, 833}},
        {"tall, bottom right", {500, 2000}, {220, 500}, {0, 833}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showPage(c.picture);
        doubleTap(c.tap);
        // The offsets mean nothing unless the page did zoom, so a failure here ends the test.
        ASSERT_TRUE(page->isMax());
        EXPECT_NEAR(page->contentOffset().x, c.offset.x, 0.01);
        EXPECT_NEAR(page->contentOffset().y, c.offset.y, 0.01);
    }
    // Fitting again brings the content back to its top left.
    doubleTap({220, 100});
    EXPECT_EQ(page->contentOffset(), Point(0, 0));
}

TEST_F(ImageBrowserPageTest, APinchZoomsUpToThreeKeepingThePictureCentred) {
    showPage({100, 100});
    // Fingers going from 50 to 100 ask for a scale of 2. The 100-point picture becomes 200 wide
    // around the same centre, so its left edge is at 187.5 - 100 = 87.5.
    driver->pinch({187.5, 333.5}, 50, 100);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 2);
    EXPECT_FALSE(page->isZooming());
    expectRectNear(page->qv_imageView()->frame(), {87.5, 233.5, 200, 200});
    // Far beyond the limit: it stops at 3, and the final nudge leaves it
    // there.
    driver->pinch({187.5, 333.5}, 40, 400);
    // The second pinch asks for 400 / 40 = 10 times the scale of 2 already reached, far above the
    // limit.
    EXPECT_DOUBLE_EQ(page->zoomScale(), HBImageScroller::kMaximumZoomScale);
    expectRectNear(page->qv_imageView()->frame(), {37.5, 183.5, 300, 300});
    // After a pinch the content is the scaled picture alone, 3 x 100 each way, and may be smaller
    // than the page. A double tap, by contrast, leaves content no smaller than the page.
    EXPECT_EQ(page->contentSize(), Size(300, 300));

    // A wide picture fills the page's width and stays centred in height.
    showPage({2000, 500});
    driver->pinch({187.5, 333.5}, 50, 100);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 2);
    // Only the vertical centre is checked: at 750 the picture is wider than the page, so its
    // horizontal place depends on scrolling.
    EXPECT_NEAR(page->qv_imageView()->center().y, 333.5, 0.01);
    EXPECT_NEAR(page->qv_imageView()->frame().width(), 750, 0.01);
    // Swiped away and back, the page is fitted at scale 1 again.
    page->QV_reset();
    // The reset has to undo both the scale of 2 and the frame that the pinch left, since the same
    // page may be shown again.
    EXPECT_EQ(page->zoomScale(), 1);
    EXPECT_EQ(page->qv_imageView()->frame(), Rect(0, 286.625, 375, 93.75));
}

// The page cannot report a tap at once, because a second one may still turn it into a double tap.
// The receiver is therefore empty right after the touch and filled once 0.4 seconds have passed
// without another.
TEST_F(ImageBrowserPageTest, ASingleTapGoesToTheOwnerOnceNoDoubleTapFollows) {
    showPage({100, 100});
    auto receiver = std::make_shared<BrowserTapReceiver>();
    page->QV_addTarget({receiver, &BrowserTapReceiver::tapped});
    driver->tapAt({187.5, 333.5});
    EXPECT_TRUE(receiver->taps.empty());
    advance(0.4);
    // The receiver is handed the page's own image view, the same object and not a copy.
    EXPECT_EQ(receiver->taps, std::vector<platform::ImageView*>{page->qv_imageView().get()});
    // A tap beside the picture counts too; a double tap does not.
    driver->tapAt({20, 20});
    advance(0.4);
    doubleTap({187.5, 333.5});
    advance(0.4);
    // One tap on the picture and one beside it; the double tap added none, even after the waiting
    // time.
    EXPECT_EQ(receiver->taps.size(), 2u);
    // A receiver that has gone is not called.
    receiver.reset();
    driver->tapAt({20, 20});
    advance(0.4);
}

TEST_F(ImageBrowserPageTest, ALongPressOffersToSaveThePictureToTheAlbum) {
    showPage({100, 100});
    const std::string save = localized(HBImageScroller::kSaveKey);
    const std::string share = localized(HBImageScroller::kShareKey);
    auto controller = std::make_shared<platform::ViewController>();
    // The pass without a controller comes first because both passes use the same page, and a
    // controller set on it stays set.
    for (const bool withController : {false, true}) {
        SCOPED_TRACE(withController ? "with a controller" : "alone");
        if (withController) page->qv_controller = controller;
        driver->longPress(Point{187.5, 333.5});
        ASSERT_TRUE(page->actionVC);
        // Sharing is offered only when the page has a controller; saving is offered either way.
        const std::vector<std::string> offered =
            withController ? std::vector<std::string>{save, share} : std::vector<std::string>{save};
        EXPECT_EQ(page->actionVC->names(), offered);
        EXPECT_EQ(page->actionVC->view()->superview().get(), window.get());
        // The sheet slides in, so its rows are tapped only after they have come to rest.
        advance(QV_ZPActionSheet_QVVC::kSlideDuration);
        ASSERT_TRUE(driver->tap(withController ? driver->findByText(share) : driver->findByText(localized("ZP_Cencal"))));
        // The choice is reported a delay after the sheet has slid away, so both times must pass
        // before its effect can be looked for.
        advance(QV_ZPActionSheet_QVVC::kSlideDuration + QV_ZPActionSheet_QVVC::kReportDelay);
    }
    // Sharing does nothing yet.
    settleWorkers();
    EXPECT_TRUE(platform::PhotoLibrary::assets().empty());
    EXPECT_TRUE(notices().empty());

    struct Case {
        platform::PhotoLibrary::Authorization authorization;
        const char* notice;
        // A running total, not the number added: the denied pass expects 1 because the photo from
        // the authorized pass is still there.
        size_t photos;
    };
    // The photos in the album after each choice.
    const Case cases[] = {{platform::PhotoLibrary::Authorization::Authorized, HBImageScroller::kSavedKey, 1},
                          {platform::PhotoLibrary::Authorization::Denied, HBImageScroller::kSaveFailedKey, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        // Clears the notices of the pass before, so the comparison below sees this pass's single
        // notice.
        platform::PresentationList::shared().resetForTesting();
        platform::PhotoLibrary::setAuthorizationStatus(c.authorization);
        driver->longPress(Point{187.5, 333.5});
        advance(QV_ZPActionSheet_QVVC::kSlideDuration);
        ASSERT_TRUE(driver->tap(driver->findByText(save)));
        advance(QV_ZPActionSheet_QVVC::kSlideDuration + QV_ZPActionSheet_QVVC::kReportDelay);
        settleWorkers();
        EXPECT_EQ(notices(), std::vector<std::string>{localized(c.notice)});
        // Access is given back before the album is read, so the count, and the reading of the
        // saved photo after the loop, do not run under the denied status.
        platform::PhotoLibrary::setAuthorizationStatus(platform::PhotoLibrary::Authorization::Authorized);
        EXPECT_EQ(platform::PhotoLibrary::assets(platform::PhotoLibrary::Filter::Photos).size(), c.photos);
    }
    // The saved photo is the picture.
    auto saved = platform::PhotoLibrary::image(platform::PhotoLibrary::assets().front());
    ASSERT_TRUE(saved);
    // The photo has the picture's own 100 x 100 size, not that of the page it was shown on.
    EXPECT_EQ(saved->size(), Size(100, 100));
    EXPECT_TRUE(PixelProbe::near(saved->pixel(50, 50), Color::redColor(), 0.1));
}

class ImageBrowserListTest : public ImageBrowserTest {
protected:
    // A list of the whole screen in the window with one page per picture
    // (left half red, right half blue).
    std::shared_ptr<HBImageViewList> showList(size_t count, Size size = {2000, 500}) {
        // A test may call this more than once, and thumbnails of an earlier list would shift the
        // indexes of the new one.
        thumbnails.clear();
        for (size_t i = 0; i < count; ++i) {
            auto view = std::make_shared<platform::ImageView>(Rect(0, 0, 80, 80));
            view->setImage(picture(size, Color::redColor(), Color::blueColor()));
            thumbnails.push_back(view);
        }
        auto list = HBImageViewList::initWithFrame(platform::Screen::bounds());
        // The pages are made from the thumbnails before the list enters the window, so the layout
        // that follows already covers all of them.
        list->QV_addImages(thumbnails);
        add(list);
        driver->layout();
        return list;
    }
    // Kept by the fixture so that a test can name a page by its thumbnail; thumbnail i belongs to
    // page i.
    std::vector<std::shared_ptr<platform::ImageView>> thumbnails;
};

// Pages lie side by side at multiples of 375, so the offset gives the page: 375 is index 1, 750 is
// index 2. The current page is kept in three places, the offset, prePage() and the indicator, and
// the test checks that they agree after a jump and after a swipe.
TEST_F(ImageBrowserListTest, ASwipeTurnsThePageAndFitsThePageItLeft) {
    auto list = showList(3);
    ASSERT_EQ(list->qv_imageViews().size(), 3u);
    EXPECT_EQ(list->contentSize(), Size(3 * 375, 667));
    EXPECT_EQ(list->qv_imageViews()[2]->frame(), Rect(750, 0, 375, 667));
    auto indicator = list->pageControl();
    // The indicator is a child of the window and not of the list, so it stays still while pages
    // scroll, and the list has to remove it separately.
    EXPECT_EQ(indicator->superview().get(), window.get());
    EXPECT_EQ(indicator->numberOfPages(), 3);
    EXPECT_EQ(indicator->frame().y(), 667 - HBImageViewList::kPageControlBottomGap);
    EXPECT_DOUBLE_EQ(indicator->frame().x(), (375 - indicator->frame().width()) / 2);

    // The page is found by the identity of the thumbnail: all three show equal pictures, so the
    // image could not tell them apart.
    list->QV_setImage(thumbnails[1]);
    EXPECT_EQ(list->contentOffset(), Point(375, 0));
    EXPECT_EQ(list->prePage(), 1);
    EXPECT_EQ(indicator->currentPage(), 1);
    // A view the list does not know selects the first page.
    list->QV_setImage(std::make_shared<platform::ImageView>());
    EXPECT_EQ(list->prePage(), 0);
    // Back to the middle page, which the zoom and the swipe below start from.
    list->QV_setIndex(1);

    // Page 2 zoomed into its top-right corner: a swipe to the left pushes
    // against its edge and turns to page 3.
    auto second = list->qv_imageViews()[1];
    // x 300 is right of the centre and y 300 above it, while the fitted strip starts at 286.625,
    // so both taps land on the picture in its top-right quarter.
    driver->tapAt({300, 300});
    driver->tapAt({300, 300});
    advance(HBImageScroller::kDoubleTapDuration);
    ASSERT_TRUE(second->isMax());
    // 2293 is the largest offset of the zoomed picture, so a swipe to the left finds nothing more
    // to scroll inside the page and can move the list instead.
    EXPECT_NEAR(second->contentOffset().x, 2293, 0.01);
    EXPECT_TRUE(driver->swipe(second->qv_imageView(), platform::kSwipeLeft));
    // Time for the page turn to finish; the offset is compared exactly afterwards.
    advance(1);
    EXPECT_EQ(list->contentOffset(), Point(750, 0));
    EXPECT_EQ(list->prePage(), 2);
    EXPECT_EQ(indicator->currentPage(), 2);
    // The test never asks the second page to fit again: leaving it is what undoes its zoom, size
    // and offset.
    EXPECT_EQ(second->qv_imageView()->frame(), Rect(0, 286.625, 375, 93.75));
    EXPECT_EQ(second->contentSize(), Size(375, 667));
    EXPECT_EQ(second->contentOffset(), Point(0, 0));

    // A single tap on a page reaches the owner with that page's picture.
    auto receiver = std::make_shared<BrowserTapReceiver>();
    // The target is given to the list after its pages exist, and still has to reach the page now
    // showing.
    list->QV_addTarget({receiver, &BrowserTapReceiver::tapped});
    driver->tapAt({187.5, 333.5});
    advance(0.4);
    EXPECT_EQ(receiver->taps, std::vector<platform::ImageView*>{list->qv_imageViews()[2]->qv_imageView().get()});

    // Taking the list away takes the indicator with it.
    list->removeFromSuperview();
    EXPECT_FALSE(indicator->superview());
}

TEST_F(ImageBrowserListTest, TheBrowserShowsThePictureOnBlackWithItsPageDots) {
    // The three-page pass comes first and is removed at the end of the loop, so dots left behind
    // by it would show up in the one-page count of zero.
    for (const size_t count : {size_t(3), size_t(1)}) {
        SCOPED_TRACE(count);
        auto list = showList(count);
        driver->writeSnapshot(count == 1 ? "one-picture" : "browser");
        PixelProbe probe(window->snapshot());
        // The fitted strip starts at y 286.625, so y 100 shows the background. On the strip the
        // colours meet at x 187.5, with 90 on the red half and 280 on the blue.
        EXPECT_TRUE(PixelProbe::near(probe.at({187.5, 100}), Color::blackColor()));
        EXPECT_TRUE(PixelProbe::near(probe.at({90, 333.5}), Color::redColor()));
        EXPECT_TRUE(PixelProbe::near(probe.at({280, 333.5}), Color::blueColor()));
        const Rect dots = list->pageControl()->frame();
        // Dots are counted by pixels over the full width of the indicator's band, which holds no
        // part of the picture.
        const int white = probe.count(Rect(0, dots.y(), 375, dots.height()),
                                      [](Color c) { return PixelProbe::near(c, Color::whiteColor(), 0.1); });
        const int grey = probe.count(Rect(0, dots.y(), 375, dots.height()),
                                     [](Color c) { return PixelProbe::near(c, Color::lightGrayColor(), 0.1); });
        // A single picture gets no dots at all, neither white nor grey.
        if (count == 1) {
            EXPECT_EQ(white + grey, 0);
        } else {
            EXPECT_GT(white, 0);
            // One dot of three is current and white and the other two are grey, so grey has to
            // cover more pixels.
            EXPECT_GT(grey, white);
            // The first dot is the white one.
            const auto& indicator = list->pageControl();
            // The dot's rectangle is in the indicator's coordinates; converting it to a null view
            // gives window coordinates, which the snapshot uses.
            const Rect first = indicator->convertRectTo(indicator->dotRect(0), nullptr);
            EXPECT_TRUE(PixelProbe::near(probe.at({first.midX(), first.midY()}), Color::whiteColor(), 0.1));
        }
        list->removeFromSuperview();
    }
}

// Large pictures by address, from the loopback test server.
class ImageBrowserLoadingTest : public ImageBrowserTest {
protected:
    // Someone signed in: the cache keeps what comes.
    void SetUp() override {
        ImageBrowserTest::SetUp();
        ZPServer::sharedServer().myself->userId = "10001";
    }
    void TearDown() override {
        // The base fixture is taken down first, then the shared server and user objects are reset,
        // so the user signed in here does not reach the next test.
        ImageBrowserTest::TearDown();
        ZPServer::resetForTesting();
        QV_ZPUserObject::resetForTesting();
    }
    // Waits (in real time: the transfer runs on the main loop's sockets)
    // until the page has no spinner.
    bool waitUntilLoaded(const HBImageScroller& page) {
        // Returns false when the time runs out, so callers assert on it. It watches the spinner
        // alone: true means that loading has ended, by success or by failure.
        return loop().runUntil([&] { return !page.activityIndicator(); }, kPatienceSeconds);
    }
    // A member, so each test has its own server and a request count of its own.
    HttpTestServer server;
};

TEST_F(ImageBrowserLoadingTest, PagesShowTheirSmallPictureUnderASpinnerWhileTheyLoad) {
    // The one-letter body is no picture, so no page can get an image from the server, and the
    // checks below see pages that are still loading.
    for (const char* path : {"/1.jpg", "/2.jpg", "/3.jpg"}) server.reply("GET", path, TestReply::chunked({"x"}, 0, true));
    auto list = HBImageViewList::initWithFrame(platform::Screen::bounds());
    auto small = picture({75, 50});
    // Three addresses but one small picture: it goes to the first page, and the other two start
    // with no image.
    list->QV_addImagesURLWithSmallImage({server.url("/1.jpg"), server.url("/2.jpg"), server.url("/3.jpg")}, {small});
    add(list);
    ASSERT_EQ(list->qv_imageViews().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& page = list->qv_imageViews()[i];
        EXPECT_EQ(page->qv_imageView()->image(), i == 0 ? small : nullptr);
        EXPECT_FALSE(page->qv_imageView()->isUserInteractionEnabled());
        ASSERT_TRUE(page->activityIndicator());
        EXPECT_TRUE(page->activityIndicator()->isAnimating());
        // A 20 x 20 spinner centred on the page: (375 - 20) / 2 = 177.5 and (667 - 20) / 2 =
        // 323.5.
        EXPECT_EQ(page->activityIndicator()->frame(), Rect(177.5, 323.5, 20, 20));
        EXPECT_EQ(page->activityIndicator()->color(), Color::whiteColor());
    }
    EXPECT_EQ(list->qv_imageViews()[0]->qv_imageView()->frame(), Rect(150, 308.5, 75, 50));
}

TEST_F(ImageBrowserLoadingTest, ALargePictureArrivesFitsAndTakesTouches) {
    TestReply png;
    png.body = picture({750, 375}, Color::greenColor(), Color::greenColor())->pngData();
    png.contentType = "image/png";
    server.reply("GET", "/big.png", png);
    auto page = add(HBImageScroller::initWithFrame(platform::Screen::bounds()));
    page->QV_setImageWithURLAndSmallImage(server.url("/big.png"), picture({75, 50}));
    ASSERT_TRUE(waitUntilLoaded(*page));
    EXPECT_EQ(page->qv_imageView()->image()->size(), Size(750, 375));
    // The frame already has its final value while the move is still running: 750 x 375 halved is
    // 375 x 187.5, and (667 - 187.5) / 2 = 239.75.
    EXPECT_EQ(page->qv_imageView()->frame(), Rect(0, 239.75, 375, 187.5));
    // The picture moves into its fit before it takes touches.
    EXPECT_FALSE(page->qv_imageView()->isUserInteractionEnabled());
    advance(HBImageScroller::kLoadedFitDuration);
    EXPECT_TRUE(page->qv_imageView()->isUserInteractionEnabled());
    // The long press proves the touches in practice: it has to reach the picture and open the
    // sheet.
    EXPECT_TRUE(driver->longPress(Point{187.5, 333.5}));
    EXPECT_TRUE(page->actionVC);

    // Once it is in the cache, a second page shows it at once, with
    // touches, without asking the server.
    ASSERT_TRUE(loop().runUntil(
        [&] { return ZIDadaRequestCache::shareCache().getBitmapFromMemory(server.url("/big.png")) != nullptr; },
        kPatienceSeconds));
    // Counted only once the memory cache has the picture, so a rise in the count could come only
    // from the second page.
    const size_t asked = server.requestCount();
    auto again = add(HBImageScroller::initWithFrame(platform::Screen::bounds()));
    again->QV_setImageWithURL(server.url("/big.png"));
    // Checked straight after the call, with no loop run between: the cached picture has to be in
    // place without a spinner.
    EXPECT_FALSE(again->activityIndicator());
    ASSERT_TRUE(again->qv_imageView()->image());
    EXPECT_EQ(again->qv_imageView()->image()->size(), Size(750, 375));
    EXPECT_TRUE(again->qv_imageView()->isUserInteractionEnabled());
    EXPECT_EQ(server.requestCount(), asked);
}

// The same address is decoded twice with different limits. The bubble gets the picture cut down to
// the screen's pixels, and the page must not reuse that smaller image when it finds it in memory.
TEST_F(ImageBrowserLoadingTest, APictureLargerThanTheScreenComesBoundedToABubbleAndWholeToThePage) {
    TestReply png;
    png.body = picture({3000, 1500}, Color::greenColor(), Color::greenColor())->pngData();
    png.contentType = "image/png";
    server.reply("GET", "/wide.png", png);
    const std::string url = server.url("/wide.png");
    const platform::PixelBound screen = platform::Screen::pixelBound();
    // With a screen of 3000 pixels or more the bubble's picture would not be reduced, and the test
    // would show nothing.
    ASSERT_LT(screen.width, 3000);

    // A chat bubble's view: no more than the screen's pixels.
    auto bubble = std::make_shared<platform::ImageView>();
    bool arrived = false;
    UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImageProcessComplete(
        bubble, url, HBImageLayoutNormal, nullptr, nullptr,
        [&](const platform::ImageRef&, const std::string&, const std::optional<ZIDadaError>&, bool) { arrived = true; });
    ASSERT_TRUE(loop().runUntil([&] { return arrived; }, kPatienceSeconds));
    ASSERT_TRUE(bubble->image());
    EXPECT_EQ(bubble->image()->pixelWidth(), screen.width);
    // The picture is twice as wide as high, so the height is half the screen's width, give or take
    // a pixel of rounding.
    EXPECT_NEAR(bubble->image()->pixelHeight(), screen.width / 2.0, 1);

    // The browser's page, once the bytes are in the disk cache: the whole
    // picture (within 4096 x 4096), though the memory cache holds the
    // bubble's.
    auto& cache = ZIDadaRequestCache::shareCache();
    // Both caches must hold the address first. The memory entry is the smaller picture the page
    // has to pass over, and the disk entry is where the whole one comes from. The disk result is
    // only tested for presence, so a bound of 8 x 8 will do.
    ASSERT_TRUE(loop().runUntil(
        [&] { return cache.getBitmapFromMemory(url) && cache.getBitmapFromDisk(url, {8, 8}); }, kPatienceSeconds));
    auto page = add(HBImageScroller::initWithFrame(platform::Screen::bounds()));
    page->QV_setImageWithURL(url);
    ASSERT_TRUE(waitUntilLoaded(*page));
    ASSERT_TRUE(page->qv_imageView()->image());
    // 3000 x 1500 is inside the 4096 limit, so the page gets every pixel.
    EXPECT_EQ(page->qv_imageView()->image()->pixelWidth(), 3000);
    EXPECT_EQ(page->qv_imageView()->image()->pixelHeight(), 1500);
}

TEST_F(ImageBrowserLoadingTest, AFailedDownloadStopsTheSpinnerAndSaysSo) {
    auto page = add(HBImageScroller::initWithFrame(platform::Screen::bounds()));
    auto small = picture({75, 50});
    // The test sets up no reply for this address, so the download has to fail.
    page->QV_setImageWithURLAndSmallImage(server.url("/missing.jpg"), small);
    ASSERT_TRUE(page->activityIndicator());
    ASSERT_TRUE(waitUntilLoaded(*page));
    EXPECT_EQ(notices(), std::vector<std::string>{localized(HBImageScroller::kLoadFailedKey)});
    // The small picture stays as the only thing to show, and touches stay off because the large
    // one never came.
    EXPECT_EQ(page->qv_imageView()->image(), small);
    EXPECT_FALSE(page->qv_imageView()->isUserInteractionEnabled());
    // The accessor being empty does not prove that the spinner has left the page, so the subviews
    // are searched as well.
    EXPECT_TRUE(std::none_of(page->subviews().begin(), page->subviews().end(), [](const auto& v) {
        return v->className() == "ActivityIndicatorView";
    }));
}

} // namespace
