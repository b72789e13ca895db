// The launch advert screen: the advert asked of the API and shown over the
// upper 85 % of the screen, the three-second countdown on the manual clock
// (each screen its own), replies that come late or fail, and the launch
// image list of the built-in settings.

#include "AppPaths.h"
#include "BuildSettings.h"
#include "Button.h"
#include "ImageView.h"
#include "PixelProbe.h"
#include "QV_AdvertisingView.h"
#include "QV_AdvertisingViewController.h"
#include "Screen.h"
#include "UpdateAndAdvertTestSupport.h"
#include "UserDefaults.h"
#include "ZPImageLoader.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Drives QV_AdvertisingViewController against the loopback HTTP server. A test queues the reply of
// the startup request, shows the screen, lets the requests drain and then moves the clock second
// by second. The requests run in real time while the countdown moves only with the manual clock,
// so each test decides which of the two finishes first. The end of the countdown is seen through
// the `ended` counter that show() hooks into the screen's block.
class AdvertisingScreenTest : public UpdateAndAdvertTest {
protected:
    // The base goes first: it sets up the temporary app home and resets the shared API objects,
    // and only then is the cache path asked for and the loader set on the server. The picture is
    // one flat colour, so a single probed pixel tells whether the advert covers that point.
    void SetUp() override {
        UpdateAndAdvertTest::SetUp();
        server().imageLoader = makeDesktopImageLoader(platform::AppPaths::caches() + "/AdvertImages");
        TestReply picture;
        picture.body = platform::Image::solidColor(platform::Color::fromRgb(0xD02030), {60, 60})->pngData();
        picture.contentType = "image/png";
        http.reply("GET", "/ads/spring.png", picture);
    }
    // The loader is released before the base waits for the worker pool and gives up the temporary
    // app home.
    void TearDown() override {
        server().imageLoader.reset();
        UpdateAndAdvertTest::TearDown();
    }

    // The data is a list holding one object, [{"addr": url}]. The inner braces make the object and
    // json::array the list around it; the "not a list" case further down sends the object alone.
    void serveAdvert() { http.reply("POST", "/basic/media/startup", dataReply(json::array({{{"addr", advertUrl()}}}))); }
    std::string advertUrl() const { return http.url("/ads/spring.png"); }

    // A screen shown in the window; `ended` counts its skipActionBlock calls.
    std::shared_ptr<QV_AdvertisingViewController> show(int& ended) {
        // The block keeps a reference to the caller's counter, so the counter has to be declared
        // before the screen and outlive it. It is set before view() is first called, so it is in
        // place before the screen is on show.
        auto screen = std::make_shared<QV_AdvertisingViewController>();
        screen->skipActionBlock = [&ended] { ++ended; };
        window->addSubview(screen->view());
        return screen;
    }

    // advertisingView stays null until a usable advert has arrived; the fallback text turns that
    // into a readable mismatch instead of a null access.
    std::string countTitle(const std::shared_ptr<QV_AdvertisingViewController>& screen) const {
        return screen->advertisingView ? screen->advertisingView->timeButton->currentTitle() : "(no advert)";
    }
};

} // namespace

TEST_F(AdvertisingScreenTest, TheAdvertCountsDownAndEndsAtTheThirdTick) {
    serveAdvert();
    int ended = 0;
    auto screen = show(ended);
    // The manual clock stands still during this wait, so the count is still at its start however
    // long the reply takes.
    ASSERT_TRUE(waitForRequests());
    ASSERT_TRUE(screen->advertisingView);
    EXPECT_TRUE(platform::UserDefaults::standard().boolValue(QV_AdvertisingViewController::kThirdLoginAutoKey));
    EXPECT_EQ(platform::UserDefaults::standard().string(QV_AdvertisingViewController::kAdvertisingImageUrlKey),
              advertUrl());

    // The advert starts at the top edge and takes 85 % of the height: on a screen 800 high it ends
    // at 680.
    const platform::Rect screenBounds = platform::Screen::bounds();
    EXPECT_EQ(screen->advertisingView->frame(),
              platform::Rect(0, 0, screenBounds.width(), screenBounds.height() * 0.85));
    // The countdown button follows the count but stays hidden (no skip button).
    EXPECT_TRUE(screen->advertisingView->timeButton->isHidden());
    // The button's right edge lies 20 from the screen's edge (width - 60 + 40), and its top moves
    // from 64 to 88 when the status bar is higher than 20.
    EXPECT_EQ(screen->advertisingView->timeButton->frame(),
              platform::Rect(screenBounds.width() - 60, platform::Screen::statusBarHeight() > 20 ? 88 : 64, 40, 40));

    // The picture arrives and fills the advert's part of the screen only.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return screen->advertisingView->imageView->image() != nullptr; },
                                                   kPatienceSeconds));
    driver->layout();
    // The two probes lie on either side of the 85 % edge: the one at 50 % of the height must show
    // the picture's colour, the one at 95 % must not.
    PixelProbe probe(window->renderToImage());
    const auto inside = probe.at({screenBounds.width() / 2, screenBounds.height() * 0.5});
    EXPECT_TRUE(PixelProbe::near(inside, platform::Color::fromRgb(0xD02030))) << PixelProbe::describe(inside);
    const auto below = probe.at({screenBounds.width() / 2, screenBounds.height() * 0.95});
    EXPECT_FALSE(PixelProbe::near(below, platform::Color::fromRgb(0xD02030))) << PixelProbe::describe(below);

    // Three ticks in all: the first shows 2s, the second 1s, and the third calls the block without
    // a further title being checked.
    clock->advance(1);
    EXPECT_EQ(countTitle(screen), "2s");
    clock->advance(1);
    EXPECT_EQ(countTitle(screen), "1s");
    EXPECT_EQ(ended, 0);
    clock->advance(1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(screen->isEnded());
    // Five more seconds must not call the block again, so the count of ends stays at 1.
    clock->advance(5);
    EXPECT_EQ(ended, 1);
}

// A count shared between screens would pass the first round and fail the second, where the title
// must again read 2s after one second.
TEST_F(AdvertisingScreenTest, EachScreenCountsFromThree) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        serveAdvert();
        int ended = 0;
        auto screen = show(ended);
        ASSERT_TRUE(waitForRequests());
        clock->advance(1);
        EXPECT_EQ(countTitle(screen), "2s");
        clock->advance(1);
        EXPECT_EQ(ended, 0);
        clock->advance(1);
        EXPECT_EQ(ended, 1);
        // Takes the finished screen out of the window before the next round adds its own.
        screen->view()->removeFromSuperview();
    }
}

TEST_F(AdvertisingScreenTest, ALateOrFailedReplyAddsNoAdvert) {
    struct Case {
        const char* name;
        TestReply reply;
        bool endFirst; // the countdown ends before the reply is in
    };
    TestReply late = dataReply(json::array({{{"addr", advertUrl()}}}));
    // The delay is in real time. The test moves the manual clock by three seconds right after
    // showing the screen, so the countdown is over well before this valid reply comes in.
    late.delaySeconds = 0.5;
    const Case cases[] = {
        {"late", late, true},
        {"failed", TestReply::json(R"({"resultCode":0,"resultMsg":"No adverts today"})"), false},
        {"not a list", dataReply({{"addr", advertUrl()}}), false},
        {"empty list", dataReply(json::array()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http.reply("POST", "/basic/media/startup", c.reply);
        int ended = 0;
        auto screen = show(ended);
        // Ends the countdown while the request is still open; the reply then meets a screen that
        // has already ended.
        if (c.endFirst) clock->advance(3);
        ASSERT_TRUE(waitForRequests());
        EXPECT_FALSE(screen->advertisingView);
        EXPECT_EQ(screen->view()->subviews().size(), 1u); // the launch image alone
        EXPECT_TRUE(shell.toasts.empty());
        // For the late case the end has been counted already and must not be counted twice. For
        // the others these are the three ticks themselves, which must run to the end although
        // there is no advert.
        clock->advance(3);
        EXPECT_EQ(ended, 1);
        screen->view()->removeFromSuperview();
    }
}

TEST_F(AdvertisingScreenTest, TheLaunchImageComesFromTheSettingsList) {
    const platform::Size s = platform::Screen::bounds().size;
    // Builds the size as the settings list writes it, in whole points: 375 by 812 gives "{375,
    // 812}".
    const std::string size = "{" + std::to_string(int(s.width)) + ", " + std::to_string(int(s.height)) + "}";
    struct Case {
        const char* name;
        json list;
        std::optional<std::string> expected;
    };
    // An entry counts only when both its size and the Portrait orientation fit. In the last case
    // two entries fit and the later one is taken, while the plain string behind them must be
    // passed over without spoiling the result.
    const Case cases[] = {
        {"no list", nullptr, std::nullopt},
        {"other size", json::array({{{"UILaunchImageName", "Launch-small"}, {"UILaunchImageSize", "{320, 480}"},
                                     {"UILaunchImageOrientation", "Portrait"}}}),
         std::nullopt},
        {"landscape only", json::array({{{"UILaunchImageName", "Launch-wide"}, {"UILaunchImageSize", size},
                                         {"UILaunchImageOrientation", "Landscape"}}}),
         std::nullopt},
        {"last match wins",
         json::array({{{"UILaunchImageName", "Launch-a"}, {"UILaunchImageSize", size},
                       {"UILaunchImageOrientation", "Portrait"}},
                      {{"UILaunchImageName", "Launch-b"}, {"UILaunchImageSize", size},
                       {"UILaunchImageOrientation", "Portrait"}},
                      "garbage"}),
         "Launch-b"},
    };
    for (const auto& c : cases) {
        BuildSettings::shared().set("launchImages", c.list);
        EXPECT_EQ(QV_AdvertisingViewController::getLaunchImageName(), c.expected) << c.name;
    }

    // Without a match the launch image view stays empty.
    BuildSettings::shared().set("launchImages", nullptr);
    // An empty list answers the request the screen sends, so no advert is laid over the launch
    // image view.
    http.reply("POST", "/basic/media/startup", dataReply(json::array()));
    int ended = 0;
    auto screen = show(ended);
    ASSERT_TRUE(screen->lunchImageView);
    EXPECT_EQ(screen->lunchImageView->frame(), platform::Screen::bounds());
    EXPECT_FALSE(screen->lunchImageView->image());
    // Lets the request finish while the screen and its counter still exist.
    ASSERT_TRUE(waitForRequests());
}
