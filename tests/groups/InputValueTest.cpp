// The text editor of announcements and names: the length limit in UTF-16
// units (a paste refused whole, an emoji counting two, deletions always
// allowed), one limit message a second, Return and the confirm button
// handing the text back, an empty text refused, the strong-reminder box.

#include "AnnounceTestSupport.h"
#include "GroupsTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_ZPInputValue_QVVC.h"
#include "TextView.h"
#include "TextsShownCut.h"
#include "ZPMyTools.h"
#include "Utf16.h"

namespace {

using InputEditor = QV_ZPInputValue_QVVC;

// Stands for the opener: counts the results it is handed.
struct EditorOpener {
    // Rises with every run of the callback, so 0 after a settle means that nothing was handed back
    // and 1 that it came exactly once.
    int calls = 0;
    std::string value;
    bool box = false;
};

class InputValueTest : public AnnounceScreensTest {
protected:
    // Value, limit and callback are in place before init(), and the push and settle come after it,
    // so a test gets an editor that is already on screen. A limitLen of 0 asks for the default of
    // 30.
    std::shared_ptr<InputEditor> open(const std::string& value, bool limit, int limitLen = 0) {
        auto editor = std::make_shared<InputEditor>();
        editor->value = value;
        editor->isLimit = limit;
        editor->limitLen = limitLen;
        editor->delegate = opener;
        // The weak pointer keeps the callback from holding the opener alive. A call after the
        // opener is gone fails the test at ASSERT_TRUE, which is how
        // AGoneOpenerIsNotCalledAndTheScreenStillCloses notices one.
        editor->didSelect = [weak = std::weak_ptr<EditorOpener>(opener)](InputEditor& screen) {
            auto o = weak.lock();
            ASSERT_TRUE(o);
            ++o->calls;
            o->value = screen.value;
            o->box = screen.allowForceNotice;
        };
        editor->init();
        navigation->pushViewController(editor, false);
        settle();
        return editor;
    }
    // Searches the whole stack and not just its top, so an editor covered by another screen would
    // still count as open.
    bool onStack(const std::shared_ptr<InputEditor>& editor) const {
        const auto& stack = navigation->viewControllers();
        return std::find(stack.begin(), stack.end(), editor) != stack.end();
    }
    // Replaces `range` as typing or a paste does.
    static void edit(InputEditor& editor, platform::TextRange range, const std::string& replacement) {
        // The selection comes first because both calls below act on it. An empty replacement goes
        // in as a backward delete, the one kind of change that is let through above the limit.
        editor.textView->setSelectedRange(range);
        if (replacement.empty()) editor.textView->deleteBackward();
        else editor.textView->insertText(replacement);
    }

    std::shared_ptr<EditorOpener> opener = std::make_shared<EditorOpener>();
};

TEST_F(InputValueTest, TheLimitCountsUtf16UnitsAndRefusesAChangeWhole) {
    const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600, two UTF-16 units
    const std::string s29(29, 'a'), s30(30, 'a'), s28(28, 'a'), s32(32, 'a');
    struct Case {
        const char* what;
        std::string start;
        bool limit;
        int limitLen;
        // Start and length in UTF-16 units: {28, 0} inserts at the end of 28 letters, {0, 3}
        // replaces the first three.
        platform::TextRange range;
        std::string replacement;
        bool allowed;
    };
    // A change is judged by the length it would leave. Three letters after 28 make 31 and none of
    // them goes in; the emoji makes 30 after 28 but 31 after 29. Replacing three of 35 letters by
    // one leaves 33, shorter yet above 30, so it is refused, while deleting one of 32 leaves 31
    // and passes. With a limit of 5, "abcd" plus "ef" makes 6.
    const std::vector<Case> cases = {
        {"typing up to 30", s29, true, 0, {29, 0}, "b", true},
        {"typing past 30", s30, true, 0, {30, 0}, "b", false},
        {"a paste making 31 is refused whole", s28, true, 0, {28, 0}, "bcd", false},
        {"an emoji counts two: 28 + 2", s28, true, 0, {28, 0}, emoji, true},
        {"an emoji counts two: 29 + 2", s29, true, 0, {29, 0}, emoji, false},
        {"a deletion above the limit", s32, true, 0, {31, 1}, "", true},
        {"shortening but not a deletion", s32 + "aaa", true, 0, {0, 3}, "b", false},
        {"a replacement within the limit", s30, true, 0, {0, 2}, "bc", true},
        {"a limit of its own", "abcd", true, 5, {4, 0}, "ef", false},
        {"no limit", std::string(100, 'a'), false, 0, {100, 0}, "b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto editor = open(c.start, c.limit, c.limitLen);
        edit(*editor, c.range, c.replacement);
        if (c.allowed) {
            EXPECT_NE(editor->textView->text(), c.start);
        } else {
            // The whole start text must remain: a paste cut to fit would leave "bc" behind in the
            // 28-letter row and fail here.
            EXPECT_EQ(editor->textView->text(), c.start);
        }
        if (c.limit) {
            // The open editor holds the limit in force: 0 has become 30, while 5 stays 5.
            EXPECT_EQ(editor->limitLen, c.limitLen > 0 ? c.limitLen : 30);
        }
        // The row's editor is closed, and 1.1 seconds let the one-second pause between limit
        // messages run out before the next row opens its own.
        editor->actionQuit();
        advance(1.1);
        settle();
    }
}

TEST_F(InputValueTest, RefusalsWithinOneSecondGiveOneToast) {
    // The text is full from the start, so each single letter typed below is a refusal.
    auto editor = open(std::string(30, 'a'), true);
    edit(*editor, {30, 0}, "b");
    edit(*editor, {30, 0}, "c");
    advance(0.5);
    edit(*editor, {30, 0}, "d");
    // Three refusals, two at the start and one at 0.5 s, leave a single toast; comparing the whole
    // list checks its text and its count together.
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZP_InputLimit")});
    // Now 1.1 s after the first toast but only 0.6 s after the last refusal: the second is counted
    // from the toast, and silent refusals do not prolong it.
    advance(0.6);
    edit(*editor, {30, 0}, "e");
    EXPECT_EQ(toasts.size(), 2u);
}

TEST_F(InputValueTest, ReturnConfirmsAndHandsTheTextBackAsTyped) {
    auto editor = open("", false);
    EXPECT_FALSE(editor->textDefaultLabel->isHidden());
    EXPECT_EQ(editor->title(), localized("ZPRoomMemberVC_UpdateAdv"));
    // Three blanks count as a text: they are neither refused as empty nor trimmed on the way to
    // the opener.
    editor->textView->insertText("   ");
    ASSERT_TRUE(driver->tap(editor->checkButton));
    EXPECT_TRUE(editor->allowForceNotice);
    EXPECT_TRUE(editor->checkButton->isSelected());
    editor->textView->returnKeyPressed();
    // Return only schedules the handing back. The count is read before settle() runs the loop and
    // again after it, so an immediate call would fail here.
    EXPECT_EQ(opener->calls, 0) << "handed back through the run loop";
    settle();
    EXPECT_EQ(opener->calls, 1);
    EXPECT_EQ(opener->value, "   ");
    EXPECT_TRUE(opener->box);
    EXPECT_FALSE(onStack(editor));
    EXPECT_EQ(editor->textView->text(), "   ") << "no line break went in";
}

TEST_F(InputValueTest, AnEmptyTextIsRefusedAndTheScreenStays) {
    auto editor = open("", false);
    // Focus alone hides the placeholder, though the text is still empty; the refused confirm below
    // has to bring it back.
    editor->textView->becomeFirstResponder();
    EXPECT_TRUE(editor->textDefaultLabel->isHidden());
    ASSERT_TRUE(driver->tap(editor->confirmButton));
    settle();
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZPInputValue_EmptyNotice")});
    EXPECT_FALSE(editor->textDefaultLabel->isHidden());
    EXPECT_TRUE(onStack(editor));
    EXPECT_EQ(opener->calls, 0);
}

TEST_F(InputValueTest, TheEmptyTextsTipShowsWholeInEveryLanguage) {
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        // Set before the editor opens, so its texts are read in this language; the end of each
        // turn puts English back.
        GroupsLanguageScope shown(language);
        // The tip as the app shows it, not only its text.
        AppDelegateHooks::shared().toast = [](const std::string& text) { ZPMyTools::showTipView(text); };
        auto editor = open("", false);
        ASSERT_TRUE(driver->tap(editor->confirmButton));
        // Long enough for the tip to appear, short enough that it is still up when its text and
        // the snapshot are taken.
        settle(0.2);
        EXPECT_EQ(driver->toastTexts(), std::vector<std::string>{localized("ZPInputValue_EmptyNotice")});
        EXPECT_EQ(textsShownCut(*driver), "");
        driver->writeSnapshot(std::string("empty-notice-tip-") + language);
        // Outlasts the tip, so that the next language's check finds one tip and not two.
        settle(3);
        navigation->popViewController(false);
        settle();
    }
}

TEST_F(InputValueTest, AGoneOpenerIsNotCalledAndTheScreenStillCloses) {
    auto editor = open("Name", true);
    EXPECT_TRUE(editor->textDefaultLabel->isHidden());
    // Drops the fixture's reference while the editor is open, so that confirming meets an opener
    // that no longer exists.
    opener.reset();
    ASSERT_TRUE(driver->tap(editor->confirmButton));
    settle();
    EXPECT_FALSE(onStack(editor));
    EXPECT_EQ(editor->value, "Name");
}

} // namespace

namespace {

TEST_F(InputValueTest, TheSnapshot) {
    auto editor = open("", false);
    // Frames and pixels are read below, so the layout has to be finished first.
    window->layoutIfNeeded();
    const std::string path = driver->writeSnapshot("input_value");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());
    const auto isRed = [](platform::Color c) { return c.red > 0.75 && c.green < 0.35 && c.blue < 0.35; };
    // The red confirm button in the header.
    const auto confirm = driver->visibleFrame(*editor->confirmButton);
    // More than half the button's area has to be red, which leaves room for the caption: a button
    // of 60 by 30 needs over 900 red pixels.
    EXPECT_GT(probe.count(confirm, isRed), static_cast<int>(confirm.width() * confirm.height() / 2));
    // The white card on the page background, the placeholder's grey in it.
    const auto card = driver->visibleFrame(*editor->card);
    EXPECT_TRUE(PixelProbe::near(probe.at({card.maxX() - 6, card.maxY() - 6}), platform::Color::whiteColor()));
    // The page background may differ only slightly from white, hence the narrow tolerance of 0.01.
    EXPECT_FALSE(PixelProbe::near(probe.at({card.x() - 4, card.maxY() + 4}), platform::Color::whiteColor(), 0.01));
    const auto hint = driver->visibleFrame(*editor->textDefaultLabel);
    // Counts mid-greys by the red channel alone; ten pixels are enough to show that the
    // placeholder is drawn.
    EXPECT_GT(probe.count(hint, [](platform::Color c) { return c.red < 0.8 && c.red > 0.3; }), 10);
    // The box: its grey ring off, its red disc on.
    const auto box = driver->visibleFrame(*editor->checkButton);
    // Only the left 24 points of the button are probed, at the same place before and after the
    // tap.
    const platform::Rect ring{box.x(), box.y(), 24, box.height()};
    EXPECT_EQ(probe.count(ring, isRed), 0);
    ASSERT_TRUE(driver->tap(editor->checkButton));
    window->layoutIfNeeded();
    // Needs a new snapshot, since the earlier probe holds the picture from before the tap.
    EXPECT_GT(PixelProbe(window->snapshot()).count(ring, isRed), 40);
}

} // namespace
