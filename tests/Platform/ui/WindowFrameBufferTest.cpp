// The frames the desktop window shows, without a display: drawn where they
// changed and composed over white, each pixel as a whole snapshot of the
// window over white.

#include "Label.h"
#include "Screen.h"
#include "UiTest.h"
#include "View.h"
#include "WindowFrameBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

using namespace platform;

namespace {

class WindowFrameBufferTest : public UiTest {};

// The snapshot's pixel over white, as an opaque ARGB32 word.
uint32_t overWhite(const Image& image, int x, int y) {
    const uint32_t p = image.rawPixel(x, y), rest = 255 - (p >> 24);
    auto channel = [&](int shift) { return std::min<uint32_t>(255, ((p >> shift) & 0xff) + rest); };
    return 0xff000000u | channel(16) << 16 | channel(8) << 8 | channel(0);
}

::testing::AssertionResult sameAsSnapshot(const WindowFrameBuffer& frames, Window& window) {
    auto shot = window.snapshot(2);
    if (shot->pixelWidth() != frames.pixelWidth() || shot->pixelHeight() != frames.pixelHeight())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < shot->pixelHeight(); ++y)
        for (int x = 0; x < shot->pixelWidth(); ++x)
            if (frames.opaquePixels()[static_cast<size_t>(y) * frames.pixelWidth() + x] != overWhite(*shot, x, y))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
    return ::testing::AssertionSuccess();
}

TEST_F(WindowFrameBufferTest, ComposesWhatChangedOverWhite) {
    // Half-transparent: the white behind it shows through.
    auto box = add(std::make_shared<View>(Rect(20, 40, 100, 60)));
    box->setBackgroundColor(Color{0.2, 0.4, 0.8, 0.5});
    auto label = add(std::make_shared<Label>(Rect(20, 200, 200, 30)));
    label->setText("第一帧 first frame");

    WindowFrameBuffer frames;
    auto first = frames.drawFrame(*window, 2);
    EXPECT_TRUE(frames.pixelsRemade());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].width, 750);
    EXPECT_TRUE(sameAsSnapshot(frames, *window));

    // Nothing changed: nothing drawn.
    EXPECT_TRUE(frames.drawFrame(*window, 2).empty());
    EXPECT_FALSE(frames.pixelsRemade());

    // A new text: only around the label, the pixels still those of a whole
    // frame.
    label->setText("第二帧 second frame");
    auto changed = frames.drawFrame(*window, 2);
    ASSERT_FALSE(changed.empty());
    for (const auto& r : changed) {
        EXPECT_GE(r.y, 2 * 200 - 2 * View::kDrawingMargin - 2);
        EXPECT_LE(r.y + r.height, 2 * 230 + 2 * View::kDrawingMargin + 2);
    }
    EXPECT_TRUE(sameAsSnapshot(frames, *window));

    // Another scale: made anew.
    EXPECT_EQ(frames.drawFrame(*window, 3).size(), 1u);
    EXPECT_TRUE(frames.pixelsRemade());
    EXPECT_EQ(frames.pixelWidth(), 1125);
}

TEST_F(WindowFrameBufferTest, AScreenOverTheWholeWindowIsRedrawnRightWhereItChanged) {
    // A screen's view fills the window, as a navigation controller's does;
    // whether it hides what the last frame left depends on how it covers.
    struct Case {
        const char* name;
        Rect frame;
        double alpha;
    };
    const Case cases[] = {
        {"opaque, over all of it", Screen::bounds(), 1},
        {"see-through", Screen::bounds(), 0.5},
        {"a point short", Rect(0, 0, Screen::bounds().width(), Screen::bounds().height() - 1), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = add(std::make_shared<View>(c.frame));
        screen->setBackgroundColor(Color::whiteColor());
        screen->setAlpha(c.alpha);
        auto label = std::make_shared<Label>(Rect(20, 200, 200, 30));
        label->setText("第一帧 first frame");
        screen->addSubview(label);

        WindowFrameBuffer frames;
        frames.drawFrame(*window, 2);
        label->setText("第二帧 second");
        EXPECT_FALSE(frames.drawFrame(*window, 2).empty());
        EXPECT_TRUE(sameAsSnapshot(frames, *window));
        screen->removeFromSuperview();
    }
}

} // namespace
