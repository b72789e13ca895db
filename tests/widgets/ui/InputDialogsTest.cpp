// The input dialog over the key window and the single-field input screen
// on the navigator: texts from the constants database, the title's layout,
// confirming, cancelling and the delegates.

#include "Button.h"
#include "PixelProbe.h"
#include "QV_ZPCommonInput_QVVC.h"
#include "QV_ZPInput_QVVC.h"
#include "TextField.h"
#include "WidgetScreensTest.h"
#include "ZPLabel.h"

#include <gtest/gtest.h>

namespace {

// Opens the dialogs and the screen as their owners would, works them by typing and tapping, and
// then checks the owner's list and what is left on screen. An open dialog keeps itself alive and
// lets go when it closes, so the fixture passes around weak pointers: a test locks one to look
// inside, and an expired one proves the release. Fields are set before the views are built, and
// `advance` runs what a tap has posted.
class InputDialogsTest : public WidgetScreensTest {
protected:
    // A dialog configured by `set`, built and shown as its owners do.
    std::weak_ptr<QV_ZPInput_QVVC> show(const std::function<void(QV_ZPInput_QVVC&)>& set = {}) {
        auto dialog = std::make_shared<QV_ZPInput_QVVC>();
        if (set) set(*dialog);
        // Comes after `set`, so that the titles, the text and the target are already there when
        // the dialog builds itself.
        dialog->init();
        window->addSubview(dialog->view());
        shown_.push_back(dialog);
        return dialog;
    }
    // A dialog left open keeps itself; close it as its user would.
    void TearDown() override {
        // Dialogs that the test has closed are expired by now and are skipped.
        for (const auto& weak : shown_) {
            if (auto dialog = weak.lock()) dialog->onCancel();
        }
        // Comes last, so the dialogs close while the fixture they were shown in is still up.
        WidgetScreensTest::TearDown();
    }

private:
    // Weak, so that this list doesn't keep a closed dialog alive and spoil the checks for expiry.
    std::vector<std::weak_ptr<QV_ZPInput_QVVC>> shown_;
};

// Needs no base class: the dialog is given the owner together with a member function, and the text
// is read from the dialog at the moment of the call.
struct InputOwner {
    std::vector<std::string> entered;
    void didInput(QV_ZPInput_QVVC& dialog) { entered.push_back(dialog.inputText); }
};

TEST_F(InputDialogsTest, DefaultsComeFromTheConstantsDatabase) {
    // No field is set here, so the four texts below are the dialog's defaults.
    auto dialog = show().lock();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(driver->textOf(dialog->titleLabel), "回复");
    EXPECT_EQ(dialog->value->placeholder(), "请输入回复内容");
    EXPECT_EQ(driver->textOf(dialog->confirmWord), "发送");
    EXPECT_EQ(driver->textOf(dialog->cancelWord), "取消");
    EXPECT_EQ(dialog->titleLabel->font().weight(), platform::FontWeight::Bold);
    // The box sits just above the middle; the field has the keyboard.
    EXPECT_EQ(driver->frameInWindow(*dialog->box).origin, (platform::Point{(375 - 220) / 2.0, 812 / 2.0 - 80}));
    EXPECT_TRUE(dialog->value->isFirstResponder());
}

TEST_F(InputDialogsTest, LongTitleIsLeftAlignedAndGrowsTheBox) {
    struct Case {
        std::string title;
        platform::TextAlignment alignment;
    };
    // The order counts: the short title goes first, because its heights are the measure for the
    // long one.
    const Case cases[] = {
        {"验证", platform::TextAlignment::Center},
        {"请填写验证信息，群主或管理员同意后即可加入本群", platform::TextAlignment::Left},
    };
    double oneLineBox = 0, oneLineTitle = 0;
    for (const Case& c : cases) {
        auto dialog = show([&](QV_ZPInput_QVVC& d) { d.inputTitle = c.title; }).lock();
        ASSERT_TRUE(dialog);
        const platform::Rect title = dialog->titleLabel->frame();
        EXPECT_EQ(dialog->titleLabel->textAlignment(), c.alignment) << c.title;
        // The parts are stacked: the field starts 10 points below the title and the box ends with
        // the words, so a taller title pushes everything down.
        EXPECT_EQ(dialog->value->frame().minY(), title.maxY() + 10) << c.title;
        EXPECT_EQ(dialog->box->frame().height(), dialog->confirmWord->frame().maxY()) << c.title;
        if (c.alignment == platform::TextAlignment::Center) {
            oneLineBox = dialog->box->frame().height();
            oneLineTitle = title.height();
        } else {
            EXPECT_EQ(dialog->titleLabel->lineCount(), 2);
            // The box grows by exactly what the title gained; no other part changes its height.
            EXPECT_EQ(dialog->box->frame().height() - oneLineBox, title.height() - oneLineTitle);
            // Drawn from the title's left edge, not centred.
            PixelProbe probe(window->snapshot());
            const platform::Rect box = driver->frameInWindow(*dialog->box);
            // Finds what is drawn in the title's strip, with white as the blank colour. The strip
            // keeps 2 points off each side of the box, so its edges aren't taken for text.
            const platform::Rect ink = probe.inkBounds(
                platform::Rect(box.minX() + 2, box.minY() + title.minY(), box.width() - 4, title.height()),
                platform::Color::whiteColor());
            // The title starts 10 points inside the box. The tolerance of 2 allows for the blank
            // space a glyph has at its left.
            EXPECT_NEAR(ink.minX(), box.minX() + 10, 2);
        }
    }
}

// The send word and the return key report the text once, while the cancel word reports nothing.
// All three must close the dialog, give up the keyboard and release it.
TEST_F(InputDialogsTest, ConfirmingAndCancelling) {
    enum class Way { SendWord, ReturnKey, CancelWord };
    struct Case {
        Way way;
        bool reported;
    };
    for (const Case& c : {Case{Way::SendWord, true}, Case{Way::ReturnKey, true}, Case{Way::CancelWord, false}}) {
        auto owner = std::make_shared<InputOwner>();
        auto weak = show([&](QV_ZPInput_QVVC& d) { d.didTouch = {owner, &InputOwner::didInput}; });
        auto dialog = weak.lock();
        // Goes to whatever has the keyboard, so it also relies on the dialog having focused its
        // field when shown.
        ASSERT_TRUE(driver->typeText("你好"));
        if (c.way == Way::ReturnKey) {
            ASSERT_TRUE(driver->pressReturn());
        } else {
            ASSERT_TRUE(driver->tap(c.way == Way::SendWord ? dialog->confirmWord : dialog->cancelWord));
        }
        advance(0);
        EXPECT_EQ(owner->entered, c.reported ? std::vector<std::string>{"你好"} : std::vector<std::string>{});
        EXPECT_EQ(dialog->view()->superview(), nullptr);
        EXPECT_FALSE(dialog->value->isFirstResponder());
        // The test's own strong pointer has to go first, or the check below could never find the
        // dialog released.
        dialog.reset();
        EXPECT_TRUE(weak.expired()); // it let itself go
    }
}

TEST_F(InputDialogsTest, EmptyFieldAsksForTextAndStays) {
    auto owner = std::make_shared<InputOwner>();
    auto dialog = show([&](QV_ZPInput_QVVC& d) { d.didTouch = {owner, &InputOwner::didInput}; }).lock();
    // With nothing typed the return key is off, which leaves the send word as the way to try an
    // empty text.
    EXPECT_FALSE(dialog->value->isReturnKeyEnabled());
    ASSERT_TRUE(driver->tap(dialog->confirmWord));
    advance(0);
    EXPECT_EQ(toasts, std::vector<std::string>{"请输入内容"});
    EXPECT_TRUE(owner->entered.empty());
    // The dialog is still open at the end of this test; TearDown closes it.
    EXPECT_EQ(dialog->view()->superview(), window);
}

TEST_F(InputDialogsTest, SendWithTheOwnerGoneStillCloses) {
    auto owner = std::make_shared<InputOwner>();
    auto weak = show([&](QV_ZPInput_QVVC& d) {
        // Filled in beforehand, as an empty field would be refused and the dialog would stay.
        d.inputText = "早";
        d.didTouch = {owner, &InputOwner::didInput};
    });
    // Drops the owner while the dialog is open, so the send has nobody to report to and must still
    // close.
    owner.reset();
    // The pointer locked here lasts for this statement only, so it can't hold the dialog when
    // expiry is checked.
    ASSERT_TRUE(driver->tap(weak.lock()->confirmWord));
    advance(0);
    EXPECT_TRUE(weak.expired());
}

struct SearchOwner : QV_ZPCommonInput_QVVCDelegate {
    std::vector<std::string> searched;
    // Reads the field at the moment of the call, so the text must still be there when the delegate
    // is told.
    void commonInputVCBtnActionWithVC(QV_ZPCommonInput_QVVC& screen) override {
        searched.push_back(screen.name->text());
    }
};

TEST_F(InputDialogsTest, InputScreenClosesAndThenTellsItsDelegate) {
    // The second round sets no delegate: the screen must close just the same.
    for (const bool withDelegate : {true, false}) {
        // Made in both rounds; without a delegate its list has to stay empty.
        auto owner = std::make_shared<SearchOwner>();
        auto screen = std::make_shared<QV_ZPCommonInput_QVVC>();
        screen->titleStr = "搜索群组";
        screen->subTitle = "群名称";
        screen->tip = "请输入群名称";
        screen->btnTitle = "搜索";
        if (withDelegate) screen->delegate = owner;
        pushAndSettle(screen);
        EXPECT_EQ(driver->textOf(screen->qv_headerTitle), "搜索群组");
        EXPECT_TRUE(driver->findByText("群名称"));
        EXPECT_EQ(screen->name->placeholder(), "请输入群名称");
        // The field ends inside the screen: its placeholder is not cut by
        // the edge.
        EXPECT_LE(driver->frameInWindow(*screen->name).maxX(), 375 - 10);
        EXPECT_EQ(screen->name->placeholderCut(), platform::TextCut::None);
        // Comes to y = 162 and a width of 355, leaving 10 points at each side.
        EXPECT_EQ(driver->frameInWindow(*screen->button), platform::Rect(10, 88 + 44 + 30, 375 - 20, 44));
        ASSERT_TRUE(screen->name->isFirstResponder());
        ASSERT_TRUE(driver->typeText("开发"));
        ASSERT_TRUE(driver->tap(screen->button));
        // A second tap at once is dropped (the button's 0.25 s interval).
        advance(0.1);
        // The outcome of this tap isn't checked here. What counts is the list below, which must
        // hold the text once and not twice.
        driver->tap(screen->button);
        // Checked 0.1 seconds after the first tap, so the delegate hears before the closing
        // transition has ended.
        EXPECT_EQ(owner->searched, withDelegate ? std::vector<std::string>{"开发"} : std::vector<std::string>{});
        EXPECT_FALSE(screen->name->isFirstResponder());
        // Lets the transition run out, after which the home screen must be on top again in both
        // rounds.
        advance(platform::ViewController::kTransitionDuration);
        EXPECT_EQ(top(), home) << withDelegate;
    }
}

} // namespace
