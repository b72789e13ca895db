// The date picker panel: its layout by screen, the cap at today, what it
// tells its delegate and when, and the wheels in the app's language.

#include "Button.h"
#include "DateFormatter.h"
#include "DatePicker.h"
#include "DeviceInfo.h"
#include "ImageView.h"
#include "Label.h"
#include "PickerView.h"
#include "PixelProbe.h"
#include "QV_ZPConstant.h"
#include "QV_ZPDatePicker.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using platform::Color;
using platform::DatePicker;
using platform::Rect;

namespace {

// Dates here are counted in seconds as doubles. China keeps one UTC offset all year, so adding or
// taking whole multiples of this moves the calendar day and leaves the time of day alone.
constexpr double kDay = 86400;

// The owner: counts what the panel performs.
struct PanelOwner {
    // Each counter belongs to one callback of the panel. The tests read them before and after a
    // settle, to see when a notice arrives as well as whether it does.
    int changes = 0, selections = 0, cancels = 0;
};

class DatePickerPanelTest : public WidgetViewsTest {
protected:
    void SetUp() override {
        WidgetViewsTest::SetUp();
        // The manual clock's now is 2023-11-14 22:13:20 UTC, the 15th in
        // China.
        platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai");
        // The language test changes the preferred languages and not this default, and still
        // expects Chinese wheels for the Chinese cases.
        platform::DateFormatter::setDefaultLocale("en_US");
    }

    // The panel comes back covering the window but not yet in it, so a test has to add it before
    // it can be touched.
    std::shared_ptr<QV_ZPDatePicker> makePanel() {
        auto panel = QV_ZPDatePicker::initWithFrame(window->bounds());
        panel->qv_delegate = owner;
        // A weak capture keeps a panel from prolonging the owner's life. The callbacks use the
        // locked pointer at once, so the owner has to be alive whenever one fires; the fixture's
        // member sees to that.
        std::weak_ptr<PanelOwner> weak = owner;
        panel->qv_didChange = [weak](QV_ZPDatePicker&) { ++weak.lock()->changes; };
        panel->qv_didSelect = [weak](QV_ZPDatePicker&) { ++weak.lock()->selections; };
        panel->qv_didCancel = [weak] { ++weak.lock()->cancels; };
        return panel;
    }
    // Turns a wheel of the panel by whole rows (positive: later rows).
    void turn(const QV_ZPDatePicker& panel, DatePicker::Field field, int rows) {
        // The wheel positions read below come from laid-out frames, so pending layout has to run
        // before they are converted.
        driver->layout();
        auto wheels = panel.qv_datePicker->pickerView();
        // The column is asked of the picker, so the drag does not depend on the order in which the
        // wheels stand.
        const int c = panel.qv_datePicker->componentForField(field);
        const Rect band = wheels->convertRectTo(wheels->selectionBand(), nullptr);
        const platform::Point from(wheels->convertRectTo(wheels->componentRect(c), nullptr).midX(), band.midY());
        // The finger moves against the rows: for rows = 2 it ends two row heights higher, which
        // brings the row two places later into the band. Negative rows drag downwards.
        driver->drag(from, platform::Point(from.x, from.y - rows * platform::PickerView::kDefaultRowHeight), 4);
    }

    // A test that starts a new count assigns through this pointer instead of replacing it, because
    // the callbacks of a panel hold weak pointers to this very object.
    std::shared_ptr<PanelOwner> owner = std::make_shared<PanelOwner>();
};

TEST_F(DatePickerPanelTest, PanelSitsAtTheBottomOverADimmedLayer) {
    struct Case {
        const char* name;
        platform::ScreenProfile screen;
        // The bar takes 40 points of either height and the wheels get the rest: 221 of 261, or 186
        // of 226.
        double panelHeight;
    };
    const std::vector<Case> cases = {
        {"tall status bar", platform::ScreenProfile::phone58(), 261},
        {"20-point status bar", platform::ScreenProfile::phone47(), 226},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile has to be switched before the bounds are read and the panel is made, since
        // the expected and the actual frames both follow from it.
        platform::Screen::setProfile(c.screen);
        const Rect screen = platform::Screen::bounds();
        auto panel = QV_ZPDatePicker::initWithFrame(screen);
        EXPECT_EQ(panel->backgroundColor(), Color::blackColor().withAlpha(0.5));
        // The panel's lower edge meets the screen's: its top is at 812 - 261 = 551 on the tall
        // screen and at 667 - 226 = 441 on the other.
        EXPECT_EQ(panel->panel()->frame(), Rect(0, screen.height() - c.panelHeight, 375, c.panelHeight));
        EXPECT_EQ(panel->qv_datePicker->frame(), Rect(0, 40, 375, c.panelHeight - 40));
        EXPECT_EQ(panel->qv_datePicker->mode(), platform::DatePickerMode::Date);
        EXPECT_EQ(panel->bar()->frame(), Rect(0, 0, 375, 40));
        // The hint fills what the two ends of the bar leave free, 375 - 2 * 40 = 295 points, so it
        // starts where the arrow ends (10 + 30) and stops where the confirm button begins.
        EXPECT_EQ(panel->sel->frame(), Rect(40, 0, 295, 40));
        EXPECT_EQ(panel->backArrow()->frame(), Rect(10, 5, 30, 30));
        EXPECT_TRUE(panel->backArrow()->image());
        EXPECT_EQ(panel->confirmButton()->frame(), Rect(335, 0, 40, 40));
        // The confirm words are a label of their own on the button.
        ASSERT_FALSE(panel->confirmButton()->subviews().empty());
        EXPECT_EQ(driver->textOf(panel->confirmButton()->subviews().back()), "确定");
    }
}

TEST_F(DatePickerPanelTest, WheelsStopAtTodayAndOnlyTurnsAreReported) {
    auto panel = add(makePanel());
    // Read once and kept: the limit and each clamped date below are compared with this same value,
    // exactly and without a tolerance.
    const double now = clock->wallNow();
    EXPECT_EQ(panel->qv_datePicker->maximumDate(), now);
    EXPECT_EQ(panel->qv_date(), now);
    EXPECT_EQ(panel->sel->text(), "选择日期:2023-11-15");

    // Setting a date refreshes the hint and tells nobody.
    panel->setQv_date(now - 30 * kDay);
    // October has 31 days, so 15 days back from 15 November is 31 October and another 15 is the
    // 16th.
    EXPECT_EQ(panel->sel->text(), "选择日期:2023-10-16");
    // An empty date is ignored; the one set before stays.
    panel->setQv_date(std::nullopt);
    EXPECT_EQ(panel->qv_date(), now - 30 * kDay);
    // Notices arrive late, so the loop has to run dry first; otherwise a zero could just mean that
    // one is still waiting.
    driver->settle();
    EXPECT_EQ(owner->changes, 0);

    // A turn is reported on a later turn of the main loop.
    turn(*panel, DatePicker::Field::Day, 2);
    EXPECT_EQ(panel->sel->text(), "选择日期:2023-10-18");
    EXPECT_EQ(owner->changes, 0);
    driver->settle();
    EXPECT_EQ(owner->changes, 1);

    // Past today the wheels go back to now.
    turn(*panel, DatePicker::Field::Month, 2);
    // Two months on from 18 October would be 18 December, beyond the maximum, so the date becomes
    // now itself and not merely some moment of the same day.
    EXPECT_EQ(panel->qv_date(), now);
    EXPECT_EQ(panel->sel->text(), "选择日期:2023-11-15");
    turn(*panel, DatePicker::Field::Day, 3);
    EXPECT_EQ(panel->qv_date(), now);
    // The limit holds for dates set in code as well as for turned wheels.
    panel->setQv_date(now + 10 * kDay);
    EXPECT_EQ(panel->qv_date(), now);
    driver->settle();
    // The month turn and the day turn both came before this settle, yet the count rises by one
    // only, from 1 to 2.
    EXPECT_EQ(owner->changes, 2);
}

TEST_F(DatePickerPanelTest, ConfirmAndCloseRemoveThePanelAndNotify) {
    struct Case {
        const char* name;
        // The control is looked up through a function because each case makes its own panel inside
        // the loop.
        std::function<std::shared_ptr<platform::View>(QV_ZPDatePicker&)> target;
        int selections, cancels;
    };
    const std::vector<Case> cases = {
        {"confirm", [](QV_ZPDatePicker& p) { return p.confirmButton(); }, 1, 0},
        {"back arrow", [](QV_ZPDatePicker& p) { return p.backArrow(); }, 0, 1},
        {"hint line", [](QV_ZPDatePicker& p) { return p.sel; }, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *owner = PanelOwner();
        // This pointer keeps the panel alive once it has left the window, which lets the same
        // object be shown a second time below.
        auto panel = add(makePanel());
        panel->setQv_date(clock->wallNow() - 3 * kDay);
        ASSERT_TRUE(driver->tap(c.target(*panel)));
        EXPECT_FALSE(panel->superview());
        // The panel is gone as soon as the tap ends, but the notice waits for the loop. Neither
        // counter may have moved yet.
        EXPECT_EQ(owner->selections + owner->cancels, 0);
        driver->settle();
        EXPECT_EQ(owner->selections, c.selections);
        EXPECT_EQ(owner->cancels, c.cancels);

        // Shown again later, it keeps its date; without its delegate it
        // still goes away and tells nobody.
        add(panel);
        EXPECT_EQ(panel->sel->text(), "选择日期:2023-11-12");
        panel->qv_delegate.reset();
        ASSERT_TRUE(driver->tap(c.target(*panel)));
        driver->settle();
        EXPECT_FALSE(panel->superview());
        // The counters are not reset between the two taps, so finding the first tap's values again
        // proves that the second one added nothing.
        EXPECT_EQ(owner->selections, c.selections);
        EXPECT_EQ(owner->cancels, c.cancels);
    }
}

TEST_F(DatePickerPanelTest, TheWheelsSpeakTheAppsLanguage) {
    struct Case {
        std::string preferred;
        std::string hint;
        std::string wheels;
    };
    const std::vector<Case> cases = {
        {"zh-Hans-CN", "选择日期", "2023年 11月 15日"},
        {"zh-Hant-TW", "選擇日期", "2023年 11月 15日"},
        {"en-US", "Select date", "2023 Nov 15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preferred);
        platform::DeviceInfo::setPreferredLanguagesForTesting({c.preferred});
        // Both the language and this reset have to come before the panel is made, so that its hint
        // and wheels are built under the case's language.
        QV_ZPConstant::resetForTesting();
        auto panel = add(makePanel());
        EXPECT_EQ(panel->qv_hint, c.hint);
        EXPECT_EQ(panel->qv_datePicker->pickerView()->visibleText(), c.wheels);
        panel->removeFromSuperview();
    }
}

TEST_F(DatePickerPanelTest, SnapshotShowsTheDimmedScreenAndTheRedConfirm) {
    window->setBackgroundColor(Color::whiteColor());
    auto panel = add(makePanel());
    driver->layout();
    driver->writeSnapshot("panel");
    // The point probed first, (100, 300), lies above the panel on either screen of the layout
    // test, where the panel starts at 441 or 551.
    PixelProbe probe(window->snapshot());
    // Half black over the white screen above the panel.
    EXPECT_TRUE(PixelProbe::near(probe.at({100, 300}), Color::white(0.5)))
        << PixelProbe::describe(probe.at({100, 300}));
    const Rect bar = panel->bar()->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({bar.midX(), bar.minY() + 2}), Color::whiteColor()));
    // The confirm words are drawn in red.
    const Rect confirm = panel->confirmButton()->frameInWindow();
    // The loose bounds let softened glyph edges count as red, and asking for just over ten such
    // pixels keeps the check independent of the exact letter shapes.
    const int red = probe.count(confirm, [](Color c) { return c.red > 0.7 && c.green < 0.5 && c.blue < 0.5; });
    EXPECT_GT(red, 10);
    // The hint and the back arrow are drawn in the bar.
    const Rect hint = panel->sel->frameInWindow();
    EXPECT_FALSE(probe.inkBounds(hint, Color::whiteColor()).isEmpty());
    EXPECT_FALSE(probe.inkBounds(panel->backArrow()->frameInWindow(), Color::whiteColor()).isEmpty());
}

} // namespace
