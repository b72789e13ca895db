/*
 * Checks the built-in screen profiles and the process-wide current profile that the Screen helpers
 * read. The fixture clears the ZPCHAT_SCREEN variable and the chosen profile before and after each
 * test, because both would otherwise carry over into the next one. A test that picks a profile
 * through the environment sets the variable first, resets, and then reads Screen::current().
 */
#include "Log.h"
#include "Screen.h"

#include <gtest/gtest.h>

#include <cstdlib>

using platform::EdgeInsets;
using platform::Rect;
using platform::Screen;
using platform::ScreenProfile;
using platform::Size;

namespace {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("ZPCHAT_SCREEN");
        Screen::resetForTesting();
    }
    void TearDown() override {
        ::unsetenv("ZPCHAT_SCREEN");
        Screen::resetForTesting();
    }
};

TEST_F(ScreenTest, ProfilesDescribeTheTwoPhones) {
    struct Want {
        const char* name;
        Size size;
        double scale, statusBar, keyboard;
        EdgeInsets safeArea;
    };
    const Want wants[] = {{"phone47", {375, 667}, 2, 20, 216, {20, 0, 0, 0}},
                          {"phone58", {375, 812}, 3, 44, 291, {44, 0, 34, 0}}};
    auto all = ScreenProfile::all();
    ASSERT_EQ(all.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Want& w = wants[i];
        // The entry in the list and the one found by name go through the same checks, so both the
        // order of all() and the lookup are pinned.
        for (const ScreenProfile* p : {static_cast<const ScreenProfile*>(&all[i]), ScreenProfile::named(w.name)}) {
            ASSERT_NE(p, nullptr) << w.name;
            EXPECT_EQ(p->name, w.name);
            EXPECT_EQ(p->size, w.size) << w.name;
            EXPECT_EQ(p->scale, w.scale) << w.name;
            EXPECT_EQ(p->statusBarHeight, w.statusBar) << w.name;
            EXPECT_EQ(p->keyboardHeight, w.keyboard) << w.name;
            EXPECT_EQ(p->safeAreaInsets, w.safeArea) << w.name;
        }
    }
    EXPECT_EQ(ScreenProfile::phone47().name, "phone47");
    EXPECT_EQ(ScreenProfile::phone58().size, (Size{375, 812}));
    EXPECT_EQ(ScreenProfile::named("tablet"), nullptr);
}

TEST_F(ScreenTest, CurrentDefaultsToPhone58AndHelpersReadIt) {
    EXPECT_EQ(Screen::current().name, "phone58");
    EXPECT_EQ(Screen::bounds(), Rect(0, 0, 375, 812));
    EXPECT_EQ(Screen::scale(), 3);
    EXPECT_EQ(Screen::width(), 375);
    EXPECT_EQ(Screen::height(), 812);
    EXPECT_EQ(Screen::statusBarHeight(), 44);
}

TEST_F(ScreenTest, EnvironmentChoosesTheProfile) {
    ::setenv("ZPCHAT_SCREEN", "phone47", 1);
    Screen::resetForTesting();
    EXPECT_EQ(Screen::current().name, "phone47");
    EXPECT_EQ(Screen::height(), 667);

    // Capture has to be on before current() runs, since that call meets the unknown name and falls
    // back to phone58.
    platform::setLogCapture(true);
    ::setenv("ZPCHAT_SCREEN", "watch", 1);
    // Drops the phone47 chosen above; while it is set, the new value of the variable would not be
    // read.
    Screen::resetForTesting();
    EXPECT_EQ(Screen::current().name, "phone58");
    EXPECT_NE(platform::capturedLog().find("watch"), std::string::npos);
}

TEST_F(ScreenTest, SetProfileWinsOverTheEnvironmentUntilReset) {
    ::setenv("ZPCHAT_SCREEN", "phone58", 1);
    const ScreenProfile& ref = Screen::current();
    // Starting from phone47 keeps its scale of 2, so the scale check below can tell the custom
    // profile from phone58, whose scale is 3.
    ScreenProfile custom = ScreenProfile::phone47();
    custom.name = "wide";
    custom.size = {414, 896};
    Screen::setProfile(custom);
    EXPECT_EQ(Screen::current().name, "wide");
    EXPECT_EQ(Screen::width(), 414);
    EXPECT_EQ(Screen::scale(), 2);
    EXPECT_EQ(ref.name, "wide") << "a held reference sees the new profile";
    // The environment is read only when no profile is set.
    ::setenv("ZPCHAT_SCREEN", "phone47", 1);
    EXPECT_EQ(Screen::current().name, "wide");
    Screen::resetForTesting();
    EXPECT_EQ(Screen::current().name, "phone47");
}

} // namespace
