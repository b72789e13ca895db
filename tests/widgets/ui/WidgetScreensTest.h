#pragma once

// Shared by the tests of the screens and dialogs of the widget kit: the
// widget fixture (key window, app home, Chinese texts from the built
// constants database) with the app's navigator as the window's root and a
// plain base screen at the bottom of its stack, and the toasts recorded.

#include "AppDelegateHooks.h"
#include "QV_ZPProgressIndicator.h"
#include "TGBaseViewController.h"
#include "WidgetViewsTest.h"
#include "ZPNavigation.h"

#include <memory>
#include <string>
#include <vector>

class WidgetScreensTest : public WidgetViewsTest {
protected:
    void SetUp() override {
        WidgetViewsTest::SetUp();
        AppDelegateHooks::resetForTesting();
        QV_ZPProgressIndicator::resetForTesting();
        ZPNavigation::resetForTesting();
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        navigation = std::make_shared<ZPNavigation>();
        window->setRootViewController(navigation);
        home = std::make_shared<TGBaseViewController>();
        home->createHeadAndFoot();
        navigation->pushViewController(home, false);
    }
    void TearDown() override {
        AppDelegateHooks::resetForTesting();
        QV_ZPProgressIndicator::resetForTesting();
        ZPNavigation::resetForTesting();
        window->setRootViewController(nullptr);
        WidgetViewsTest::TearDown();
    }

    // Pushes the screen, animated, and lets the slide finish.
    void pushAndSettle(const platform::ViewControllerRef& screen) {
        navigation->pushViewController(screen, true);
        advance(platform::ViewController::kTransitionDuration);
    }
    platform::ViewControllerRef top() const { return navigation->subViews().back(); }

    std::shared_ptr<ZPNavigation> navigation;
    std::shared_ptr<TGBaseViewController> home;
    std::vector<std::string> toasts;
};
