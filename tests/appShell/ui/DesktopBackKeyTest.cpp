// The back key on the app's screens: the screen in front leaves the way its
// back button takes it; an alert in front takes it as its Cancel.

#include "ShellTestSupport.h"

#include "PresentationList.h"
#include "QV_AlertView.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_webpage_QVVC.h"
#include "TGBaseViewController.h"
#include "Window.h"
#include "ZPNavigation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An ordinary screen, with the standard header and its back button or
// without one.
class PlainScreen : public TGBaseViewController {
public:
    explicit PlainScreen(bool backButton) : TGBaseViewController(kScreenDefaults) { qv_isGotoBack = backButton; }
    void init() {
        setTitle("Plain");
        createHeadAndFoot();
    }
};

class DesktopBackKeyTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        launchToMainScreen();
        navigation = AppDelegate::shared().navigation;
        ASSERT_TRUE(navigation);
        settle();
    }
    void settle() {
        for (int i = 0; i < 20; ++i) advance(0.05);
        driver->layout();
    }
    std::shared_ptr<PlainScreen> pushPlain(bool backButton) {
        auto screen = std::make_shared<PlainScreen>(backButton);
        screen->init();
        navigation->pushViewController(screen, false);
        settle();
        return screen;
    }
    std::shared_ptr<ZPNavigation> navigation;
};

TEST_F(DesktopBackKeyTest, TheScreenInFrontLeavesAsItsBackButtonTakesIt) {
    platform::Window& window = *AppDelegate::shared().window;
    const auto root = navigation->topViewController();
    // At the root there is nowhere to go back to.
    EXPECT_FALSE(window.handleBack());
    EXPECT_EQ(navigation->topViewController(), root);

    // A pushed screen with a back button, and a web page laid over it.
    auto pushed = pushPlain(true);
    auto page = std::make_shared<QV_webpage_QVVC>();
    page->url = "https://example.com/";
    page->isGoBack = true;
    page->setTitle("Page");
    page->init();
    navigation->navigationView()->addSubview(page->view());
    settle();
    // The page goes first, then the pushed screen.
    EXPECT_TRUE(window.handleBack());
    settle();
    EXPECT_FALSE(page->view()->superview());
    EXPECT_EQ(navigation->topViewController(), pushed);
    EXPECT_TRUE(window.handleBack());
    settle();
    EXPECT_EQ(navigation->topViewController(), root);

    // A screen without a back button is popped all the same.
    pushPlain(false);
    EXPECT_TRUE(window.handleBack());
    settle();
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(DesktopBackKeyTest, AnAlertInFrontTakesTheKeyAsItsCancelOrKeepsIt) {
    platform::Window& window = *AppDelegate::shared().window;
    auto pushed = pushPlain(true);
    struct Case {
        std::string cancel;
        std::vector<std::string> others;
        bool closes;
    };
    for (const Case& c : std::vector<Case>{{"OK", {}, true}, {"Cancel", {"Delete"}, true}, {"", {"OK"}, false}}) {
        SCOPED_TRACE(c.cancel);
        std::vector<int> clicked;
        auto alert = QV_AlertView::make("Title", "Message", {}, c.cancel, c.others);
        alert->onClick = [&clicked](platform::AlertView&, int index) { clicked.push_back(index); };
        alert->show();
        settle();
        EXPECT_EQ(window.handleBack(), c.closes);
        settle();
        EXPECT_EQ(alert->isVisible(), !c.closes);
        EXPECT_EQ(clicked, c.closes ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(navigation->topViewController(), pushed);
        platform::PresentationList::shared().resetForTesting();
    }
}

} // namespace
