// The growing comment input: sending on return, growth of the input and
// its bar up to the maximum content height and the scroll to the bottom
// past it, the placeholder's shortening and drawing, and the line counts.

#include "Color.h"
#include "PixelProbe.h"
#include "Screen.h"
#include "TextInput.h"
#include "UiTest.h"
#include "Utf16.h"
#include "ZPTextView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::Color;
using platform::Rect;

namespace {

// The screen that owns the input: it takes the sent texts.
struct CommentScreen {
    std::vector<std::string> sent;
    std::function<void()> afterSending;
    void onInputText(const std::string& text) {
        sent.push_back(text);
        if (afterSending) afterSending();
    }
};

class GrowingTextViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window->makeKeyAndVisible();
        // The feed's comment bar: a white 30-point bar with the input at
        // (5, 0, width - 10, 30).
        bar = add(std::make_shared<platform::View>(Rect(0, 500, platform::Screen::width(), 30)));
        bar->setBackgroundColor(Color::whiteColor());
        input = ZPTextView::initWithFrame(Rect(5, 0, platform::Screen::width() - 10, 30));
        bar->addSubview(input);
        input->setDidTouch({screen, &CommentScreen::onInputText});
    }

    // Taps the input, which begins editing.
    void focus() {
        ASSERT_TRUE(driver->tap(input));
        ASSERT_TRUE(input->isFirstResponder());
    }
    // Moves the cursor as the arrow keys do.
    void moveCursor(platform::TextMovement movement, int times = 1) {
        for (int i = 0; i < times; ++i) driver->focusedInput()->moveCursor(movement, false);
    }
    // The content height of a text at the input's width, font and insets.
    double contentHeightFor(const std::string& text) const {
        auto probe = ZPTextView::initWithFrame(input->frame(), true);
        probe->setTextContainerInset(input->textContainerInset());
        probe->setText(text);
        return probe->getTextViewContentH();
    }

    std::shared_ptr<platform::View> bar;
    std::shared_ptr<ZPTextView> input;
    std::shared_ptr<CommentScreen> screen = std::make_shared<CommentScreen>();
};

// ---- sending -------------------------------------------------------------------------------------

TEST_F(GrowingTextViewTest, ReturnAtTheEndSendsTheTextWithoutItsLineFeed) {
    struct Case {
        const char* name;
        std::string typed;
        // Arrow-key presses to the left before return.
        int left;
        std::vector<std::string> sent;
        std::string kept;
    };
    const std::vector<Case> cases{
        {"after abc", "abc", 0, {"abc"}, "abc\n"},
        {"on an empty input", "", 0, {""}, "\n"},
        {"in the middle", "abc", 1, {}, "ab\nc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->sent.clear();
        input->setText("");
        // A moving view takes no touches: let it shrink back first.
        advance(ZPTextView::kGrowDuration);
        focus();
        EXPECT_TRUE(input->qv_isEditing);
        EXPECT_EQ(input->returnKeyType(), platform::ReturnKeyType::Send);
        if (!c.typed.empty()) {
            ASSERT_TRUE(driver->typeText(c.typed));
        }
        moveCursor(platform::TextMovement::Left, c.left);
        ASSERT_TRUE(driver->pressReturn());
        EXPECT_EQ(screen->sent, c.sent);
        // The input keeps its text: clearing it is the screen's part.
        EXPECT_EQ(input->text(), c.kept);
        input->resignFirstResponder();
        EXPECT_FALSE(input->qv_isEditing);
    }
}

TEST_F(GrowingTextViewTest, ATargetThatClearsTheInputLeavesItOneLineHigh) {
    screen->afterSending = [this] { input->setText(""); };
    focus();
    const Rect before = input->frame();
    ASSERT_TRUE(driver->typeText("abc\n"));
    EXPECT_EQ(screen->sent, std::vector<std::string>{"abc"});
    EXPECT_EQ(input->text(), "");
    advance(ZPTextView::kGrowDuration);
    EXPECT_EQ(input->frame(), before);
    EXPECT_EQ(input->presentationFrame(), before);
    EXPECT_EQ(bar->frame(), Rect(0, 500, platform::Screen::width(), 30));

    // Without a live target nothing is sent.
    screen->afterSending = nullptr;
    screen.reset();
    ASSERT_TRUE(driver->typeText("x\n"));
    EXPECT_EQ(input->text(), "x\n");
}

// ---- growth --------------------------------------------------------------------------------------

TEST_F(GrowingTextViewTest, GrowthStopsAtTheMaximumAndThenScrollsToTheLastLine) {
    // Insets that make three lines need exactly 91 points.
    const double threeLines = contentHeightFor("1\n2\n3") - 16;
    const double inset = (91 - threeLines) / 2;
    ASSERT_GT(inset, 0);
    input->setTextContainerInset({inset, 0, inset, 0});
    ASSERT_EQ(contentHeightFor("1\n2\n3"), 91);

    focus();
    // Two lines, with a line feed typed inside the text (which sends nothing).
    ASSERT_TRUE(driver->typeText("12"));
    moveCursor(platform::TextMovement::Left);
    ASSERT_TRUE(driver->typeText("\n"));
    ASSERT_EQ(input->text(), "1\n2");
    advance(ZPTextView::kGrowDuration);
    ASSERT_LT(input->getTextViewContentH(), 72);

    const Rect inputBefore = input->frame();
    const Rect barBefore = bar->frame();
    input->qv_previousTextViewContentHeight = 72;
    ASSERT_TRUE(driver->typeText("\n"));
    ASSERT_EQ(input->text(), "1\n\n2");
    ASSERT_EQ(input->getTextViewContentH(), 91);
    EXPECT_TRUE(screen->sent.empty());
    // Grown by 80 - 72 = 8, not by 91 - 72: the input downwards from its
    // origin, the bar upwards.
    EXPECT_EQ(input->frame(), Rect(inputBefore.x(), inputBefore.y(), inputBefore.width(), inputBefore.height() + 8));
    EXPECT_EQ(bar->frame(), Rect(barBefore.x(), barBefore.y() - 8, barBefore.width(), barBefore.height() + 8));
    EXPECT_EQ(input->qv_previousTextViewContentHeight, ZPTextView::kMaxContentHeight);
    // On screen the growth takes a quarter of a second.
    EXPECT_EQ(bar->presentationFrame(), barBefore);
    advance(ZPTextView::kGrowDuration / 2);
    EXPECT_GT(bar->presentationFrame().height(), barBefore.height());
    EXPECT_LT(bar->presentationFrame().height(), barBefore.height() + 8);
    advance(ZPTextView::kGrowDuration / 2);
    EXPECT_EQ(bar->presentationFrame(), bar->frame());

    // Past the maximum the input stays and shows its last line 0.01 s after
    // each change.
    const Rect grown = input->frame();
    ASSERT_TRUE(driver->typeText("\n"));
    const double h = input->getTextViewContentH();
    EXPECT_GT(h, 91);
    EXPECT_EQ(input->frame(), grown);
    input->setContentOffset({0, 0});
    advance(ZPTextView::kScrollToBottomDelay / 2);
    EXPECT_EQ(input->contentOffset().y, 0);
    advance(ZPTextView::kScrollToBottomDelay);
    EXPECT_EQ(input->contentOffset().y, h - input->bounds().height());
    advance(ZPTextView::kScrollDuration);
    EXPECT_EQ(input->presentationBounds().origin.y, h - input->bounds().height());
    EXPECT_EQ(input->qv_previousTextViewContentHeight, ZPTextView::kMaxContentHeight);
}

TEST_F(GrowingTextViewTest, DeletingALineShrinksTheInputAndTheBarAlike) {
    focus();
    const Rect inputStart = input->frame();
    const Rect barStart = bar->frame();
    ASSERT_TRUE(driver->typeText("abc"));
    moveCursor(platform::TextMovement::DocumentStart);
    ASSERT_TRUE(driver->typeText("\n"));
    advance(ZPTextView::kGrowDuration);
    const double grownBy = input->frame().height() - inputStart.height();
    ASSERT_GT(grownBy, 0);
    EXPECT_EQ(bar->frame().height() - barStart.height(), grownBy);
    EXPECT_EQ(bar->frame().y(), barStart.y() - grownBy);

    ASSERT_TRUE(driver->deleteBackward());
    ASSERT_EQ(input->text(), "abc");
    EXPECT_EQ(input->frame(), inputStart);
    // The bar's top moves down as it shrinks.
    EXPECT_EQ(bar->frame(), barStart);
    advance(ZPTextView::kGrowDuration);
    EXPECT_EQ(bar->presentationFrame(), barStart);
    EXPECT_EQ(input->presentationFrame(), inputStart);
}

TEST_F(GrowingTextViewTest, AnEmptyInputAndAnInputMadeNotToGrowStayPut) {
    // Emptied text never grows, even from a stale height.
    focus();
    input->qv_previousTextViewContentHeight = 0;
    input->setText("");
    input->setFont(platform::Font::systemFont(30));
    EXPECT_EQ(input->frame().height(), 30);

    auto fixed = ZPTextView::initWithFrame(Rect(5, 0, 200, 30), true);
    auto fixedBar = add(std::make_shared<platform::View>(Rect(0, 300, 210, 30)));
    fixedBar->addSubview(fixed);
    fixed->setText("1\n2\n3");
    EXPECT_EQ(fixed->frame(), Rect(5, 0, 200, 30));
    EXPECT_EQ(fixedBar->frame(), Rect(0, 300, 210, 30));
}

// ---- placeholder ---------------------------------------------------------------------------------

TEST_F(GrowingTextViewTest, ALongPlaceholderIsShortenedAndKeptWhole) {
    const std::string forty = std::string(24, 'x') + "  " + std::string(14, 'y');
    struct Case {
        const char* name;
        std::optional<std::string> set;
        std::optional<std::string> drawn;
        std::string whole;
    };
    const std::vector<Case> cases{
        // The first 25 characters end in a space, which goes.
        {"40 characters", forty, std::string(24, 'x') + "...", forty},
        {"one line", std::string(33, 'z'), std::string(33, 'z'), std::string(33, 'z')},
        // Cut by UTF-16 units, as the app counts.
        {"Chinese", std::string("回复") + std::string(32, 'a'), std::string("回复") + std::string(23, 'a') + "...",
         std::string("回复") + std::string(32, 'a')},
        // None draws nothing and keeps the last whole one.
        {"none", std::nullopt, std::nullopt, std::string("回复") + std::string(32, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input->setQv_placeHolder(c.set);
        EXPECT_EQ(input->qv_placeHolder(), c.drawn);
        EXPECT_EQ(input->placeHolderStr(), c.whole);
    }
}

TEST_F(GrowingTextViewTest, ThePlaceholderShowsAtOnceWhenTheTextIsEmptiedAndGoesWhenTyping) {
    const Color grey = Color::lightGrayColor();
    EXPECT_EQ(input->qv_placeHolderTextColor(), grey);
    // Red text, whose edges are never grey.
    input->setTextColor(Color::redColor());
    input->setQv_placeHolder("请输入评论内容");
    // Where the placeholder starts: 10 points in, centred on the font size.
    const Rect inputInWindow = input->frameInWindow();
    const Rect placeholderArea(inputInWindow.x() + 10, inputInWindow.y() + (30 - 16) / 2.0, 100, 16);
    auto greyInk = [&] {
        PixelProbe probe(window->snapshot(3));
        return probe.count(placeholderArea, [&](Color c) { return PixelProbe::near(c, grey, 0.08); });
    };
    EXPECT_GT(greyInk(), 20);
    input->setText("一二三四五六七八九十");
    EXPECT_EQ(greyInk(), 0);
    input->setText("");
    EXPECT_GT(greyInk(), 20);

    // Typing drops the drawn placeholder for good; the whole one stays.
    focus();
    ASSERT_TRUE(driver->typeText("a"));
    EXPECT_EQ(input->qv_placeHolder(), std::nullopt);
    EXPECT_EQ(input->placeHolderStr(), "请输入评论内容");
    ASSERT_TRUE(driver->deleteBackward());
    EXPECT_EQ(greyInk(), 0);
}

// ---- line counts ---------------------------------------------------------------------------------

TEST_F(GrowingTextViewTest, LinesAreCountedByCharactersPerLineOfTheDeviceKind) {
    EXPECT_EQ(ZPTextView::qv_maxCharactersPerLine(), 33);
    struct Case {
        std::string text;
        int lines;
    };
    const std::vector<Case> cases{
        {"", 1},
        {std::string(32, 'a'), 1},
        {std::string(33, 'a'), 2},
        {std::string(66, 'a'), 3},
        // An emoji is two UTF-16 units.
        {std::string(31, 'a') + "😀", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(ZPTextView::qv_numberOfLinesForMessage(c.text), c.lines) << c.text;
    input->setText(std::string(40, 'a'));
    EXPECT_EQ(input->qv_numberOfLinesOfText(), 2);

    // Any device kind other than a phone takes 109 characters a line.
    platform::ScreenProfile tablet = platform::ScreenProfile::phone47();
    tablet.name = "tablet97";
    tablet.size = {768, 1024};
    platform::Screen::setProfile(tablet);
    EXPECT_EQ(ZPTextView::qv_maxCharactersPerLine(), 109);
    EXPECT_EQ(ZPTextView::qv_numberOfLinesForMessage(std::string(108, 'a')), 1);
    EXPECT_EQ(ZPTextView::qv_numberOfLinesForMessage(std::string(109, 'a')), 2);
    platform::Screen::setProfile(screenProfile());
}

} // namespace
