#pragma once

// Shared by the widgets' view tests (helpers, waiting indicators, the style
// factory, grouped cells and placeholders): the UI fixture with its window
// as the key window, a temporary app home, and texts in Simplified Chinese
// from the built constants database.

#include "AppHome.h"
#include "DeviceInfo.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPWaitingView.h"
#include "UIView+CustomAlertView.h"
#include "UiTest.h"

#include <optional>

class WidgetViewsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        appHome_.emplace();
        platform::DeviceInfo::setPreferredLanguagesForTesting({"zh-Hans-CN"});
        resetShared();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        resetShared();
        appHome_.reset();
        UiTest::TearDown();
    }

    static void resetShared() {
        QV_ZPWaitingView::resetForTesting();
        UIView_CustomAlertView::resetForTesting();
        QV_ZPConstant::resetForTesting();
        QV_SkinManage::resetForTesting();
    }

private:
    std::optional<TemporaryAppHome> appHome_;
};
