// The create form on the headless window: what it hands its delegate (an
// empty name refused, an empty notice replaced by the name, a name of
// spaces accepted), the focus and the keyboard, and the road to the list:
// the find tab's live-rooms entry and the list's create button.

#include "QV_CreateLiveRoomNVVC.h"
#include "Button.h"
#include "QV_FindViewController.h"
#include "QV_ZPLive_QVViewController.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "TextField.h"
#include "WidgetScreensTest.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the screen that opened the form and keeps each name and notice it is handed, in
// order. An empty list means that the form refused, and more than one entry would mean that a
// single tap was delivered twice.
class RecordingCreateDelegate : public ZPCreateLiveRoomDelegate {
public:
    void createLiveRoomDelegate(const std::string& name, const std::string& notice) override {
        handed.emplace_back(name, notice);
    }
    std::vector<std::pair<std::string, std::string>> handed;
};

class CreateLiveRoomFormTest : public WidgetScreensTest {
protected:
    // The source is a function that reads navigation when it is called, so it returns whatever
    // navigator the fixture holds at that moment.
    void SetUp() override {
        WidgetScreensTest::SetUp();
        ZPNavigation::setAppNavigatorSource([this] { return navigation; });
    }
    // The source captures this fixture but is registered outside it. It must be cleared before the
    // fixture is destroyed, or a later call would reach a dead object.
    void TearDown() override {
        ZPNavigation::setAppNavigatorSource({});
        WidgetScreensTest::TearDown();
    }
    // The user id and the delegate are in place before init and the push, so the form never runs
    // without them. A null target is allowed and leaves the form without a delegate.
    std::shared_ptr<QV_CreateLiveRoomNVVC> openForm(const std::shared_ptr<ZPCreateLiveRoomDelegate>& target) {
        auto form = std::make_shared<QV_CreateLiveRoomNVVC>();
        form->qv_userId = "10000123";
        form->delegate = target;
        form->init();
        pushAndSettle(form);
        return form;
    }
    // Compares by identity, so it tells whether this very form is still open, whatever else is on
    // the stack.
    bool onStack(const platform::ViewControllerRef& screen) const {
        const auto& stack = navigation->subViews();
        return std::find(stack.begin(), stack.end(), screen) != stack.end();
    }
};

TEST_F(CreateLiveRoomFormTest, TheCreateButtonHandsNameAndNoticeOrRefusesAnEmptyName) {
    struct Case {
        const char* name;
        std::string typedName, typedNotice;
        bool handed;
        std::string notice;
    };
    // The name is handed over exactly as typed, without trimming: three spaces pass, and with no
    // notice they become the notice too. Only a name of length zero is refused, even when a notice
    // is there. The expected notice of a refused case is not looked at.
    const std::vector<Case> cases = {
        {"a name and a notice", "周末歌会", "八点开始", true, "八点开始"},
        {"an empty notice sends the name", "周末歌会", "", true, "周末歌会"},
        {"a name of spaces is accepted", "   ", "", true, "   "},
        {"an empty name is refused", "", "八点开始", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The toasts are collected for the whole test, so one left by an earlier case would spoil
        // the next check. The delegate is new for each case for the same reason.
        toasts.clear();
        auto target = std::make_shared<RecordingCreateDelegate>();
        auto form = openForm(target);
        form->titleField->setText(c.typedName);
        form->noticeField->setText(c.typedNotice);
        ASSERT_TRUE(driver->tap(form->createButton));
        // A form that closes leaves the stack with a transition; looking before its duration has
        // passed could still find the form there.
        advance(platform::ViewController::kTransitionDuration);
        if (c.handed) {
            // This has to be an ASSERT, since the next lines read the first entry and an empty
            // list would be read out of bounds.
            ASSERT_EQ(target->handed.size(), 1u);
            EXPECT_EQ(target->handed[0].first, c.typedName);
            EXPECT_EQ(target->handed[0].second, c.notice);
            EXPECT_TRUE(toasts.empty());
            EXPECT_FALSE(onStack(form));
        } else {
            EXPECT_TRUE(target->handed.empty());
            EXPECT_EQ(toasts, std::vector<std::string>{localized("ZPLiveVC_InputRoomName")});
            EXPECT_TRUE(onStack(form));
            // A refused form stays open, so it is closed by hand here; a case added after this one
            // would otherwise open its form on top of it.
            form->actionQuit();
            advance(platform::ViewController::kTransitionDuration);
        }
    }
}

TEST_F(CreateLiveRoomFormTest, WithoutADelegateTheFormStays) {
    auto form = openForm(nullptr);
    // The name is valid, so the missing delegate is the only thing that can keep the form open. It
    // also does so silently: no toast tells the user.
    form->titleField->setText("周末歌会");
    ASSERT_TRUE(driver->tap(form->createButton));
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_TRUE(onStack(form));
    EXPECT_TRUE(toasts.empty());
}

TEST_F(CreateLiveRoomFormTest, TheNameTakesTheFocusReturnMovesOnAndATapOnTheBodyClosesTheKeyboard) {
    auto target = std::make_shared<RecordingCreateDelegate>();
    auto form = openForm(target);
    // Nothing has been tapped yet: opening the form is enough to put the focus on the name.
    EXPECT_TRUE(form->titleField->isFirstResponder());
    // The return key works once there is text.
    ASSERT_TRUE(driver->typeText("周末歌会"));
    ASSERT_TRUE(driver->pressReturn());
    // Return on the name moves the focus to the notice, so the text typed next goes there without
    // a tap. Return on the notice then leaves no field with the focus.
    EXPECT_TRUE(form->noticeField->isFirstResponder());
    ASSERT_TRUE(driver->typeText("八点"));
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_EQ(window->firstResponder(), nullptr);

    // The focus was given up just before, so it has to be taken again; otherwise the tap on the
    // body would have no keyboard to close.
    ASSERT_TRUE(driver->tap(form->noticeField));
    ASSERT_TRUE(form->noticeField->isFirstResponder());
    // Below the button: the body and nothing else.
    const auto button = form->createButton->frameInWindow();
    driver->tapAt(platform::Point(button.midX(), button.maxY() + 60));
    EXPECT_EQ(window->firstResponder(), nullptr);
    // Covers the whole sequence: neither of the two returns nor the tap on the body submits the
    // form.
    EXPECT_TRUE(target->handed.empty());
}

TEST_F(CreateLiveRoomFormTest, TheFindTabLeadsToTheListWithItsCreateButton) {
    auto find = std::make_shared<QV_FindViewController>();
    find->init();
    pushAndSettle(find);
    // The entries are the cards' buttons once the table has laid them out.
    window->layoutIfNeeded();
    // The entry is looked up by its tag, and the tap goes through the real button, so the button's
    // wiring to the list is tested too.
    const auto entry = find->entryButton(QV_FindViewController::kLiveVideoTag);
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->tag(), QV_FindViewController::kLiveVideoTag);
    EXPECT_EQ(find->entryLabel(QV_FindViewController::kLiveVideoTag)->text(), localized("ZP_LiveVideo"));
    ASSERT_TRUE(driver->tap(entry));
    advance(platform::ViewController::kTransitionDuration);
    // The cast gives null if another screen is on top, for instance when the tap opened nothing,
    // and the ASSERT then ends the test before list is used.
    auto list = std::dynamic_pointer_cast<QV_ZPLive_QVViewController>(top());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), localized("ZPLiveVC_Live"));
    EXPECT_FALSE(list->createButton->isHidden());
    EXPECT_EQ(list->createButton->frame().size.width, QV_ZPLive_QVViewController::kCreateButtonSide);
    // What the button asks the server, and the form it opens for a user
    // without a room: LiveListTest.
}

TEST_F(CreateLiveRoomFormTest, TheFormLaysItsPartsOutOnTheGreyBody) {
    auto form = openForm(std::make_shared<RecordingCreateDelegate>());
    const double width = window->bounds().width();
    // On a width of 375 the picture sits at x = 155 and the fields are 325 wide. Going down, the
    // picture ends at 60 + 65 = 125, the name starts 40 below it, the notice 20 below the name
    // (165 + 44 + 20 = 229) and the button 40 below the notice (229 + 44 + 40 = 313).
    EXPECT_EQ(form->headImgView->frame(), platform::Rect((width - 65) / 2, 60, 65, 65));
    EXPECT_EQ(form->titleField->frame(), platform::Rect(25, 165, width - 50, 44));
    EXPECT_EQ(form->noticeField->frame(), platform::Rect(25, 229, width - 50, 44));
    EXPECT_EQ(form->createButton->frame(), platform::Rect(25, 313, width - 50, 40));
    EXPECT_EQ(form->titleField->placeholder(), localized("ZPLiveVC_InputRoomName"));
    EXPECT_EQ(form->noticeField->placeholder(), localized("ZPLiveVC_InputRoomNotice"));
    driver->layout();
    driver->writeSnapshot("create_form");
    const PixelProbe probe(window->snapshot());
    // The snapshot is of the whole window, so the button's frame is taken in window coordinates.
    // The sample lies 30 pt under the button, where only the body is drawn.
    const auto button = form->createButton->frameInWindow();
    const auto below = probe.at(platform::Point(button.minX() + 4, button.maxY() + 30));
    EXPECT_TRUE(PixelProbe::near(below, platform::Color::white(0.9))) << PixelProbe::describe(below);
}

} // namespace
