// The sticker tool in the editor: the row of sticker pictures, stickers
// placed, moved, scaled (never below 0.2) and turned by their handle,
// deleted, and drawn into the photo at its own size.

#include "ImageToolTestSupport.h"

#include "Button.h"
#include "QV_KKEmoticonTool.h"
#include "QV_KKEmoticonView.h"
#include "ScrollView.h"

#include <cmath>

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

// Stickers are placed by tapping their pictures in the row, then dragged, turned or deleted
// through real touches, and the outcome is read from the sticker views or, after apply(), from the
// photo. The active sticker is shared by the whole class QV_KKEmoticonView, so each new sticker
// takes that place from the one before, and the fixture has to clear it between tests.
class QV_KKEmoticonToolTest : public ImageToolTest {
protected:
    void TearDown() override {
        // The active sticker is static state and would outlast this test; it is cleared before the
        // base takes the editor down.
        QV_KKEmoticonView::setActiveEmoticonView(nullptr);
        ImageToolTest::TearDown();
    }
    std::shared_ptr<QV_KKEmoticonTool> startStickers() {
        return startTool<QV_KKEmoticonTool>("QV_KKEmoticonTool");
    }
    // The working view may hold other children, so only those that really are stickers are kept,
    // in the order of the subviews.
    std::vector<std::shared_ptr<QV_KKEmoticonView>> stickers(const QV_KKEmoticonTool& tool) const {
        std::vector<std::shared_ptr<QV_KKEmoticonView>> found;
        for (const auto& v : tool.workingView->subviews())
            if (auto s = std::dynamic_pointer_cast<QV_KKEmoticonView>(v)) found.push_back(s);
        return found;
    }
    // Returns the active sticker, relying on the tool to make a new one active. A function with a
    // return value cannot use ASSERT, so failures are only recorded here and callers have to check
    // for null.
    std::shared_ptr<QV_KKEmoticonView> place(QV_KKEmoticonTool& tool, const std::string& name) {
        const auto before = stickers(tool).size();
        EXPECT_TRUE(driver->tap(driver->findByAccessibilityLabel(name))) << name;
        const auto now = stickers(tool);
        EXPECT_EQ(now.size(), before + 1);
        driver->layout();
        return now.empty() ? nullptr : QV_KKEmoticonView::activeEmoticonView();
    }
    static Point handleInWindow(const QV_KKEmoticonView& sticker) {
        // The handle is a child of the sticker, so its centre is in the sticker's own coordinates
        // and turns and scales with it.
        return sticker.convertPointTo(sticker.scaleBtn->center(), nullptr);
    }
    static Point centreInWindow(const QV_KKEmoticonView& sticker) {
        // A view's centre is in its parent's coordinates, so here the parent does the converting.
        return sticker.superview()->convertPointTo(sticker.center(), nullptr);
    }
};

TEST_F(QV_KKEmoticonToolTest, TheRowHoldsEveryStickerPictureAndScrollsSideways) {
    auto tool = startStickers();
    ASSERT_TRUE(tool);
    const auto& names = QV_KKEmoticonTool::emoticonNames();
    ASSERT_EQ(names.size(), 11u);
    ASSERT_EQ(tool->menuScroll->subviews().size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const auto& item = tool->menuScroll->subviews()[i];
        EXPECT_EQ(item->accessibilityLabel(), names[i]);
        EXPECT_EQ(item->frame(), Rect(70.0 * i, 0, 70, tool->menuScroll->bounds().height()));
    }
    // 11 pictures of 70 points each; a screen narrower than 770 has to scroll to show them all.
    EXPECT_EQ(tool->menuScroll->contentSize().width, 770);
    const double barHeight = editor->menuView->bounds().height();
    EXPECT_EQ(tool->menuScroll->frame(),
              Rect(0, platform::Screen::height() - barHeight, platform::Screen::width(), barHeight))
        << "the toolbar's place";
    EXPECT_TRUE(tool->menuScroll->transform().isIdentity()) << "slid in";
}

TEST_F(QV_KKEmoticonToolTest, PlacedTwiceGivesTwoStickersThatMoveApart) {
    auto tool = startStickers();
    ASSERT_TRUE(tool);
    auto first = place(*tool, "1001");
    auto second = place(*tool, "1001");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->isActive());
    EXPECT_TRUE(second->isActive());
    const Point middle{tool->workingView->bounds().width() / 2, tool->workingView->bounds().height() / 2};
    EXPECT_EQ(first->center(), middle);
    // 60 points of picture and 32 of margin for the buttons.
    EXPECT_EQ(first->bounds().size, (platform::Size{92, 92}));
    EXPECT_EQ(second->imageView->borderWidth(), 1);
    EXPECT_EQ(first->imageView->borderWidth(), 0);
    // Both stickers start at the middle, one over the other, so the touch has to reach the upper,
    // active one and leave the first where it is.
    const Point grab = centreInWindow(*second);
    driver->pan(grab, grab + Point{-40, 25});
    EXPECT_NEAR(second->center().x, middle.x - 40, 0.5);
    EXPECT_NEAR(second->center().y, middle.y + 25, 0.5);
    EXPECT_EQ(first->center(), middle);
}

TEST_F(QV_KKEmoticonToolTest, TheHandleScalesDownToAFifthAndTurnsTheStickerUnderTheFinger) {
    auto tool = startStickers();
    ASSERT_TRUE(tool);
    auto sticker = place(*tool, "1002");
    ASSERT_TRUE(sticker);
    const Point m = centreInWindow(*sticker);
    // A quarter turn about the centre, half as far out again: the handle
    // follows the finger.
    const Point h0 = handleInWindow(*sticker);
    const Point r{h0.x - m.x, h0.y - m.y};
    // With y pointing down, a quarter turn takes (x, y) to (-y, x). A handle at (30, 30) from the
    // centre would go to (-45, 45) after the factor 1.5.
    const Point h1{m.x - r.y * 1.5, m.y + r.x * 1.5};
    driver->pan(h0, h1, 0.3, 12);
    EXPECT_NEAR(sticker->arg, M_PI / 2, 1e-6);
    EXPECT_NEAR(sticker->scale, 1.5, 1e-6);
    EXPECT_NEAR(handleInWindow(*sticker).x, h1.x, 0.01);
    EXPECT_NEAR(handleInWindow(*sticker).y, h1.y, 0.01);
    // The border is divided by the scale, so that once scaled it is 1 point again: 1 / 1.5 x 1.5.
    // The corner radius follows the same rule, 3 / 1.5 = 2.
    EXPECT_NEAR(sticker->imageView->borderWidth(), 1 / 1.5, 1e-9);
    EXPECT_NEAR(sticker->imageView->cornerRadius(), 2, 1e-9);
    // Only the picture grows with the scale, the margin stays: 90 + 32 = 122.
    EXPECT_EQ(sticker->bounds().size, (platform::Size{60 * 1.5 + 32, 60 * 1.5 + 32}));
    EXPECT_EQ(centreInWindow(*sticker), m);
    driver->writeSnapshot("sticker-tool");

    // Dragged in past the centre, it stops at a fifth.
    const Point h2 = handleInWindow(*sticker);
    // Two hundredths of the distance would mean a scale near 0.03, so the lower limit has to take
    // over.
    driver->pan(h2, Point{m.x + (h2.x - m.x) * 0.02, m.y + (h2.y - m.y) * 0.02}, 0.3, 12);
    EXPECT_NEAR(sticker->scale, QV_KKEmoticonView::kMinimumScale, 1e-9);
    // 1 / 0.2 = 5, worked out from the limited scale and not from where the finger is.
    EXPECT_NEAR(sticker->imageView->borderWidth(), 5, 1e-9);
}

TEST_F(QV_KKEmoticonToolTest, DeletingTheOnlyStickerLeavesNoneAndTheImageWithout) {
    auto tool = startStickers();
    ASSERT_TRUE(tool);
    auto a = place(*tool, "1003");
    auto b = place(*tool, "1004");
    ASSERT_TRUE(a && b);
    // The newer sticker goes first, as it lies over the other; the active place then falls back to
    // the older one, whose button is tapped next.
    ASSERT_TRUE(driver->tap(*b->deleteButton));
    EXPECT_EQ(QV_KKEmoticonView::activeEmoticonView(), a) << "the one before";
    ASSERT_TRUE(driver->tap(*a->deleteButton));
    EXPECT_EQ(QV_KKEmoticonView::activeEmoticonView(), nullptr);
    EXPECT_TRUE(stickers(*tool).empty());
    apply();
    EXPECT_TRUE(PixelProbe::samePicture(editor->originalImage, photo()));
}

TEST_F(QV_KKEmoticonToolTest, TheResultHasTheImagesSizeWithTheStickerScaledByImageWidthOverViewWidth) {
    auto tool = startStickers();
    ASSERT_TRUE(tool);
    auto sticker = place(*tool, "1001");
    ASSERT_TRUE(sticker);
    // The face is a disc, so its width along a row is the same at any angle and the turn does not
    // disturb the count below.
    sticker->arg = M_PI / 4;
    sticker->setScale(1.5);
    // Photo pixels to a point of the working view: 8 when the view is 375 points wide.
    const double k = 3000 / tool->workingView->bounds().width();
    apply();
    const auto result = editor->originalImage;
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixelWidth(), 3000);
    EXPECT_EQ(result->pixelHeight(), 2000);
    // The face's skin at the centre, as wide as its 52-point disc scaled.
    const Color skin = Color::fromRgb(0xFFCC33);
    EXPECT_TRUE(PixelProbe::near(pixelAt(*result, {1500, 1000}), skin)) << PixelProbe::describe(pixelAt(*result, {1500, 1000}));
    int wide = 0;
    for (int x = 0; x < 3000; ++x) wide += PixelProbe::near(result->pixel(x, 1000), skin, 0.1);
    EXPECT_GT(wide, 40 * 1.5 * k);
    // With k = 8 the count has to lie between 480 and 626; the 2 allows for the pixels at both
    // edges.
    EXPECT_LT(wide, 52 * 1.5 * k + 2);
    // Nothing else: no border, no buttons, the photo's pixels round it.
    const double reach = (std::hypot(45.0, 45.0) + 1) * k;
    long outside = 0;
    // Every second row and column is enough to catch a border or a button, at a quarter of the
    // work.
    for (int y = 0; y < 2000; y += 2)
        for (int x = 0; x < 3000; x += 2)
            if (std::hypot(x + 0.5 - 1500, y + 0.5 - 1000) > reach)
                outside += result->rawPixel(x, y) != photo()->rawPixel(x, y);
    EXPECT_EQ(outside, 0);
}

} // namespace
