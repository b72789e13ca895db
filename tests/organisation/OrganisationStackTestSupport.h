#pragma once

// Fixture of the organisation screens' tests over the local stack: the
// stack with the app pointed at it (a client that fetched its
// configuration), the app's navigation stack over a plain home screen in
// the window, and the app shell's toasts, message overlays and alerts
// recorded.

#include "AppDelegateHooks.h"
#include "LocalStack.h"
#include "TGBaseViewController.h"
#include "UiTest.h"
#include "ZPNavigation.h"
#include "contacts/ContactsStackSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class OrganisationStackTest : public UiTest {
protected:
    // The stack's API key.
    virtual std::string apiKey() const = 0;

    void SetUp() override {
        UiTest::SetUp();
        ZPNavigation::resetForTesting();
        AppDelegateHooks::resetForTesting();
        auto& hooks = AppDelegateHooks::shared();
        hooks.toast = [this](const std::string& text) { toasts.push_back(text); };
        hooks.showMessageOverlay = [this](const std::string& text, double) { toasts.push_back(text); };
        hooks.presentAlert = [this](const std::shared_ptr<AppAlert>& alert) { alerts.push_back(alert); };
        navigation = std::make_shared<ZPNavigation>();
        window->setRootViewController(navigation);
        home = std::make_shared<TGBaseViewController>();
        home->createHeadAndFoot();
        navigation->pushViewController(home, false);
        ZPNavigation::setAppNavigatorSource([this] { return navigation; });
        ASSERT_TRUE(stacked.start(apiKey(), clock));
        stack = stacked.stack.get();
        client = stacked.client.get();
    }
    void TearDown() override {
        stacked.stop();
        ZPNavigation::setAppNavigatorSource(nullptr);
        window->setRootViewController(nullptr);
        navigation.reset();
        home.reset();
        AppDelegateHooks::resetForTesting();
        ZPNavigation::resetForTesting();
        UiTest::TearDown();
    }

    ContactsStack stacked;
    LocalStack* stack = nullptr;
    StackClient* client = nullptr;
    std::vector<std::string> toasts;
    std::vector<std::shared_ptr<AppAlert>> alerts;
    std::shared_ptr<ZPNavigation> navigation;
    std::shared_ptr<TGBaseViewController> home;
};
