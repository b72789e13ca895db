#pragma once

// Shared by the base screen's tests: the widget screens' fixture under
// either phone (a 20-point or a 44-point status bar), and a base screen
// that counts its hooks.

#include "Screen.h"
#include "TGBaseViewController.h"
#include "WidgetScreensTest.h"

#include <gtest/gtest.h>

#include <string>

class BaseScreenProfileTest : public WidgetScreensTest, public testing::WithParamInterface<platform::ScreenProfile> {
protected:
    platform::ScreenProfile screenProfile() const override { return GetParam(); }
    // The status bar is taller than 20 points.
    bool tall() const { return GetParam().statusBarHeight > 20; }
    double screenHeight() const { return GetParam().size.height; }
};

inline std::string baseScreenProfileName(const testing::TestParamInfo<platform::ScreenProfile>& info) {
    return info.param.name;
}

// Runs a suite derived from BaseScreenProfileTest on both phones.
#define BASE_SCREEN_ON_BOTH_PHONES(Suite)                                                                         \
    INSTANTIATE_TEST_SUITE_P(Phones, Suite,                                                                      \
                             testing::Values(platform::ScreenProfile::phone47(), platform::ScreenProfile::phone58()), \
                             baseScreenProfileName)

// A base screen that counts what reaches its hooks.
class BaseScreenProbe : public TGBaseViewController {
public:
    BaseScreenProbe() = default;
    BaseScreenProbe(std::string nib, std::string bundle) : TGBaseViewController(std::move(nib), std::move(bundle)) {}

    void onSing() override { ++sings; }
    void onBtnRight() override { ++rights; }
    void QV_actionTitle(ZPLabel&) override { ++titleTaps; }
    void actionQuit() override {
        ++quits;
        TGBaseViewController::actionQuit();
    }

    int sings = 0;
    int rights = 0;
    int titleTaps = 0;
    int quits = 0;
};
