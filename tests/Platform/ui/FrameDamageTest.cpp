// Frames drawn only where something changed (Window::renderFrame) give the
// pixels of a frame drawn whole: each case draws a screen whole into a
// canvas, changes it, draws the changed parts into the same canvas and
// compares every pixel with a whole drawing of the screen, the last time
// with a twin screen that never drew before (so no shadow kept from earlier
// frames helps it).

#include "Canvas.h"
#include "DesktopWindow.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "ScrollView.h"
#include "Slider.h"
#include "Switch.h"
#include "UiTest.h"
#include "View.h"
#include "Window.h"
#include "WindowFrameBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct DamageScene {
    std::shared_ptr<Window> window;
    std::shared_ptr<Label> title, cardLabel, behindGlass;
    std::shared_ptr<Switch> toggle;
    std::shared_ptr<Slider> slider;
    std::shared_ptr<View> box, card, clipper, back, front;
};

std::shared_ptr<View> damageFilled(Rect frame, Color color) {
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(color);
    return v;
}

std::shared_ptr<Label> damageLabel(Rect frame, const std::string& text) {
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setFont(Font::systemFont(17));
    label->setTextColor(Color::fromRgb(0x333333));
    return label;
}

DamageScene makeDamageScene(std::shared_ptr<Window> window) {
    DamageScene s;
    s.window = std::move(window);
    Window& w = *s.window;
    w.setBackgroundColor(Color::fromRgb(0xF2F2F2));
    w.addSubview(s.title = damageLabel(Rect(20, 40, 200, 30), "Settings"));
    w.addSubview(s.toggle = std::make_shared<Switch>(Rect(300, 40, 0, 0)));
    s.toggle->setOn(true);
    w.addSubview(s.slider = std::make_shared<Slider>(Rect(20, 90, 335, 34)));
    s.slider->setValue(0.3);
    w.addSubview(s.box = damageFilled(Rect(40, 150, 60, 60), Color::redColor()));
    s.box->setCornerRadius(8);
    // A view's own shadow, made of its subtree (the label sticks out).
    w.addSubview(s.card = damageFilled(Rect(150, 150, 120, 50), Color::whiteColor()));
    s.card->setShadow(Color::blackColor(), {0, 3}, 4, 0.4);
    s.card->addSubview(s.cardLabel = damageLabel(Rect(10, 32, 150, 30), "Card"));
    // A clipping view with a child sticking out.
    w.addSubview(s.clipper = damageFilled(Rect(20, 260, 150, 100), Color::whiteColor()));
    s.clipper->setClipsToBounds(true);
    s.clipper->addSubview(damageFilled(Rect(10, 10, 200, 40), Color::blueColor()));
    // Overlapping views, the front one see-through.
    w.addSubview(s.back = damageFilled(Rect(200, 260, 80, 80), Color::greenColor()));
    w.addSubview(s.front = damageFilled(Rect(240, 300, 80, 80), Color::rgba(1, 1, 0)));
    s.front->setAlpha(0.8);
    // Frosted glass over part of a label.
    w.addSubview(s.behindGlass = damageLabel(Rect(30, 410, 300, 40), "Behind the glass"));
    auto glass = std::make_shared<View>(Rect(20, 410, 70, 24));
    glass->setBackdropBlur(2);
    w.addSubview(glass);
    return s;
}

// A list scrolled under a title bar, a badge in front of it: rows of text
// (varied lengths) on rounded cards, every third with a picture, each
// counting the times its card is drawn.
struct ScrollScene {
    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> list;
    std::vector<std::shared_ptr<View>> rows;
    std::vector<std::shared_ptr<Label>> labels;
    std::vector<std::shared_ptr<ImageView>> pictures;
    std::shared_ptr<View> badge;
    std::shared_ptr<std::vector<int>> draws = std::make_shared<std::vector<int>>();

    void scrollBy(double dy) { list->setContentOffset(list->contentOffset() + Point(0, dy)); }
};

constexpr int kScrollRows = 30;
constexpr double kRowPitch = 50;

ImageRef scrollPicture() {
    Canvas canvas(Size{30, 30}, 2);
    canvas.fillRoundedRect(Rect(0, 0, 30, 30), 6, Color::fromRgb(0x3A7BD5));
    canvas.fillRect(Rect(5, 18, 20, 7), Color::fromRgb(0xF5C542));
    return canvas.makeImage();
}

ScrollScene makeScrollScene(std::shared_ptr<Window> window) {
    ScrollScene s;
    s.window = std::move(window);
    Window& w = *s.window;
    w.setBackgroundColor(Color::fromRgb(0xF2F2F2));
    auto title = damageLabel(Rect(0, 0, 375, 44), "Chats");
    title->setBackgroundColor(Color::whiteColor());
    w.addSubview(title);
    w.addSubview(s.list = std::make_shared<ScrollView>(Rect(0, 44, 375, 400)));
    s.list->setBackgroundColor(Color::fromRgb(0xEDEDED));
    s.list->setClipsToBounds(true);
    s.list->setContentSize(Size{375, kScrollRows * kRowPitch});
    const ImageRef picture = scrollPicture();
    static const char* const words[] = {"ok", "see you at three", "the file is attached, thanks a lot",
                                        "好的，明天见", "👍"};
    s.draws->assign(kScrollRows, 0);
    for (int i = 0; i < kScrollRows; ++i) {
        auto row = damageFilled(Rect(10, i * kRowPitch + 3, 355, 44), Color::whiteColor());
        row->setCornerRadius(6);
        row->onDraw = [draws = s.draws, i](Canvas&, const Rect&) { ++(*draws)[static_cast<size_t>(i)]; };
        auto label = damageLabel(Rect(48, 7, 300, 30), std::string(words[i % 5]) + " " + std::to_string(i));
        row->addSubview(label);
        if (i % 3 == 0) {
            auto image = std::make_shared<ImageView>(Rect(8, 7, 30, 30));
            image->setImage(picture);
            row->addSubview(image);
            s.pictures.push_back(image);
        }
        s.list->addSubview(row);
        s.rows.push_back(row);
        s.labels.push_back(label);
    }
    w.addSubview(s.badge = damageFilled(Rect(330, 60, 30, 30), Color::redColor()));
    s.badge->setCornerRadius(15);
    s.badge->setAlpha(0.9);
    return s;
}

// One step of a case: the change, made to both screens, then the time that
// passes before the next frame.
template <class Scene>
struct DamageStep {
    std::function<void(Scene&)> change;
    double advance = 0;
};

template <class Scene>
struct DamageCase {
    const char* name;
    std::vector<DamageStep<Scene>> steps;
};

// How many pixels differ, with the first one described.
size_t damageDifferences(const Image& got, const Image& expected, std::string& first) {
    if (got.pixelWidth() != expected.pixelWidth() || got.pixelHeight() != expected.pixelHeight()) {
        first = "sizes differ";
        return 1;
    }
    size_t count = 0;
    const size_t rowBytes = static_cast<size_t>(got.pixelWidth()) * 4;
    for (int y = 0; y < got.pixelHeight(); ++y) {
        const uint8_t* a = got.data() + static_cast<size_t>(y) * got.stride();
        const uint8_t* b = expected.data() + static_cast<size_t>(y) * expected.stride();
        if (std::memcmp(a, b, rowBytes) == 0) continue;
        for (int x = 0; x < got.pixelWidth(); ++x)
            if (got.rawPixel(x, y) != expected.rawPixel(x, y) && count++ == 0)
                first = "pixel " + std::to_string(x) + "," + std::to_string(y);
    }
    return count;
}

class FrameDamageTest : public UiTest {
protected:
    static constexpr double kScale = 2;
    // The part of a phone screen the screens below use.
    const Rect kScreen = Rect(0, 0, 375, 500);

    void SetUp() override {
        UiTest::SetUp();
        window->setFrame(kScreen);
    }

    void expectSamePixels(const Image& got, const Image& expected, const std::string& what) {
        std::string first;
        EXPECT_EQ(damageDifferences(got, expected, first), 0u) << what << ": first at " << first;
    }

    // The area of the rectangles as a share of the window.
    double shareOf(const std::vector<Rect>& rects) const {
        double area = 0;
        for (const Rect& r : rects) area += r.width() * r.height();
        return area / (kScreen.width() * kScreen.height());
    }

    // Each case on a screen made by `make` and on a twin: the screen drawn
    // whole, then after each step only where it changed, into the same
    // canvas; its pixels compared with a whole drawing after each step and,
    // after the last, with the twin drawn once. `mostShare`: how much of
    // the window a step's frame may change.
    template <class Scene>
    void expectFramesLikeWhole(const std::vector<DamageCase<Scene>>& cases,
                               const std::function<Scene(std::shared_ptr<Window>)>& make, double mostShare) {
        for (const DamageCase<Scene>& c : cases) {
            SCOPED_TRACE(c.name);
            Scene scene = make(std::make_shared<Window>(kScreen));
            Scene twin = make(std::make_shared<Window>(kScreen));
            Canvas canvas(kScreen.size, kScale);
            ASSERT_EQ(scene.window->renderFrame(canvas).size(), 1u) << "the first frame is drawn whole";
            for (size_t i = 0; i < c.steps.size(); ++i) {
                SCOPED_TRACE("step " + std::to_string(i + 1));
                if (c.steps[i].change) {
                    c.steps[i].change(scene);
                    c.steps[i].change(twin);
                }
                advance(c.steps[i].advance);
                const std::vector<Rect> drawn = scene.window->renderFrame(canvas);
                ASSERT_FALSE(drawn.empty());
                EXPECT_LT(shareOf(drawn), mostShare) << "only the changed part is drawn";
                // The last frame is compared with the twin below.
                if (i + 1 < c.steps.size())
                    expectSamePixels(*canvas.makeImage(), *scene.window->snapshot(kScale), "against the whole frame");
            }
            expectSamePixels(*canvas.makeImage(), *twin.window->snapshot(kScale), "against a screen drawn once");
            EXPECT_TRUE(scene.window->renderFrame(canvas).empty()) << "nothing left to draw";
        }
    }
};

} // namespace

TEST_F(FrameDamageTest, ChangedPartsDrawnAloneGiveTheWholeFramesPixels) {
    const std::vector<DamageCase<DamageScene>> cases = {
        {"a label's text", {{[](DamageScene& s) { s.title->setText("Preferences"); }}}},
        {"a moved view", {{[](DamageScene& s) { s.box->setFrame(Rect(60, 170, 60, 60)); }}}},
        {"a hidden view", {{[](DamageScene& s) { s.box->setHidden(true); }}}},
        {"shadowed controls changed",
         {{[](DamageScene& s) {
              s.toggle->setOn(false);
              s.slider->setValue(0.8);
          }},
          {[](DamageScene& s) { s.toggle->setEnabled(false); }}}},
        {"a label inside a view's shadow", {{[](DamageScene& s) { s.cardLabel->setText("Card title"); }}}},
        {"a shadowed view moved by whole and half points",
         {{[](DamageScene& s) { s.card->setCenter(s.card->center() + Point(2, 1)); }},
          {[](DamageScene& s) { s.card->setCenter(s.card->center() + Point(0.25, 0.5)); }}}},
        {"an animation's steps and its end",
         {{[](DamageScene& s) {
               View::animate(0.3, [&] {
                   s.box->setCenter(Point(120, 200));
                   s.box->setAlpha(0.4);
               });
           },
           0.1},
          {nullptr, 0.1},
          {nullptr, 0.5}}},
        {"scrolled content of a clipping view", {{[](DamageScene& s) { s.clipper->setBounds(Rect(15, 5, 150, 100)); }}}},
        {"views restacked", {{[](DamageScene& s) { s.window->bringSubviewToFront(s.back); }}}},
        {"views removed and added",
         {{[](DamageScene& s) {
             s.front->removeFromSuperview();
             auto more = std::make_shared<Switch>(Rect(200, 455, 0, 0));
             s.window->addSubview(more);
         }}}},
        {"text behind frosted glass", {{[](DamageScene& s) { s.behindGlass->setText("Behind the frost"); }}}},
    };
    expectFramesLikeWhole<DamageScene>(cases, makeDamageScene, 0.3);
}

TEST_F(FrameDamageTest, TheWholeFrameIsDrawnForANewCanvasANewSizeOrWhenAsked) {
    DamageScene scene = makeDamageScene(window);
    auto whole = [&](const std::vector<Rect>& rects) {
        return rects.size() == 1 && rects[0] == Rect(Point{}, window->bounds().size);
    };
    Canvas canvas(window->bounds().size, kScale);
    EXPECT_TRUE(whole(window->renderFrame(canvas)));
    window->setNeedsFullRedraw();
    EXPECT_TRUE(whole(window->renderFrame(canvas)));
    Canvas other(window->bounds().size, kScale);
    EXPECT_TRUE(whole(window->renderFrame(other)));
    window->setFrame(Rect(0, 0, 320, 600));
    Canvas smaller(Size{320, 600}, kScale);
    EXPECT_TRUE(whole(window->renderFrame(smaller)));
    expectSamePixels(*smaller.makeImage(), *window->snapshot(kScale), "after the resize");
}

// A scroll moves what the list showed and draws what it uncovers, with
// what changed in it or over it at the same time.
TEST_F(FrameDamageTest, AScrolledListGivesTheWholeFramesPixels) {
    using Step = DamageStep<ScrollScene>;
    const auto by = [](double dy) { return Step{[dy](ScrollScene& s) { s.scrollBy(dy); }}; };
    const auto scrolledWith = [](std::function<void(ScrollScene&)> change) {
        return Step{[change](ScrollScene& s) {
            s.scrollBy(12);
            change(s);
        }};
    };
    const std::vector<DamageCase<ScrollScene>> cases = {
        {"drag steps down and back", {by(12), by(12), by(20), by(-8), by(-16)}},
        {"a label's text in a row in view",
         {by(12), scrolledWith([](ScrollScene& s) { s.labels[3]->setText("changed while scrolling"); })}},
        {"a row hidden", {scrolledWith([](ScrollScene& s) { s.rows[2]->setHidden(true); })}},
        {"a row's alpha", {scrolledWith([](ScrollScene& s) { s.rows[4]->setAlpha(0.5); })}},
        {"a row's background",
         {scrolledWith([](ScrollScene& s) { s.rows[5]->setBackgroundColor(Color::fromRgb(0xC8E6C9)); })}},
        {"a row's size", {scrolledWith([](ScrollScene& s) { s.rows[1]->setFrame(Rect(10, 53, 200, 30)); })}},
        {"a picture's size", {scrolledWith([](ScrollScene& s) { s.pictures[1]->setFrame(Rect(8, 12, 20, 20)); })}},
        {"subviews added and removed",
         {scrolledWith([](ScrollScene& s) {
             s.rows[0]->removeFromSuperview();
             s.labels[6]->removeFromSuperview();
             auto more = damageFilled(Rect(20, 160, 100, 20), Color::blueColor());
             s.list->addSubview(more);
             s.rows[7]->addSubview(damageFilled(Rect(300, 10, 20, 20), Color::greenColor()));
         })}},
        {"the view in front moved and removed",
         {scrolledWith([](ScrollScene& s) { s.badge->setCenter(Point(300, 250)); }),
          scrolledWith([](ScrollScene& s) { s.badge->removeFromSuperview(); })}},
        {"damage from before the scroll", {scrolledWith([](ScrollScene& s) { s.window->addDamage(Rect(0, 100, 50, 30)); })}},
        {"by parts of a pixel", {by(0.25), by(0.25), by(12)}},
        {"across and back", {Step{[](ScrollScene& s) { s.list->setContentOffset(Point(6, 30)); }}, by(-12)}},
    };
    // The moved list is among what changed; AScrollDrawsOnlyWhatItUncovers
    // shows what is drawn.
    expectFramesLikeWhole<ScrollScene>(cases, makeScrollScene, 2);
}

// Rows that stay in view are not drawn again when the list scrolls; the
// frame the desktop window composes shows the whole frame over white.
TEST_F(FrameDamageTest, AScrollDrawsOnlyWhatItUncovers) {
    ScrollScene scene = makeScrollScene(window);
    WindowFrameBuffer frames;
    frames.drawFrame(*window, kScale);
    scene.scrollBy(100);
    frames.drawFrame(*window, kScale);
    const std::vector<int> before = *scene.draws;
    scene.scrollBy(12);
    const std::vector<WindowFrameBuffer::PixelRect> changed = frames.drawFrame(*window, kScale);
    EXPECT_FALSE(frames.pixelsRemade());
    // Rows 4 to 9 are in view before and after, clear of the badge in
    // front: they are moved, not drawn; the row coming in at the bottom
    // (10) is drawn.
    for (size_t i = 4; i <= 9; ++i) EXPECT_EQ((*scene.draws)[i], before[i]) << "row " << i;
    EXPECT_GT((*scene.draws)[10], before[10]);
    EXPECT_FALSE(changed.empty());
    // What the desktop window shows: the whole frame over white.
    ImageRef shot = window->snapshot(kScale);
    size_t differing = 0;
    for (int y = 0; y < shot->pixelHeight(); ++y)
        for (int x = 0; x < shot->pixelWidth(); ++x) {
            const uint32_t p = shot->rawPixel(x, y), rest = 255 - (p >> 24);
            const auto over = [rest](uint32_t c) { return std::min<uint32_t>(255, c + rest); };
            const uint32_t expected =
                0xff000000u | over((p >> 16) & 0xff) << 16 | over((p >> 8) & 0xff) << 8 | over(p & 0xff);
            differing += frames.opaquePixels()[static_cast<size_t>(y) * frames.pixelWidth() + x] != expected;
        }
    EXPECT_EQ(differing, 0u);
}

// The desktop window puts only the changed pixels on the screen, and the
// screen then shows what a whole frame would.
TEST_F(FrameDamageTest, TheDesktopWindowShowsTheChangedFrame) {
    DamageScene scene = makeDamageScene(window);
    DesktopWindow::Options options;
    options.headless = true;
    options.scale = kScale;
    DesktopWindow desktop(window, options);
    ASSERT_TRUE(desktop.open());
    desktop.redraw();
    scene.title->setText("Preferences");
    scene.toggle->setOn(false);
    desktop.redraw();
    ImageRef shown = desktop.presentedFrame();
    ASSERT_TRUE(shown);
    // The whole frame over white, as the desktop shows it.
    ImageRef frame = window->snapshot(kScale);
    Image expected(frame->pixelWidth(), frame->pixelHeight(), kScale);
    for (int y = 0; y < frame->pixelHeight(); ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(frame->data() + static_cast<size_t>(y) * frame->stride());
        auto* out = reinterpret_cast<uint32_t*>(expected.mutableData() + static_cast<size_t>(y) * expected.stride());
        for (int x = 0; x < frame->pixelWidth(); ++x) {
            const uint32_t p = in[x], rest = 255 - (p >> 24);
            auto over = [rest](uint32_t c) { return std::min<uint32_t>(255, c + rest); };
            out[x] = 0xff000000u | over((p >> 16) & 0xff) << 16 | over((p >> 8) & 0xff) << 8 | over(p & 0xff);
        }
    }
    expectSamePixels(*shown, expected, "on the desktop");
}
