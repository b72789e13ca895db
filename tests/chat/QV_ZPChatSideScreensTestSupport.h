#pragma once

// Fixture of the chat screen's side screens (chat settings, read list,
// profile page, video player): the development API server in this process
// with a signed-in account and its per-user database open, the phone58
// window with the app's navigator (a plain home screen at the bottom) as
// its root and as the app delegate's, English texts from the built
// constants database, and waits that move the manual clock on.

#include "devserver/DevServerTestSupport.h"

#include "AppDelegate.h"
#include "Button.h"
#include "Application.h"
#include "DeviceInfo.h"
#include "Label.h"
#include "PresentationList.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "Screen.h"
#include "TGBaseViewController.h"
#include "UiTestDriver.h"
#include "UserDefaults.h"
#include "Window.h"
#include "WorkerPool.h"
#include "ZPLabel.h"
#include "ZPNavigation.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

class QV_ZPChatSideScreensTest : public DevServerTest {
protected:
    static constexpr double kSideScreenStep = 0.05;

    void SetUp() override {
        ::unsetenv("ZPCHAT_RESOURCES");
        DevServerTest::SetUp();
        platform::DeviceInfo::setPreferredLanguagesForTesting({"en-US"});
        platform::UserDefaults::standard().set("kLocalLanguage", std::string("en"));
        QV_ZPConstant::resetForTesting();
        resetSideScreenUi();
        platform::Screen::resetForTesting();
        platform::Screen::setProfile(platform::ScreenProfile::phone58());
        window = std::make_shared<platform::Window>(platform::Screen::bounds());
        window->makeKeyAndVisible();
        driver = std::make_unique<UiTestDriver>(*window);
        navigation = std::make_shared<ZPNavigation>();
        window->setRootViewController(navigation);
        AppDelegate::shared().navigation = navigation;
        home = std::make_shared<TGBaseViewController>();
        home->createHeadAndFoot();
        navigation->pushViewController(home, false);
        account = signedInAccount("13700000342", "Side");
        platform::UserDefaults::standard().set("myUserId", std::to_string(account.userId));
        ASSERT_TRUE(ZPXMPP::sharedInstance().openUserDb(std::to_string(account.userId)));
    }

    void TearDown() override {
        if (HasFailure() && driver) {
            const std::string path = driver->writeSnapshot("failure");
            if (!path.empty()) std::printf("snapshot of the failed test: %s\n", path.c_str());
        }
        platform::WorkerPool::shared().waitIdle();
        platform::RunLoop::main().runOnce(0);
        resetSideScreenUi();
        if (window) window->setRootViewController(nullptr);
        navigation.reset();
        home.reset();
        driver.reset();
        window.reset();
        platform::Screen::resetForTesting();
        platform::DeviceInfo::setPreferredLanguagesForTesting({});
        DevServerTest::TearDown();
    }

    static void resetSideScreenUi() {
        platform::PresentationList::shared().resetForTesting();
        platform::Application::shared().resetForTesting();
        AppDelegate::resetForTesting();
        ZPNavigation::resetForTesting();
        QV_ZPProgressIndicator::resetForTesting();
    }

    bool runUntil(const std::function<bool()>& done, double seconds = kPatienceSeconds) {
        return platform::RunLoop::main().runUntil(
            [&] {
                clock->advance(kSideScreenStep);
                return done();
            },
            seconds);
    }
    // Moves the manual clock on in small steps (transitions, replies), then
    // lays out.
    void settle(double seconds = 0.6) {
        for (double moved = 0; moved < seconds; moved += kSideScreenStep) {
            clock->advance(kSideScreenStep);
            platform::RunLoop::main().runOnce(0.01);
        }
        platform::WorkerPool::shared().waitIdle();
        platform::RunLoop::main().runOnce(0);
        driver->layout();
    }
    void pushAndSettle(const platform::ViewControllerRef& screen) {
        navigation->pushViewController(screen, true);
        settle();
    }
    template <class Screen>
    std::shared_ptr<Screen> top() const {
        const auto& views = navigation->subViews();
        return views.empty() ? nullptr : std::dynamic_pointer_cast<Screen>(views.back());
    }
    static std::string titleOf(const TGBaseViewController& screen) {
        return screen.qv_headerTitle ? screen.qv_headerTitle->text() : std::string();
    }
    static std::string text(const std::string& key) { return QV_ZPConstant::sharedConstant().LocalizedWithStr(key); }

    // Taps the screen's back button; true when the home screen is on top
    // again.
    bool backToHome(TGBaseViewController& screen) {
        if (!screen.qv_gotoBackBtn || !driver->tap(*screen.qv_gotoBackBtn)) return false;
        settle();
        return top<TGBaseViewController>() == home;
    }

    std::shared_ptr<platform::Window> window;
    std::unique_ptr<UiTestDriver> driver;
    std::shared_ptr<ZPNavigation> navigation;
    std::shared_ptr<TGBaseViewController> home;
    Account account;
};
