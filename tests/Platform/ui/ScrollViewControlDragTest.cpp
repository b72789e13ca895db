// A drag that starts on a control inside a scroll view: past the scroll
// view's slop along a direction it scrolls, the scroll view takes the touch
// over and the control's tracking is cancelled; taps and moves the scroll
// view cannot follow stay with the control.

#include "Button.h"
#include "ScrollView.h"
#include "TableView.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// What the button sent and what the scroll view reported, in order.
struct DragLog : ScrollViewDelegate {
    // One list takes both the scroll view's reports and the button's events, so a test can compare
    // the order across the two, such as the button's cancel coming before willBeginDragging.
    std::vector<std::string> events;
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool) override { events.push_back("didEndDragging"); }
};

// Each handler keeps a reference to the list, so the list has to outlive any event the control
// still sends.
void logControlEvents(Control& control, std::vector<std::string>& events) {
    const std::pair<ControlEvent, const char*> names[] = {
        {ControlEvent::TouchDown, "down"},
        {ControlEvent::TouchUpInside, "upInside"},
        {ControlEvent::TouchUpOutside, "upOutside"},
        {ControlEvent::TouchCancel, "cancel"},
    };
    for (const auto& [event, name] : names) {
        // The handler captures a string copy because a structured binding such as name cannot be
        // captured by a lambda before C++20.
        std::string n = name;
        control.addTarget(event, [&events, n](Control&) { events.push_back(n); });
    }
}

// Both locations are the same point, so the touch itself carries no movement; the distance of a
// drag shows only from one sent touch to the next. The time is the run loop's, read when the touch
// is made.
Touch dragTouchAt(Point p) {
    Touch t;
    t.locationInWindow = p;
    t.previousLocationInWindow = p;
    t.timestamp = RunLoop::main().clock().monotonicNow();
    return t;
}

// The content is as wide as the scroll view (375) and 2000 high against 400, so it can move only
// up and down, between offsets 0 and 1600. The button's centre starts at (160, 222) in the window.
class ScrollViewControlDragTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        scroll = add(std::make_shared<ScrollView>(Rect(0, 100, 375, 400)));
        scroll->setContentSize({375, 2000});
        log = std::make_shared<DragLog>();
        scroll->setDelegate(log);
        button = std::make_shared<Button>(Rect(100, 100, 120, 44));
        scroll->addSubview(button);
        logControlEvents(*button, log->events);
    }
    // The button's centre in the window.
    Point buttonCentre() const { return button->frameInWindow().center(); }

    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<DragLog> log;
    std::shared_ptr<Button> button;
};

TEST_F(ScrollViewControlDragTest, TheScrollViewTakesOverADragButNotATap) {
    struct Case {
        const char* name;
        Point move; // from the button's centre
        bool scrollEnabled;
        std::vector<std::string> events;
        double offsetY; // after the lift, before any deceleration
    };
    // The wobble ends about 7.8 points from its start, just short of the 8-point slop. The
    // diagonal moves the content by its vertical part alone, 100 - 8 = 92, since there is no room
    // sideways. The sideways drag does pass the slop vertically with its 10 points, yet stays with
    // the button, and ends at x = 10, left of the button's edge at 100: hence upOutside.
    const Case cases[] = {
        {"a tap", {0, 0}, true, {"down", "upInside"}, 0},
        {"a wobble within the slop", {5, -6}, true, {"down", "upInside"}, 0},
        {"an upward drag scrolls from the slop on", {0, -150}, true,
         {"down", "cancel", "willBeginDragging", "didEndDragging"}, 150 - ScrollView::kDragSlop},
        {"a mostly upward diagonal", {-60, -100}, true,
         {"down", "cancel", "willBeginDragging", "didEndDragging"}, 100 - ScrollView::kDragSlop},
        {"sideways: the list cannot follow", {-150, 10}, true, {"down", "upOutside"}, 0},
        {"scrolling off", {0, -150}, false, {"down", "upOutside"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->events.clear();
        // The offset goes back before buttonCentre() is read: the button moves with the content,
        // and the case before may have left it 142 points higher.
        scroll->setContentOffset({0, 0});
        scroll->setScrollEnabled(c.scrollEnabled);
        const Point from = buttonCentre();
        const Point to{from.x + c.move.x, from.y + c.move.y};
        window->sendTouchesBegan({dragTouchAt(from)});
        EXPECT_TRUE(button->isHighlighted());
        // Slow moves, one frame apart: no fling after the lift.
        for (int i = 1; i <= 10; ++i) {
            advance(0.1);
            const double t = i / 10.0;
            window->sendTouchesMoved({dragTouchAt({from.x + c.move.x * t, from.y + c.move.y * t})});
        }
        window->sendTouchesEnded({dragTouchAt(to)});
        EXPECT_EQ(log->events, c.events);
        EXPECT_DOUBLE_EQ(scroll->contentOffset().y, c.offsetY);
        EXPECT_FALSE(button->isHighlighted());
        EXPECT_FALSE(button->isTracking());
        EXPECT_FALSE(scroll->isDragging());
        // Lets whatever the lift started run out before the next case.
        advance(2);
    }
}

// 200 points in only 5 steps leave enough speed at the lift for the content to run on.
TEST_F(ScrollViewControlDragTest, AFlickFromAButtonDeceleratesAndTheNextTapIsTheButtonsAgain) {
    driver->drag(buttonCentre(), {buttonCentre().x, buttonCentre().y - 200}, 5);
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "cancel", "willBeginDragging", "didEndDragging"}));
    EXPECT_TRUE(scroll->isDecelerating());
    advance(5);
    EXPECT_FALSE(scroll->isDecelerating());
    // The finger alone accounts for 200 - 8 = 192 points, so anything beyond that came from the
    // deceleration.
    EXPECT_GT(scroll->contentOffset().y, 200 - ScrollView::kDragSlop);

    // With the content back at the top, the button must track a touch afresh: nothing of the
    // cancelled tracking may linger.
    log->events.clear();
    scroll->setContentOffset({0, 0});
    EXPECT_TRUE(driver->tap(button));
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "upInside"}));
}

// A single 60-point move is enough for the take-over. The system's cancel then ends the drag with
// the same didEndDragging as a lift, and the button, cancelled already, hears nothing more.
TEST_F(ScrollViewControlDragTest, ACancelAfterTheTakeOverEndsTheScrollViewsDrag) {
    const Point from = buttonCentre();
    window->sendTouchesBegan({dragTouchAt(from)});
    window->sendTouchesMoved({dragTouchAt({from.x, from.y - 60})});
    EXPECT_TRUE(scroll->isDragging());
    window->sendTouchesCancelled({dragTouchAt({from.x, from.y - 60})});
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isTracking());
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "cancel", "willBeginDragging", "didEndDragging"}));
}

// The strip has room only sideways (1000 against 375) and the list only up and down, so the
// direction of the drag decides which of them moves. The button loses the touch either way.
TEST_F(ScrollViewControlDragTest, ADragTheInnerScrollViewCannotFollowGoesToTheOuterOne) {
    // A horizontal strip of buttons inside the vertical list.
    auto strip = std::make_shared<ScrollView>(Rect(0, 300, 375, 60));
    strip->setContentSize({1000, 60});
    scroll->addSubview(strip);
    auto inner = std::make_shared<Button>(Rect(20, 8, 80, 44));
    strip->addSubview(inner);
    std::vector<std::string> innerEvents;
    logControlEvents(*inner, innerEvents);

    const Point from = inner->frameInWindow().center();
    driver->drag(from, {from.x - 120, from.y}, 12);
    EXPECT_EQ(innerEvents, (std::vector<std::string>{"down", "cancel"}));
    EXPECT_GT(strip->contentOffset().x, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    advance(3);

    // The strip returns to its start so that the point computed before the first drag lies on the
    // button again.
    innerEvents.clear();
    strip->setContentOffset({0, 0});
    driver->drag(from, {from.x, from.y - 120}, 12);
    EXPECT_EQ(innerEvents, (std::vector<std::string>{"down", "cancel"}));
    EXPECT_EQ(strip->contentOffset().x, 0);
    EXPECT_GT(scroll->contentOffset().y, 0);
}

// A table whose one row carries a button.
struct ButtonRows : TableViewDataSource, TableViewDelegate {
    std::shared_ptr<Button> button = std::make_shared<Button>(Rect(250, 8, 100, 28));
    int selections = 0;
    int numberOfRows(TableView&, int) override { return 30; }
    // Each call makes a new cell, but row 0 is given the same button every time, so handlers added
    // to it once stay valid when the row is made again.
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& path) override {
        auto cell = std::make_shared<TableViewCell>();
        if (path.row == 0) cell->contentView()->addSubview(button);
        return cell;
    }
    void didSelectRow(TableView&, const IndexPath&) override { ++selections; }
};

// The touch passes from the button to the table, and the row under it must not take the drag for a
// tap.
TEST_F(ScrollViewControlDragTest, ATableScrollsFromAButtonInARowWithoutSelectingIt) {
    auto table = add(std::make_shared<TableView>(Rect(0, 100, 375, 500)));
    auto rows = std::make_shared<ButtonRows>();
    table->setDataSource(rows);
    table->setDelegate(rows);
    std::vector<std::string> events;
    logControlEvents(*rows->button, events);
    // The button gets its place in the window only once layout has asked for row 0's cell, so its
    // frame cannot be read earlier.
    driver->layout();

    const Point from = rows->button->frameInWindow().center();
    driver->pan(from, {from.x, from.y - 200}, 1.0, 10);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"}));
    EXPECT_GT(table->contentOffset().y, 150);
    EXPECT_EQ(rows->selections, 0);
    advance(3);

    // Back at the top, a tap on the button is the button's, and a tap beside
    // it selects the row.
    table->setContentOffset({0, 0});
    driver->layout();
    events.clear();
    EXPECT_TRUE(driver->tap(rows->button));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upInside"}));
    EXPECT_EQ(rows->selections, 0);
    // x = 40 is far left of the button, which starts at 250 in its row, while from.y is still the
    // height of row 0 with the table at the top. The count of 1 belongs to this tap alone.
    driver->tapAt({40, from.y});
    EXPECT_EQ(rows->selections, 1);
}

} // namespace
