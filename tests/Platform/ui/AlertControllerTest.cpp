/*
 * Drives alerts, action sheets, edit menus and toasts through the test driver and checks what the
 * user would see and which handler runs. Shown items register in the shared PresentationList,
 * where the driver finds them and answers by title, by index or by a tap. An answer takes the item
 * down and runs its action or tells its delegate, once. Since that list outlives a single test,
 * the fixture empties it on tear-down. Layout or a time step comes before checks that depend on
 * frames or finished transitions.
 */
#include "ActionSheet.h"
#include "ActionSheetDelegate.h"
#include "AlertController.h"
#include "AlertView.h"
#include "AlertViewDelegate.h"
#include "Button.h"
#include "EditMenu.h"
#include "PresentationList.h"
#include "TextField.h"
#include "Toast.h"
#include "UiTest.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Gives the tests a visible key window with a root screen, which alerts are drawn over and
// presented from.
class AlertTest : public UiTest {
protected:
    // The base set-up comes first because the lines after it use the window.
    void SetUp() override {
        UiTest::SetUp();
        window->makeKeyAndVisible();
        root = std::make_shared<ViewController>();
        window->setRootViewController(root);
    }
    // The list is shared by the whole process, so an item still shown at the end of one test would
    // turn up as an alert in the next.
    void TearDown() override {
        PresentationList::shared().resetForTesting();
        UiTest::TearDown();
    }
    // "Cancel" has index 0 and "Delete" index 1. The handlers keep the bare pointer, so `ran` must
    // live for as long as the alert can be answered.
    std::shared_ptr<AlertController> makeAlert(std::vector<std::string>* ran) {
        auto alert = AlertController::make("Delete chat?", "Messages cannot be recovered.");
        alert->addAction({"Cancel", AlertActionStyle::Cancel, [ran] { ran->push_back("Cancel"); }});
        alert->addAction({"Delete", AlertActionStyle::Destructive, [ran] { ran->push_back("Delete"); }});
        return alert;
    }
    std::shared_ptr<ViewController> root;
};

TEST_F(AlertTest, ShownAlertIsReadableVisibleAndAnsweredOnceByTitle) {
    std::vector<std::string> ran;
    auto alert = makeAlert(&ran);
    alert->show();

    ASSERT_EQ(driver->alerts().size(), 1u);
    auto top = driver->topAlert();
    // Compared as list items, which shows that the driver hands out the alert itself and not a
    // copy of its texts.
    EXPECT_EQ(top.get(), static_cast<PresentationListItem*>(alert.get()));
    EXPECT_EQ(top->kind(), PresentationKind::Alert);
    EXPECT_EQ(top->title(), "Delete chat?");
    EXPECT_EQ(top->message(), "Messages cannot be recovered.");
    EXPECT_EQ(top->buttonTitles(), (std::vector<std::string>{"Cancel", "Delete"}));
    // Drawn in the window, above the root screen.
    EXPECT_NE(driver->findByText("Delete chat?"), nullptr);
    // The last subview is drawn on top, so this places the alert over the root screen.
    EXPECT_EQ(window->subviews().back(), alert->presentationView());

    EXPECT_TRUE(driver->answerAlert("Delete"));
    EXPECT_EQ(ran, (std::vector<std::string>{"Delete"}));
    EXPECT_TRUE(driver->alerts().empty());
    EXPECT_EQ(driver->findByText("Delete chat?"), nullptr);
    // Once answered, the alert refuses an index as well as a title, and `ran` stays at one entry:
    // a late second tap cannot run a second handler.
    EXPECT_FALSE(alert->answer(size_t{0}));
    EXPECT_FALSE(driver->answerAlert("Cancel"));
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(AlertTest, TappingAButtonAnswersTheAlert) {
    std::vector<std::string> ran;
    auto alert = makeAlert(&ran);
    alert->show();
    // The buttons need their final frames before a tap can be aimed at one.
    driver->layout();
    auto cancel = driver->findByText("Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(driver->tap(cancel));
    EXPECT_EQ(ran, (std::vector<std::string>{"Cancel"}));
    EXPECT_TRUE(PresentationList::shared().items().empty());
}

TEST_F(AlertTest, PresentedAlertLeavesWithItsPresenterAndTheHandlerRunsAfter) {
    std::vector<std::string> ran;
    auto alert = makeAlert(&ran);
    alert->addTextField([](TextField& f) { f.setPlaceholder("reason"); });
    std::string seenText;
    bool presenterGone = false;
    // The action is stored in the alert, so capturing the shared pointer there would make the
    // alert own itself and never be freed.
    AlertController* raw = alert.get();
    alert->addAction({"Report", AlertActionStyle::Default, [&, raw] {
                          seenText = raw->textFields()[0]->text();
                          // Read inside the handler to fix the order: the presenter must already
                          // have let go of the alert, so that a handler can present something
                          // else.
                          presenterGone = root->presentedViewController() == nullptr;
                      }});
    root->presentViewController(alert, true);
    ASSERT_EQ(driver->alerts().size(), 1u);
    EXPECT_EQ(root->presentedViewController(), alert);
    ASSERT_EQ(alert->textFields().size(), 1u);
    EXPECT_EQ(alert->textFields()[0]->placeholder(), "reason");
    EXPECT_NE(driver->findByText("Report"), nullptr);
    alert->textFields()[0]->setText("spam");
    // Lets the presenting transition finish before the alert is answered.
    advance(ViewController::kTransitionDuration);

    // "Report" was added after "Cancel" and "Delete" and so has index 2.
    EXPECT_TRUE(driver->answerAlert(size_t{2}));
    EXPECT_EQ(seenText, "spam");
    EXPECT_TRUE(presenterGone);
    // The handlers of the other two actions stayed silent.
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(driver->alerts().empty());
    EXPECT_EQ(alert->view()->superview(), nullptr);
}

TEST_F(AlertTest, ActionSheetStyleSitsAtTheBottom) {
    auto sheet = AlertController::make("Photo", "", AlertController::Style::ActionSheet);
    // Actions may come without a handler; answering one still closes the sheet, as the last line
    // of the test shows.
    sheet->addAction({"Camera", AlertActionStyle::Default, {}});
    sheet->addAction({"Cancel", AlertActionStyle::Cancel, {}});
    sheet->show();
    driver->layout();
    EXPECT_EQ(driver->topAlert()->kind(), PresentationKind::ActionSheet);
    auto camera = driver->findByText("Camera");
    auto cancel = driver->findByText("Cancel");
    ASSERT_TRUE(camera && cancel);
    // y grows downwards, so a smaller value means higher up: "Camera" is above "Cancel", and
    // "Cancel" lies in the lower half of the screen.
    EXPECT_LT(camera->frameInWindow().y(), cancel->frameInWindow().y());
    EXPECT_GT(cancel->frameInWindow().y(), Screen::height() / 2);
    EXPECT_TRUE(driver->answerAlert("Camera"));
}

// Serves both delegate interfaces and stores pairs of tag and button index, so one list shows who
// reported, what was pressed and how often.
struct Recorder : AlertViewDelegate, ActionSheetDelegate {
    void alertViewClickedButtonAtIndex(AlertView& alert, int index) override {
        clicks.push_back({alert.tag(), index});
    }
    void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) override {
        clicks.push_back({sheet.tag(), index});
    }
    std::vector<std::pair<int, int>> clicks;
};

TEST_F(AlertTest, DelegateAlertReportsTheIndexAndTagOnce) {
    auto recorder = std::make_shared<Recorder>();
    auto alert = AlertView::make("Log out?", "", recorder, "Cancel", {"Log out", "Switch account"});
    alert->setTag(7);
    int functionCalls = 0;
    // Set along with the delegate: one click must reach both, with the same index.
    alert->onClick = [&](AlertView&, int index) {
        ++functionCalls;
        EXPECT_EQ(index, 2);
    };
    // The cancel button is numbered first here, which makes "Log out" 1 and "Switch account" 2. An
    // action sheet numbers its cancel button last instead.
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    alert->show();
    alert.reset(); // the shown alert keeps itself
    ASSERT_NE(driver->topAlert(), nullptr);
    EXPECT_EQ(driver->topAlert()->buttonTitles(), (std::vector<std::string>{"Cancel", "Log out", "Switch account"}));
    EXPECT_TRUE(driver->answerAlert(size_t{2}));
    EXPECT_FALSE(driver->answerAlert(size_t{2}));
    // Tag 7 and index 2, once, although the answer was given twice.
    EXPECT_EQ(recorder->clicks, (std::vector<std::pair<int, int>>{{7, 2}}));
    EXPECT_EQ(functionCalls, 1);
}

TEST_F(AlertTest, DelegateAlertWithAGoneDelegateStillCloses) {
    auto recorder = std::make_shared<Recorder>();
    auto alert = AlertView::make("Hi", "", recorder, "", {"OK"});
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    alert->show();
    // The test gives up its reference to the delegate while the alert is up. Answering must still
    // close the alert and not depend on a live delegate.
    recorder.reset();
    EXPECT_TRUE(driver->answerAlert("OK"));
    EXPECT_TRUE(driver->alerts().empty());
}

TEST_F(AlertTest, ActionSheetNumbersDestructiveFirstAndCancelLast) {
    auto recorder = std::make_shared<Recorder>();
    auto sheet = ActionSheet::make("", recorder, "Cancel", "Delete", {"Forward"});
    // The new button goes in before "Cancel", which moves from 2 to 3. An index read before this
    // call can therefore be out of date.
    EXPECT_EQ(sheet->addButtonWithTitle("Copy"), 2);
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"Delete", "Forward", "Copy", "Cancel"}));
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    sheet->setTag(3);
    sheet->showInView(root->view().get());
    EXPECT_TRUE(driver->answerAlert("Cancel"));
    // The first 3 is the tag, the second the index of "Cancel" after the move.
    EXPECT_EQ(recorder->clicks, (std::vector<std::pair<int, int>>{{3, 3}}));
}

TEST_F(AlertTest, EditMenuShowsOverItsTargetAndRunsTheChosenItem) {
    auto bubble = add(std::make_shared<View>(Rect(100, 300, 150, 60)));
    std::vector<std::string> ran;
    auto menu = EditMenu::make({{"Copy", [&] { ran.push_back("Copy"); }}, {"Forward", [&] { ran.push_back("F"); }}});
    menu->showInView(*bubble, bubble->bounds());
    driver->layout();
    auto copy = driver->findByText("Copy");
    ASSERT_NE(copy, nullptr);
    // The target's top edge is at y 300, so a bottom edge of at most 300 puts the menu above it.
    EXPECT_LE(copy->frameInWindow().maxY(), 300);
    EXPECT_EQ(EditMenu::current(), menu);

    // A second menu replaces the first.
    auto other = EditMenu::make({{"Delete", {}}});
    other->showInView(*bubble, bubble->bounds());
    EXPECT_FALSE(menu->isVisible());
    // The replacing menu is taken down first, so that the next step starts with no menu on screen
    // and shows that the replaced one can be used again.
    other->dismiss();

    menu->showInView(*bubble, bubble->bounds());
    // Menu items are answered through the same driver call as alert buttons.
    EXPECT_TRUE(driver->answerAlert("Forward"));
    EXPECT_EQ(ran, (std::vector<std::string>{"F"}));

    // A touch elsewhere hides it without running anything.
    menu->showInView(*bubble, bubble->bounds());
    // The point is clear of the target, which spans x 100 to 250 and y 300 to 360, and of the menu
    // above it.
    driver->tapAt({10, 700});
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(AlertTest, AnEditMenuTellsWhenItHasGoneAfterTheChosenItemsAction) {
    auto bubble = add(std::make_shared<View>(Rect(100, 300, 150, 60)));
    std::vector<std::string> events;
    auto menu = EditMenu::make({{"Delete", [&] { events.push_back("action"); }}});
    // Asks the menu for its state at the moment of the call: "hidden" means that it was already
    // gone when it told about it. The menu is captured by reference, so the callback does not keep
    // it alive.
    menu->onHidden = [&] { events.push_back(menu->isVisible() ? "hidden while shown" : "hidden"); };
    menu->showInView(*bubble, bubble->bounds());
    EXPECT_TRUE(driver->answerAlert("Delete"));
    // The chosen item's action comes first, so onHidden can rely on its effects.
    EXPECT_EQ(events, (std::vector<std::string>{"action", "hidden"}));

    events.clear();
    menu->showInView(*bubble, bubble->bounds());
    driver->tapAt({10, 700});
    EXPECT_EQ(events, (std::vector<std::string>{"hidden"})) << "dismissed by a touch elsewhere";

    events.clear();
    menu->showInView(*bubble, bubble->bounds());
    // The test keeps no reference to this second menu; showing it is enough to hide the first,
    // which must report that once.
    EditMenu::make({{"Copy", {}}})->showInView(*bubble, bubble->bounds());
    EXPECT_EQ(events, (std::vector<std::string>{"hidden"})) << "replaced by another menu";
}

TEST_F(AlertTest, AnEditMenuTooWideForTheWindowWrapsAndEveryItemCanBeTapped) {
    auto bubble = add(std::make_shared<View>(Rect(100, 400, 150, 60)));
    const std::vector<std::string> titles{"Copy",   "Reply",  "Add to stickers", "Favorite",
                                          "Delete", "Forward", "Recall",          "Multi-select"};
    std::vector<std::string> ran;
    std::vector<EditMenuItem> items;
    // Each handler has its own copy of the title, so `ran` tells which item the tap really
    // reached.
    for (const auto& t : titles) items.push_back({t, [&ran, t] { ran.push_back(t); }});
    auto menu = EditMenu::make(items);
    menu->showInView(*bubble, bubble->bounds());
    driver->layout();
    // This local rectangle hides the fixture's window of the same name for the rest of the test.
    const Rect window = driver->window().bounds();
    const Rect panel = menu->menuFrameInWindow();
    EXPECT_GT(panel.height(), EditMenu::kHeight) << "the items take more than one row";
    // Extra rows must grow upwards; growing downwards would cover the target.
    EXPECT_LE(panel.maxY(), bubble->frameInWindow().y()) << "still above its target";
    for (const auto& t : titles) {
        SCOPED_TRACE(t);
        // The previous tap hid the menu, so it is shown and laid out again for each title.
        menu->showInView(*bubble, bubble->bounds());
        driver->layout();
        auto item = driver->findByText(t);
        ASSERT_NE(item, nullptr);
        const Rect frame = item->frameInWindow();
        EXPECT_GE(frame.x(), window.x());
        EXPECT_LE(frame.maxX(), window.maxX());
        // Taps the point, not the item, so an item that is covered or lies outside the touchable
        // area fails here.
        driver->tapAt(frame.center());
        EXPECT_FALSE(menu->isVisible());
        ASSERT_FALSE(ran.empty());
        EXPECT_EQ(ran.back(), t);
    }
}

TEST_F(AlertTest, ListKeepsShowOrderAcrossKinds) {
    auto first = AlertView::make("first", "", {}, "OK", {});
    first->show();
    auto toast = Toast::show("saved");
    auto second = AlertController::make("second", "");
    second->addAction({"OK", AlertActionStyle::Default, {}});
    second->show();

    std::vector<std::string> order;
    // Toasts are told apart by their message, the other kinds by their title.
    for (auto& item : PresentationList::shared().items()) {
        order.push_back(item->kind() == PresentationKind::Toast ? item->message() : item->title());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"first", "saved", "second"}));
    EXPECT_EQ(driver->topAlert()->title(), "second");
    // Both alerts have an "OK" button, and the answer goes to the topmost one.
    EXPECT_TRUE(driver->answerAlert("OK"));
    // The toast was shown after "first", yet topAlert() passes over it.
    EXPECT_EQ(driver->topAlert()->title(), "first");
}

TEST_F(AlertTest, ScreensPresentedLaterStayUnderShownAlerts) {
    auto alert = AlertView::make("over", "", {}, "OK", {});
    alert->show();
    auto modal = std::make_shared<ViewController>();
    root->presentViewController(modal, false);
    // A reference to the window's own list, read after the presentation, in drawing order from
    // back to front.
    const auto& subs = window->subviews();
    // A view that is not in the list gets the list's size, so a modal that was never added fails
    // the comparison.
    auto pos = [&](const ViewRef& v) { return std::find(subs.begin(), subs.end(), v) - subs.begin(); };
    EXPECT_LT(pos(modal->view()), pos(alert->presentationView()));
}

} // namespace
