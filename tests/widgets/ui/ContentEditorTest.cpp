// The pop-up editor (its layout, the length limit against typing, pasting
// and deleting, Return and its buttons) and the confirmation sheet.

#include "AppDelegateHooks.h"
#include "Button.h"
#include "DesktopWindow.h"
#include "Label.h"
#include "Pasteboard.h"
#include "PixelProbe.h"
#include "QV_ContentModification_QVView.h"
#include "QV_CustomActionSheetView.h"
#include "TextField.h"
#include "UIFactory.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using platform::Color;
using platform::Rect;

namespace {

// Checks two pop-up views in a test window: the editor with its text rules and callbacks, and the
// confirmation sheet. Toasts go to a list through a replaced hook, so a refusal shows both as
// unchanged text and as an entry there. Input comes through the driver as taps, typing and pastes,
// and the warning interval passes by advancing the test clock. The cases in a loop share one
// window and one toast list, so they clear the list where they count toasts and remove their view
// at the end.
class ContentEditorTest : public WidgetViewsTest {
protected:
    void SetUp() override {
        WidgetViewsTest::SetUp();
        AppDelegateHooks::resetForTesting();
        // The hooks are shared by the whole program and this one holds `this`. TearDown resets
        // them before the fixture goes, or a later toast would reach a dead object.
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
    }
    void TearDown() override {
        AppDelegateHooks::resetForTesting();
        WidgetViewsTest::TearDown();
    }

    // An editor as its owners place it: 20 points in from both edges,
    // vertically centred.
    std::shared_ptr<QV_ContentModification_QVView> addEditor(bool isEdit, bool isLimit,
                                                             std::optional<std::string> prompt = std::nullopt) {
        // The prompt form is 61 points higher, to make room for the prompt above the box. In a
        // window 812 points high the two forms start at y = 261.5 and y = 292.
        const double height = prompt ? 289 : 228;
        const Rect frame(20, (window->bounds().height() - height) / 2, window->bounds().width() - 40, height);
        auto editor = prompt ? QV_ContentModification_QVView::initWithFrameTitlePromptContentContentIsEditIsLimit(
                                   frame, "修改群名称", *prompt, "请输入群名称", isEdit, isLimit)
                             : QV_ContentModification_QVView::initWithFrameTitleContentIsEditIsLimit(
                                   frame, "修改群名称", "请输入群名称", isEdit, isLimit);
        // The test and the view tree both refer to the editor, so a test that adds several has to
        // call removeFromSuperview() on the old one.
        return add(editor);
    }
    // A limited editor with its field focused and holding `text`.
    std::shared_ptr<platform::TextField> focusedLimitedField(const std::string& text) {
        // The member is replaced here, which lets the callers and the paste lambdas reach the
        // current editor without passing it on.
        editor = addEditor(true, true);
        auto field = editor->qv_cTextField;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this helper has to
        // return the field.
        EXPECT_TRUE(driver->tap(field));
        EXPECT_TRUE(field->isFirstResponder());
        // Text set from code does not pass through the limit, unlike typed or pasted text. The
        // deletion test relies on this to start with 40 characters.
        field->setText(text);
        return field;
    }

    std::shared_ptr<QV_ContentModification_QVView> editor;
    std::vector<std::string> toasts;
};

const std::string kLimitText = "输入内容超出长度限制";

// ---- layout ---------------------------------------------------------------------------

TEST_F(ContentEditorTest, FormsLayTheirPartsOutOnTheCard) {
    // The frames below the title depend on this border width. The first case writes 74.5 outright,
    // so it holds for a border of 0.5: 54 + 0.5 + 20. The prompt then runs from 69.5 to 139.5 and
    // its box starts 20 points lower, at 159.5.
    const double rule = UIFactory::sharedUIFactory().cardBorderWithd;
    struct Case {
        const char* name;
        bool isEdit;
        std::optional<std::string> prompt;
        Rect content;
        std::optional<Rect> prompted;
    };
    const std::vector<Case> cases = {
        {"plain, edit", true, std::nullopt, Rect(12, 74.5, 311, 60), std::nullopt},
        {"plain, read-only", false, std::nullopt, Rect(12, 54 + rule + 20, 311, 60), std::nullopt},
        {"prompt, edit", true, "扫码入群需要验证", Rect(12, 54 + rule + 105, 311, 60),
         Rect(20, 54 + rule + 15, 295, 70)},
        {"prompt, read-only", false, "扫码入群需要验证", Rect(12, 54 + rule + 105, 311, 60),
         Rect(20, 54 + rule + 15, 295, 70)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = addEditor(c.isEdit, false, c.prompt);
        const double h = view->bounds().height();
        EXPECT_EQ(view->card()->frame(), Rect(0, 0, 335, h));
        EXPECT_EQ(view->titleLabel()->frame(), Rect(0, 10, 335, 34));
        EXPECT_EQ(view->titleLabel()->text(), "修改群名称");
        EXPECT_EQ(view->closeButton()->frame(), Rect(12, 14, 28, 28));
        EXPECT_EQ(view->contentBox()->frame(), c.content);
        // The text field exists in the edit form alone. The read-only form draws the same text
        // straight into the box, so the pointer has to be checked before use.
        EXPECT_EQ(static_cast<bool>(view->qv_cTextField), c.isEdit);
        if (c.isEdit) {
            // Ten points in from the box on both sides: 311 - 20 = 291.
            EXPECT_EQ(view->qv_cTextField->frame(), Rect(10, 10, 291, 40));
            EXPECT_EQ(view->qv_cTextField->placeholder(), "请输入群名称");
        } else {
            EXPECT_EQ(driver->textOf(view->contentBox()), "请输入群名称");
        }
        // Both sides are optionals, so a form without a prompt compares as empty and a missing
        // label is not dereferenced.
        EXPECT_EQ(view->promptLabel() ? std::optional<Rect>(view->promptLabel()->frame()) : std::nullopt, c.prompted);
        // Two buttons of (W - 41) / 2 with a 17-point gap, 59 points above the end.
        EXPECT_EQ(view->button(0)->frame(), Rect(12, h - 59, 147, 44));
        // 12 + 147 + 17 = 176, and the button ends at 323, again 12 points before the card's edge
        // of 335.
        EXPECT_EQ(view->button(1)->frame(), Rect(176, h - 59, 147, 44));
        EXPECT_EQ(driver->textOf(view->button(0)), "取消");
        EXPECT_EQ(driver->textOf(view->button(1)), "确定");
        // All four forms are centred in the same window; one left behind would lie under the next.
        view->removeFromSuperview();
    }
}

TEST_F(ContentEditorTest, TheCardIsRoundedAndConfirmIsRed) {
    editor = addEditor(true, true);
    driver->writeSnapshot("editor");
    // The editor is rendered by itself, not as part of the window. The points are therefore in its
    // own coordinates, and a clear corner shows as alpha 0 instead of the colour of what lies
    // behind.
    PixelProbe probe(editor->renderToImage());
    // Outside the 15-point corner the editor is clear; inside it is white.
    EXPECT_EQ(probe.at({1, 1}).alpha, 0);
    EXPECT_TRUE(PixelProbe::near(probe.at({20, 20}), Color::whiteColor()));
    const Rect confirm = editor->button(1)->frame();
    // Eight points in from the button's left edge, at x = 184, the fill is not covered by the
    // title in the middle.
    EXPECT_TRUE(PixelProbe::near(probe.at({confirm.minX() + 8, confirm.midY()}),
                                 QV_ContentModification_QVView::confirmColor()))
        << PixelProbe::describe(probe.at({confirm.minX() + 8, confirm.midY()}));
    // The box starts at (12, 74.5) and its field at (22, 84.5), so this point lies in the box just
    // above the field.
    EXPECT_TRUE(PixelProbe::near(probe.at({30, 80}), QV_ContentModification_QVView::boxColor()));
}

// ---- the length limit -------------------------------------------------------------------

TEST_F(ContentEditorTest, TypingStopsAtTheLimitWithOneToastPerBurst) {
    // A limit of 0 stands for the default of 30.
    struct Case {
        const char* name;
        std::int64_t limit;
        std::string start;
        std::string typed;
        std::string kept;
    };
    // The first case types 35 characters: 30 go in and the last five are refused. In the second
    // the emoji is one character but two UTF-16 units, so 29 + 2 = 31 is over the limit and the
    // field keeps its 29.
    const std::string thirty(30, 'a');
    const std::vector<Case> cases = {
        {"30 by default: the 31st is refused", 0, "", thirty + "bcdef", thirty},
        {"measured in UTF-16 units", 0, std::string(29, 'a'), "😀", std::string(29, 'a')},
        {"a limit of its own", 5, "", "你好世界啊呀", "你好世界啊"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        auto field = focusedLimitedField(c.start);
        // The limit is changed after the field has focus and text, and still holds for what is
        // typed next.
        editor->qv_limitLen = c.limit;
        ASSERT_TRUE(driver->typeText(c.typed));
        EXPECT_EQ(field->text(), c.kept);
        // Every refusal of the burst came within the second: one toast.
        EXPECT_EQ(toasts, std::vector<std::string>{kLimitText});
        // isShow stays set while the interval of the last toast runs, and refusals meanwhile raise
        // no toast.
        EXPECT_TRUE(editor->isShow);
        // Two more UTF-16 units pass every one of these limits.
        advance(QV_ContentModification_QVView::kWarningInterval / 2);
        // Refused halfway through the interval, without a second toast.
        driver->typeText("😀");
        EXPECT_EQ(toasts.size(), 1u);
        advance(QV_ContentModification_QVView::kWarningInterval / 2);
        // The interval counts from the toast, not from the last refusal: the one at half time did
        // not extend it.
        EXPECT_FALSE(editor->isShow);
        driver->typeText("😀");
        EXPECT_EQ(toasts.size(), 2u);
        EXPECT_EQ(field->text(), c.kept);
        // Lets the second toast's interval run out before the editor is removed and the next case
        // begins.
        advance(QV_ContentModification_QVView::kWarningInterval);
        editor->removeFromSuperview();
    }
}

TEST_F(ContentEditorTest, APastePastTheLimitIsRefusedWhole) {
    // The two ways a person pastes: the edit menu after a long press, and
    // Ctrl+V in the desktop window with another program's copy.
    struct Way {
        const char* name;
        std::function<void(const std::string&)> paste;
    };
    // The lambdas read `editor` when they are called, so they paste into the one the loop has just
    // made. A failed ASSERT inside them leaves the lambda and not the test; the checks after the
    // call still run.
    const std::vector<Way> ways = {
        {"edit menu",
         [this](const std::string& text) {
             platform::Pasteboard::general().setString(text);
             ASSERT_NE(driver->longPress(editor->qv_cTextField), nullptr);
             ASSERT_TRUE(driver->answerAlert("Paste"));
         }},
        {"Ctrl+V",
         [this](const std::string& text) {
             // The headless option lets the desktop window run without a display. It wraps the
             // fixture's own window, so the key press lands in the field that has focus there.
             platform::DesktopWindow::Options options;
             options.headless = true;
             platform::DesktopWindow desktop(window, options);
             ASSERT_TRUE(desktop.open());
             desktop.setClipboardText(text);
             desktop.injectKey(platform::DesktopWindow::Key::V, platform::DesktopWindow::kControl);
             // The injected key takes effect when the events are processed, so the text may be
             // checked after this call and not before.
             desktop.processEvents();
         }},
    };
    // Five units are left below the limit of 30. "123456" would make 31 and is refused as a whole,
    // not cut to "12345".
    const std::string start(25, 'a');
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        toasts.clear();
        auto field = focusedLimitedField(start);
        way.paste("123456");
        EXPECT_EQ(field->text(), start);
        EXPECT_EQ(toasts, std::vector<std::string>{kLimitText});
        // With the interval over, another refusal would raise a second toast. That the count stays
        // at one below therefore shows that the next paste was accepted.
        advance(QV_ContentModification_QVView::kWarningInterval);
        // Up to the limit it goes in whole where the cursor stands.
        way.paste("12345");
        // Length and content are checked, not the place: the text goes in where the cursor stands,
        // which need not be the end.
        EXPECT_EQ(platform::utf16Length(field->text()), 30u);
        EXPECT_NE(field->text().find("12345"), std::string::npos);
        EXPECT_EQ(toasts.size(), 1u);
        editor->removeFromSuperview();
    }
}

TEST_F(ContentEditorTest, DeletionsPassOverTheLimitAndOtherChangesDoNot) {
    auto field = focusedLimitedField(std::string(40, 'a'));
    // The text is still over the limit at 38, but a change that puts nothing in is let through.
    // Otherwise a text that is too long could not be shortened step by step.
    ASSERT_TRUE(driver->deleteBackward(2));
    EXPECT_EQ(field->text(), std::string(38, 'a'));
    EXPECT_TRUE(toasts.empty());
    // Replacing one character by another stays over the limit.
    field->setSelectedRange({0, 1});
    // One character out and one in leaves 38, which is over 30, so the replacement is refused
    // although the text does not grow.
    driver->typeText("b");
    EXPECT_EQ(field->text(), std::string(38, 'a'));
    EXPECT_EQ(toasts, std::vector<std::string>{kLimitText});
}

TEST_F(ContentEditorTest, ReturnEndsEditingWithoutALineBreak) {
    auto field = focusedLimitedField("");
    ASSERT_TRUE(driver->typeText("ab"));
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_EQ(field->text(), "ab");
    EXPECT_FALSE(field->isFirstResponder());
    // A line break handed to the rules directly is refused as well.
    field->becomeFirstResponder();
    // A direct call to the rule that decides on changes, with the insertion point behind "ab".
    // False refuses the change. The line break also ends editing, which is why the field had to
    // take focus again first.
    EXPECT_FALSE(editor->textField(*field, {2, 0}, "\n"));
    EXPECT_FALSE(field->isFirstResponder());
    // A refused line break is no breach of the limit and raises no toast.
    EXPECT_TRUE(toasts.empty());
}

// ---- the buttons ------------------------------------------------------------------------

TEST_F(ContentEditorTest, ButtonsReportTheirIndexWithTheText) {
    // The text is optional so that an empty field ("") can be told from a form that has no field
    // at all.
    std::vector<std::pair<long, std::optional<std::string>>> reported;
    auto record = [&](long index, const std::optional<std::string>& text) { reported.emplace_back(index, text); };
    int closed = 0;

    auto field = focusedLimitedField("");
    editor->selectActionBlock = record;
    editor->closeBlock = [&] { ++closed; };
    // The initialisers leave isEdit off: an empty field confirms.
    ASSERT_TRUE(driver->tap(editor->button(1)));
    // Both the confirm and the cancel button end editing, so the field has to be tapped again
    // before more can be typed.
    EXPECT_FALSE(field->isFirstResponder());
    driver->tap(field);
    driver->typeText("新名字");
    // Cancel hands over the text as well, with index 0; it is up to the owner to ignore it.
    ASSERT_TRUE(driver->tap(editor->button(0)));
    EXPECT_FALSE(field->isFirstResponder());
    ASSERT_TRUE(driver->tap(editor->closeButton()));
    EXPECT_EQ(closed, 1);
    // Two entries for three taps: the close button calls closeBlock and reports no index.
    EXPECT_EQ(reported, (std::vector<std::pair<long, std::optional<std::string>>>{{1, ""}, {0, "新名字"}}));

    // An owner that sets isEdit gets the refusal of an empty field.
    field->setText("");
    // isEdit decides whether an empty field may be confirmed. It is set here by hand although the
    // editor was built with isEdit true.
    editor->isEdit = true;
    reported.clear();
    driver->tap(editor->button(1));
    EXPECT_TRUE(reported.empty());
    // The one toast so far, so none of the steps above raised any.
    EXPECT_EQ(toasts, std::vector<std::string>{"请输入内容"});

    // Read-only: no text to report.
    auto readOnly = addEditor(false, false);
    // This editor has the first one's frame and was added after it, so it lies on top and takes
    // the tap.
    readOnly->selectActionBlock = record;
    driver->tap(readOnly->button(1));
    EXPECT_EQ(reported, (std::vector<std::pair<long, std::optional<std::string>>>{{1, std::nullopt}}));
}

// ---- the confirmation sheet ----------------------------------------------------------------

TEST_F(ContentEditorTest, SheetIsLaidOutByTheScreenWidth) {
    struct Case {
        const char* name;
        std::optional<Color> okColor;
        double card, message, panelTop;
    };
    const Color green = Color::fromRgb(0x07C160);
    // A sheet with its own colour is built by the other initialiser and has a card 10 points
    // higher and a message 20 points higher. In both cases the panel starts 12 points above the
    // card's lower edge (120 - 12 = 108, 130 - 12 = 118) and fills the rest of the 200 points.
    const std::vector<Case> cases = {
        {"default red", std::nullopt, 120, 61, 108},
        {"its own colour", green, 130, 81, 118},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Narrower than the screen: the parts still span the screen.
        const Rect frame(0, 812 - 200, 200, 200);
        const std::string message = "确定要清空聊天记录吗？";
        auto sheet = add(c.okColor ? QV_CustomActionSheetView::initWithFrameWithTitleSureBtnColor(frame, message,
                                                                                                   *c.okColor)
                                   : QV_CustomActionSheetView::initWithFrameWithTitle(frame, message));
        EXPECT_EQ(sheet->card()->frame(), Rect(0, 0, 375, c.card));
        EXPECT_EQ(sheet->messageLabel()->frame(), Rect(38, 25, 299, c.message));
        EXPECT_EQ(sheet->messageLabel()->text(), message);
        EXPECT_EQ(sheet->buttonPanel()->frame(), Rect(0, c.panelTop, 375, 200 - c.panelTop));
        EXPECT_EQ(sheet->cancelButton()->frame(), Rect(32, 25, 147, 44));
        // The two buttons lie evenly on a 375-point screen: 32 + 147 + 17 = 196, and 196 + 147 =
        // 343 leaves 32 again.
        EXPECT_EQ(sheet->okButton()->frame(), Rect(196, 25, 147, 44));
        EXPECT_EQ(driver->textOf(sheet->cancelButton()), "取消");
        EXPECT_EQ(driver->textOf(sheet->okButton()), "确定");

        const Color fill = c.okColor.value_or(QV_CustomActionSheetView::defaultOkColor());
        PixelProbe probe(window->snapshot());
        const Rect ok = sheet->okButton()->frameInWindow();
        // The sample is at x = 204, past the 200-point frame, so it also shows that the sheet does
        // not clip its parts.
        EXPECT_TRUE(PixelProbe::near(probe.at({ok.minX() + 8, ok.midY()}), fill))
            << PixelProbe::describe(probe.at({ok.minX() + 8, ok.midY()}));
        // The card's lower corners lie under the panel: square and white.
        const Rect panel = sheet->buttonPanel()->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at({panel.minX() + 1, panel.minY() + 1}), Color::whiteColor()));

        // At the width owners give it, both buttons take taps.
        sheet->setFrame(Rect(0, 812 - 200, 375, 200));
        // The sheet has its full width by now. In the narrow frame the middle of the OK button, x
        // = 269.5, lay outside the sheet's bounds, where a tap would not be delivered to it.
        int oks = 0, cancels = 0;
        sheet->qv_okActionBlock = [&] { ++oks; };
        sheet->qv_cancelActionBlock = [&] { ++cancels; };
        ASSERT_TRUE(driver->tap(sheet->cancelButton()));
        EXPECT_EQ(cancels, 1);
        ASSERT_TRUE(driver->tap(sheet->okButton()));
        EXPECT_EQ(oks, 1);
        // The callbacks hold references to this pass's counters, so the sheet leaves the window
        // before they go out of scope.
        sheet->removeFromSuperview();
    }
}

} // namespace
