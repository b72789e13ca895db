#pragma once

// What the screens' benchmarks share: the process's signed-in user in a
// temporary app home (no server: the screens' requests go to a closed
// loopback port and fail at once), its store, the run loop on the manual
// clock, a window holding the app's navigation stack over a plain home
// screen, and the window's frames drawn as the desktop window draws them
// (drawFrame). A benchmark's world derives from it, fills the store, then calls
// showHome(); its own screens go before the shared objects (its destructor
// runs first).

#include "AppDelegate.h"
#include "Database.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TGBaseViewController.h"
#include "TestPaths.h"
#include "UserDefaults.h"
#include "Window.h"
#include "WindowFrameBuffer.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

struct ScreenBenchWorld {
    // A loopback port nothing listens on.
    static constexpr const char* kClosedApiUrl = "http://127.0.0.1:9/config";

    zpchat::testing::ScratchFolder folder;
    std::shared_ptr<platform::ManualClock> clock;
    std::shared_ptr<platform::Database> db;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<ZPNavigation> navigation;
    std::shared_ptr<TGBaseViewController> home;
    // The desktop window's frame path: a canvas kept from frame to frame,
    // drawn where the window changed, composed over white.
    platform::WindowFrameBuffer frames;

    ScreenBenchWorld(const char* folderName, const char* me)
        : folder(folderName, zpchat::testing::TemporaryRoot::MemoryUnlessTmpdir) {
        ::setenv("ZPCHAT_HOME", folder.path().c_str(), 1);
        clock = platform::RunLoop::main().useManualClock();
        auto& defaults = platform::UserDefaults::standard();
        defaults.set("kLocalLanguage", "en");
        defaults.set("myUserId", me);
        QV_ZPConstant::sharedConstant().resetlocalized();
        // The phone-sized screen at the desktop window's scale (2, on any
        // display tall enough for it): pictures are made at it and frames
        // drawn at it, as in the window.
        auto profile = platform::ScreenProfile::phone58();
        profile.scale = 2;
        platform::Screen::setProfile(profile);

        auto& server = ZPServer::sharedServer();
        server.myself = QV_ZPUserObject::sharedUserInstance();
        server.myself->userId = me;
        server.myself->userNickname = "Me";
        server.access_token = "tok-bench";
        server.isLogin = true;
        server.config->apiUrl = kClosedApiUrl;
        server.config->isDelAfterReading = "0";

        db = ZPXMPP::sharedInstance().openUserDb(me);
        if (!db || !db->executeStatements("PRAGMA cache_size=-65536")) std::abort();
    }

    // The window, the navigation stack and the home screen under it.
    void showHome() {
        window = std::make_shared<platform::Window>(platform::Screen::bounds());
        window->makeKeyAndVisible();
        navigation = std::make_shared<ZPNavigation>();
        window->setRootViewController(navigation);
        AppDelegate::shared().navigation = navigation;
        home = std::make_shared<TGBaseViewController>();
        home->createHeadAndFoot();
        navigation->pushViewController(home, false);
    }

    ~ScreenBenchWorld() {
        if (window) window->setRootViewController(nullptr);
        AppDelegate::shared().navigation.reset();
        navigation.reset();
        home.reset();
        window.reset();
        drain();
    }

    // A frame as a person sees it ("frame"): the window laid out, drawn
    // where it changed since the last frame into the kept canvas at the
    // screen's scale (the window's), and composed over white (what the desktop window does
    // before it uploads). Returns the pixel rectangles that changed.
    std::vector<platform::WindowFrameBuffer::PixelRect> drawFrame() {
        return frames.drawFrame(*window, platform::Screen::scale());
    }

    // Runs what is queued now, the clock standing.
    static void drain() {
        for (int i = 0; i < 1000 && platform::RunLoop::main().runOnce(0); ++i) {
        }
    }
    // Moves the clock on in 50 ms steps, running what falls due.
    void settle(double seconds) {
        for (double t = 0; t < seconds; t += 0.05) {
            clock->advance(0.05);
            drain();
        }
        window->layoutIfNeeded();
    }
};
