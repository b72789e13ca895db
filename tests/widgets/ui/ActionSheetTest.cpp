// The bottom action sheet: its rows and Cancel on both screens, the slide
// in and out, the report of the chosen row half a second after the tap,
// the ways out that report nothing, icons, and the sheet as a presented
// screen.

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "PopupTestSupport.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPConstant.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;
using Sheet = QV_ZPActionSheet_QVVC;

namespace {

// Drives the action sheet in a test window and checks its geometry, its timing and what its
// delegate hears. The recorder keeps the index and the sheet's qv_tag of each report, so a test
// can see both how many reports came and from which sheet. Most tests start from showSheet(),
// which hooks up the recorder, puts the view in the window and advances the manual clock until the
// slide in has ended. They then tap through the driver and advance the clock to two separate
// moments: the end of the slide out and the later report.
class SheetChoices : public QV_ZPActionSheet_QVVCDelegate {
public:
    void actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) override {
        rows.push_back(index);
        tags.push_back(sheet.qv_tag);
    }
    std::vector<int> rows;
    std::vector<int64_t> tags;
};

class ActionSheetTest : public WidgetViewsTest {
protected:
    // The sheet in the window, slid up.
    std::shared_ptr<Sheet> showSheet(std::vector<std::string> names = {"第一", "第二", "第三"},
                                     std::vector<std::string> images = {}) {
        // The sheet takes images before names, the reverse of this helper's own parameters. Both
        // are vectors of strings, so swapping them would still compile.
        auto sheet = Sheet::initWithImages(std::move(images), std::move(names));
        sheet->delegate = choices;
        window->addSubview(sheet->view());
        advance(Sheet::kSlideDuration);
        driver->layout();
        return sheet;
    }
    // The sheet's row with that tag (Cancel: kCancelTag).
    static std::shared_ptr<platform::Button> row(const Sheet& sheet, int tag) {
        // Rows and Cancel are direct children of qv_baseView and are told apart by tag: a row
        // carries its index from 0. The cast skips children that are not buttons. A sheet built
        // without names has no qv_baseView, so this must not be called for one.
        for (const auto& sub : sheet.qv_baseView->subviews())
            if (auto button = std::dynamic_pointer_cast<platform::Button>(sub); button && button->tag() == tag)
                return button;
        return nullptr;
    }
    // The fixture owns the recorder, and resetting this pointer is how a test makes the delegate
    // go away.
    std::shared_ptr<SheetChoices> choices = std::make_shared<SheetChoices>();
};

TEST_F(ActionSheetTest, RowsStandAboveTheBandAndCancelOnEachScreen) {
    for (const auto& screen : popupScreenCases()) {
        SCOPED_TRACE(screen.name);
        popupUseScreen(screen.profile, window, driver);
        const double W = window->bounds().width();
        const double H = window->bounds().height();
        const bool tall = screen.profile.statusBarHeight > 20;
        // A status bar above 20 points selects the tall layout. The frames below all build on this
        // Cancel height.
        const double f = tall ? 93 : 59;
        EXPECT_EQ(Sheet::cancelHeight(), f);
        auto sheet = Sheet::initWithImages({}, {"第一", "第二", "第三"});
        // Asking for the view builds it, so qv_baseView exists before the sheet is in a window.
        sheet->view();
        // It waits below the screen until it is in a window.
        EXPECT_EQ(sheet->qv_baseView->frame(), Rect(0, H, W, H));
        window->addSubview(sheet->view());
        // The presentation value is what shows on screen. Read before the clock moves, it proves
        // that the dimming starts from fully clear and not from its end value of 0.4.
        EXPECT_EQ(sheet->view()->presentationBackgroundColor(), Color::blackColor().withAlpha(0));
        advance(Sheet::kSlideDuration);
        EXPECT_EQ(sheet->qv_baseView->frame(), Rect(0, 0, W, H));
        EXPECT_EQ(sheet->view()->backgroundColor(), Color::blackColor().withAlpha(0.4));

        auto cancel = row(*sheet, Sheet::kCancelTag);
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->frame(), Rect(0, H - f, W, f));
        EXPECT_EQ(cancel->currentTitle(), localized("ZP_Cencal"));
        // The top inset of -6 and the bottom inset of 6 cancel out in height, so the title keeps
        // its room and only moves up by 6 points.
        EXPECT_EQ(cancel->titleEdgeInsets(), (tall ? platform::EdgeInsets{-6, 0, 6, 0} : platform::EdgeInsets{}));
        // Rows stack upwards, so row 0 is the lowest, 5 points above Cancel. With H = 812 and f =
        // 93, row 0 starts at 812 - 93 - 49 - 5 = 665 and row 2 at 567.
        for (int i = 0; i < 3; ++i) {
            auto r = row(*sheet, i);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->frame(), Rect(0, H - f - 49.0 * (i + 1) - 5, W, 49));
            EXPECT_EQ(r->currentTitle(), sheet->qv_names[static_cast<size_t>(i)]);
            EXPECT_EQ(r->titleColor(), Color::blackColor());
            EXPECT_EQ(r->backgroundColor(), Color::whiteColor());
            // A rule along the row's foot.
            ASSERT_EQ(r->subviews().size(), 3u);
            bool ruled = false;
            // The order of the children is left open, so any child with both the right frame and
            // the right colour will do. The rule lies inside the row, on its last half point from
            // 48.5 to 49.
            for (const auto& sub : r->subviews())
                ruled =
                    ruled || (sub->frame() == Rect(0, 48.5, W, 0.5) && sub->backgroundColor() == Sheet::lineColor());
            EXPECT_TRUE(ruled);
        }
        // Leaves the window empty for the next screen profile.
        sheet->view()->removeFromSuperview();
    }
}

TEST_F(ActionSheetTest, ARowIsReportedHalfASecondAfterTheTapAndOnlyOnce) {
    auto sheet = showSheet();
    // Set after the sheet is up, the tag must still be the one the delegate reads at report time.
    sheet->qv_tag = 7;
    ASSERT_TRUE(driver->tap(driver->findByText("第二")));
    EXPECT_TRUE(sheet->isClosing());
    // The slide out: 0.3 s, then the sheet has gone.
    advance(Sheet::kSlideDuration / 2);
    EXPECT_GT(sheet->qv_baseView->presentationFrame().y(), 0);
    advance(Sheet::kSlideDuration / 2);
    EXPECT_FALSE(sheet->view()->superview());
    // The slide has used up part of the delay, so this stops 0.01 s short of the report: 0.5 - 0.3
    // - 0.01 = 0.19 s. The view is already out of the window here, which shows that the report has
    // its own timing and does not come with the end of the slide.
    advance(Sheet::kReportDelay - Sheet::kSlideDuration - 0.01);
    EXPECT_TRUE(choices->rows.empty());
    advance(0.01);
    EXPECT_EQ(choices->rows, std::vector<int>{1});
    EXPECT_EQ(choices->tags, std::vector<int64_t>{7});
    // A closing sheet takes no second choice.
    sheet->QV_didButton(*row(*sheet, 0));
    advance(1);
    EXPECT_EQ(choices->rows, std::vector<int>{1});
}

TEST_F(ActionSheetTest, CancelTheDimmedAreaAndTheBandCloseWithoutAReport) {
    struct Way {
        const char* name;
        Point at; // in a 375 x 812 window
    };
    const double f = Sheet::kTallCancelHeight;
    // With a Cancel height of 93 its middle is at y = 765.5, and the third point, 716.5, is the
    // middle of the 5-point band.
    const std::vector<Way> ways = {{"Cancel", {187.5, 812 - f / 2}},
                                   {"the dimmed area", {187.5, 100}},
                                   {"the band above Cancel", {187.5, 812 - f - 2.5}}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        auto sheet = showSheet();
        driver->tapAt(way.at);
        EXPECT_TRUE(sheet->isClosing());
        // The extra second runs well past the time of a report, so one sent late would also be
        // caught.
        advance(Sheet::kSlideDuration + Sheet::kReportDelay + 1);
        EXPECT_FALSE(sheet->view()->superview());
        EXPECT_TRUE(choices->rows.empty());
    }
    // A delegate that has gone hears nothing; the sheet still closes.
    auto sheet = showSheet();
    // Reset only after the sheet is shown, so the sheet had a live delegate and lost it before the
    // tap.
    choices.reset();
    ASSERT_TRUE(driver->tap(driver->findByText("第一")));
    advance(Sheet::kReportDelay);
    EXPECT_FALSE(sheet->view()->superview());
}

TEST_F(ActionSheetTest, WithNothingToOfferTheSheetOnlyDimsAndATapCloses) {
    // Without names no panel is built, so qv_baseView stays null and there is not even a Cancel
    // button.
    auto sheet = showSheet({}, {});
    EXPECT_FALSE(sheet->qv_baseView);
    EXPECT_TRUE(sheet->view()->subviews().empty());
    EXPECT_EQ(sheet->view()->backgroundColor(), Color::blackColor().withAlpha(0.4));
    // On a sheet with three names this point would hit row 0, which spans 665 to 714. Here it
    // lands on the dimmed view.
    driver->tapAt({187.5, 700});
    advance(Sheet::kSlideDuration);
    EXPECT_FALSE(sheet->view()->superview());
    EXPECT_TRUE(choices->rows.empty());
}

TEST_F(ActionSheetTest, IconsGoToTheRowsThatNameThem) {
    auto sheet = showSheet({"第一", "第二", "第三"}, {"avatar_normal", "userhead"});
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto r = row(*sheet, i);
        // Images pair with names by index, so two images for three names leave the last row
        // without one.
        EXPECT_EQ(static_cast<bool>(r->currentImage()), i < 2);
        if (i < 2) {
            EXPECT_EQ(r->imageEdgeInsets(), (platform::EdgeInsets{14, 0, 14, 14}));
            EXPECT_EQ(r->imageView()->contentMode(), platform::ImageContentMode::AspectFit);
            // Within the insets: 21 points of the row's 49.
            r->layoutIfNeeded();
            const Rect icon = r->imageView()->frame();
            EXPECT_GE(icon.y(), 14);
            EXPECT_LE(icon.maxY(), 49 - 14);
            EXPECT_GT(icon.height(), 20);
        }
    }
    EXPECT_FALSE(row(*sheet, Sheet::kCancelTag)->currentImage());
    // More names than titles: the extra ones are left out.
    auto more = showSheet({"第一"}, {"avatar_normal", "userhead", "im_10000"});
    EXPECT_TRUE(row(*more, 0)->currentImage());
    // The number of rows follows the names alone, so a spare image does not create a row.
    EXPECT_FALSE(row(*more, 1));
}

TEST_F(ActionSheetTest, PresentedFromAScreenItSlidesOverItAndLeavesIt) {
    auto screen = std::make_shared<platform::ViewController>();
    window->setRootViewController(screen);
    screen->view()->setBackgroundColor(Color::whiteColor());
    auto sheet = Sheet::initWithImages({}, {"语音通话", "视频通话"});
    sheet->delegate = choices;
    sheet->qv_tag = 12;
    // The presentation itself is not animated. The sheet does its own sliding, so the clock still
    // has to be advanced afterwards.
    screen->presentViewController(sheet, false);
    EXPECT_EQ(sheet->view()->tag(), 12);
    advance(Sheet::kSlideDuration);
    EXPECT_EQ(sheet->qv_baseView->frame().y(), 0);
    // The presenting screen's view must stay in the window, because it shows through the dimmed
    // part of the sheet.
    EXPECT_EQ(screen->view()->superview().get(), window.get());
    ASSERT_TRUE(driver->tap(driver->findByText("视频通话")));
    advance(Sheet::kReportDelay);
    EXPECT_EQ(choices->rows, std::vector<int>{1});
    EXPECT_EQ(choices->tags, std::vector<int64_t>{12});
    // The presenter is checked one more slide after the report, which gives the dismissal time to
    // finish.
    advance(Sheet::kSlideDuration);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(sheet->view()->superview());
    window->setRootViewController(nullptr);
}

TEST_F(ActionSheetTest, TheOpenSheetShowsWhiteRowsOverADimmedScreen) {
    for (const auto& screen : popupScreenCases()) {
        SCOPED_TRACE(screen.name);
        popupUseScreen(screen.profile, window, driver);
        const double H = window->bounds().height();
        const double f = Sheet::cancelHeight();
        auto sheet = showSheet({"保存图片", "分享"}, {"avatar_normal"});
        driver->writeSnapshot(std::string("sheet-") + screen.name);
        PixelProbe probe(window->snapshot());
        // The white screen behind, dimmed by 40 % black.
        EXPECT_TRUE(PixelProbe::near(probe.at({20, 100}), Color::white(0.6)))
            << PixelProbe::describe(probe.at({20, 100}));
        // With two rows, H = 812 and f = 93, row 1 starts at 616 and row 0 at 665.
        const double row1Top = H - f - 2 * 49 - 5;
        const double row0Top = H - f - 49 - 5;
        // The rows are white, with grey rules at their feet; the band above
        // Cancel is grey, Cancel white.
        EXPECT_TRUE(PixelProbe::near(probe.at({300, row1Top + 10}), Color::whiteColor()));
        EXPECT_TRUE(PixelProbe::near(probe.at({300, row0Top + 10}), Color::whiteColor()));
        // Row 0's top is row 1's foot, so 0.2 points above it falls within row 1's half-point
        // rule.
        EXPECT_TRUE(PixelProbe::near(probe.at({300, row0Top - 0.2}), Sheet::lineColor()))
            << PixelProbe::describe(probe.at({300, row0Top - 0.2}));
        EXPECT_TRUE(PixelProbe::near(probe.at({10, H - f - 2.5}), Sheet::lineColor()));
        EXPECT_TRUE(PixelProbe::near(probe.at({10, H - f / 2}), Color::whiteColor()));
        // The titles are drawn black in the middle of their rows; Cancel's
        // sits 6 points higher under the tall status bar.
        const auto ink = [](Color c) { return c.red < 0.3 && c.green < 0.3 && c.blue < 0.3; };
        EXPECT_FALSE(probe.inkBounds(Rect(150, row1Top, 75, 49), ink).isEmpty());
        const Rect cancelInk = probe.inkBounds(Rect(120, H - f, 135, f), ink);
        ASSERT_FALSE(cancelInk.isEmpty());
        const double raise = screen.profile.statusBarHeight > 20 ? 6 : 0;
        // With H = 812 and f = 93 the title is expected at 812 - 46.5 - 6 = 759.5. The 2 points
        // allow for glyphs that do not fill their line evenly.
        EXPECT_NEAR(cancelInk.midY(), H - f / 2 - raise, 2);
        // Row 0's icon sits left of its title (above the row's rule).
        const Rect iconInk = probe.inkBounds(Rect(0, row0Top, 375, 48), Color::whiteColor());
        // The icon's bounds are taken against white, so pixels of other colours count too. The
        // title's bounds count only dark pixels from x = 150 on.
        EXPECT_LT(iconInk.minX(), probe.inkBounds(Rect(150, row0Top, 225, 49), ink).minX());
        sheet->view()->removeFromSuperview();
    }
}

} // namespace
