/*
 * Drives a Window directly, with no event loop or display, to pin down its default frame, how a
 * touch sequence is routed, who holds the focus and where the keyboard lies. Touches go in as
 * window coordinates, and callbacks on the views write a log that the test compares in order.
 * Focus is read back from the window, while a counter on the responder shows how often it was
 * asked to let go. Default frames and keyboard places come from the shared Screen profile, which
 * has to be set before the window is made.
 */
#include "Screen.h"
#include "View.h"
#include "Window.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class WindowScreen : public ::testing::Test {
protected:
    // The profile is shared by the whole process, so it is reset before a test, against whatever
    // ran earlier, and again afterwards, so that a test's profile does not reach tests outside
    // this fixture.
    void SetUp() override { Screen::resetForTesting(); }
    void TearDown() override { Screen::resetForTesting(); }
};

// A text-input stand-in: can take focus, counts resignations, may refuse
// to let go, may bring its own input view.
class Responder : public View {
public:
    explicit Responder(Rect frame = Rect(0, 0, 10, 10)) : View(frame) {}
    bool canBecomeFirstResponder() const override { return true; }
    bool resignFirstResponder() override {
        // Counted before the refusal check, so a refused attempt raises the count too; the focus
        // test relies on that.
        ++resigned;
        if (refuseToResign) return false;
        // The base class does the real work of clearing the window's first responder; without this
        // call the focus would stay here.
        return View::resignFirstResponder();
    }
    // Null unless a test sets it, and null is the case in which the system keyboard's height
    // applies.
    std::shared_ptr<View> inputView() const override { return input; }
    int resigned = 0;
    bool refuseToResign = false;
    std::shared_ptr<View> input;
};

// Both locations are the same point, so the touch carries no movement of its own; a move is made
// by sending another touch elsewhere.
Touch windowTouchAt(Point p) {
    Touch t;
    t.locationInWindow = p;
    t.previousLocationInWindow = p;
    return t;
}

} // namespace

TEST_F(WindowScreen, WindowFrameDefaultsToTheScreen) {
    Screen::setProfile(ScreenProfile::phone47());
    auto window = std::make_shared<Window>();
    EXPECT_EQ(window->frame(), Rect(0, 0, 375, 667));
    EXPECT_EQ(window->className(), "Window");
    // An explicit frame wins over the profile, which is still the 375 by 667 one here.
    EXPECT_EQ(std::make_shared<Window>(Rect(0, 0, 320, 480))->frame(), Rect(0, 0, 320, 480));
}

TEST(WindowTouches, TheViewUnderTheFirstTouchGetsTheWholeSequence) {
    auto window = std::make_shared<Window>(Rect(0, 0, 300, 300));
    auto panel = std::make_shared<View>(Rect(100, 100, 100, 100));
    auto button = std::make_shared<View>(Rect(10, 10, 30, 30));
    auto plain = std::make_shared<View>(Rect(50, 50, 30, 30)); // no callbacks
    window->addSubview(panel);
    panel->addSubview(button);
    panel->addSubview(plain);

    std::vector<std::string> got;
    // Makes a callback that logs "who.phase@x,y", with the first touch converted to the given
    // view's own coordinates. It holds the log and the view by reference, so both must outlive the
    // last touch sent.
    auto record = [&](const char* who, const char* phase, View& in) {
        return [&got, who, phase, &in](const std::vector<Touch>& touches) {
            Point p = touches.front().locationIn(in);
            got.push_back(std::string(who) + "." + phase + "@" + std::to_string(int(p.x)) + "," +
                          std::to_string(int(p.y)));
        };
    };
    button->onTouchesBegan = record("button", "began", *button);
    button->onTouchesMoved = record("button", "moved", *button);
    button->onTouchesEnded = record("button", "ended", *button);
    button->onTouchesCancelled = record("button", "cancelled", *button);
    panel->onTouchesBegan = record("panel", "began", *panel);
    panel->onTouchesEnded = record("panel", "ended", *panel);

    // The sequence stays with the button even when the finger leaves it.
    window->sendTouchesBegan({windowTouchAt({115, 115})});
    EXPECT_EQ(window->touchedView(), button);
    window->sendTouchesMoved({windowTouchAt({250, 20})});
    window->sendTouchesEnded({windowTouchAt({250, 20})});
    window->sendTouchesMoved({windowTouchAt({115, 115})}); // after the end: nobody
    // The button's corner lies at 100 + 10 = 110 in the window, so 115,115 is logged as 5,5 and
    // 250,20 as 140,-90. Negative values are right for a finger that has left the view.
    EXPECT_EQ(got, (std::vector<std::string>{"button.began@5,5", "button.moved@140,-90", "button.ended@140,-90"}));

    // A view without callbacks passes touches up the chain; a missing
    // callback (Moved on the panel) goes further up, to the window, which
    // ignores it.
    got.clear();
    window->sendTouchesBegan({windowTouchAt({155, 155})});
    // The touched view is the one that was hit, not the one whose callback runs: plain covers 150
    // to 180 in the window, yet the panel logs the touch.
    EXPECT_EQ(window->touchedView(), plain);
    window->sendTouchesMoved({windowTouchAt({156, 156})});
    window->sendTouchesEnded({windowTouchAt({157, 157})});
    EXPECT_EQ(got, (std::vector<std::string>{"panel.began@55,55", "panel.ended@57,57"}));

    // Cancelling ends the sequence too.
    got.clear();
    window->sendTouchesBegan({windowTouchAt({115, 115})});
    window->sendTouchesCancelled({windowTouchAt({115, 115})});
    // The cancel has already ended the sequence, so this Ended must add nothing to the log.
    window->sendTouchesEnded({windowTouchAt({115, 115})});
    EXPECT_EQ(got, (std::vector<std::string>{"button.began@5,5", "button.cancelled@5,5"}));

    // Outside every view but the window: the window takes it, silently.
    got.clear();
    window->sendTouchesBegan({windowTouchAt({5, 5})});
    EXPECT_EQ(window->touchedView(), window);
    window->sendTouchesEnded({windowTouchAt({5, 5})});
    // Outside the window: nothing.
    window->sendTouchesBegan({windowTouchAt({500, 5})});
    EXPECT_EQ(window->touchedView(), nullptr);
    window->sendTouchesEnded({windowTouchAt({500, 5})});
    EXPECT_TRUE(got.empty());
}

TEST(WindowFirstResponder, MovesBetweenRespondersAndLeavesWithTheView) {
    auto window = std::make_shared<Window>(Rect(0, 0, 300, 300));
    auto form = std::make_shared<View>(Rect(0, 0, 300, 300));
    auto first = std::make_shared<Responder>();
    auto second = std::make_shared<Responder>();
    auto plain = std::make_shared<View>();
    auto outside = std::make_shared<Responder>();
    window->addSubview(form);
    form->addSubview(first);
    form->addSubview(second);
    form->addSubview(plain);

    EXPECT_FALSE(plain->becomeFirstResponder()) << "a plain view cannot take focus";
    EXPECT_FALSE(outside->becomeFirstResponder()) << "a view in no window cannot take focus";
    EXPECT_EQ(window->firstResponder(), nullptr);

    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_EQ(window->firstResponder(), first.get());
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_TRUE(first->becomeFirstResponder()); // again: no change
    // Asking again while holding the focus must not go through a resignation and a fresh start.
    EXPECT_EQ(first->resigned, 0);

    ASSERT_TRUE(second->becomeFirstResponder());
    // Taking the focus makes the present holder resign first, which is also what lets a holder
    // block the change below.
    EXPECT_EQ(first->resigned, 1);
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), second.get());

    // A responder that will not let go keeps the focus.
    second->refuseToResign = true;
    EXPECT_FALSE(first->becomeFirstResponder());
    EXPECT_EQ(window->firstResponder(), second.get());
    second->refuseToResign = false;

    // Moving inside the window keeps the focus.
    window->addSubview(second);
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_EQ(second->resigned, 1); // the refused attempt only

    // Leaving the window (here with an ancestor) resigns and clears it.
    form->addSubview(second);
    form->removeFromSuperview();
    // One refused attempt and one on leaving make 2; the moves between form and window added
    // nothing.
    EXPECT_EQ(second->resigned, 2);
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_FALSE(second->isFirstResponder());

    // Even a responder that refuses is let go when it leaves.
    window->addSubview(first);
    // Its former parent, form, is detached by now, so being added to the window itself is what
    // makes focus possible again.
    ASSERT_TRUE(first->becomeFirstResponder());
    first->refuseToResign = true;
    first->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), nullptr);
    first->refuseToResign = false;

    window->addSubview(first);
    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_TRUE(first->resignFirstResponder());
    EXPECT_EQ(window->firstResponder(), nullptr);
}

TEST_F(WindowScreen, KeyboardSitsAtTheBottomOfTheWindow) {
    auto profile = [](double height, double keyboard, double bottomInset) {
        ScreenProfile p;
        p.name = "test";
        p.size = {375, height};
        p.keyboardHeight = keyboard;
        p.safeAreaInsets.bottom = bottomInset;
        return p;
    };
    // Only 100 wide, so that a result 375 wide shows the width was taken from the window and not
    // from this view.
    auto input = std::make_shared<View>(Rect(0, 0, 100, 260));
    // The bottom inset is added to a system keyboard only: 291 + 34 = 325, with its top at 812 -
    // 325 = 487. A custom view keeps its 260 and starts at 552, inset or not. With a keyboard
    // height of 0 the inset is dropped as well, leaving an empty rectangle on the window's bottom
    // edge.
    struct Case {
        const char* what;
        ScreenProfile profile;
        bool customInput;
        Rect expected;
    } cases[] = {
        {"system keyboard above the home indicator", profile(812, 291, 34), false, Rect(0, 812 - 325, 375, 325)},
        {"system keyboard without a safe area", profile(667, 216, 0), false, Rect(0, 667 - 216, 375, 216)},
        {"custom input view: its own height, the window's width", profile(812, 291, 34), true,
         Rect(0, 812 - 260, 375, 260)},
        {"hardware keyboard: nothing on screen", profile(812, 0, 34), false, Rect(0, 812, 375, 0)},
        {"hardware keyboard, custom input view: its own height", profile(812, 0, 34), true,
         Rect(0, 812 - 260, 375, 260)},
    };
    for (const Case& k : cases) {
        // Must come before the window is made, since a Window without a frame takes its size from
        // the current profile.
        Screen::setProfile(k.profile);
        auto window = std::make_shared<Window>();
        auto field = std::make_shared<Responder>();
        if (k.customInput) field->input = input;
        window->addSubview(field);
        EXPECT_EQ(window->keyboardFrameFor(*field), k.expected) << k.what;
    }
}
