#pragma once

// Shared by the tests of the account widgets (the login field, the country
// picker, the captcha row): the widget screens' fixture (key window, app
// home, Chinese texts and the country table from the built constants
// database, the navigator with a plain screen at the bottom) with that
// navigator as the app delegate's, so that the widgets push on it, and a
// fresh API client (its configuration decides the field's default kind).

#include "widgets/ui/WidgetScreensTest.h"

#include "AppDelegate.h"
#include "QV_CountryCodeViewController.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "UserDefaults.h"
#include "WorkerPool.h"
#include "ZPServer.h"

#include <memory>
#include <string>

class AccountWidgetsTest : public WidgetScreensTest {
protected:
    void SetUp() override {
        WidgetScreensTest::SetUp();
        ZPServer::resetForTesting();
        AppDelegate::resetForTesting();
        AppDelegate::shared().navigation = navigation;
    }
    void TearDown() override {
        platform::WorkerPool::shared().waitIdle();
        AppDelegate::resetForTesting();
        ZPServer::resetForTesting();
        WidgetScreensTest::TearDown();
    }

    // The interface language, as the language setting chooses it.
    static void useLanguage(const std::string& code) {
        platform::UserDefaults::standard().set("kLocalLanguage", code);
        QV_ZPConstant::resetForTesting();
    }
    static void setSavedAreaCode(const nlohmann::json& value) {
        platform::UserDefaults::standard().set(QV_CountryCodeViewController::kAreaCodeDefaultsKey, value);
    }
    static void setRegistrationKind(int kind) { ZPServer::sharedServer().config->regeditPhoneOrName = kind; }

    // The picker on top of the stack, or null.
    std::shared_ptr<QV_CountryCodeViewController> topPicker() const {
        return std::dynamic_pointer_cast<QV_CountryCodeViewController>(top());
    }
    // Lets the grouping finish on its worker and deliver on the main loop.
    void finishGrouping() {
        platform::WorkerPool::shared().waitIdle();
        driver->settle();
        driver->layout();
    }
};
