// The zoom between a thumbnail and the full-screen picture, and the three
// crop and scale operations beside it.

#include "ImageBrowserTestSupport.h"
#include "ImageView.h"
#include "NSImageUtil.h"

#include <gtest/gtest.h>

using platform::Color;
using platform::Rect;
using platform::Size;

namespace {

class ImageZoomTransitionTest : public ImageBrowserTest {
protected:
    void SetUp() override {
        ImageBrowserTest::SetUp();
        // The thumbnail sits in a grid inside the screen.
        grid = add(std::make_shared<platform::View>(Rect(0, 100, 375, 300)));
        thumbnail = std::make_shared<platform::ImageView>(Rect(20, 30, 80, 80));
        thumbnail->setImage(picture({200, 100}, Color::greenColor(), Color::greenColor()));
        grid->addSubview(thumbnail);
    }
    // Zooms up and lets the animation end; returns the backdrops given to
    // the completion.
    std::vector<std::shared_ptr<platform::View>> zoomUp(const platform::ImageRef& big) {
        std::vector<std::shared_ptr<platform::View>> given;
        util->showBigImage(big, thumbnail, [&given](const std::shared_ptr<platform::View>& back) { given.push_back(back); });
        advance(NSImageUtil::kZoomDuration);
        return given;
    }
    std::vector<std::shared_ptr<platform::View>> backdropsInWindow() const {
        std::vector<std::shared_ptr<platform::View>> found;
        for (const auto& v : window->subviews())
            if (v != grid) found.push_back(v);
        return found;
    }

    std::shared_ptr<NSImageUtil> util = std::make_shared<NSImageUtil>();
    std::shared_ptr<platform::View> grid;
    std::shared_ptr<platform::ImageView> thumbnail;
};

TEST_F(ImageZoomTransitionTest, ZoomingUpGrowsThePictureFromTheThumbnailToItsFit) {
    util->showBigImage(picture({100, 100}), thumbnail, [](const std::shared_ptr<platform::View>&) {});
    ASSERT_TRUE(util->backView && util->imageView);
    // It starts where the thumbnail is, which hides meanwhile.
    EXPECT_EQ(util->imageView->presentationFrame(), Rect(20, 130, 80, 80));
    EXPECT_TRUE(thumbnail->isHidden());
    advance(NSImageUtil::kZoomDuration / 2);
    EXPECT_NE(util->imageView->presentationFrame(), Rect(137.5, 283.5, 100, 100));
    advance(NSImageUtil::kZoomDuration / 2);
    EXPECT_EQ(util->imageView->presentationFrame(), Rect(137.5, 283.5, 100, 100));
    EXPECT_EQ(util->backView->presentationBackgroundColor(), Color::blackColor());
    EXPECT_FALSE(thumbnail->isHidden());
    EXPECT_TRUE(util->imageView->isHidden());
    EXPECT_EQ(util->backView->superview().get(), window.get());
}

TEST_F(ImageZoomTransitionTest, WithoutACachedPictureTheThumbnailsOwnImageZooms) {
    const std::string url = "http://127.0.0.1:9/big.jpg";
    std::vector<std::shared_ptr<platform::View>> given;
    util->showBigImageWithUrl(url, thumbnail, [&given](const std::shared_ptr<platform::View>& b) { given.push_back(b); });
    advance(NSImageUtil::kZoomDuration);
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0], util->backView);
    EXPECT_EQ(util->imageView->image(), thumbnail->image());
    EXPECT_FALSE(util->image);
    // Fitted by the thumbnail image's own 200 x 100.
    EXPECT_EQ(util->imageView->frame(), Rect(87.5, 283.5, 200, 100));

    // From the memory cache, the large picture zooms instead (and the
    // first backdrop goes).
    auto big = picture({750, 375});
    ASSERT_TRUE(ZIDadaRequestCache::shareCache().storeBitmapToMemory(big, url));
    util->showBigImageWithUrl(url, thumbnail, {});
    advance(NSImageUtil::kZoomDuration);
    EXPECT_EQ(util->image, big);
    EXPECT_EQ(util->imageView->frame(), Rect(0, 239.75, 375, 187.5));
    EXPECT_EQ(backdropsInWindow().size(), 1u);
}

TEST_F(ImageZoomTransitionTest, NothingHappensForAThumbnailOrPictureWithoutWidth) {
    struct Case {
        const char* name;
        Rect thumbnailFrame;
        Size pictureSize;
    };
    const Case cases[] = {
        {"thumbnail without width", Rect(20, 30, 0, 80), {100, 100}},
        {"picture without width", Rect(20, 30, 80, 80), {0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        thumbnail->setFrame(c.thumbnailFrame);
        auto big = c.pictureSize.width > 0 ? picture(c.pictureSize) : std::make_shared<platform::Image>(0, 100);
        EXPECT_TRUE(zoomUp(big).empty());
        EXPECT_FALSE(util->backView);
        EXPECT_TRUE(backdropsInWindow().empty());
        EXPECT_FALSE(thumbnail->isHidden());
    }
}

TEST_F(ImageZoomTransitionTest, ZoomingDownShrinksIntoTheThumbnailAndRemovesTheBackdrop) {
    auto big = picture({100, 100});
    ASSERT_EQ(zoomUp(big).size(), 1u);
    // The browser hides the backdrop while it shows.
    auto back = util->backView;
    back->setHidden(true);
    util->goBackToViewWithImage(thumbnail, big);
    EXPECT_FALSE(back->isHidden());
    EXPECT_TRUE(thumbnail->isHidden());
    EXPECT_FALSE(util->imageView->isHidden());
    EXPECT_EQ(util->imageView->frame(), Rect(20, 130, 80, 80));
    advance(NSImageUtil::kZoomDuration - 0.01);
    EXPECT_EQ(back->superview().get(), window.get());
    advance(0.01);
    EXPECT_FALSE(back->superview());
    EXPECT_FALSE(util->backView || util->imageView || util->image);
    EXPECT_FALSE(thumbnail->isHidden());
    EXPECT_TRUE(window->clipsToBounds());
}

TEST_F(ImageZoomTransitionTest, ClassOperationsCropAndScale) {
    // Left half red, right half blue.
    auto wide = picture({200, 100}, Color::redColor(), Color::blueColor());
    auto small = picture({50, 50});
    EXPECT_EQ(NSImageUtil::imageWithImageSimple(small, {100, 100}), small);
    auto simple = NSImageUtil::imageWithImageSimple(wide, {100, 100});
    ASSERT_TRUE(simple);
    EXPECT_EQ(simple->size(), Size(100, 50));

    EXPECT_FALSE(NSImageUtil::limitSizeImage(wide, {0, 100}));
    auto limited = NSImageUtil::limitSizeImage(wide, {50, 100});
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->pixelWidth(), 200); // the same bitmap
    EXPECT_EQ(limited->size(), Size(50, 25));
    EXPECT_EQ(NSImageUtil::limitSizeImage(wide, {400, 40})->size(), Size(80, 40));

    struct Crop {
        Size size;
        Size got;
        Color left, right; // at the crop's left and right edges
    };
    const Crop crops[] = {
        // The centre 50 x 50: (75, 25) to (125, 75), across the halves.
        {{50, 50}, {50, 50}, Color::redColor(), Color::blueColor()},
        // Centred 100 x 40 starting at x 50: both halves.
        {{100, 40}, {100, 40}, Color::redColor(), Color::blueColor()},
        // Wider than the picture: only the part inside it remains.
        {{300, 20}, {200, 20}, Color::redColor(), Color::blueColor()},
    };
    for (const Crop& c : crops) {
        SCOPED_TRACE(c.size.width);
        auto cut = NSImageUtil::getClickImage(wide, c.size);
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->scale(), 1);
        EXPECT_EQ(cut->size(), c.got);
        EXPECT_EQ(cut->pixel(0, 0), c.left);
        EXPECT_EQ(cut->pixel(cut->pixelWidth() - 1, 0), c.right);
    }
    // A 2x picture is cut by pixels: the centre 50 x 50 of 200 x 100 pixels.
    auto retina = wide->withScale(2);
    EXPECT_EQ(NSImageUtil::getClickImage(retina, {50, 50})->size(), Size(50, 50));
    EXPECT_FALSE(NSImageUtil::getClickImage(nullptr, {50, 50}));
}

} // namespace
