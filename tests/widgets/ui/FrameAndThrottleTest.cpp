// The frame helpers' edges and makers, and the tap throttle on the manual
// clock.

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Label.h"
#include "TextField.h"
#include "UIControl+QV_Custom.h"
#include "UIView+Frame.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using platform::Color;
using platform::Rect;
using platform::View;

namespace {

// Checks the view frame helpers on plain views, then the tap throttle on buttons that sit in the
// test window. The helper tests compare frames, colours and returned texts directly. The throttle
// tests send taps through the driver, move the clock with advance and compare counters that the
// buttons' actions raise. An interval is set per control, while the action filter and the message
// hook are shared state, so the hooks are reset after each test.
class FrameAndThrottleTest : public WidgetViewsTest {
protected:
    // The overlay hook set in a test captures that test's local variables by reference, so it has
    // to be gone before another test could call it.
    void TearDown() override {
        AppDelegateHooks::shared().resetForTesting();
        WidgetViewsTest::TearDown();
    }

    // A button in the window counting what its actions hear.
    std::shared_ptr<platform::Button> countingButton(int& count) {
        // The counter is captured by reference and must outlive every tap. The frame is fixed, so
        // a second button in the same test needs a place of its own.
        auto button = add(std::make_shared<platform::Button>(Rect(20, 100, 120, 44)));
        button->addTarget(platform::ControlEvent::TouchUpInside, [&count](platform::Control&) { ++count; });
        return button;
    }
};

TEST_F(FrameAndThrottleTest, EdgesReadAndMoveTheFrame) {
    View view(Rect(10, 20, 30, 40));
    // The far edges are sums: right is 10 + 30 = 40 and bottom is 20 + 40 = 60.
    EXPECT_EQ(UIView_Frame::left(view), 10);
    EXPECT_EQ(UIView_Frame::top(view), 20);
    EXPECT_EQ(UIView_Frame::right(view), 40);
    EXPECT_EQ(UIView_Frame::bottom(view), 60);

    struct Case {
        const char* name;
        std::function<void(View&)> set;
        Rect expected;
    };
    // Each setter moves the view and keeps its size: right at 100 with width 30 puts x at 70, and
    // bottom at 100 with height 40 puts y at 60.
    const std::vector<Case> cases = {
        {"setLeft", [](View& v) { UIView_Frame::setLeft(v, 5); }, Rect(5, 20, 30, 40)},
        {"setTop", [](View& v) { UIView_Frame::setTop(v, 7); }, Rect(10, 7, 30, 40)},
        {"setRight", [](View& v) { UIView_Frame::setRight(v, 100); }, Rect(70, 20, 30, 40)},
        {"setBottom", [](View& v) { UIView_Frame::setBottom(v, 100); }, Rect(10, 60, 30, 40)},
    };
    for (const auto& c : cases) {
        // A new view for each case keeps one move from adding to the next.
        View moved(Rect(10, 20, 30, 40));
        c.set(moved);
        EXPECT_EQ(moved.frame(), c.expected) << c.name;
    }
}

TEST_F(FrameAndThrottleTest, LinesAreRoundedAndBorderedOnlyAboveRadiusZero) {
    const Color grey = Color::white(0.5), red = Color::redColor();
    // A border colour is passed here too, yet with radius 0 the border width stays 0.
    auto square = UIView_Frame::createLineColorRadioBorder(Rect(0, 0, 50, 20), grey, 0, red);
    EXPECT_EQ(square->backgroundColor(), grey);
    EXPECT_EQ(square->cornerRadius(), 0);
    EXPECT_EQ(square->borderWidth(), 0);

    View parent(Rect(0, 0, 100, 100));
    // This maker puts the line into the given parent, so the test picks it up from the parent's
    // subviews.
    UIView_Frame::createLineColorRadioBorderSup(Rect(0, 0, 50, 20), grey, 4, red, parent);
    ASSERT_EQ(parent.subviews().size(), 1u);
    const auto& rounded = parent.subviews().front();
    EXPECT_EQ(rounded->cornerRadius(), 4);
    EXPECT_TRUE(rounded->clipsToBounds());
    EXPECT_EQ(rounded->borderWidth(), 0.5);
    EXPECT_EQ(rounded->borderColor(), red);
}

TEST_F(FrameAndThrottleTest, CheckingFieldsStopsAtTheFirstEmptyOne) {
    std::vector<std::string> shown;
    // The hook only records the texts, which lets the test count messages as well as read them.
    AppDelegateHooks::shared().showMessageOverlay = [&](const std::string& text, double) { shown.push_back(text); };
    const Color black = Color::blackColor();
    auto name = UIView_Frame::createTF(Rect(), platform::Font::systemFont(14), black, "张三", "请输入姓名");
    auto phone = UIView_Frame::createTF(Rect(), platform::Font::systemFont(14), black, "", "请输入手机号");
    auto code = UIView_Frame::createTF(Rect(), platform::Font::systemFont(14), black, "", "请输入验证码");
    // The name is filled in and passed over. Phone and code are both empty, but only the phone's
    // placeholder is returned and shown, so the user gets one message at a time.
    EXPECT_EQ(UIView_Frame::checkTextField({name, phone, code}), "请输入手机号");
    EXPECT_EQ(shown, std::vector<std::string>{"请输入手机号"});

    phone->setText("13800138000");
    code->setText("1234");
    // With every field filled the result is empty, and the one recorded message is still that of
    // the first check.
    EXPECT_FALSE(UIView_Frame::checkTextField({name, phone, code}));
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(FrameAndThrottleTest, ButtonMakerSetsOnlyWhatItIsGiven) {
    int taps = 0;
    // Font, colour, title and image are all left out. The title then reads as an empty string, and
    // the action must still be connected.
    auto plain = add(UIView_Frame::createBtn(Rect(0, 200, 100, 40), std::nullopt, std::nullopt, std::nullopt,
                                             std::nullopt, [&](platform::Control&) { ++taps; }));
    EXPECT_EQ(plain->currentTitle(), "");
    EXPECT_FALSE(plain->currentImage());
    EXPECT_TRUE(driver->tap(plain));
    EXPECT_EQ(taps, 1);

    // A null action is accepted. The button is never put in the window, as only its properties are
    // read.
    auto titled = UIView_Frame::createBtn(Rect(0, 0, 100, 40), platform::Font::systemFont(15), Color::redColor(),
                                          "发送", "enter", nullptr);
    EXPECT_EQ(titled->currentTitle(), "发送");
    EXPECT_EQ(titled->titleColor(), Color::redColor());
    EXPECT_EQ(titled->titleLabel()->font(), platform::Font::systemFont(15));
    EXPECT_TRUE(titled->currentImage());
}

// ---- the tap throttle ------------------------------------------------------------------------

TEST_F(FrameAndThrottleTest, EveryTapRestartsTheWait) {
    int count = 0;
    auto button = countingButton(count);
    UIControl_QV_Custom::setCustom_acceptEventInterval(*button, 1);
    EXPECT_EQ(UIControl_QV_Custom::custom_acceptEventInterval(*button), 1);

    struct Tap {
        double at;
        bool passes;
    };
    // The wait counts from the last tap, even a blocked one. The tap at 0.5 is blocked and
    // restarts the wait, so 1.2 comes only 0.7 later and is blocked too, though it is 1.2 after
    // the tap that passed. 2.3 is 1.1 after the last tap and passes.
    const std::vector<Tap> taps = {{0, true}, {0.5, false}, {1.2, false}, {2.3, true}};
    double now = 0;
    for (const auto& tap : taps) {
        // The cases hold absolute times while advance takes a step, hence the difference.
        advance(tap.at - now);
        now = tap.at;
        const int before = count;
        // The tap itself succeeds even when throttled: the action is held back, not the touch.
        ASSERT_TRUE(driver->tap(button));
        EXPECT_EQ(count - before, tap.passes ? 1 : 0) << "tap at " << tap.at;
        // The stored time moves on blocked taps as well, which is what restarts the wait.
        EXPECT_DOUBLE_EQ(UIControl_QV_Custom::custom_acceptEventTime(*button), platform::wallNow());
    }
}

TEST_F(FrameAndThrottleTest, TapsFurtherApartThanTheIntervalAllPass) {
    int count = 0;
    auto button = countingButton(count);
    // The gap of 0.3 is just over the interval of 0.25, and the first tap has no earlier one to
    // wait for.
    UIControl_QV_Custom::setCustom_acceptEventInterval(*button, 0.25);
    driver->tap(button);
    advance(0.3);
    driver->tap(button);
    EXPECT_EQ(count, 2);
}

TEST_F(FrameAndThrottleTest, ATapRunsAllItsActionsButASecondTapIsStillThrottled) {
    int first = 0, second = 0;
    auto button = countingButton(first);
    // Both actions belong to the same event. A gate that timed every action by itself would let
    // the first through and block this one.
    button->addTarget(platform::ControlEvent::TouchUpInside, [&](platform::Control&) { ++second; });
    UIControl_QV_Custom::setCustom_acceptEventInterval(*button, 1);

    driver->tap(button);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // No time has passed, so the gate cannot tell a second tap from a second action of the first
    // tap by the clock alone.
    driver->tap(button); // at the same instant
    advance(0.5);
    driver->tap(button);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(FrameAndThrottleTest, ControlsWithoutAnIntervalAndEarlierFiltersKeepWorking) {
    std::vector<std::string> seen;
    // The filter is set before any interval, so the throttle finds it in place and has to keep
    // calling it. Returning true lets the action run.
    platform::Control::setActionFilter([&](platform::Control&, const platform::ControlTargetAction&,
                                           const platform::ControlActionEvent&) {
        seen.push_back("filter");
        return true;
    });
    int plainCount = 0, throttledCount = 0;
    auto plain = countingButton(plainCount);
    auto throttled = add(std::make_shared<platform::Button>(Rect(20, 300, 120, 44)));
    throttled->addTarget(platform::ControlEvent::TouchUpInside, [&](platform::Control&) { ++throttledCount; });
    UIControl_QV_Custom::setCustom_acceptEventInterval(*throttled, 1);
    UIControl_QV_Custom::setCustom_acceptEventInterval(*throttled, 1); // the gate goes in once

    // The clock stands still, so the throttled button passes only its first tap while the plain
    // one passes all three. The filter therefore hears 3 + 1 = 4 actions.
    for (int i = 0; i < 3; ++i) {
        driver->tap(plain);
        driver->tap(throttled);
    }
    EXPECT_EQ(plainCount, 3);
    EXPECT_EQ(throttledCount, 1);
    // The earlier filter heard every action the throttle let through.
    EXPECT_EQ(seen.size(), 4u);
}

} // namespace
