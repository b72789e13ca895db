/*
 * Types, taps and cancels in a search bar as a user would and checks which hooks it calls and when
 * it counts as editing. The fixture fills most of the delegate's hooks with lambdas that write to
 * one list, so the order of the calls can be compared. It leaves the cancel hook empty, as the bar
 * acts differently with and without it.
 */
#include "Button.h"
#include "PixelProbe.h"
#include "SearchBar.h"
#include "TextField.h"
#include "UiTest.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class SearchBarTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        bar = add(std::make_shared<SearchBar>(Rect(0, 100, 375, 0)));
        bar->setPlaceholder("Search contacts");
        // Taken by reference: the hooks have to be set on the bar's own delegate, not on a copy.
        auto& d = bar->delegate();
        d.textDidBeginEditing = [this](SearchBar&) { events.push_back("begin"); };
        d.textDidEndEditing = [this](SearchBar&) { events.push_back("end"); };
        d.textDidChange = [this](SearchBar&, const std::string& text) { events.push_back("change:" + text); };
        d.searchButtonClicked = [this](SearchBar& b) { events.push_back("search:" + b.text()); };
        driver->layout();
    }
    std::shared_ptr<SearchBar> bar;
    std::vector<std::string> events;
};

} // namespace

TEST_F(SearchBarTest, TypingReportsEachChangeAndTheSearchKeySearches) {
    EXPECT_EQ(bar->frame().height(), SearchBar::kHeight);
    EXPECT_EQ(driver->findByText("Search contacts"), bar);
    ASSERT_TRUE(driver->tap(bar->searchField()));
    EXPECT_TRUE(bar->isEditing());
    ASSERT_TRUE(driver->typeText("ab"));
    driver->deleteBackward();
    driver->pressReturn();
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "change:a", "change:ab", "change:a", "search:a"}));
    EXPECT_TRUE(bar->isEditing()); // searching does not end editing
    // Text set from code shows in the field but is not reported as a change, so the count stays at
    // five.
    bar->setText("zed");
    EXPECT_EQ(events.size(), 5u);
    EXPECT_EQ(bar->visibleText(), "zed");
}

TEST_F(SearchBarTest, TheCancelButtonShowsWhileEditingAndReportsItsTap) {
    auto cancel = bar->cancelButton();
    EXPECT_FALSE(bar->isCancelButtonShown());
    EXPECT_TRUE(cancel->isHidden());
    double idleWidth = bar->searchField()->frame().width();

    driver->tap(bar->searchField());
    // The field gives up width to the button when the bar is laid out, so its frame is compared
    // only after this.
    driver->layout();
    EXPECT_TRUE(bar->isCancelButtonShown());
    EXPECT_FALSE(cancel->isHidden());
    EXPECT_LT(bar->searchField()->frame().width(), idleWidth);
    EXPECT_FALSE(bar->searchField()->frame().intersects(cancel->frame()));

    int cancels = 0;
    bar->delegate().cancelButtonClicked = [&](SearchBar&) { ++cancels; };
    ASSERT_TRUE(driver->tap(cancel));
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(bar->isEditing()); // the hook decides what cancelling means
}

TEST_F(SearchBarTest, TheTextStandsInFromTheFieldsEdgeAsInARoundedField) {
    bar->setText("search");
    // Picks out the dark ink of the text: mostly opaque, with every channel in the lower half.
    auto dark = [](Color c) { return c.alpha > 0.5 && c.red < 0.5 && c.green < 0.5 && c.blue < 0.5; };
    Rect field = bar->searchField()->frameInWindow();
    Rect text = PixelProbe(window->snapshot(2)).inkBounds(field, dark);
    // Without any ink found, the inset measured below would mean nothing.
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GE(text.minX() - field.minX(), TextField::kRoundedRectTextInset);
}

TEST_F(SearchBarTest, WithoutACancelHookCancellingEndsEditing) {
    driver->tap(bar->searchField());
    ASSERT_TRUE(driver->tap(bar->cancelButton()));
    EXPECT_FALSE(bar->isEditing());
    EXPECT_FALSE(bar->isCancelButtonShown());
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));

    bar->setShowsCancelButton(true);
    EXPECT_TRUE(bar->isCancelButtonShown());
    // With both settings off, editing alone no longer brings the button up.
    bar->setShowsCancelButtonWhileEditing(false);
    bar->setShowsCancelButton(false);
    driver->tap(bar->searchField());
    EXPECT_FALSE(bar->isCancelButtonShown());

    bar->delegate().shouldBeginEditing = [](SearchBar&) { return false; };
    // The tap before left the bar editing. It has to stop first, or the next tap would not ask
    // shouldBeginEditing at all.
    bar->resignFirstResponder();
    driver->tap(bar->searchField());
    EXPECT_FALSE(bar->isEditing());
}
