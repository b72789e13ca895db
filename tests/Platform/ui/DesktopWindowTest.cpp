#include "Button.h"
#include "DesktopWindow.h"
#include "PixelProbe.h"
#include "ScrollView.h"
#include "TextField.h"
#include "UiTest.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A headless desktop window at scale 2 over the fixture's window.
class DesktopWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        DesktopWindow::Options options;
        options.headless = true;
        options.scale = 2;
        desktop = std::make_unique<DesktopWindow>(window, options);
        ASSERT_TRUE(desktop->open());
    }
    void TearDown() override {
        desktop.reset();
        UiTest::TearDown();
    }

    // Pixel position of a point.
    void click(Point p) {
        desktop->injectMouseButton(true, p.x * 2, p.y * 2);
        desktop->injectMouseButton(false, p.x * 2, p.y * 2);
    }

    std::unique_ptr<DesktopWindow> desktop;
};

struct Recorded {
    std::string phase;
    Point at;
};

} // namespace

TEST_F(DesktopWindowTest, OpensHeadlessAtTheWindowSizeTimesTheScale) {
    EXPECT_TRUE(desktop->isHeadless());
    EXPECT_FALSE(desktop->videoDriver().empty());
    desktop->redraw();
    auto frame = desktop->presentedFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixelWidth(), static_cast<int>(window->bounds().width() * 2));
    EXPECT_EQ(frame->pixelHeight(), static_cast<int>(window->bounds().height() * 2));
    EXPECT_EQ(desktop->pointForPixel(300, 51), Point(150, 25.5));
}

TEST_F(DesktopWindowTest, AClickOnAButtonFiresItsActionOnceAndTheFrameShowsTheTree) {
    auto button = add(std::make_shared<Button>(Rect(40, 100, 120, 44)));
    button->setBackgroundColor(Color::fromRgb(0x2E7D32));
    auto other = add(std::make_shared<Button>(Rect(200, 100, 120, 44)));
    int taps = 0, otherTaps = 0;
    button->addTarget(ControlEvent::TouchUpInside, [&](Control&) { ++taps; });
    other->addTarget(ControlEvent::TouchUpInside, [&](Control&) { ++otherTaps; });

    click(Point(100, 122));
    EXPECT_EQ(taps, 0); // nothing happens before the queue is read
    EXPECT_EQ(desktop->processEvents(), 2);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(otherTaps, 0);

    desktop->redrawIfNeeded(true);
    PixelProbe probe(desktop->presentedFrame());
    EXPECT_TRUE(PixelProbe::near(probe.at(Point(50, 110)), Color::fromRgb(0x2E7D32)))
        << PixelProbe::describe(probe.at(Point(50, 110)));
    // No background on the window: the desktop shows it over white.
    EXPECT_TRUE(PixelProbe::near(probe.at(Point(20, 20)), Color::whiteColor()));
}

TEST_F(DesktopWindowTest, PressDragReleaseIsOneTouchSequenceInPoints) {
    auto pad = add(std::make_shared<View>(Rect(50, 50, 100, 100)));
    auto beside = add(std::make_shared<View>(Rect(150, 50, 100, 100)));
    std::vector<Recorded> got;
    auto record = [&](const char* phase) {
        return [&got, phase](const std::vector<Touch>& t) { got.push_back({phase, t.front().locationInWindow}); };
    };
    pad->onTouchesBegan = record("began");
    pad->onTouchesMoved = record("moved");
    pad->onTouchesEnded = record("ended");
    beside->onTouchesBegan = record("beside");

    desktop->injectMouseMotion(20, 20); // not pressed: no touch
    desktop->injectMouseButton(true, 120, 120);
    desktop->injectMouseMotion(200, 130);
    desktop->injectMouseMotion(360, 140); // over the other view: still ours
    desktop->injectMouseButton(false, 360, 140);
    desktop->injectMouseMotion(200, 200); // released: no touch
    desktop->processEvents();

    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].phase, "began");
    EXPECT_EQ(got[0].at, Point(60, 60));
    EXPECT_EQ(got[1].phase, "moved");
    EXPECT_EQ(got[1].at, Point(100, 65));
    EXPECT_EQ(got[2].phase, "moved");
    EXPECT_EQ(got[2].at, Point(180, 70));
    EXPECT_EQ(got[3].phase, "ended");
    EXPECT_EQ(got[3].at, Point(180, 70));
}

TEST_F(DesktopWindowTest, KeysAndTextGoToTheFirstResponder) {
    auto field = add(std::make_shared<TextField>(Rect(20, 100, 300, 40)));
    int returns = 0;
    field->delegate().shouldReturn = [&](TextField&) {
        ++returns;
        return true;
    };
    // Typing with no text input focused goes nowhere.
    desktop->injectTextInput("lost");
    desktop->processEvents();
    EXPECT_EQ(field->text(), "");

    click(Point(100, 120));
    desktop->processEvents();
    ASSERT_TRUE(field->isFirstResponder());
    desktop->injectTextInput("hé");
    desktop->injectTextInput("llo");
    desktop->injectKey(DesktopWindow::Key::Backspace);
    desktop->injectKey(DesktopWindow::Key::Return);
    desktop->processEvents();
    EXPECT_EQ(field->text(), "héll");
    EXPECT_EQ(returns, 1);
}

TEST_F(DesktopWindowTest, TheFrameTimerReadsEventsRedrawsAndQuits) {
    auto button = add(std::make_shared<Button>(Rect(40, 100, 120, 44)));
    int taps = 0;
    button->addTarget(ControlEvent::TouchUpInside, [&](Control&) { ++taps; });
    int quits = 0;
    desktop->onQuit = [&] { ++quits; };

    desktop->start();
    int framesAtStart = desktop->frameCount();
    EXPECT_GE(framesAtStart, 1);
    click(Point(100, 122));
    advance(0.05);
    EXPECT_EQ(taps, 1);
    EXPECT_GT(desktop->frameCount(), framesAtStart);

    // Idle: no more than the slow refresh.
    int framesIdle = desktop->frameCount();
    advance(0.3);
    EXPECT_EQ(desktop->frameCount(), framesIdle);

    desktop->injectQuit();
    advance(0.02);
    EXPECT_EQ(quits, 1);
    desktop->stop();
    click(Point(100, 122));
    advance(0.1);
    EXPECT_EQ(taps, 1);
}

TEST_F(DesktopWindowTest, TheWheelAndADragScrollTheListUnderThePointer) {
    auto list = add(std::make_shared<ScrollView>(Rect(0, 100, 375, 300)));
    list->setContentSize(Size{375, 1000});
    auto row = std::make_shared<View>(Rect(0, 0, 375, 44));
    list->addSubview(row);
    auto outside = add(std::make_shared<View>(Rect(0, 500, 375, 100)));

    // Over the row inside the list: two notches down.
    desktop->injectMouseMotion(100 * 2, 120 * 2);
    desktop->injectMouseWheel(0, -2);
    desktop->processEvents();
    EXPECT_GT(list->contentOffset().y, 0);
    double afterWheel = list->contentOffset().y;
    // Up past the top: it stops at the top.
    desktop->injectMouseWheel(0, 50);
    desktop->processEvents();
    EXPECT_EQ(list->contentOffset().y, 0);
    // Over another view, nothing scrolls.
    desktop->injectMouseMotion(100 * 2, 550 * 2);
    desktop->injectMouseWheel(0, -2);
    desktop->processEvents();
    EXPECT_EQ(list->contentOffset().y, 0);
    EXPECT_GT(afterWheel, 0);

    // Press, drag up 120 points, release: the content follows the pointer.
    desktop->injectMouseButton(true, 200, 700);
    for (int y = 680; y >= 460; y -= 20) desktop->injectMouseMotion(200, y);
    desktop->injectMouseButton(false, 200, 460);
    desktop->processEvents();
    EXPECT_GT(list->contentOffset().y, 60);
}
