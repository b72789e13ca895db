// The back key through the window's layers: the front layer closes itself
// (an alert or a sheet as its cancel), or keeps the key, and nothing beneath
// it moves; with nothing over the screens the top screen is popped.

#include "ActionSheet.h"
#include "AlertController.h"
#include "EditMenu.h"
#include "NavigationController.h"
#include "PresentationList.h"
#include "ProgressHud.h"
#include "Toast.h"
#include "UiTest.h"
#include "ViewController.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Puts a navigation controller with one root screen into the window, so a case can push a screen,
// lay something over it and press back.
class BackKeyTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window->makeKeyAndVisible();
        root = std::make_shared<ViewController>();
        navigation = NavigationController::make(root);
        window->setRootViewController(navigation);
    }
    void TearDown() override {
        // Takes the controllers off the window before the base fixture is torn down.
        window->setRootViewController(nullptr);
        UiTest::TearDown();
    }
    void settle() {
        // Twenty steps of 0.05 make one second. Small steps let work that is started in one step
        // come due in a later one, which a single jump might not.
        for (int i = 0; i < 20; ++i) clock->advance(0.05);
        driver->settle();
    }
    std::shared_ptr<ViewController> root;
    std::shared_ptr<NavigationController> navigation;
    // Views a case laid somewhere, taken away after it.
    std::vector<std::shared_ptr<View>> laid;
};

// Runs one scenario for each kind of layer. A case pushes a fresh screen, opens its layer, presses
// back once, and compares the return value, the layer's visibility and the callbacks heard. The
// pushed screen must stay on top whether the layer closed or kept the key.
TEST_F(BackKeyTest, TheFrontLayerTakesTheKeyAndNothingBeneathMoves) {
    struct Case {
        std::string name;
        // Lays the layer over the pushed screen; returns whether it shows.
        std::function<std::function<bool()>(ViewController& screen, std::vector<std::string>& heard)> open;
        // Serves twice: it is the expected result of handleBack, and its opposite is whether the
        // layer still shows afterwards.
        bool closes;
        std::vector<std::string> heard;
    };
    // Builds an alert whose actions report their position, so with Default and Cancel the cancel
    // is heard as "action 1".
    auto alert = [](std::vector<std::string>& heard, std::vector<AlertActionStyle> styles) {
        auto controller = AlertController::make("Title", "Message");
        for (size_t i = 0; i < styles.size(); ++i) {
            const std::string name = "action " + std::to_string(i);
            // The name is copied because it ends with this turn of the loop, while heard is taken
            // by reference and must outlive the alert's actions.
            controller->addAction({name, styles[i], [&heard, name] { heard.push_back(name); }});
        }
        return controller;
    };
    const std::vector<Case> cases = {
        {"a presented controller",
         [](ViewController& screen, std::vector<std::string>&) {
             auto presented = std::make_shared<ViewController>();
             screen.presentViewController(presented, false);
             return std::function<bool()>([presented] { return presented->presentingViewController() != nullptr; });
         },
         true, {}},
        {"an alert with a Cancel action",
         [&](ViewController&, std::vector<std::string>& heard) {
             // The cancel comes second, so hearing "action 1" proves that back picks by style and
             // not by position.
             auto shown = alert(heard, {AlertActionStyle::Default, AlertActionStyle::Cancel});
             shown->show();
             return std::function<bool()>([shown] { return shown->isShown(); });
         },
         true, {"action 1"}},
        {"an alert whose back action is set",
         [&](ViewController& screen, std::vector<std::string>& heard) {
             auto shown = alert(heard, {AlertActionStyle::Default, AlertActionStyle::Default});
             // Neither action is a cancel, so without this index back would have nothing to
             // choose.
             shown->setBackActionIndex(0);
             screen.presentViewController(shown, false);
             return std::function<bool()>([shown] { return shown->isShown(); });
         },
         true, {"action 0"}},
        {"an alert without a cancel",
         [&](ViewController&, std::vector<std::string>& heard) {
             // With no cancel and no back action the alert keeps the key: it stays up, handleBack
             // returns false and no action runs.
             auto shown = alert(heard, {AlertActionStyle::Default});
             shown->show();
             return std::function<bool()>([shown] { return shown->isShown(); });
         },
         false, {}},
        {"an action sheet",
         [](ViewController&, std::vector<std::string>& heard) {
             auto sheet = ActionSheet::make("Sheet", {}, "Cancel", "", {"Copy"});
             // Records the title of the reported index, so the expected value is "Cancel" whatever
             // number the sheet gives it.
             sheet->onClick = [&heard](ActionSheet& s, int index) { heard.push_back(s.buttonTitleAtIndex(index)); };
             sheet->show();
             return std::function<bool()>([sheet] { return sheet->isShown(); });
         },
         true, {"Cancel"}},
        {"an edit menu",
         [](ViewController& screen, std::vector<std::string>& heard) {
             // Back closes the menu without choosing from it, so "Copy" must not be heard.
             auto menu = EditMenu::make({{"Copy", [&heard] { heard.push_back("Copy"); }}});
             menu->showInView(*screen.view(), Rect(100, 300, 80, 40));
             return std::function<bool()>([menu] { return menu->isShown(); });
         },
         true, {}},
        {"a progress indicator",
         [](ViewController&, std::vector<std::string>&) {
             // The indicator stays up and handleBack returns false, so work in progress is not
             // left by the back key.
             auto hud = ProgressHud::show("Loading");
             return std::function<bool()>([hud] { return hud->isShown(); });
         },
         false, {}},
        {"a view with a way to close",
         [this](ViewController&, std::vector<std::string>& heard) {
             auto overlay = std::make_shared<View>(window->bounds());
             // The handler holds its own view weakly; a strong pointer would make the view keep
             // itself alive through its handler.
             overlay->setBackHandler([&heard, weak = std::weak_ptr<View>(overlay)] {
                 heard.push_back("closed");
                 if (auto shown = weak.lock()) shown->removeFromSuperview();
                 return true;
             });
             window->addSubview(overlay);
             // This closure owns the view, so its superview can still be asked for after the
             // handler has removed it.
             return std::function<bool()>([overlay] { return overlay->superview() != nullptr; });
         },
         true, {"closed"}},
        {"a view without one",
         [this](ViewController&, std::vector<std::string>&) {
             // Has no back handler, so it cannot close but still holds the key back from the
             // screen. It covers just a part of the window.
             auto overlay = std::make_shared<View>(Rect(0, 0, 100, 100));
             window->addSubview(overlay);
             // Nothing in the case removes this view, so it is noted here for the loop to take
             // away; left in place it would hold the key in the next case.
             laid.push_back(overlay);
             return std::function<bool()>([overlay] { return overlay->superview() != nullptr; });
         },
         false, {}},
        {"a pop-up inside the screen",
         [](ViewController& screen, std::vector<std::string>& heard) {
             // The holder has no handler of its own, so the handler must be found further down, on
             // a view nested inside the screen's view.
             auto holder = std::make_shared<View>(Rect(0, 200, 300, 300));
             auto popup = std::make_shared<View>(Rect(10, 10, 100, 100));
             popup->setBackHandler([&heard, weak = std::weak_ptr<View>(popup)] {
                 heard.push_back("closed");
                 if (auto shown = weak.lock()) shown->removeFromSuperview();
                 return true;
             });
             holder->addSubview(popup);
             screen.view()->addSubview(holder);
             return std::function<bool()>([popup] { return popup->superview() != nullptr; });
         },
         true, {"closed"}},
        {"a view laid over the screens",
         [this](ViewController&, std::vector<std::string>&) {
             // Laid in the navigation controller's view and not in the window, beside the screens
             // and not inside one.
             auto overlay = std::make_shared<View>(Rect(0, 100, 100, 100));
             navigation->view()->addSubview(overlay);
             laid.push_back(overlay);
             return std::function<bool()>([overlay] { return overlay->superview() != nullptr; });
         },
         false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A key that slipped past the layer would pop this screen, and the top controller would no
        // longer match.
        auto screen = std::make_shared<ViewController>();
        navigation->pushViewController(screen, false);
        settle();
        std::vector<std::string> heard;
        auto shows = c.open(*screen, heard);
        settle();
        // Guards the checks below: a layer that never appeared would otherwise pass as one that
        // closed.
        ASSERT_TRUE(shows());
        // False does not mean that the key went on to the screens: a layer that keeps it also
        // gives false.
        EXPECT_EQ(window->handleBack(), c.closes);
        settle();
        EXPECT_EQ(shows(), !c.closes);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(navigation->topViewController(), screen) << "the screen beneath stays";
        // From here on the case is undone, since the window and the navigation controller serve
        // the next one too.
        for (const auto& view : laid) view->removeFromSuperview();
        laid.clear();
        PresentationList::shared().resetForTesting();
        // Needed just when something is still presented; a presented controller that back closed
        // is already gone.
        if (navigation->presentedViewController()) navigation->dismissViewController(false);
        navigation->popToRootViewController(false);
        settle();
    }
}

TEST_F(BackKeyTest, WithNothingOverTheScreensTheTopScreenIsPoppedButNotTheRoot) {
    auto screen = std::make_shared<ViewController>();
    navigation->pushViewController(screen, false);
    settle();
    // A toast is no layer.
    Toast::show("Saved");
    settle();
    // The key passes the toast by and pops the pushed screen.
    EXPECT_TRUE(window->handleBack());
    settle();
    EXPECT_EQ(navigation->topViewController(), root);
    // With the root alone there is nothing to pop, so false is returned and the root stays.
    EXPECT_FALSE(window->handleBack());
    EXPECT_EQ(navigation->topViewController(), root);
}

} // namespace
