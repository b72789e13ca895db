#pragma once

// Fixture of the app shell's tests: the XMPP session's fixture (the API
// client on a loopback HTTP test server, a signed-in user, the manual clock,
// Prosody when the suite wants it) with the view layer's and the shell's
// shared objects fresh, the phone58 screen, and the app launched by
// launch(), with a test driver on its window.

#include "xmppSession/SessionTestSupport.h"

#include "AppDelegate.h"
#include "NetworkReachability.h"
#include "PresentationList.h"
#include "PushService.h"
#include "QV_ZPDidPushObj.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPProgressIndicator.h"
#include "Screen.h"
#include "SystemSound.h"
#include "UiTestDriver.h"
#include "Window.h"
#include "ZPChatCellHeights.h"
#include "ZPNavigation.h"
#include "ZPNetworkMonitor.h"
#include "ZPSharedDatabaseCopy.h"

#include <csignal>
#include <memory>

class ShellTest : public SessionTest {
protected:
    void SetUp() override {
        // The launch ignores SIGPIPE; what the process had comes back after.
        previousPipeHandler_ = std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGPIPE, previousPipeHandler_);
        SessionTest::SetUp();
        resetShellObjects();
        platform::Screen::setProfile(platform::ScreenProfile::phone58());
    }
    void TearDown() override {
        driver.reset();
        resetShellObjects();
        SessionTest::TearDown();
        std::signal(SIGPIPE, previousPipeHandler_);
    }

    static void resetShellObjects() {
        platform::PresentationList::shared().resetForTesting();
        AppDelegate::resetForTesting();
        ZPNavigation::resetForTesting();
        ZPNetworkMonitor::resetForTesting();
        QV_ZPDidPushObj::resetForTesting();
        platform::PushService::resetForTesting();
        ZPSharedDatabaseCopy::resetForTesting();
        platform::SystemSound::resetForTesting();
        platform::Application::shared().resetForTesting();
        platform::Screen::resetForTesting();
        // The launch registers the bubble cells' heights.
        ZPChatCellHeights::resetForTesting();
    }

    // The launch sequence, then a driver on the app's window.
    AppDelegate& launch(const nlohmann::json& options = nlohmann::json::object()) {
        AppDelegate& app = AppDelegate::shared();
        app.didFinishLaunchingWithOptions(options);
        driver = std::make_unique<UiTestDriver>(*app.window);
        return app;
    }
    // Launched, and the main tab screen shown as after a sign-in.
    QV_ZPMain_QVViewController& launchToMainScreen() {
        AppDelegate& app = launch();
        // The login screen starts signed out; a sign-in sets it again.
        ZPServer::sharedServer().isLogin = true;
        app.showMainUI();
        return *app.mainVc;
    }
    static void setState(platform::ApplicationState state) { platform::Application::shared().setState(state); }

    std::unique_ptr<UiTestDriver> driver;

private:
    void (*previousPipeHandler_)(int) = SIG_DFL;
};

// The same without Prosody: the launch, the screens, the sync over HTTP.
class ShellHttpTest : public ShellTest {
protected:
    bool startServerInSetUp() const override { return false; }
    // The main screen's start-up sync answered with empty lists (friends,
    // black list, labels, rooms) and the server clock.
    void answerTheSyncWithEmptyLists() {
        for (const char* path : {"/friends/blacklist", "/friendGroup/list", "/getCurrentTime", "/room/list/his",
                                 "/friends/attention/list"})
            http.reply("POST", path, TestReply::json(R"({"resultCode":1,"data":[]})"));
    }
};
