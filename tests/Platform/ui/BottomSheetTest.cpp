/*
 * Checks what a bottom sheet reports for a tapped button and how it lays out its title and
 * buttons. A tap found by its text reaches both the delegate and the onClick closure with the same
 * index, and the sheet then leaves the list of shown alerts. The base fixture supplies the window
 * and the driver that does layout and taps.
 */
#include "BottomSheet.h"
#include "PresentationList.h"
#include "UiTest.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {

struct SheetRecorder : BottomSheetDelegate {
    void bottomSheetClickedButtonAtIndex(BottomSheet& sheet, int index) override {
        // The tag is stored with the index to show that the delegate is handed the sheet that was
        // tapped.
        clicks.push_back({sheet.tag(), index});
    }
    std::vector<std::pair<int, int>> clicks;
};

class BottomSheetTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window->makeKeyAndVisible();
    }
};

// Further buttons count from one even when the destructive title is empty: "Delete" is 1 in both
// setups, and 0 is left unused.
TEST_F(BottomSheetTest, ReportsDestructiveZeroFurtherFromOneAndCancelMinusOne) {
    struct Case {
        std::string destructive;
        std::string tapped;
        int expected;
    };
    const Case cases[] = {
        {"Update", "Update", 0}, {"Update", "Delete", 1}, {"Update", "Forward", 2}, {"Update", "Cancel", -1},
        {"", "Delete", 1}, // without a destructive button too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destructive + " / " + c.tapped);
        auto recorder = std::make_shared<SheetRecorder>();
        auto sheet = BottomSheet::make("", recorder, "Cancel", c.destructive, {"Delete", "Forward"});
        sheet->setTag(6);
        int onClicks = 0;
        sheet->onClick = [&](BottomSheet&, int index) {
            ++onClicks;
            EXPECT_EQ(index, c.expected);
        };
        sheet->show();
        sheet.reset(); // the shown sheet keeps itself
        driver->layout();
        ASSERT_TRUE(driver->tap(driver->findByText(c.tapped)));
        // The whole list is compared, so a second report of the same tap would fail too.
        EXPECT_EQ(recorder->clicks, (std::vector<std::pair<int, int>>{{6, c.expected}}));
        EXPECT_EQ(onClicks, 1);
        EXPECT_TRUE(driver->alerts().empty());
    }
}

TEST_F(BottomSheetTest, ShowsItsTitleAndButtonsInTheActionSheetsOrder) {
    auto sheet = BottomSheet::make("Picture", {}, "Cancel", "Update", {"Delete"});
    sheet->show();
    driver->layout();
    // The sheet is found through the same list as alerts, though its kind is ActionSheet.
    ASSERT_EQ(driver->topAlert(), sheet);
    EXPECT_EQ(sheet->kind(), PresentationKind::ActionSheet);
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"Update", "Delete", "Cancel"}));
    auto title = driver->findByText("Picture");
    auto cancel = driver->findByText("Cancel");
    ASSERT_TRUE(title && cancel);
    // Cancel must lie in the lower half of the screen.
    EXPECT_GT(cancel->frameInWindow().y(), Screen::height() / 2);
    sheet->dismiss();
    EXPECT_TRUE(driver->alerts().empty());
    EXPECT_EQ(driver->findByText("Cancel"), nullptr);
}

} // namespace
