// The bottom action sheet: its rows, Cancel, and the late report of the
// chosen row.

#include "Button.h"
#include "ImageBrowserTestSupport.h"
#include "PixelProbe.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPConstant.h"

#include <gtest/gtest.h>

using platform::Color;
using platform::Point;

namespace {

class SheetChoices : public QV_ZPActionSheet_QVVCDelegate {
public:
    void actionSheet(QV_ZPActionSheet_QVVC&, int index) override { rows.push_back(index); }
    std::vector<int> rows;
};

class ActionSheetTest : public ImageBrowserTest {
protected:
    // The sheet with three rows in the window, slid up.
    std::shared_ptr<QV_ZPActionSheet_QVVC> showSheet() {
        auto sheet = QV_ZPActionSheet_QVVC::initWithImages({}, {"第一", "第二", "第三"});
        sheet->delegate = choices;
        window->addSubview(sheet->view());
        advance(QV_ZPActionSheet_QVVC::kSlideDuration);
        driver->layout();
        return sheet;
    }
    std::shared_ptr<SheetChoices> choices = std::make_shared<SheetChoices>();
};

TEST_F(ActionSheetTest, ARowIsReportedHalfASecondAfterTheSheetHasGone) {
    auto sheet = showSheet();
    // The rows stand above Cancel at the foot of the screen.
    const double rowHeight = QV_ZPActionSheet_QVVC::kRowHeight;
    EXPECT_EQ(driver->frameInWindow(*sheet->panel).maxY(), 667);
    EXPECT_EQ(driver->frameInWindow(*sheet->cancelButton).y(), 667 - rowHeight);
    EXPECT_EQ(driver->frameInWindow(*sheet->rowButtons[2]).maxY(), 667 - rowHeight - QV_ZPActionSheet_QVVC::kCancelGap);
    ASSERT_TRUE(driver->findByText(localized("ZP_Cencal")));

    ASSERT_TRUE(driver->tap(driver->findByText("第二")));
    EXPECT_TRUE(sheet->isClosing());
    advance(QV_ZPActionSheet_QVVC::kSlideDuration);
    EXPECT_FALSE(sheet->view()->superview());
    advance(QV_ZPActionSheet_QVVC::kReportDelay - 0.01);
    EXPECT_TRUE(choices->rows.empty());
    advance(0.01);
    EXPECT_EQ(choices->rows, std::vector<int>{1});
    // A closing sheet takes no second choice.
    sheet->didSelectRow(0);
    advance(1);
    EXPECT_EQ(choices->rows, std::vector<int>{1});
}

TEST_F(ActionSheetTest, CancelAndTheBackdropCloseWithoutAReport) {
    for (const bool byBackdrop : {false, true}) {
        SCOPED_TRACE(byBackdrop ? "backdrop" : "cancel");
        auto sheet = showSheet();
        if (byBackdrop) ASSERT_TRUE(driver->tapAt({187.5, 100}));
        else ASSERT_TRUE(driver->tap(sheet->cancelButton));
        advance(QV_ZPActionSheet_QVVC::kSlideDuration + QV_ZPActionSheet_QVVC::kReportDelay + 1);
        EXPECT_FALSE(sheet->view()->superview());
        EXPECT_TRUE(choices->rows.empty());
    }
}

TEST_F(ActionSheetTest, TheOpenSheetShowsWhiteRowsOverADimmedScreen) {
    window->setBackgroundColor(Color::whiteColor());
    auto sheet = showSheet();
    driver->writeSnapshot("sheet");
    PixelProbe probe(window->snapshot());
    // The white screen behind, dimmed by the backdrop.
    EXPECT_TRUE(PixelProbe::near(probe.at({20, 100}), Color::white(0.6))) << PixelProbe::describe(probe.at({20, 100}));
    const double rowHeight = QV_ZPActionSheet_QVVC::kRowHeight;
    const double panelTop = 667 - 4 * rowHeight - QV_ZPActionSheet_QVVC::kCancelGap;
    // A row's left end is white, the band above Cancel grey, Cancel white.
    EXPECT_TRUE(PixelProbe::near(probe.at({10, panelTop + rowHeight / 2}), Color::whiteColor()));
    EXPECT_TRUE(PixelProbe::near(probe.at({10, 667 - rowHeight - 3}), QV_ZPActionSheet_QVVC::gapColor()));
    EXPECT_TRUE(PixelProbe::near(probe.at({10, 667 - rowHeight / 2}), Color::whiteColor()));
    // The titles are drawn in the middle of their rows.
    const auto ink = [](Color c) { return c.red < 0.5; };
    EXPECT_FALSE(probe.inkBounds(platform::Rect(120, panelTop, 135, rowHeight), ink).isEmpty());
    EXPECT_FALSE(probe.inkBounds(platform::Rect(120, 667 - rowHeight, 135, rowHeight), ink).isEmpty());
}

} // namespace
