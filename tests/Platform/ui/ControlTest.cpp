/*
 * Sends touches and direct actions to a control and checks which events reach its targets, in what
 * order and with what state flags. The fixture registers a logging target for five events before a
 * test adds its own, so the logging target runs first when they share an event. Touches go through
 * the window, so hit testing takes part as well. The last test puts a filter in front of the
 * actions and checks that it can drop one target without holding back the others.
 */
#include "Control.h"
#include "RunLoop.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Both locations are the same point, so the touch reports no distance moved, even when it is sent
// as a move.
Touch touchAt(Point p) {
    Touch t;
    t.locationInWindow = p;
    t.previousLocationInWindow = p;
    return t;
}

// Records every event a control sends, by name, in order.
void attachLog(Control& control, std::vector<std::string>& log) {
    const std::pair<ControlEvent, const char*> names[] = {
        {ControlEvent::TouchDown, "down"},       {ControlEvent::TouchUpInside, "upInside"},
        {ControlEvent::TouchUpOutside, "upOutside"}, {ControlEvent::TouchCancel, "cancel"},
        {ControlEvent::ValueChanged, "value"},
    };
    for (const auto& [event, name] : names) {
        std::string n = name;
        // The log is held by reference and must live as long as the control can send events; the
        // name is copied, since `n` ends with each pass.
        control.addTarget(event, [&log, n](Control&) { log.push_back(n); });
    }
}

class ControlTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        control = add(std::make_shared<Control>(Rect(100, 200, 80, 40)));
        attachLog(*control, log);
    }
    std::shared_ptr<Control> control;
    std::vector<std::string> log;
};

struct TouchCase {
    const char* name;
    std::vector<Point> moves; // window points after the touch lands at the centre
    bool cancel;
    std::vector<std::string> events;
    // Whether the last point before the lift or cancel still counts as on the control.
    bool highlightedBeforeLift;
};

TEST_F(ControlTest, TouchSequencesSendTheMatchingEvents) {
    // The control covers 100 to 180 across and 200 to 240 down. The point (185, 220) is 5 outside
    // and still counts as inside, while (140, 400) is 160 below and does not.
    const Point centre{140, 220};
    const TouchCase cases[] = {
        {"lift where it landed", {}, false, {"down", "upInside"}, true},
        {"lift just outside, within the slop", {{185, 220}}, false, {"down", "upInside"}, true},
        {"lift far away", {{140, 400}}, false, {"down", "upOutside"}, false},
        {"leave and come back", {{140, 400}, {150, 225}}, false, {"down", "upInside"}, true},
        {"taken away by the system", {{150, 225}}, true, {"down", "cancel"}, true},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same control serves all cases, so the log is emptied here, and the checks at the end
        // of each pass make sure no tracking or highlight carries over.
        log.clear();
        window->sendTouchesBegan({touchAt(centre)});
        EXPECT_TRUE(control->isHighlighted());
        EXPECT_TRUE(control->isTracking());
        Point last = centre;
        for (Point p : c.moves) {
            window->sendTouchesMoved({touchAt(p)});
            last = p;
        }
        EXPECT_EQ(control->isHighlighted(), c.highlightedBeforeLift);
        if (c.cancel) window->sendTouchesCancelled({touchAt(last)});
        else window->sendTouchesEnded({touchAt(last)});
        EXPECT_EQ(log, c.events);
        EXPECT_FALSE(control->isHighlighted());
        EXPECT_FALSE(control->isTracking());
    }
}

TEST_F(ControlTest, StateCombinesTheFlags) {
    EXPECT_EQ(control->state(), ControlState::Normal);
    control->setSelected(true);
    control->setHighlighted(true);
    EXPECT_EQ(control->state(), ControlState::Selected | ControlState::Highlighted);
    EXPECT_TRUE(hasState(control->state(), ControlState::Selected));
    EXPECT_FALSE(hasState(control->state(), ControlState::Disabled));
    control->setEnabled(false);
    // Disabling drops the highlight of a touch in progress.
    EXPECT_EQ(control->state(), ControlState::Selected | ControlState::Disabled);
}

TEST_F(ControlTest, DisabledControlSwallowsTouchesWithoutReacting) {
    // A view behind the control and one inside it (a title, an icon).
    auto behind = std::make_shared<View>(Rect(0, 0, 375, 812));
    // Placed at the back and larger than the control, so a touch that fell through the disabled
    // control would land here and be counted.
    window->insertSubview(behind, 0);
    int behindTouches = 0;
    behind->onTouchesEnded = [&](const std::vector<Touch>&) { ++behindTouches; };
    // In window points this covers 110 to 130 across and 210 to 230 down, so (120, 220) is on it
    // and (140, 220) is not.
    auto inner = std::make_shared<View>(Rect(10, 10, 20, 20));
    control->addSubview(inner);

    control->setEnabled(false);
    for (Point p : {Point{140, 220}, Point{120, 220} /* on the inner view */}) {
        // While disabled, the control itself is the hit even over its inner view, so neither that
        // view nor the one behind gets the touch.
        EXPECT_EQ(window->hitTest(p).get(), control.get());
        window->sendTouchesBegan({touchAt(p)});
        EXPECT_FALSE(control->isHighlighted());
        window->sendTouchesEnded({touchAt(p)});
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(behindTouches, 0);

    control->setEnabled(true);
    // Once enabled, the inner view can be hit again, so the touch that follows uses a point beside
    // it.
    EXPECT_EQ(window->hitTest({120, 220}).get(), inner.get());
    window->sendTouchesBegan({touchAt({140, 220})});
    window->sendTouchesEnded({touchAt({140, 220})});
    EXPECT_EQ(log, (std::vector<std::string>{"down", "upInside"}));
}

TEST_F(ControlTest, TargetsRunInOrderAndCanBeRemoved) {
    std::vector<int> order;
    int first = control->addTarget(ControlEvent::ValueChanged, [&](Control&) { order.push_back(1); });
    // One target may listen to several events, joined as flags. It runs for either one.
    control->addTarget(ControlEvent::ValueChanged | ControlEvent::TouchDown, [&](Control&) { order.push_back(2); });
    // A target that removes itself while actions are sent.
    int self = 0;
    // `self` is captured by reference because the id is known only once `addTarget` returns; the
    // action reads it later, when it runs.
    self = control->addTarget(ControlEvent::ValueChanged, [&](Control& c) {
        order.push_back(3);
        c.removeTarget(self);
    });

    control->sendActions(ControlEvent::ValueChanged);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    order.clear();
    control->removeTarget(first);
    control->sendActions(ControlEvent::ValueChanged);
    // Target 1 was removed by its id and target 3 removed itself during the first round, so only 2
    // is left.
    EXPECT_EQ(order, (std::vector<int>{2}));

    // Removing one event keeps a target listening to its others.
    order.clear();
    control->removeTargets(ControlEvent::ValueChanged);
    control->sendActions(ControlEvent::ValueChanged);
    control->sendActions(ControlEvent::TouchDown);
    // The single 2 comes from the touch down; the value change before it found no target.
    EXPECT_EQ(order, (std::vector<int>{2}));
    EXPECT_TRUE(hasAnyEvent(control->allControlEvents(), ControlEvent::TouchDown));
    EXPECT_FALSE(hasAnyEvent(control->allControlEvents(), ControlEvent::ValueChanged));
}

// Installs an action filter for one test and puts the previous one back.
class ScopedActionFilter {
public:
    // `setActionFilter` hands back the filter it replaces, which is kept for the destructor to
    // reinstall.
    explicit ScopedActionFilter(ControlActionFilter filter) : previous_(Control::setActionFilter(std::move(filter))) {}
    ~ScopedActionFilter() { Control::setActionFilter(std::move(previous_)); }

private:
    ControlActionFilter previous_;
};

TEST_F(ControlTest, EveryActionPassesTheFilterWhichMayDropIt) {
    std::vector<std::string> ran;
    const int first = control->addTarget(ControlEvent::TouchUpInside, [&](Control&) { ran.push_back("first"); });
    const int second = control->addTarget(ControlEvent::TouchUpInside | ControlEvent::TouchDown,
                                          [&](Control&) { ran.push_back("second"); });
    struct Seen {
        int target;
        ControlEvent targetEvents;
        // Kept only to compare addresses after the tap. The event belongs to the sender, so it is
        // not read through this pointer later.
        const ControlActionEvent* event;
    };
    std::vector<Seen> upInside;
    bool dropSecond = true;
    {
        ScopedActionFilter scope([&](Control& c, const ControlTargetAction& action, const ControlActionEvent& event) {
            EXPECT_EQ(&c, control.get());
            if (event.events == ControlEvent::TouchUpInside) {
                upInside.push_back({action.targetId, action.events, &event});
                EXPECT_EQ(event.touches.size(), 1u);
                // Exact equality needs a clock that stands still between the sending of the event
                // and this read.
                EXPECT_EQ(event.timestamp, RunLoop::main().clock().monotonicNow());
            }
            // Returning false drops this one action; the filter is still asked about the next.
            return !(dropSecond && action.targetId == second);
        });
        ASSERT_TRUE(driver->tap(control));
        // Dropped on touch down and on touch up; the others ran.
        EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
        EXPECT_EQ(log, (std::vector<std::string>{"down", "upInside"}));
        // The three actions of the lift, each asked with the one event.
        ASSERT_EQ(upInside.size(), 3u);
        // Entry 0 is the fixture's logging target, which was added in `SetUp` before these two.
        EXPECT_EQ(upInside[1].target, first);
        EXPECT_EQ(upInside[2].target, second);
        EXPECT_EQ(upInside[2].targetEvents, ControlEvent::TouchUpInside | ControlEvent::TouchDown);
        // One event object is shared by all the actions of a single send.
        EXPECT_EQ(upInside[0].event, upInside[1].event);
        EXPECT_EQ(upInside[1].event, upInside[2].event);

        dropSecond = false;
        ran.clear();
        driver->tap(control);
        // The first "second" comes from the touch down, the other two entries from the lift, in
        // the order the targets were added.
        EXPECT_EQ(ran, (std::vector<std::string>{"second", "first", "second"}));
    }
    // Without a filter every action runs.
    ran.clear();
    // The scope has ended, so the test's filter is gone, and `second` runs although no touch is
    // involved.
    control->sendActions(ControlEvent::TouchUpInside);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

} // namespace
