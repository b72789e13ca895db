// The desktop window's back key on the app's screens: the screen in front
// leaves the way its back button takes it.

#include "ShellTestSupport.h"

#include "DesktopBackKey.h"
#include "QV_AlertView.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_webpage_QVVC.h"
#include "TGBaseViewController.h"
#include "ZPNavigation.h"

#include <gtest/gtest.h>

#include <memory>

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
    EXPECT_FALSE(desktopGoBack(window));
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
    EXPECT_TRUE(desktopGoBack(window));
    settle();
    EXPECT_FALSE(page->view()->superview());
    EXPECT_EQ(navigation->topViewController(), pushed);
    EXPECT_TRUE(desktopGoBack(window));
    settle();
    EXPECT_EQ(navigation->topViewController(), root);

    // A screen without a back button is popped all the same.
    pushPlain(false);
    EXPECT_TRUE(desktopGoBack(window));
    settle();
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(DesktopBackKeyTest, AnAlertInFrontKeepsTheKey) {
    platform::Window& window = *AppDelegate::shared().window;
    auto pushed = pushPlain(true);
    auto alert = QV_AlertView::make("Title", "Message", {}, "OK", {});
    alert->show();
    settle();
    EXPECT_FALSE(desktopGoBack(window));
    settle();
    EXPECT_EQ(navigation->topViewController(), pushed);
}

} // namespace
