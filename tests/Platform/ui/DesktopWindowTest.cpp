/*
 * Feeds mouse, wheel, key, text and composition events into a headless desktop window and checks
 * what reaches the views and which frames are drawn. Injected events wait in a queue: a test
 * either calls processEvents() itself or starts the window and lets the run loop read them. Mouse
 * positions are given in pixels at scale 2, while views and touches work in points, so the helpers
 * double each coordinate. Time moves only through advance(), which lets the tests count frames
 * exactly or within narrow bounds. Text ranges are a start and a length in UTF-16 units.
 */
#include "Button.h"
#include "DesktopWindow.h"
#include "Pasteboard.h"
#include "PixelProbe.h"
#include "PresentationListItem.h"
#include "ScrollView.h"
#include "SearchBar.h"
#include "TextField.h"
#include "TextView.h"
#include "UiTest.h"
#include "ViewAnimation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace platform;

namespace {

// A headless desktop window at scale 2 over the fixture's window.
class DesktopWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        DesktopWindow::Options options;
        options.headless = true;
        // Set explicitly rather than fitted to a display, because click() and pixelOf() multiply
        // by a fixed 2.
        options.scale = 2;
        desktop = std::make_unique<DesktopWindow>(window, options);
        ASSERT_TRUE(desktop->open());
    }
    void TearDown() override {
        // The desktop window was built over the fixture's window, so it goes first, while that
        // window is still set up.
        desktop.reset();
        UiTest::TearDown();
    }

    // Pixel position of a point.
    void click(Point p) {
        // Both halves are only queued. Nothing reaches a view until the queue is read, so a test
        // can check the state before and after.
        desktop->injectMouseButton(true, p.x * 2, p.y * 2);
        desktop->injectMouseButton(false, p.x * 2, p.y * 2);
    }

    // Presses keys and lets the window read them.
    void press(std::initializer_list<std::pair<DesktopWindow::Key, unsigned>> keys) {
        // The whole list is queued before a single read, so keys in one call are handled back to
        // back with no time passing between them.
        for (const auto& [key, modifiers] : keys) desktop->injectKey(key, modifiers);
        desktop->processEvents();
    }
    // A text field and, below it, a text view, with their texts.
    struct Inputs {
        std::shared_ptr<TextField> field;
        std::shared_ptr<TextView> view;
    };
    Inputs addInputs(const std::string& fieldText, const std::string& viewText) {
        Inputs in{add(std::make_shared<TextField>(Rect(20, 100, 300, 40))),
                  add(std::make_shared<TextView>(Rect(20, 200, 300, 160)))};
        in.field->setText(fieldText);
        in.view->setText(viewText);
        return in;
    }
    // The pixel position of a point of a view.
    static Point pixelOf(const View& view, Point p) {
        // A null target converts to window coordinates, which are the points that the desktop
        // scales up to pixels.
        Point at = view.convertPointTo(p, nullptr);
        return {at.x * 2, at.y * 2};
    }

    std::unique_ptr<DesktopWindow> desktop;
};

using Key = DesktopWindow::Key;
constexpr unsigned kShift = DesktopWindow::kShift;
constexpr unsigned kControl = DesktopWindow::kControl;
constexpr unsigned kNone = DesktopWindow::kNoModifiers;

// A field that offers neither paste nor select nor select all, as a
// payment password entry does.
class NoPasteField : public TextField {
public:
    using TextField::TextField;
    // Other actions keep the text field's own answer, so Cut and Copy still come and go with the
    // selection.
    bool canPerformAction(EditAction action) const override {
        if (action == EditAction::Paste || action == EditAction::Select || action == EditAction::SelectAll)
            return false;
        return TextField::canPerformAction(action);
    }
};

// One delivered touch: which handler got it and where, in window points.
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
    // Odd pixels give half points: 51 / 2 is 25.5, not rounded to a whole point.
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
    // The result counts the events read, here the press and the release.
    EXPECT_EQ(desktop->processEvents(), 2);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(otherTaps, 0);

    // This window has not been started, so no loop draws for it and the test has to ask for the
    // frame before looking at it.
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
        // The phase is captured by copy because the parameter is gone by the time a touch arrives;
        // the list outlives the handlers' use and is captured by reference.
        return [&got, phase](const std::vector<Touch>& t) { got.push_back({phase, t.front().locationInWindow}); };
    };
    pad->onTouchesBegan = record("began");
    pad->onTouchesMoved = record("moved");
    pad->onTouchesEnded = record("ended");
    beside->onTouchesBegan = record("beside");

    desktop->injectMouseMotion(20, 20); // not pressed: no touch
    // Pixel 120 is point 60, inside the pad, which covers 50 to 150. This press decides which view
    // gets the rest of the sequence.
    desktop->injectMouseButton(true, 120, 120);
    desktop->injectMouseMotion(200, 130);
    // Point 180 lies in the neighbour, which covers 150 to 250, yet the touch stays with the view
    // it began in.
    desktop->injectMouseMotion(360, 140); // over the other view: still ours
    desktop->injectMouseButton(false, 360, 140);
    desktop->injectMouseMotion(200, 200); // released: no touch
    desktop->processEvents();

    // Exactly four entries also rule out a touch from the motions before the press and after the
    // release, and any began call in the neighbour.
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

    // The click gives the field the focus; without it the next text would be dropped like the
    // first.
    click(Point(100, 120));
    desktop->processEvents();
    ASSERT_TRUE(field->isFirstResponder());
    // The text comes in two pieces that must join up, and é takes two bytes in UTF-8. Backspace
    // then removes one character from héllo, leaving héll.
    desktop->injectTextInput("hé");
    desktop->injectTextInput("llo");
    desktop->injectKey(DesktopWindow::Key::Backspace);
    desktop->injectKey(DesktopWindow::Key::Return);
    desktop->processEvents();
    EXPECT_EQ(field->text(), "héll");
    EXPECT_EQ(returns, 1);
}

TEST_F(DesktopWindowTest, AStartedWindowReadsEventsRedrawsAndQuits) {
    auto button = add(std::make_shared<Button>(Rect(40, 100, 120, 44)));
    int taps = 0;
    button->addTarget(ControlEvent::TouchUpInside, [&](Control&) { ++taps; });
    int quits = 0;
    desktop->onQuit = [&] { ++quits; };

    // From here the run loop reads the queue and draws, so the test only injects events and
    // advances the clock.
    desktop->start();
    int framesAtStart = desktop->frameCount();
    EXPECT_GE(framesAtStart, 1);
    click(Point(100, 122));
    advance(0.05);
    EXPECT_EQ(taps, 1);
    EXPECT_GT(desktop->frameCount(), framesAtStart);

    // Idle: nothing more.
    int framesIdle = desktop->frameCount();
    advance(2 * ScrollView::kWheelDuration);
    EXPECT_EQ(desktop->frameCount(), framesIdle);

    // Quitting is reported through the callback and nothing more: the window is still there and is
    // stopped separately below.
    desktop->injectQuit();
    advance(0.02);
    EXPECT_EQ(quits, 1);
    desktop->stop();
    // After stop() the loop no longer reads the queue, so this click must leave the count at 1.
    click(Point(100, 122));
    advance(0.1);
    EXPECT_EQ(taps, 1);
}

TEST_F(DesktopWindowTest, AnIdleWindowDrawsNoFrameAndArmsNoRepeatingTimer) {
    add(std::make_shared<Button>(Rect(40, 100, 120, 44)));
    desktop->start();
    const int frames = desktop->frameCount();
    // An idle window must not poll: it wakes for events and changes, not on a repeating timer.
    EXPECT_EQ(loop().repeatingTimerCount(), 0u);
    // A timer whose work shows nowhere draws nothing either.
    int ticks = 0;
    // The token keeps the timer alive, and resetting it below cancels the timer, which brings the
    // count back to zero.
    TimerToken quiet = loop().scheduleTimer(1, true, [&] { ++ticks; });
    for (int i = 0; i < 60; ++i) {
        // Sixty steps of 0.5 make 30 seconds, hence 30 ticks of the one-second timer. The extra
        // loop turn gives a wrongly requested frame the chance to be drawn and counted.
        advance(0.5);
        loop().runOnce(0);
    }
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(desktop->frameCount(), frames);
    quiet.reset();
    EXPECT_EQ(loop().repeatingTimerCount(), 0u);
}

TEST_F(DesktopWindowTest, AChangeIsDrawnOnTheNextTurnAndChangesWithinARefreshInOneFrame) {
    auto box = add(std::make_shared<View>(Rect(40, 100, 120, 44)));
    desktop->start();
    // Lets the first frame grow older than a refresh. Otherwise the change below would have to
    // wait instead of being drawn on the next turn.
    advance(1);
    const int frames = desktop->frameCount();
    box->setBackgroundColor(Color::fromRgb(0x2E7D32));
    EXPECT_EQ(desktop->frameCount(), frames); // not while the change is made
    loop().runOnce(0);
    EXPECT_EQ(desktop->frameCount(), frames + 1);
    EXPECT_TRUE(PixelProbe::near(PixelProbe(desktop->presentedFrame()).at(Point(60, 120)), Color::fromRgb(0x2E7D32)));

    // Two changes right after that frame: one frame, once it is a refresh
    // old.
    const double refresh = DesktopWindow::Options{}.frameInterval;
    box->setBackgroundColor(Color::fromRgb(0xC62828));
    advance(refresh / 4);
    box->setFrame(Rect(60, 100, 120, 44));
    // At three quarters of a refresh both changes are pending and no frame has come. The last
    // quarter completes the interval, and one frame then shows the new colour and the new position
    // together.
    advance(refresh / 2);
    EXPECT_EQ(desktop->frameCount(), frames + 1);
    advance(refresh / 4);
    EXPECT_EQ(desktop->frameCount(), frames + 2);
    advance(5);
    EXPECT_EQ(desktop->frameCount(), frames + 2);
    EXPECT_TRUE(PixelProbe::near(PixelProbe(desktop->presentedFrame()).at(Point(70, 120)), Color::fromRgb(0xC62828)));
}

TEST_F(DesktopWindowTest, AnAnimationDrawsAFrameEachRefreshWhileItRunsAndNoneAfter) {
    auto box = add(std::make_shared<View>(Rect(40, 100, 120, 44)));
    box->setBackgroundColor(Color::fromRgb(0x2E7D32));
    desktop->start();
    advance(1);
    const int frames = desktop->frameCount();
    ViewAnimation::run(0.5, 0, AnimationOptions{}, std::nullopt, [&] { box->setAlpha(0.2); }, nullptr);
    // Runs 0.1 seconds past the end of the animation, so that the frame with the final state is
    // counted too.
    advance(0.6);
    // Thirty refreshes in half a second, and the last state once it is over.
    const int drawn = desktop->frameCount() - frames;
    // Two frames either way allow for where the animation's start and end fall between refreshes.
    EXPECT_GE(drawn, 28);
    EXPECT_LE(drawn, 32);
    const int after = desktop->frameCount();
    advance(3);
    EXPECT_EQ(desktop->frameCount(), after);
}

TEST_F(DesktopWindowTest, AClickIsShownInTheFirstFrameAfterItAsAKeyIs) {
    auto button = add(std::make_shared<Button>(Rect(40, 100, 120, 44)));
    auto mark = add(std::make_shared<View>(Rect(200, 300, 40, 40)));
    // The action changes a different view, so the mark has its new colour only if the frame was
    // drawn after the action ran, not merely after the press.
    button->addTarget(ControlEvent::TouchUpInside, [&](Control&) { mark->setBackgroundColor(Color::fromRgb(0x2E7D32)); });
    auto field = add(std::make_shared<TextField>(Rect(20, 400, 300, 40)));
    field->delegate().didChange = [&](TextField&) { mark->setBackgroundColor(Color::fromRgb(0xC62828)); };
    desktop->start();
    advance(1);

    // The press and its release come together: one frame shows the effect.
    const int frames = desktop->frameCount();
    click(Point(100, 122));
    // One turn has to both read the events and draw. Drawing first would leave the effect to a
    // later frame.
    loop().runOnce(0);
    EXPECT_EQ(desktop->frameCount(), frames + 1);
    EXPECT_TRUE(PixelProbe::near(PixelProbe(desktop->presentedFrame()).at(Point(220, 320)), Color::fromRgb(0x2E7D32)));

    advance(1);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Taking the focus may itself need drawing, so that is allowed to settle before the frames are
    // counted.
    advance(1);
    const int beforeKey = desktop->frameCount();
    desktop->injectTextInput("a");
    loop().runOnce(0);
    EXPECT_EQ(desktop->frameCount(), beforeKey + 1);
    EXPECT_TRUE(PixelProbe::near(PixelProbe(desktop->presentedFrame()).at(Point(220, 320)), Color::fromRgb(0xC62828)));
}

// A notch glides over the frames that follow: twenty notches a second are
// drawn at the window's rate, not one frame a notch, and end where the
// notches add up to.
TEST_F(DesktopWindowTest, WheelNotchesAreDrawnOverTheFramesThatFollow) {
    auto list = add(std::make_shared<ScrollView>(Rect(0, 100, 375, 300)));
    list->setContentSize(Size{375, 3000});
    desktop->start();
    // A wheel event carries no position, so the pointer is first moved to point (100, 200), inside
    // the list.
    desktop->injectMouseMotion(100 * 2, 200 * 2);
    advance(1);

    int frames = desktop->frameCount();
    desktop->injectMouseWheel(0, -1);
    advance(1);
    EXPECT_GE(desktop->frameCount() - frames, 4);
    // A negative notch scrolls towards the end of the content, and one notch is worth 40 points.
    EXPECT_EQ(list->contentOffset().y, 40);

    frames = desktop->frameCount();
    for (int notch = 0; notch < 20; ++notch) {
        desktop->injectMouseWheel(0, -1);
        advance(0.05);
    }
    // Twenty notches take one second, so more than 40 frames means over two frames a notch.
    EXPECT_GT(desktop->frameCount() - frames, 40);
    advance(1);
    // The total is 840 points, well below the limit of 2700 (3000 of content less 300 visible), so
    // nothing is cut off. A notch that arrives during a glide must add to it, not replace what is
    // left.
    EXPECT_EQ(list->contentOffset().y, 40 + 20 * 40);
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
    // Twice the length of a glide, so the offset has come to rest before it is read.
    advance(2 * ScrollView::kWheelDuration);
    EXPECT_GT(list->contentOffset().y, 0);
    double afterWheel = list->contentOffset().y;
    // Up past the top: it stops at the top.
    desktop->injectMouseWheel(0, 50);
    desktop->processEvents();
    advance(2 * ScrollView::kWheelDuration);
    EXPECT_EQ(list->contentOffset().y, 0);
    // Over another view, nothing scrolls.
    desktop->injectMouseMotion(100 * 2, 550 * 2);
    desktop->injectMouseWheel(0, -2);
    desktop->processEvents();
    advance(2 * ScrollView::kWheelDuration);
    EXPECT_EQ(list->contentOffset().y, 0);
    EXPECT_GT(afterWheel, 0);

    // Over a scroll view inside the list that does not scroll itself: the
    // list takes the wheel.
    auto inner = std::make_shared<ScrollView>(Rect(0, 50, 375, 200));
    // Its content is taller than its 200 points, so it could scroll if it were enabled. That makes
    // the disabled flag the only reason for the wheel to pass on to the list.
    inner->setContentSize(Size{375, 600});
    inner->setScrollEnabled(false);
    list->addSubview(inner);
    // Point 200 is inside the inner view, which begins at 150 in the window: the list's 100 plus
    // its own 50.
    desktop->injectMouseMotion(100 * 2, 200 * 2);
    desktop->injectMouseWheel(0, -2);
    desktop->processEvents();
    advance(2 * ScrollView::kWheelDuration);
    EXPECT_EQ(inner->contentOffset().y, 0);
    EXPECT_GT(list->contentOffset().y, 0);
    // Back to the top, with the inner view gone, so the drag below starts from zero and acts on
    // the list alone.
    list->setContentOffset({0, 0});
    inner->removeFromSuperview();

    // Press, drag up 120 points, release: the content follows the pointer.
    desktop->injectMouseButton(true, 200, 700);
    // Twelve moves of 20 pixels, or 10 points each, take the pointer from point 350 to 230. Small
    // steps make it a drag, not a jump.
    for (int y = 680; y >= 460; y -= 20) desktop->injectMouseMotion(200, y);
    desktop->injectMouseButton(false, 200, 460);
    desktop->processEvents();
    EXPECT_GT(list->contentOffset().y, 60);
}

TEST_F(DesktopWindowTest, ArrowsHomeAndEndMoveTheCursorAndShiftSelects) {
    // Each line of the text view starts with "ab", so the column is the same
    // on all three.
    const Inputs inputs = addInputs("你好😀ab", "abc\nabcdef\nab");
    // Offsets count UTF-16 units. In the field the emoji fills 2 to 4 and the end is 6. In the
    // view the lines start at 0, 4 and 11 and the end is 13, so offset 6 is column 2 of the middle
    // line.
    const auto& field = inputs.field;
    const auto& view = inputs.view;
    struct Case {
        const char* name;
        TextInput* input;
        TextRange start;
        std::vector<std::pair<Key, unsigned>> keys;
        TextRange expected;
    };
    // Shift keeps one end fixed and moves the other. From 2, Shift+Left gives {1, 1}, the first
    // Shift+Right closes it at 2, and the second steps over the emoji to give {2, 2}. Without
    // Shift, a selection collapses to the end on the arrow's side and moves no further: {5, 1} and
    // Left give {5, 0}.
    const Case cases[] = {
        {"left steps over the emoji whole", field.get(), {6, 0},
         {{Key::Left, kNone}, {Key::Left, kNone}, {Key::Left, kNone}}, {2, 0}},
        {"home", field.get(), {3, 0}, {{Key::Home, kNone}}, {0, 0}},
        {"end", field.get(), {2, 0}, {{Key::End, kNone}}, {6, 0}},
        {"shift-left twice", field.get(), {6, 0}, {{Key::Left, kShift}, {Key::Left, kShift}}, {4, 2}},
        {"shift-left over the emoji, then back", field.get(), {6, 0},
         {{Key::Left, kShift}, {Key::Left, kShift}, {Key::Left, kShift}, {Key::Right, kShift}}, {4, 2}},
        {"shift-right from the start of a selection moves its start", field.get(), {2, 0},
         {{Key::Left, kShift}, {Key::Right, kShift}, {Key::Right, kShift}}, {2, 2}},
        {"shift-home", field.get(), {4, 0}, {{Key::Home, kShift}}, {0, 4}},
        {"left ends a selection at its start", field.get(), {6, 0}, {{Key::Left, kShift}, {Key::Left, kNone}}, {5, 0}},
        {"right ends it at its end", field.get(), {6, 0}, {{Key::Home, kShift}, {Key::Right, kNone}}, {6, 0}},
        {"up and down in one line go to its ends", field.get(), {3, 0}, {{Key::Up, kNone}}, {0, 0}},
        {"down", field.get(), {3, 0}, {{Key::Down, kNone}}, {6, 0}},
        {"up keeps the column", view.get(), {6, 0}, {{Key::Up, kNone}}, {2, 0}},
        {"down keeps the column", view.get(), {6, 0}, {{Key::Down, kNone}}, {13, 0}},
        {"up from the first line", view.get(), {2, 0}, {{Key::Up, kNone}}, {0, 0}},
        {"home and end keep to the line", view.get(), {6, 0}, {{Key::End, kNone}}, {10, 0}},
        {"home", view.get(), {6, 0}, {{Key::Home, kNone}}, {4, 0}},
        {"shift-down", view.get(), {6, 0}, {{Key::Down, kShift}}, {6, 7}},
        {"ctrl-end", view.get(), {6, 0}, {{Key::End, kControl}}, {13, 0}},
        {"ctrl-shift-home", view.get(), {6, 0}, {{Key::Home, kControl | kShift}}, {0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case holds only the text input side, so a cross cast finds the view that can take
        // the focus. Keys go to the first responder, and the cases switch between two inputs.
        ASSERT_TRUE(dynamic_cast<View*>(c.input)->becomeFirstResponder());
        // Setting the range starts each case afresh, so no fixed end of a selection is carried
        // over from the case before.
        c.input->setSelectedRange(c.start);
        for (const auto& [key, modifiers] : c.keys) desktop->injectKey(key, modifiers);
        desktop->processEvents();
        EXPECT_EQ(c.input->selectedRange(), c.expected);
    }
    // Delete takes the character after the cursor, an emoji whole.
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setSelectedRange({2, 0});
    press({{Key::Delete, kNone}});
    EXPECT_EQ(field->text(), "你好ab");
    EXPECT_EQ(field->selectedRange(), (TextRange{2, 0}));
}

TEST_F(DesktopWindowTest, CopyCutAndPasteGoThroughTheDesktopClipboard) {
    auto field = add(std::make_shared<TextField>(Rect(20, 100, 300, 40)));
    std::vector<std::pair<TextRange, std::string>> asked;
    bool allow = true;
    field->delegate().shouldChangeCharactersInRange = [&](TextField&, TextRange range, const std::string& with) {
        asked.emplace_back(range, with);
        // Answers from a variable so that the last part can refuse a paste without installing
        // another delegate.
        return allow;
    };
    field->setText("hello 世界");
    click(Point(100, 120));
    desktop->processEvents();
    ASSERT_TRUE(field->isFirstResponder());

    press({{Key::A, kControl}, {Key::C, kControl}});
    // Six units for the word and its space plus two for the Chinese characters make 8.
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 8}));
    EXPECT_EQ(desktop->clipboardText(), "hello 世界");

    field->setSelectedRange({6, 2});
    press({{Key::X, kControl}});
    EXPECT_EQ(field->text(), "hello ");
    EXPECT_EQ(desktop->clipboardText(), "世界");

    // Another program's copy is what Ctrl+V pastes, in one change.
    desktop->setClipboardText("外部😀");
    asked.clear();
    press({{Key::V, kControl}});
    EXPECT_EQ(field->text(), "hello 外部😀");
    // The delegate is asked once, with the whole string, at the cursor left by the cut. Inserting
    // character by character would ask several times and could leave half a paste when one is
    // refused.
    EXPECT_EQ(asked, (std::vector<std::pair<TextRange, std::string>>{{{6, 0}, "外部😀"}}));
    // The cursor ends after the pasted text: 6 plus two characters plus two units for the emoji is
    // 10.
    EXPECT_EQ(field->selectedRange(), (TextRange{10, 0}));
    EXPECT_EQ(Pasteboard::general().string(), "外部😀");

    // A delegate that refuses it keeps the text whole.
    allow = false;
    asked.clear();
    press({{Key::V, kControl}});
    // One question shows that the key did arrive and that the refusal, not a lost event, kept the
    // text unchanged.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(field->text(), "hello 外部😀");
}

TEST_F(DesktopWindowTest, AFieldThatRefusesPasteNeitherOffersNorTakesIt) {
    auto field = add(std::make_shared<NoPasteField>(Rect(20, 100, 300, 40)));
    field->setText("123456");
    desktop->setClipboardText("999");
    // Nothing on a cursor is left to offer: no menu.
    ASSERT_NE(driver->longPress(field), nullptr);
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(driver->alerts().empty());
    // A selection makes Cut and Copy possible, so the menu now has something to show, still
    // without Paste.
    field->setSelectedRange({0, 6});
    ASSERT_TRUE(field->showEditMenu());
    EXPECT_EQ(driver->topAlert()->buttonTitles(), (std::vector<std::string>{"Cut", "Copy"}));
    driver->topAlert()->dismiss();

    field->setSelectedRange({6, 0});
    press({{Key::V, kControl}, {Key::A, kControl}});
    EXPECT_EQ(field->text(), "123456");
    // A select-all that got through would read {0, 6}. The shortcuts ask the same question as the
    // menu, so both keys do nothing.
    EXPECT_EQ(field->selectedRange(), (TextRange{6, 0}));
    // Calling the action directly is refused as well, so leaving it out of the menu is not the
    // only barrier.
    EXPECT_FALSE(field->performEditAction(EditAction::Paste));
}

TEST_F(DesktopWindowTest, TabMovesToTheNextTextInput) {
    auto first = add(std::make_shared<TextField>(Rect(20, 100, 300, 40)));
    auto hidden = add(std::make_shared<TextField>(Rect(20, 150, 300, 40)));
    hidden->setHidden(true);
    auto view = add(std::make_shared<TextView>(Rect(20, 200, 300, 100)));
    auto bar = add(std::make_shared<SearchBar>(Rect(0, 320, 375, 0)));
    // The stop for Tab is the text field inside the bar, not the bar itself.
    auto search = bar->searchField();
    struct Step {
        unsigned modifiers;
        View* focused;
    };
    // With nothing focused, the first Tab goes to the first field. Later ones skip the hidden
    // field and wrap from the last input to the first, and Shift+Tab walks the same ring
    // backwards, wrapping from the first to the last.
    const Step steps[] = {{kNone, first.get()}, {kNone, view.get()}, {kNone, search.get()},
                          {kNone, first.get()}, {kShift, search.get()}, {kShift, view.get()}};
    for (const Step& step : steps) {
        press({{Key::Tab, step.modifiers}});
        EXPECT_EQ(window->firstResponder(), step.focused);
    }
}

TEST_F(DesktopWindowTest, APressDraggedAcrossTheTextSelectsIt) {
    const Inputs added = addInputs("abcdef", "abcdef");
    const auto& field = added.field;
    const auto& view = added.view;
    // One object seen from two sides: the view for focus and coordinates, the text input for the
    // selection. The caret lookup is a function because it is called on the concrete type.
    struct Input {
        View* view;
        TextInput* input;
        std::function<Rect(size_t)> caretAt;
    };
    const Input inputs[] = {{field.get(), field.get(), [&](size_t at) { return field->caretRectForOffset(at); }},
                            {view.get(), view.get(), [&](size_t at) { return view->caretRectForOffset(at); }}};
    for (const Input& in : inputs) {
        SCOPED_TRACE(in.view->className());
        ASSERT_TRUE(in.view->becomeFirstResponder());
        // Just right of the cursor places.
        auto offsetPixel = [&](size_t offset) {
            // One point to the right of the caret keeps the position off the boundary while still
            // nearest to the wanted offset.
            Rect caret = in.caretAt(offset);
            return pixelOf(*in.view, {caret.x() + 1, caret.midY()});
        };
        Point from = offsetPixel(1), to = offsetPixel(4);
        desktop->injectMouseButton(true, from.x, from.y);
        for (int i = 1; i <= 4; ++i)
            desktop->injectMouseMotion(from.x + (to.x - from.x) * i / 4, from.y);
        desktop->injectMouseButton(false, to.x, to.y);
        desktop->processEvents();
        // A drag from offset 1 to offset 4 selects three characters starting at 1.
        EXPECT_EQ(in.input->selectedRange(), (TextRange{1, 3}));
    }
    // The wheel scrolls a text view that the drag no longer does.
    std::string lines;
    for (int i = 0; i < 20; ++i) lines += "line\n";
    view->setText(lines);
    // Puts the view at its top, so an offset above zero can only come from the wheel.
    view->setContentOffset({0, 0});
    Point over = pixelOf(*view, {100, 50});
    desktop->injectMouseMotion(over.x, over.y);
    desktop->injectMouseWheel(0, -2);
    desktop->processEvents();
    EXPECT_GT(view->contentOffset().y, 0);
}

TEST_F(DesktopWindowTest, ACompositionShowsUnderlinedAndItsCommitGoesInAtTheCursor) {
    auto field = add(std::make_shared<TextField>(Rect(20, 100, 300, 40)));
    // On white, the dark pixels counted below can come only from the letters and the line under
    // them.
    window->setBackgroundColor(Color::whiteColor());
    std::vector<std::pair<TextRange, std::string>> asked;
    field->delegate().shouldChangeCharactersInRange = [&](TextField&, TextRange range, const std::string& with) {
        asked.emplace_back(range, with);
        return true;
    };
    field->setText("😀你好");
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setSelectedRange({3, 0}); // after 你

    // The composition is shown, underlined, where the cursor is; the text
    // has not changed.
    desktop->injectTextEditing("ni", 2);
    desktop->processEvents();
    EXPECT_EQ(field->text(), "😀你好");
    EXPECT_EQ(field->markedText(), "ni");
    EXPECT_TRUE(asked.empty());
    // Offset 3 is where the composition starts, while the caret is drawn after it. The distance
    // between them is the width of the composed letters, used below as the area to count in.
    const Rect start = field->caretRectForOffset(3);
    const Rect end = field->caretRect();
    ASSERT_GT(end.x(), start.x() + 5);
    Rect composition = field->convertRectTo(Rect(start.x(), start.y(), end.x() - start.x(), start.height()), nullptr);
    auto dark = [](Color c) { return c.alpha > 0.5 && c.red < 0.5 && c.green < 0.5 && c.blue < 0.5; };
    // Counted while the composition is still showing; the next step replaces it with plain text in
    // the same place.
    const int composed = PixelProbe(window->snapshot(2)).count(composition, dark);
    // The same letters typed: no line under them.
    desktop->injectTextEditing("", 0);
    // The empty composition before this ends the marked text, so these letters are ordinary
    // typing, drawn in the same place but without the line.
    desktop->injectTextInput("ni");
    desktop->processEvents();
    EXPECT_EQ(field->text(), "😀你ni好");
    const int typed = PixelProbe(window->snapshot(2)).count(composition, dark);
    // The letters cancel out and leave the line. At scale 2, a line one pixel thick adds twice the
    // width in pixels, and 80 percent of that is required: for a width of 15 points, more than 24.
    EXPECT_GT(composed - typed, composition.width() * 2 * 0.8) << composed << " against " << typed;

    // A composition, then its commit: in at the cursor's UTF-16 offset.
    press({{Key::Backspace, kNone}, {Key::Backspace, kNone}});
    // The two deletions have restored the text and put the cursor back at 3. Their questions to
    // the delegate are dropped, so that only the commit is recorded.
    asked.clear();
    desktop->injectTextEditing("zhong", 5);
    // Replaces the composition before it rather than adding to it. Neither goes into the text or
    // asks the delegate.
    desktop->injectTextEditing("zhong'guo", 9);
    desktop->processEvents();
    press({{Key::Left, kNone}, {Key::Backspace, kNone}}); // the input method's keys now
    // The selection keeps the place where the composition began. Had Left or Backspace reached the
    // field, the cursor would have moved or 你 would be gone.
    EXPECT_EQ(field->selectedRange(), (TextRange{3, 0}));
    desktop->injectTextInput("中国");
    desktop->processEvents();
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(field->text(), "😀你中国好");
    EXPECT_EQ(asked, (std::vector<std::pair<TextRange, std::string>>{{{3, 0}, "中国"}}));
    // The commit adds two units at 3, so the cursor lands on 5, before the last character.
    EXPECT_EQ(field->selectedRange(), (TextRange{5, 0}));
}

TEST_F(DesktopWindowTest, EscapeAndAltLeftAskToGoBackExceptWhileAnInputMethodComposes) {
    auto field = add(std::make_shared<TextField>(Rect(20, 100, 300, 40)));
    int backs = 0;
    desktop->onBack = [&backs] { ++backs; };
    // Without an input, and with a field in editing.
    press({{Key::Escape, kNone}, {Key::Left, DesktopWindow::kAlt}, {Key::Left, kNone}});
    // Escape and Alt+Left count once each, and a plain Left does not ask to go back.
    EXPECT_EQ(backs, 2);
    field->setText("abc");
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setSelectedRange({3, 0});
    press({{Key::Escape, kNone}, {Key::Left, DesktopWindow::kAlt}});
    EXPECT_EQ(backs, 4);
    // Alt+Left must not also act as an arrow key: the cursor stays at 3 instead of moving to 2.
    EXPECT_EQ(field->selectedRange(), (TextRange{3, 0}));
    EXPECT_EQ(field->text(), "abc");
    // The keys are the input method's while it composes.
    desktop->injectTextEditing("ni", 2);
    desktop->processEvents();
    press({{Key::Escape, kNone}, {Key::Left, DesktopWindow::kAlt}});
    // Still 4: while there is marked text, neither key asks to go back, so cancelling a
    // composition does not leave the screen.
    EXPECT_EQ(backs, 4);
}
