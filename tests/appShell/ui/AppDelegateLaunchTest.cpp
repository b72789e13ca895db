// The launch: the sign-in screen as the root, every app-shell entry served,
// the launching notification kept or forgotten; signing in through the form
// over loopback HTTP reaches the main tab screen.
#include "ShellTestSupport.h"

#include "Button.h"
#include "Md5.h"
#include "QV_LoginTextField.h"
#include "QV_LoginViewController.h"
#include "QV_ZPConstant.h"
#include "QV_StrongReminderView.h"
#include "QV_ZPMeetingObject.h"
#include "emojiViewController.h"
#include "TextField.h"
#include "UserDefaults.h"

#include <csignal>
#include <cstdlib>

namespace {

using LaunchTest = ShellHttpTest;

// The root is checked by its type and then by two predicates, one asked of the delegate and one
// through the hooks, because other code sees the app shell only through the hooks. A single
// subview in the navigation also rules out a main screen left under the sign-in screen.
TEST_F(LaunchTest, TheSignInScreenIsTheRootAndEveryShellEntryIsServed) {
    AppDelegate& app = launch();
    ASSERT_TRUE(app.window);
    EXPECT_TRUE(app.window->isKeyWindow());
    ASSERT_EQ(app.navigation->subViews().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_LoginViewController>(app.navigation->subViews().front()));
    EXPECT_TRUE(app.rootIsLoginScreen());
    EXPECT_TRUE(AppDelegateHooks::shared().rootIsLoginScreen());
    EXPECT_TRUE(driver->findByText(localized("ZP_Login")));
    // A peer closing a socket does not end the process.
    void (*pipe)(int) = std::signal(SIGPIPE, SIG_DFL);
    // std::signal reports the current handler only by replacing it, so reading it installs SIG_DFL
    // for a moment and the old handler has to go back. Left out, a write to a closed socket in a
    // later test could end the whole test process.
    EXPECT_EQ(pipe, SIG_IGN);
    std::signal(SIGPIPE, pipe);

    auto& hooks = AppDelegateHooks::shared();
    // Each flag is the hook converted to bool, which says only that something was assigned to it,
    // not that it works. The name travels with the flag so that a failure tells which entry is
    // empty.
    const std::vector<std::pair<const char*, bool>> entries{
        {"toast", bool(hooks.toast)},
        {"presentAlert", bool(hooks.presentAlert)},
        {"presentBlockingAlert", bool(hooks.presentBlockingAlert)},
        {"showMessageOverlay", bool(hooks.showMessageOverlay)},
        {"setLoginScreenAsRoot", bool(hooks.setLoginScreenAsRoot)},
        {"rootIsLoginScreen", bool(hooks.rootIsLoginScreen)},
        {"hideSubTopWindow", bool(hooks.hideSubTopWindow)},
        {"showWebPage", bool(hooks.showWebPage)},
        {"openUrl", bool(hooks.openUrl)},
        {"setProgressIndicatorVisible", bool(hooks.setProgressIndicatorVisible)},
        {"QV_startMeeting", bool(hooks.QV_startMeeting)},
        {"QV_stopMeeting", bool(hooks.QV_stopMeeting)},
        {"showProgressIndicatorWithText", bool(hooks.showProgressIndicatorWithText)},
        {"applicationIconBadgeNumber", bool(hooks.applicationIconBadgeNumber)},
        {"showStrongReminder", bool(hooks.showStrongReminder)},
        {"showMainUI", bool(hooks.showMainUI)},
        {"networkStatusChange", bool(hooks.networkStatusChange)},
        {"hideWebOnWindow", bool(hooks.hideWebOnWindow)},
    };
    for (const auto& [name, registered] : entries) EXPECT_TRUE(registered) << name;

    // The entries reach what the app delegate holds.
    platform::Application::shared().setApplicationIconBadgeNumber(7);
    // The badge is set on the platform application and read through the hook, so the 7 has to come
    // from there and not from a copy made at launch.
    EXPECT_EQ(hooks.applicationIconBadgeNumber(), 7);
    hooks.QV_startMeeting();
    EXPECT_TRUE(app.meetingObject->isStarted());
    hooks.QV_stopMeeting();
    EXPECT_FALSE(app.meetingObject->isStarted());
    hooks.openUrl("zpchat-test://x");
    // The size is asserted before the element is read; with an empty list the index below would be
    // out of range.
    ASSERT_EQ(platform::Application::shared().openedURLs().size(), 1u);
    EXPECT_EQ(platform::Application::shared().openedURLs()[0].url, "zpchat-test://x");
}

// Each case starts with an old payload in the defaults. Without it the two cases that expect
// nothing would pass even if the launch never removed anything.
TEST_F(LaunchTest, TheLaunchingNotificationIsKeptOrForgotten) {
    struct Case {
        const char* name;
        nlohmann::json options;
        nlohmann::json stored;
    };
    const nlohmann::json payload = {{"fromUserId", "10060"}, {"type", 1}};
    // The expected nullptr becomes a JSON null, so a forgotten payload has to read back as null.
    // The last case passes a string where a dictionary belongs, and it must clear the old payload
    // just as a missing one does.
    const std::vector<Case> cases{
        {"a payload is kept", {{"remoteNotification", payload}}, payload},
        {"no payload forgets an old one", nlohmann::json::object(), nullptr},
        {"a payload that is no dictionary is none", {{"remoteNotification", "junk"}}, nullptr},
    };
    for (const auto& c : cases) {
        auto& defaults = platform::UserDefaults::standard();
        defaults.set(AppDelegate::kLaunchPayloadKey, nlohmann::json{{"old", true}});
        // The shell objects are reset and the screen profile is set before each launch, so every
        // case starts from a new app on the same screen and differs only in its options.
        resetShellObjects();
        platform::Screen::setProfile(platform::ScreenProfile::phone58());
        launch(c.options);
        const nlohmann::json stored = defaults.object(AppDelegate::kLaunchPayloadKey);
        EXPECT_EQ(stored, c.stored) << c.name;
    }
}

// The test plays the person: it waits for the form, taps the button with empty fields, fills them
// in and taps again. The server's answers are scripted, so the outcome depends on what the form
// sends.
TEST_F(LaunchTest, SigningInThroughTheFormShowsTheMainScreen) {
    // Nothing stored: the sign-in must not find the fixture's user.
    server().isLogin = false;
    // Phone numbers sign in; nothing to locate.
    http.reply("GET", "/config",
               TestReply::json(R"({"resultCode":1,"data":{"regeditPhoneOrName":0,"isOpenPositionService":1}})"));
    // The form has to send the MD5 hex digest of the typed password. Plain text would not match
    // here, would get resultCode 0, and the wait for the main screen below would fail.
    http.on("POST", "/user/login", [](const RecordedRequest& request, TestReply& reply) {
        const bool right = request.formValue("password") == platform::md5Hex("secret-1");
        reply = TestReply::json(right ? R"({"resultCode":1,"data":{"userId":"10050","access_token":"tok-form"}})"
                                      : R"({"resultCode":0,"resultMsg":"wrong password"})");
    });
    launch();
    // The screen is held by a shared pointer of its own, because a successful sign-in puts another
    // screen in its place in the navigation.
    auto login = std::dynamic_pointer_cast<QV_LoginViewController>(AppDelegate::shared().navigation->subViews().front());
    ASSERT_TRUE(login);
    // The form shows once the configuration is in.
    ASSERT_TRUE(runUntil([&] {
        // Layout runs on every poll. The wait ends only when the launch image is gone and the name
        // field exists, since the taps below need the field uncovered.
        driver->layout();
        return !login->lunchImageView && login->nameField();
    }));
    // The button is looked up again for each tap, after a layout, so a rebuilt or moved button is
    // still hit.
    const auto button = [&] {
        driver->layout();
        return driver->findByText(localized("ZP_LoginNow"));
    };

    // Empty fields ask for them and send nothing.
    ASSERT_TRUE(driver->tap(button()));
    // This looks right after the tap; a request sent later would still be caught by the count of
    // exactly one at the end.
    EXPECT_TRUE(http.requestsTo("/user/login").empty());

    ASSERT_TRUE(driver->tap(login->nameField()));
    ASSERT_TRUE(driver->typeText("13800000000"));
    ASSERT_TRUE(driver->tap(login->passwordField()));
    ASSERT_TRUE(driver->typeText("secret-1"));
    ASSERT_TRUE(driver->tap(button()));
    ASSERT_TRUE(runUntil([&] { return AppDelegate::shared().mainVc != nullptr; }));

    AppDelegate& app = AppDelegate::shared();
    EXPECT_FALSE(app.rootIsLoginScreen());
    EXPECT_EQ(app.navigation->subViews().front(), app.mainVc);
    EXPECT_TRUE(server().isLogin);
    EXPECT_EQ(server().access_token.value_or(""), "tok-form");
    const auto sent = http.requestsTo("/user/login");
    ASSERT_EQ(sent.size(), 1u);
    // Nobody typed an area code, so 86 is what the form adds by itself.
    EXPECT_EQ(sent[0].formValue("areaCode"), "86");
    // The shared emoji panel along the bottom of the phone58 screen.
    ASSERT_TRUE(app.faceView);
    // The panel is 253 high and ends at the screen's lower edge: 812 - 253 puts its top at 559.
    EXPECT_EQ(app.faceView->frame(), platform::Rect(0, 812 - 253, 375, 253));
}

TEST_F(LaunchTest, TheStrongReminderShowsOverTheWindowAndVibratesUntilClosed) {
    // Its sound plays on no real device.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    launch();
    AppDelegateHooks::shared().showStrongReminderView("Ann", "", {{"text", "Meeting at nine"}}, "room1@muc");
    auto reminder = std::dynamic_pointer_cast<QV_StrongReminderView>(driver->findByClass("QV_StrongReminderView"));
    ASSERT_TRUE(reminder);
    EXPECT_TRUE(driver->findByText("Meeting at nine"));
    EXPECT_TRUE(driver->findByText("Ann"));
    // The count so far is the baseline, because showing the reminder has already started at least
    // one vibration.
    const size_t first = platform::SystemSound::vibrations().size();
    EXPECT_GE(first, 1u);
    // Each vibration starts again as the last one ends.
    clock->advance(platform::SystemSound::kVibrationSeconds * 2 + 0.1);
    // Two periods and 0.1 s pass: restarts fall at one and at two periods, the third is still
    // ahead, which gives exactly two more. The 0.1 s keeps the second restart off the edge of the
    // interval.
    EXPECT_EQ(platform::SystemSound::vibrations().size(), first + 2);
    ASSERT_TRUE(driver->tap(reminder->ignoreButton));
    EXPECT_FALSE(driver->findByClass("QV_StrongReminderView"));
    clock->advance(platform::SystemSound::kVibrationSeconds * 3);
    // Three more periods would have brought three more vibrations, so an unchanged count shows
    // that closing broke the chain and did not merely hide the view.
    EXPECT_EQ(platform::SystemSound::vibrations().size(), first + 2);
}

} // namespace
