// The letter index bar: row heights for few and many keys, with and
// without the search icon; the indices a touch reports; the default
// group's "#"; equal keys keeping the items; touches beside the letters;
// the bubble following the finger and fading out when it lifts, on
// rendered pixels.

#include "HeldFingerTestSupport.h"
#include "ImageView.h"
#include "Label.h"
#include "LetterEnlargeView.h"
#include "LetterIndexNavigationItem.h"
#include "LetterIndexNavigationView.h"
#include "PixelProbe.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// Records what the bar tells it, in order: "began", "end" and the indices.
class LetterIndexListener : public LetterIndexNavigationViewDelegate {
public:
    // The index goes in as decimal text, so selections and touch events share one list and one
    // comparison also checks their order. The leading :: in the parameter type is needed because
    // this method's name hides the class of the same name in here.
    void LetterIndexNavigationView(::LetterIndexNavigationView&, int64_t index) override {
        events.push_back(std::to_string(index));
    }
    void tableViewIndexTouchesBegan(::LetterIndexNavigationView&) override { events.push_back("began"); }
    void tableViewIndexTouchesEnd(::LetterIndexNavigationView&) override { events.push_back("end"); }
    std::vector<std::string> events;
};

// Only the required selection.
class SelectionOnlyListener : public LetterIndexNavigationViewDelegate {
public:
    // The two touch callbacks are left to the base class, so this listener hears selections and
    // nothing else.
    void LetterIndexNavigationView(::LetterIndexNavigationView&, int64_t index) override { indices.push_back(index); }
    std::vector<int64_t> indices;
};

// Keys run A to Z, then go on with a "2" behind the letter: index 26 gives "A2". They stay
// distinct up to 52 keys; index 52 would give "A2" again.
std::vector<std::string> letterKeys(size_t count) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < count; ++i) keys.push_back(std::string(1, static_cast<char>('A' + i % 26)) + (i >= 26 ? "2" : ""));
    return keys;
}

class LetterIndexBarTest : public WidgetViewsTest {
protected:
    static constexpr double kBarX = 355;
    static constexpr double kBarY = 144;
    static constexpr double kBarHeight = 300;

    // Sets the bar up completely before it is added, then runs a layout, so item frames can be
    // read and touched as soon as this returns. Every bar reports to the fixture's one listener,
    // and a test that builds several must clear the events between them.
    std::shared_ptr<LetterIndexNavigationView> makeBar(std::vector<std::string> keys, bool searchIcon = false) {
        auto bar = LetterIndexNavigationView::initWithFrame(Rect(kBarX, kBarY, 20, kBarHeight));
        bar->delegate = listener;
        bar->setIsNeedSearchIcon(searchIcon);
        bar->setKeys(std::move(keys));
        add(bar);
        driver->layout();
        return bar;
    }
    // The centre of an item, in the window.
    static Point centreOf(const platform::View& view) {
        // HeldFinger and the driver take window points, so the item's own frame, which is relative
        // to the content view, would not do.
        const Rect r = view.frameInWindow();
        return Point{r.midX(), r.midY()};
    }
    static std::vector<bool> highlights(const LetterIndexNavigationView& bar) {
        std::vector<bool> on;
        for (const auto& item : bar.items()) on.push_back(item->isHighlighted());
        return on;
    }
    // The expected highlights for one lit item. An index equal to count or beyond lights none,
    // which is how the tests write "nothing highlighted": onlyHighlighted(10, 10).
    static std::vector<bool> onlyHighlighted(size_t count, size_t index) {
        std::vector<bool> on(count, false);
        if (index < count) on[index] = true;
        return on;
    }

    std::shared_ptr<LetterIndexListener> listener = std::make_shared<LetterIndexListener>();
};

// ---- layout --------------------------------------------------------------------------------------

TEST_F(LetterIndexBarTest, RowsAreAtMostFifteenPointsAndCentredInTheBar) {
    // The expected row is the smaller of 15 and the bar's height shared among the rows. Ten keys
    // would get 30 each and stay at 15; 27 keys get 300 / 27, about 11.1, and with the icon 300 /
    // 28, about 10.7.
    struct Case {
        const char* name;
        size_t keys;
        bool searchIcon;
        double row;
    };
    const std::vector<Case> cases = {
        {"ten keys", 10, false, 15},
        {"twenty-seven keys", 27, false, kBarHeight / 27},
        {"ten keys and the search icon", 10, true, 15},
        {"twenty-seven keys and the search icon", 27, true, kBarHeight / 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = makeBar(letterKeys(c.keys), c.searchIcon);
        EXPECT_EQ(bar->backgroundColor(), Color::clearColor());
        // The search icon takes a full row of its own above the letters.
        const double rows = static_cast<double>(c.keys) + (c.searchIcon ? 1 : 0);
        const double used = c.row * rows;
        const Rect content = bar->contentView()->frame();
        // Ten keys use 150 of 300 points and start at 75; with the icon they use 165 and start at
        // 67.5. Twenty-seven keys fill the bar and start at 0. The tolerance absorbs the
        // division's rounding.
        EXPECT_NEAR(content.y(), (kBarHeight - used) / 2, 1e-9);
        EXPECT_NEAR(content.height(), used, 1e-9);
        EXPECT_EQ(content.width(), 20);
        ASSERT_EQ(bar->items().size(), c.keys);
        double y = c.searchIcon ? c.row : 0;
        for (const auto& item : bar->items()) {
            EXPECT_EQ(item->superview(), bar->contentView());
            EXPECT_NEAR(item->frame().y(), y, 1e-9);
            EXPECT_NEAR(item->frame().height(), c.row, 1e-9);
            // A 15 point item centred in the 20 point bar: (20 - 15) / 2.
            EXPECT_EQ(item->frame().x(), 2.5);
            EXPECT_EQ(item->frame().width(), 15);
            // Half the row's height rounds the ends fully, so the highlight keeps its pill shape
            // when rows get low.
            EXPECT_DOUBLE_EQ(item->cornerRadius(), c.row / 2);
            EXPECT_EQ(item->textCut(), platform::TextCut::None) << "a letter's tail reaches past a low row, uncut";
            y += c.row;
        }
        EXPECT_EQ(static_cast<bool>(bar->searchIconView()->superview()), c.searchIcon);
        if (c.searchIcon) {
            EXPECT_EQ(bar->searchIconView()->frame(), Rect(0, 0, 20, c.row));
            auto image = std::dynamic_pointer_cast<platform::ImageView>(
                bar->searchIconView()->viewWithTag(LetterIndexNavigationView::kSearchIconImageTag));
            ASSERT_TRUE(image);
            EXPECT_EQ(image->frame(), Rect(5, 0, 10, 10));
            EXPECT_TRUE(image->image());
            EXPECT_EQ(image->contentMode(), platform::ImageContentMode::AspectFit);
        }
        // The bubble waits hidden in the content view.
        EXPECT_EQ(bar->enlargeView()->superview(), bar->contentView());
        EXPECT_TRUE(bar->enlargeView()->isHidden());
        // From -60 with a width of 50 the bubble ends at -10, ten points left of the content view
        // and so outside the bar's own bounds.
        EXPECT_EQ(bar->enlargeView()->frame(), Rect(-60, 0, 50, 40));
        bar->removeFromSuperview();
    }
}

TEST_F(LetterIndexBarTest, TheDefaultGroupShowsAsAHashInTheBarAndTheBubble) {
    auto bar = makeBar({"默认", "A", "B"});
    EXPECT_EQ(bar->items()[0]->text(), "#");
    EXPECT_EQ(bar->items()[1]->text(), "A");
    // The finger goes down in the constructor and stays down until lift or cancel, so the bubble
    // can be examined in between.
    HeldFinger finger(*window, centreOf(*bar->items()[0]));
    EXPECT_EQ(bar->enlargeView()->letter(), "#");
    EXPECT_EQ(bar->enlargeView()->letterLabel()->text(), "#");
    EXPECT_EQ(bar->enlargeView()->letterLabel()->frame(), Rect(0, 0, 40, 40));
    EXPECT_EQ(bar->enlargeView()->letterLabel()->textColor(), Color::whiteColor());
    finger.lift();
}

// ---- touches ---------------------------------------------------------------------------------------

TEST_F(LetterIndexBarTest, ATouchReportsTheLetterAndTheSearchIconAsZero) {
    struct Case {
        const char* name;
        bool searchIcon;
        int target; // -1 the search icon, else the item
        std::vector<std::string> events;
        bool bubbleShown;
    };
    const std::vector<Case> cases = {
        {"first letter", false, 0, {"began", "0", "end"}, true},
        {"fourth letter", false, 3, {"began", "3", "end"}, true},
        {"first letter after the icon", true, 0, {"began", "1", "end"}, true},
        {"fourth letter after the icon", true, 3, {"began", "4", "end"}, true},
        {"the search icon", true, -1, {"began", "0", "end"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The listener is shared by all cases, so events of the case before would otherwise show
        // up in this one.
        listener->events.clear();
        auto bar = makeBar(letterKeys(10), c.searchIcon);
        const platform::View& target = c.target < 0 ? *bar->searchIconView() : *bar->items()[static_cast<size_t>(c.target)];
        HeldFinger finger(*window, centreOf(target));
        EXPECT_EQ(!bar->enlargeView()->isHidden(), c.bubbleShown);
        // For the search icon the index passed is 10, one past the last item: no letter may light
        // up.
        EXPECT_EQ(highlights(*bar), onlyHighlighted(10, c.target < 0 ? 10 : static_cast<size_t>(c.target)));
        finger.lift();
        EXPECT_EQ(listener->events, c.events);
        // Longer than the bubble's fade of 0.4 seconds, so the bar is not removed in the middle of
        // it.
        driver->wait(0.5);
        bar->removeFromSuperview();
    }
}

TEST_F(LetterIndexBarTest, WithoutTheOptionalMethodsOnlyTheSelectionIsHeard) {
    auto quiet = std::make_shared<SelectionOnlyListener>();
    auto bar = makeBar(letterKeys(5));
    // Replaces the listener makeBar has set; from here the fixture's own one hears nothing.
    bar->delegate = quiet;
    driver->tapAt(centreOf(*bar->items()[2]));
    EXPECT_EQ(quiet->indices, std::vector<int64_t>{2});
}

TEST_F(LetterIndexBarTest, TouchesBesideTheColumnOrAboveTheLettersSelectNothing) {
    auto bar = makeBar(letterKeys(10));
    const Rect barFrame = bar->frameInWindow();
    const Rect letter = bar->items()[4]->frameInWindow();
    // The letters cover x 2.5 to 17.5 of the bar and, with ten rows of 15, y 75 to 225. One point
    // in from either side misses the column, and 30 points from the top or bottom misses the rows.
    for (const Point p : {Point{barFrame.x() + 1, letter.midY()}, Point{barFrame.maxX() - 1, letter.midY()},
                          Point{letter.midX(), barFrame.y() + 30}, Point{letter.midX(), barFrame.maxY() - 30}}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        listener->events.clear();
        const auto hit = driver->viewAt(p);
        // Makes sure the point does land on the bar. Without this a touch that missed the bar
        // altogether would look like one that selected nothing.
        ASSERT_TRUE(hit && (hit == bar || hit->isDescendantOf(*bar)));
        driver->tapAt(p);
        EXPECT_EQ(listener->events, (std::vector<std::string>{"began", "end"}));
        EXPECT_EQ(highlights(*bar), onlyHighlighted(10, 10));
        EXPECT_TRUE(bar->enlargeView()->isHidden());
    }
}

TEST_F(LetterIndexBarTest, SettingEqualKeysKeepsTheItemsAndTheirHighlight) {
    auto bar = makeBar(letterKeys(6));
    // A copy, not a reference: it keeps the first items alive after the bar has replaced them, so
    // they can still be compared by identity and asked for their superview.
    const auto items = bar->items();
    HeldFinger finger(*window, centreOf(*items[2]));
    // A freshly built vector with the same contents, so it is the equality of the keys that counts
    // and not the object.
    bar->setKeys(letterKeys(6));
    driver->layout();
    EXPECT_EQ(bar->items(), items);
    EXPECT_EQ(highlights(*bar), onlyHighlighted(6, 2));
    EXPECT_FALSE(bar->enlargeView()->isHidden());

    // Other keys: new items, none highlighted.
    bar->setKeys(letterKeys(4));
    driver->layout();
    ASSERT_EQ(bar->items().size(), 4u);
    EXPECT_NE(bar->items()[0], items[0]);
    EXPECT_FALSE(items[0]->superview());
    EXPECT_EQ(highlights(*bar), onlyHighlighted(4, 4));
    // Six old items left in the view tree would make this ten.
    EXPECT_EQ(driver->findAllByClass("LetterIndexNavigationItem").size(), 4u);
    finger.cancel();
}

TEST_F(LetterIndexBarTest, TheBubbleFollowsTheFingerAndEveryMoveOverALetterIsReported) {
    auto bar = makeBar(letterKeys(10));
    const auto& bubble = bar->enlargeView();
    const auto& items = bar->items();
    HeldFinger finger(*window, centreOf(*items[1]));
    // At the start the bubble stands where it was (its top at 0 the first time).
    EXPECT_EQ(bubble->frame(), Rect(-60, 0, 50, 40));
    EXPECT_EQ(bubble->letter(), "B");

    // Moves over letters: each reported, the same letter again included.
    const Point sixth = centreOf(*items[5]);
    finger.moveTo(sixth);
    finger.moveTo(Point{sixth.x, sixth.y + 2});
    // The bubble's frame is in the content view's coordinates and touches are in the window's. The
    // content view starts at 144 + 75 = 219; the second move is at 301.5 + 2 = 303.5, so the
    // bubble's top is expected at 84.5. Two points down is still within the same 15 point row.
    const double contentTop = bar->contentView()->frameInWindow().y();
    EXPECT_DOUBLE_EQ(bubble->frame().y(), sixth.y + 2 - contentTop);
    EXPECT_EQ(bubble->letter(), "F");
    EXPECT_EQ(highlights(*bar), onlyHighlighted(10, 5));

    // Beside the column the bubble still follows, with the last letter.
    const Point beside{bar->frameInWindow().x() + 1, centreOf(*items[8]).y};
    finger.moveTo(beside);
    // The ninth letter's centre lies 127.5 below the content's top, so the bubble moves there
    // although its letter stays "F".
    EXPECT_DOUBLE_EQ(bubble->frame().y(), beside.y - contentTop);
    EXPECT_EQ(bubble->letter(), "F");
    EXPECT_EQ(highlights(*bar), onlyHighlighted(10, 5));
    // The move beside the column adds no entry, while both moves over the sixth letter do.
    EXPECT_EQ(listener->events, (std::vector<std::string>{"began", "1", "5", "5"}));

    // The next touch starts with the bubble where it was left.
    finger.lift();
    HeldFinger again(*window, centreOf(*items[0]));
    EXPECT_DOUBLE_EQ(bubble->frame().y(), beside.y - contentTop);
    again.lift();
}

TEST_F(LetterIndexBarTest, LiftingTheFingerUnhighlightsAndFadesTheBubbleOutOverFourTenths) {
    auto bar = makeBar(letterKeys(10));
    const auto& bubble = bar->enlargeView();
    HeldFinger finger(*window, centreOf(*bar->items()[3]));
    // On screen: the balloon's dark body left of the bar, the letter pill white.
    const Point balloon{kBarX - 60 + 4, bar->contentView()->frameInWindow().y() + 4};
    // A point 100 below the balloon's, well past the bubble's 40 point height, gives the
    // background colour for comparison.
    const Color empty = PixelProbe(window->snapshot()).at(Point{balloon.x, balloon.y + 100});
    const Color body = PixelProbe(window->snapshot()).at(balloon);
    EXPECT_FALSE(PixelProbe::near(body, empty, 0.2)) << PixelProbe::describe(body);
    driver->writeSnapshot("bubble");
    EXPECT_TRUE(PixelProbe::near(PixelProbe(window->snapshot()).at(centreOf(*bar->items()[3])), Color::whiteColor()));

    finger.lift();
    // The highlight goes at once, while the bubble is still visible and only begins to fade.
    EXPECT_EQ(highlights(*bar), onlyHighlighted(10, 10));
    EXPECT_FALSE(bubble->isHidden());
    // Half of the 0.4 second fade, so the alpha is about 0.5 and the pixel differs from both the
    // full balloon and the background.
    driver->wait(0.2);
    EXPECT_NEAR(bubble->presentationAlpha(), 0.5, 0.05);
    const Color half = PixelProbe(window->snapshot()).at(balloon);
    EXPECT_FALSE(PixelProbe::near(half, body, 0.1));
    EXPECT_FALSE(PixelProbe::near(half, empty, 0.1));
    driver->wait(0.2);
    EXPECT_TRUE(bubble->isHidden());
    EXPECT_TRUE(PixelProbe::near(PixelProbe(window->snapshot()).at(balloon), empty));

    // A touch during a fade calls it off.
    HeldFinger second(*window, centreOf(*bar->items()[4]));
    // The lift starts a fade that would end 0.4 seconds later. The third touch comes after 0.1,
    // and the wait of 0.5 runs past that end, so a fade still going would have hidden the bubble
    // by then.
    second.lift();
    driver->wait(0.1);
    HeldFinger third(*window, centreOf(*bar->items()[5]));
    driver->wait(0.5);
    EXPECT_FALSE(bubble->isHidden());
    EXPECT_DOUBLE_EQ(bubble->presentationAlpha(), 1);
    EXPECT_EQ(bubble->letter(), "F");
    third.cancel();
    // A cancelled touch clears the highlight just as a lifted one does.
    EXPECT_EQ(highlights(*bar), onlyHighlighted(10, 10));
}

} // namespace
