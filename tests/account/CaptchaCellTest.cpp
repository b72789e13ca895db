// The captcha row of the card forms: its box and get-code button on a
// narrow and a regular screen (the button keeps its size and gaps, the box
// takes what is left), the texts and borders on rendered pixels, and a tap
// on the button doing nothing until the screen attaches an action.

#include "widgets/ui/WidgetViewsTest.h"

#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_InputCaptcha_QVCell.h"
#include "TableView.h"
#include "TextField.h"
#include "UIFactory.h"

#include <gtest/gtest.h>

#include <memory>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// Supplies the table's single row. The cell is built on the first request and kept in a public
// member, so a test can read the frames of the very cell the table shows; the member stays null
// until the table has asked for its row.
class CaptchaCellRows : public platform::TableViewDataSource {
public:
    int numberOfRows(platform::TableView&, int) override { return 1; }
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override {
        if (!cell) {
            cell = QV_InputCaptcha_QVCell::initWithStyle(platform::TableViewCellStyle::Default, "captcha");
            cell->setBgRoundType(QV_CardStyle_QVCell::kRoundSingle);
        }
        return cell;
    }
    std::shared_ptr<QV_InputCaptcha_QVCell> cell;
};

class CaptchaCellTest : public WidgetViewsTest {
protected:
    // The controls are 51 points high and centred in the row, which leaves (71 - 51) / 2 = 10
    // points above and below them.
    static constexpr double kRowHeight = 71;

    void TearDown() override {
        // Runs after each test so that a test does not inherit the shared factory's state from the
        // one before it.
        UIFactory::resetForTesting();
        WidgetViewsTest::TearDown();
    }

    // The row in a grey table of the given width, laid out.
    std::shared_ptr<QV_InputCaptcha_QVCell> showRow(double width) {
        table_ = add(std::make_shared<platform::TableView>(Rect(0, 100, width, 200)));
        // The grey differs from the card's white, so a white pixel found between the controls
        // comes from the card and not from the table behind it.
        table_->setBackgroundColor(Color::rgba(0.9, 0.9, 0.9));
        table_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
        table_->setRowHeight(kRowHeight);
        table_->setDataSource(rows_);
        table_->reloadData();
        // Layout has to come before the return: the frames the tests compare are read from the
        // returned cell straight away.
        driver->layout();
        return rows_->cell;
    }

    std::shared_ptr<CaptchaCellRows> rows_ = std::make_shared<CaptchaCellRows>();
    std::shared_ptr<platform::TableView> table_;
};

TEST_F(CaptchaCellTest, ButtonKeepsItsSizeAndTheBoxTakesTheRestAtEveryWidth) {
    struct Case {
        double width;
    };
    // The box width follows from each case: 375 gives 230, 320 gives 175 and 240 gives 95.
    for (const Case c : {Case{375}, Case{320}, Case{240}}) {
        SCOPED_TRACE(c.width);
        // Null on the first pass. Later passes take the previous table out of the window first, so
        // two tables never overlap there.
        if (table_) table_->removeFromSuperview();
        // The source caches its cell, so a new one is needed for a cell built afresh at this
        // width. It must be replaced before showRow, which hands rows_ to the table.
        rows_ = std::make_shared<CaptchaCellRows>();
        auto cell = showRow(c.width);
        ASSERT_TRUE(cell);
        const Rect content = cell->contentView()->bounds();
        EXPECT_DOUBLE_EQ(content.width(), c.width);

        const Rect button = cell->captchaBtn->frame();
        EXPECT_DOUBLE_EQ(button.width(), QV_InputCaptcha_QVCell::kButtonWidth);
        EXPECT_DOUBLE_EQ(button.height(), QV_InputCaptcha_QVCell::kControlHeight);
        EXPECT_DOUBLE_EQ(button.maxX(), content.width() - 10);
        EXPECT_DOUBLE_EQ(button.midY(), kRowHeight / 2);

        const Rect box = cell->inputBox->frame();
        EXPECT_DOUBLE_EQ(box.x(), 10);
        EXPECT_DOUBLE_EQ(box.maxX(), button.x() - 10);
        // Left margin, button, gap and right margin. Together with the checks above, the literal
        // 115 also pins kButtonWidth, so changing that constant fails here.
        EXPECT_DOUBLE_EQ(box.width(), c.width - 10 - 115 - 10 - 10);
        EXPECT_DOUBLE_EQ(box.height(), 51);
        EXPECT_DOUBLE_EQ(box.midY(), kRowHeight / 2);

        const Rect field = cell->inputTextField->frame();
        // A frame is relative to its superview, so the numbers in the next check mean something
        // only if the field sits in the box. At 320 the field is 175 - 16 = 159 wide and ends at
        // the box's right edge.
        EXPECT_EQ(cell->inputTextField->superview().get(), cell->inputBox.get());
        EXPECT_EQ(field, Rect(16, 0, box.width() - 16, 51));
    }
}

TEST_F(CaptchaCellTest, TextsBordersAndPixelsOnANarrowScreen) {
    auto cell = showRow(320);
    EXPECT_EQ(cell->captchaBtn->title(), "获取验证码");
    EXPECT_TRUE(PixelProbe::near(cell->captchaBtn->titleColor(), Color::rgba(143 / 255.0, 156 / 255.0, 187 / 255.0)));
    EXPECT_EQ(cell->inputTextField->placeholder(), "输入验证码");
    const double radius = UIFactory::sharedUIFactory().cardCornerRadius;
    // The cast gives both list entries one pointer type, without which the loop's list type cannot
    // be deduced.
    for (const platform::View* v : {static_cast<platform::View*>(cell->captchaBtn.get()), cell->inputBox.get()}) {
        EXPECT_DOUBLE_EQ(v->cornerRadius(), radius);
        EXPECT_DOUBLE_EQ(v->borderWidth(), 1);
        EXPECT_TRUE(v->clipsToBounds());
        EXPECT_TRUE(PixelProbe::near(v->borderColor(), Color::rgba(219 / 255.0, 224 / 255.0, 231 / 255.0)));
    }

    PixelProbe probe(window->snapshot());
    const Rect button = cell->captchaBtn->frameInWindow();
    const Rect box = cell->inputBox->frameInWindow();
    const Color border = Color::rgba(219 / 255.0, 224 / 255.0, 231 / 255.0);
    // The borders, half way up each control's left edge.
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{button.x() + 0.5, button.midY()}), border, 0.08))
        << PixelProbe::describe(probe.at(Point{button.x() + 0.5, button.midY()}));
    // Half a point in is the middle of the 1-point border.
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{box.x() + 0.5, box.midY()}), border, 0.08));
    // The card is white between the box and the button.
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{box.maxX() + 5, box.midY()}), Color::whiteColor()));
    // The title's ink stays inside the button; the placeholder's starts 16
    // points into the box.
    const Rect title = probe.inkBounds(Rect(button.x() + 2, button.y() + 2, button.width() - 4, button.height() - 4), Color::whiteColor(), 0.15);
    EXPECT_FALSE(title.isEmpty());
    // The 2-point inset keeps the border itself from counting as ink.
    const Rect placeholder = probe.inkBounds(Rect(box.x() + 2, box.y() + 2, box.width() - 4, box.height() - 4), Color::whiteColor(), 0.15);
    ASSERT_FALSE(placeholder.isEmpty());
    // One point less than the field's 16-point inset, as slack for the soft edge of the first
    // glyph.
    EXPECT_GE(placeholder.x(), box.x() + 15);
    driver->writeSnapshot("narrow");
}

TEST_F(CaptchaCellTest, TheButtonDoesNothingUntilTheScreenAttachesAnAction) {
    auto cell = showRow(375);
    EXPECT_TRUE(driver->tap(cell->captchaBtn));
    driver->settle();
    EXPECT_EQ(cell->captchaBtn->title(), "获取验证码");
    int taps = 0;
    cell->captchaBtn->addTarget(platform::ControlEvent::TouchUpInside, [&](platform::Control&) { ++taps; });
    EXPECT_TRUE(driver->tap(cell->captchaBtn));
    // Exactly one: the tap made before the action was attached is not delivered late.
    EXPECT_EQ(taps, 1);
    // Typing reaches the field through the box.
    EXPECT_TRUE(driver->tap(cell->inputTextField));
    EXPECT_TRUE(driver->typeText("a1B2"));
    EXPECT_EQ(cell->inputTextField->text(), "a1B2");
}

} // namespace
