#pragma once

// Fixture of the sticker screens' tests (the store, my packs, a pack's grid
// and the collected-sticker manager): the development API server in this
// process with its real sticker state and GIFs, its request lines captured
// ("devserver <path>: ok") and read back, a signed-in account, a scripted
// loopback server for replies of a given shape, the phone58 window with the
// app's navigator as its root and as the app delegate's, Chinese texts from
// the built constants database, toasts recorded (shell.toasts), and waits
// on real sockets that move the manual clock on at each round.

#include "devserver/DevServerTestSupport.h"

#include "AppDelegate.h"
#include "Button.h"
#include "AppPaths.h"
#include "Application.h"
#include "Control.h"
#include "DeviceInfo.h"
#include "FileSystem.h"
#include "HZEmotManagerCell.h"
#include "HZEmoticonManagerViewController.h"
#include "HttpTestServer.h"
#include "Platform/graphics/ImageTestSupport.h"
#include "Log.h"
#include "Pasteboard.h"
#include "PixelProbe.h"
#include "PresentationList.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "Screen.h"
#include "TGBaseViewController.h"
#include "UIImageView+ZIDadaCache.h"
#include "UiTestDriver.h"
#include "Window.h"
#include "WorkerPool.h"
#include "ZIDadaImageDownloader.h"
#include "ZIDadaRequest.h"
#include "ZIDadaRequestCache.h"
#include "ZPAnimatedImageLoader.h"
#include "ZPNavigation.h"
#include "ZPServer+Emoticon.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

class HZStickerScreensTest : public DevServerTest {
protected:
    // Manual-clock seconds a round of a wait on real sockets moves on by.
    static constexpr double kStickerStep = 0.05;

    void SetUp() override {
        ::unsetenv("ZPCHAT_RESOURCES");
        DevServerTest::SetUp();
        auto options = serverOptions();
        options.logRequests = true;
        startServer(options);
        platform::setLogCapture(true);
        platform::DeviceInfo::setPreferredLanguagesForTesting({"zh-Hans-CN"});
        QV_ZPConstant::resetForTesting();
        resetStickerUi();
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
        account = signedInAccount("13700000090", "Sticker");
    }

    void TearDown() override {
        if (HasFailure() && driver) {
            const std::string path = driver->writeSnapshot("failure");
            if (!path.empty()) std::printf("snapshot of the failed test: %s\n", path.c_str());
        }
        platform::setLogCapture(false);
        platform::clearCapturedLog();
        platform::WorkerPool::shared().waitIdle();
        platform::RunLoop::main().runOnce(0);
        resetStickerUi();
        if (window) window->setRootViewController(nullptr);
        navigation.reset();
        home.reset();
        driver.reset();
        window.reset();
        platform::Screen::resetForTesting();
        platform::DeviceInfo::setPreferredLanguagesForTesting({});
        DevServerTest::TearDown();
    }

    static void resetStickerUi() {
        platform::PresentationList::shared().resetForTesting();
        platform::Application::shared().resetForTesting();
        platform::Pasteboard::general().resetForTesting();
        platform::Control::setActionFilter(nullptr);
        AppDelegate::resetForTesting();
        ZPNavigation::resetForTesting();
        QV_ZPProgressIndicator::resetForTesting();
        UIImageView_ZIDadaCache::resetForTesting();
        ZIDadaImageDownloader::resetForTesting();
        ZIDadaRequest::resetForTesting();
        ZIDadaRequestCache::resetForTesting();
    }

    // ---- waiting -------------------------------------------------------------------------
    // Pumps the loop on real time until `done` holds, the manual clock
    // moving on at each round.
    bool runUntil(const std::function<bool()>& done, double seconds = kPatienceSeconds) {
        return platform::RunLoop::main().runUntil(
            [&] {
                clock->advance(kStickerStep);
                return done();
            },
            seconds);
    }
    // Moves the manual clock on by `seconds` in small steps, handling what
    // arrives meanwhile (transitions, replies, pictures), then lays out.
    void settle(double seconds = 0.6) {
        for (double moved = 0; moved < seconds; moved += kStickerStep) {
            clock->advance(kStickerStep);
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

    // ---- what the server was asked ---------------------------------------------------------
    // The API requests the development server served, in order: "<path>
    // ok" or "<path> failed <code>".
    std::vector<std::string> served() const {
        std::vector<std::string> out;
        static const std::regex line(R"(devserver ([^ :]+): (ok|failed (\d+)))");
        const std::string log = platform::capturedLog();
        for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
            out.push_back((*it)[1].str() + " " + ((*it)[3].matched ? "failed " + (*it)[3].str() : "ok"));
        return out;
    }
    size_t servedCount(const std::string& path) const {
        const auto all = served();
        return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const std::string& entry) {
            return entry.compare(0, path.size() + 1, path + " ") == 0;
        }));
    }
    bool servedAtLeast(const std::string& path, size_t count) {
        return runUntil([&] { return servedCount(path) >= count; });
    }

    // ---- the account's stickers --------------------------------------------------------------
    // Collects the address as a sticker (type 6); its emojiId.
    int64_t collectSticker(const std::string& url) {
        auto caller = makeCaller();
        server().emoticons().QV_addFavoriteWithEmoji(
            {{{"msg", url}, {"type", "6"}, {"collectType", 0}, {"url", url}}}, caller);
        return waitFor(caller).dict.value("emojiId", int64_t{0});
    }
    // The account's collected stickers as "user/emoji/list" gives them.
    nlohmann::json collectedRecords() {
        auto caller = makeCaller();
        server().emoticons().QV_userEmojiListWithPageIndex(0, caller);
        const auto r = waitFor(caller);
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        return r.array.is_array() ? r.array : nlohmann::json::array();
    }
    // The store's packs as the account sees them.
    nlohmann::json storePacks() {
        auto caller = makeCaller();
        server().emoticons().getEmjioStoreListWithPageIndex(0, caller);
        const auto r = waitFor(caller);
        return r.array.is_array() ? r.array : nlohmann::json::array();
    }
    // The ids of the account's packs.
    std::vector<int64_t> myPackIds() {
        auto caller = makeCaller();
        server().emoticons().getMyEmjioListWithPageIndex(0, caller);
        const auto r = waitFor(caller);
        std::vector<int64_t> ids;
        if (r.array.is_array() && !r.array.empty() && r.array.front().contains("imEmojiStore"))
            for (const auto& pack : r.array.front()["imEmojiStore"]) ids.push_back(pack.value("emoPackId", int64_t{0}));
        return ids;
    }

    // ---- the manager ---------------------------------------------------------------------------
    // The manager over the panel's list: the manage entry, then `records`.
    std::shared_ptr<HZEmoticonManagerViewController> openManager(const nlohmann::json& records) {
        auto manager = std::make_shared<HZEmoticonManagerViewController>();
        manager->dataArray = nlohmann::json::array({{{"url", HZEmotManagerCell::kManageEntryUrl}}});
        for (const auto& record : records) manager->dataArray.push_back(record);
        pushAndSettle(manager);
        return manager;
    }
    // Scrolls item `index` into view and taps it through the window.
    bool tapItem(platform::CollectionView& grid, int index) {
        const auto indexPath = platform::IndexPath::forItem(index, 0);
        grid.scrollToItem(indexPath, platform::CollectionViewScrollPosition::Center, false);
        driver->layout();
        auto cell = grid.cellForItem(indexPath);
        return cell && driver->tap(*cell);
    }
    void tapDelete(HZEmoticonManagerViewController& manager) {
        ASSERT_TRUE(driver->tap(manager.deleteBtn)) << "the delete button is not reachable";
    }

    // ---- pictures ------------------------------------------------------------------------------
    // A 16 x 16 GIF of one colour in two frames.
    static std::string solidGif(imagetest::Rgba color) {
        return imagetest::gifBytes(16, 16, {color, {0, 0, 0, 255}},
                                   {imagetest::gifFill(0, 0, 16, 16, 0), imagetest::gifFill(0, 0, 16, 16, 0)});
    }
    static TestReply gifReply(const std::string& bytes) {
        TestReply reply;
        reply.body = bytes;
        reply.contentType = "image/gif";
        return reply;
    }
    // The colour in the middle of a view as the window draws it.
    platform::Color centreColour(const platform::View& view) {
        driver->layout();
        PixelProbe probe(window->snapshot());
        const auto frame = view.frameInWindow();
        return probe.at({frame.midX(), frame.midY()});
    }

    std::shared_ptr<platform::Window> window;
    std::unique_ptr<UiTestDriver> driver;
    std::shared_ptr<ZPNavigation> navigation;
    std::shared_ptr<TGBaseViewController> home;
    Account account;
    HttpTestServer http;
};
