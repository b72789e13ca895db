// The video player: built over a screen it covers it with a black
// placeholder, plays on qv_switch, keeps its bars, ends by its type (the end
// callback, a loop), pauses for the background, plays a downloaded copy
// from the device, closes by its button or the cancel notice, and saves a
// long-pressed video to the photo library.

#include "MediaVideoTestSupport.h"

#include "Application.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PhotoLibrary.h"
#include "PixelProbe.h"
#include "QV_ZPConstant.h"
#include "QV_ZPVideoPlayer.h"
#include "QV_ZPVideoPlayer_QVVC.h"
#include "Slider.h"
#include "TypedNotification.h"
#include "VideoPlayer.h"
#include "ZPChatNotifications.h"
#include "ZPMediaCache.h"
#include "ZPMediaNotifications.h"

#include <filesystem>

namespace {

// Runs a QV_ZPVideoPlayer through taps, long presses, notifications and advanced time, and checks
// its state as well as the pixels of the window. playerOver builds a player over the home view
// with callbacks that raise the fixture's counters; startAndOpen then switches it on and waits for
// the open callback and a picture. The counters belong to the fixture and not to a player, so a
// test that starts several in turn has to zero opened between them. The composer and preview tests
// build their player by hand because they need other flags, callbacks or another parent.
class QV_ZPVideoPlayerTest : public MediaVideoTest {
protected:
    void SetUp() override {
        MediaVideoTest::SetUp();
        platform::PhotoLibrary::resetForTesting();
        // Set after the reset, so that the reset cannot undo it; the save test needs an authorized
        // library.
        platform::PhotoLibrary::setAuthorizationStatus(platform::PhotoLibrary::Authorization::Authorized);
    }
    void TearDown() override {
        platform::PhotoLibrary::resetForTesting();
        // A test that stops at a failed assertion can leave a player open and the bar hidden. The
        // flag lives in the shared application, so it is put back here for the next test.
        platform::Application::shared().setStatusBarHidden(false);
        MediaVideoTest::TearDown();
    }

    // The callbacks capture the fixture, so a player made here must not outlive the test. The type
    // defaults to 0, the one that reports its end through QV_didVideoPlayEnd.
    std::shared_ptr<QV_ZPVideoPlayer> playerOver(const std::string& file, int type = 0) {
        auto player = std::make_shared<QV_ZPVideoPlayer>();
        player->type = type;
        player->isShowHide = true;
        player->QV_didVideoPlayEnd = [this](QV_ZPVideoPlayer&) { ++ended; };
        player->didExitBtn = [this](QV_ZPVideoPlayer&) { ++exited; };
        player->didVideoOpen = [this](QV_ZPVideoPlayer&) { ++opened; };
        // The callbacks depend on this object being alive: once the fixture drops it, ended and
        // exited stop counting although the player still ends and closes.
        player->delegate = delegateObject;
        player->setVideoFile(file);
        player->initWithParent(home->view());
        return player;
    }
    // Starts it as the callers do and waits for the picture.
    void startAndOpen(QV_ZPVideoPlayer& player) {
        advance(0.2);
        player.qv_switch();
        // The counter must be 0 on entry. If an earlier player had left it at 1, this wait would
        // pass at once, before the new player opened. A failed assertion here returns from this
        // helper only, and the calling test goes on.
        ASSERT_TRUE(waitFor([&] { return opened == 1; }));
        // The open callback does not promise a picture yet, so the layer's image is awaited
        // separately before a test reads colours.
        ASSERT_TRUE(waitFor([&] { return player.player->qv_playerLayerView->image() != nullptr; }));
    }
    platform::Color at(platform::Point p) {
        // Layout runs first so that the snapshot shows the frames as they are now.
        driver->layout();
        return PixelProbe(window->snapshot()).at(p);
    }
    platform::Color middle() { return at({platform::Screen::width() / 2, platform::Screen::height() / 2}); }
    std::vector<std::string> documentsFiles() {
        std::vector<std::string> names;
        std::error_code error;
        // With the error_code form a folder that cannot be opened gives an empty list instead of
        // an exception.
        for (const auto& entry : std::filesystem::directory_iterator(platform::AppPaths::documents(), error))
            if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
        return names;
    }

    // The number is never read; what counts is how long the object lives.
    std::shared_ptr<int> delegateObject = std::make_shared<int>(0);
    int ended = 0;
    int exited = 0;
    int opened = 0;
};

TEST_F(QV_ZPVideoPlayerTest, BuildsItsBarsOverThePlaceholderAndPlaysTheVideo) {
    auto player = playerOver(clipFile("first.mp4"));
    ASSERT_TRUE(player->parent());
    EXPECT_EQ(player->parent()->superview(), home->view());
    EXPECT_EQ(player->parent()->frame().size, home->view()->bounds().size);
    EXPECT_TRUE(player->isVideo());
    EXPECT_TRUE(player->topView->isHidden());
    EXPECT_TRUE(player->botView->isHidden());
    EXPECT_EQ(player->topView->frame(), platform::Rect(0, 0, platform::Screen::width(), 62));
    EXPECT_EQ(player->botView->frame().maxY(), platform::Screen::height());
    EXPECT_TRUE(PixelProbe::near(middle(), platform::Color::blackColor())) << PixelProbe::describe(middle());

    bool pausedOthers = false;
    // The notice carries its sender, and comparing it with the player proves that this player
    // asked the others to pause.
    auto others = platform::observe(zpmedia::kAllAudioPlayerPause, [&](const std::shared_ptr<const void>& by) {
        pausedOthers = by == player;
    });
    startAndOpen(*player);
    EXPECT_TRUE(pausedOthers);
    EXPECT_TRUE(platform::Application::shared().isStatusBarHidden());
    EXPECT_TRUE(player->player->isPlaying());
    // Two flags are in play: the inner player's isPlaying() is already true, while the outer
    // isPlaying field is still false right after opening.
    EXPECT_FALSE(player->isPlaying) << "opening is no play-begin";
    EXPECT_TRUE(player->pauseBtn->isSelected());
    EXPECT_EQ(player->timeEnd->text(), "0:00");
    advance(0.2);
    EXPECT_TRUE(PixelProbe::near(middle(), platform::Color::redColor())) << PixelProbe::describe(middle());

    // A tap on the picture shows both bars; the close button closes.
    ASSERT_TRUE(driver->tap(player->player->view()));
    driver->settle();
    EXPECT_FALSE(player->topView->isHidden());
    EXPECT_FALSE(player->botView->isHidden());
    EXPECT_FALSE(player->exitBtn->isHidden());
    // The total was "0:00" just after opening and has been filled in by the time the bars are
    // showing.
    EXPECT_EQ(player->timeEnd->text(), "0:03");
    const std::string snapshot = driver->writeSnapshot("video-player-bars");
    EXPECT_FALSE(snapshot.empty());
    ASSERT_TRUE(driver->tap(player->exitBtn));
    driver->settle();
    EXPECT_EQ(exited, 1);
    EXPECT_FALSE(player->player);
    EXPECT_FALSE(player->parent());
    // The test still holds the player, so its top bar still exists; it must have been taken out of
    // the view tree.
    EXPECT_EQ(player->topView->superview(), nullptr);
    EXPECT_FALSE(platform::Application::shared().isStatusBarHidden());
}

TEST_F(QV_ZPVideoPlayerTest, TypeZeroTellsTheEndAndTypeOneLoops) {
    for (const int type : {0, 1}) {
        SCOPED_TRACE(type);
        // Both counters are zeroed for the second round, since startAndOpen waits for exactly one
        // opening and the checks on ended expect 0 or 1.
        ended = opened = 0;
        auto player = playerOver(clipFile("end" + std::to_string(type) + ".mp4"), type);
        startAndOpen(*player);
        // isEndPlay is set for the looping type as well, so one wait serves both rounds.
        ASSERT_TRUE(playUntil([&] { return player->isEndPlay; }));
        driver->settle();
        if (type == 0) {
            EXPECT_EQ(ended, 1);
            EXPECT_FALSE(player->isPlaying);
            EXPECT_FALSE(player->botView->isHidden());
            EXPECT_FALSE(player->player->isPlaying());
        } else {
            EXPECT_EQ(ended, 0);
            EXPECT_TRUE(player->isPlaying);
            EXPECT_TRUE(player->player->isPlaying());
            // A position under 0.2 seconds shows that playback went back to the start and did not
            // merely carry on.
            EXPECT_LT(player->player->mediaPlayer()->currentTime(), 0.2);
            advance(0.1);
            // The clock can be back at the start while the picture on screen is still one from the
            // end, so the colour is read only after a picture from the first half second has
            // arrived.
            ASSERT_TRUE(waitFor([&] { return player->player->mediaPlayer()->currentPictureTime() < 0.5; }));
            EXPECT_TRUE(PixelProbe::near(middle(), platform::Color::redColor())) << PixelProbe::describe(middle());
        }
        player->exitVideoPlayer();
        driver->settle();
    }
}

TEST_F(QV_ZPVideoPlayerTest, APauseStaysThroughTheBackgroundAndPlayingGoesOn) {
    auto player = playerOver(clipFile("background.mp4"));
    startAndOpen(*player);
    auto& app = platform::Application::shared();
    app.setState(platform::ApplicationState::Background);
    EXPECT_FALSE(player->player->isPlaying());
    app.setState(platform::ApplicationState::Active);
    EXPECT_TRUE(player->player->isPlaying()) << "it was playing";

    // qv_switch toggles: the video is playing here, so this call pauses it, and the return from
    // the background must not undo that.
    player->qv_switch();
    EXPECT_FALSE(player->player->isPlaying());
    app.setState(platform::ApplicationState::Background);
    app.setState(platform::ApplicationState::Active);
    EXPECT_FALSE(player->player->isPlaying()) << "the person had paused it";
    EXPECT_FALSE(player->pauseBtn->isSelected());

    // The chat leaving closes it.
    platform::post(zpchat::kCancelVideoPlayNotification);
    driver->settle();
    EXPECT_EQ(exited, 1);
    EXPECT_FALSE(player->parent());
}

TEST_F(QV_ZPVideoPlayerTest, TwoAddressesEndingInOneNamePlayTheirOwnDownloadedCopies) {
    HttpTestServer server; // serves nothing: only the copies can play
    const std::string first = server.url("/a/clip.mp4"), second = server.url("/b/clip.mp4");
    // The copies are stored by address. If the path came from the last name alone, both would be
    // clip.mp4, the blue clip would overwrite the green one, and the first round would show blue.
    writeClip(zpmediacache::cachedPathFor(first), 1, [](int) { return platform::Color::greenColor(); });
    writeClip(zpmediacache::cachedPathFor(second), 1, [](int) { return platform::Color::blueColor(); });
    for (const auto& [address, colour] :
         std::vector<std::pair<std::string, platform::Color>>{{first, platform::Color::greenColor()},
                                                              {second, platform::Color::blueColor()}}) {
        SCOPED_TRACE(address);
        opened = 0;
        auto player = playerOver(address);
        startAndOpen(*player);
        EXPECT_TRUE(PixelProbe::near(middle(), colour)) << PixelProbe::describe(middle());
        player->exitVideoPlayer();
    }
    // An empty request list proves that both pictures came from the stored copies.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(QV_ZPVideoPlayerTest, AGoneDelegateHearsNothingAndNoVideoPlaysNothing) {
    auto player = playerOver(clipFile("gone.mp4"));
    startAndOpen(*player);
    delegateObject.reset();
    // Playback itself does not depend on the delegate: the end is still reached and flagged, and
    // just the callbacks stay silent.
    ASSERT_TRUE(playUntil([&] { return player->isEndPlay; }));
    driver->settle();
    EXPECT_EQ(ended, 0);
    player->exitVideoPlayer();
    driver->settle();
    EXPECT_EQ(exited, 0);

    // With an empty file name the switch creates no inner player, and closing must cope with that
    // too.
    auto none = playerOver("");
    none->qv_switch();
    EXPECT_FALSE(none->player);
    EXPECT_FALSE(none->isPlaying);
    none->exitVideoPlayer();
}

TEST_F(QV_ZPVideoPlayerTest, TheComposersPlayGoesFullScreenUntilTheEnd) {
    // A small view to cover, as the post composer's video area.
    auto area = std::make_shared<platform::View>(platform::Rect(20, 200, 200, 120));
    home->view()->addSubview(area);
    auto player = std::make_shared<QV_ZPVideoPlayer>();
    player->isStartFullScreenPlay = true;
    player->didVideoOpen = [this](QV_ZPVideoPlayer&) { ++opened; };
    player->delegate = delegateObject;
    player->setVideoFile(clipFile("composer.mp4"));
    player->initWithParent(area);
    startAndOpen(*player);
    ASSERT_TRUE(player->player->isFullScreen);
    // In full screen the top bar moves onto the inner player's view; after the end it is back
    // under the parent.
    EXPECT_EQ(player->topView->superview(), player->player->view());
    EXPECT_TRUE(platform::Application::shared().isStatusBarHidden());
    // The first call pauses and the second plays again.
    player->qv_switch();
    player->qv_switch();
    EXPECT_TRUE(player->player->isFullScreen) << "a play after a pause stays full screen";
    ASSERT_TRUE(playUntil([&] { return player->isEndPlay; }));
    driver->settle();
    EXPECT_FALSE(player->player->isFullScreen);
    EXPECT_EQ(player->player->view()->frame(), player->parent()->bounds());
    EXPECT_EQ(player->topView->superview(), player->parent());
    player->exitVideoPlayer();
}

TEST_F(QV_ZPVideoPlayerTest, TheNameDecidesWhetherItIsAVideo) {
    // Case is ignored and the ending need not come last: CLIP.MOV counts, clip.mp4?token=1 counts
    // despite its query, and clip.avi.txt counts through the .avi inside it. voice.amr contains no
    // video ending.
    const struct {
        std::string file;
        bool video;
    } cases[] = {{"/x/CLIP.MOV", true},
                 {"/x/voice.amr", false},
                 {"http://127.0.0.1:1/v/clip.mp4?token=1", true},
                 {"http://127.0.0.1:1/clip.avi.txt", true}};
    for (const auto& item : cases) {
        auto player = playerOver(item.file);
        EXPECT_EQ(player->isVideo(), item.video) << item.file;
        EXPECT_EQ(player->pauseBtn->image(platform::ControlState::Normal),
                  QV_SkinManage::imageNamed(item.video ? "player_play" : "feeds_play_btn_u"))
            << item.file;
        player->exitVideoPlayer();
    }
}

TEST_F(QV_ZPVideoPlayerTest, APreviewLoopsWithItsCloseAndSendButtons) {
    auto player = std::make_shared<QV_ZPVideoPlayer>();
    player->type = 2;
    player->isPreview = true;
    int sent = 0;
    player->didSendBtn = [&](QV_ZPVideoPlayer&) { ++sent; };
    player->didExitBtn = [this](QV_ZPVideoPlayer&) { ++exited; };
    player->didVideoOpen = [this](QV_ZPVideoPlayer&) { ++opened; };
    player->delegate = delegateObject;
    player->initWithParent(home->view());
    // Here the file is set after initWithParent, the reverse of playerOver, so the player has to
    // accept either order.
    player->setVideoFile(writeClip(platform::AppPaths::home() + "/rec/preview.mp4", 1));
    startAndOpen(*player);
    advance(0.2);
    ASSERT_TRUE(player->sendBtn && player->disBtn);
    EXPECT_EQ(player->sendBtn->superview(), player->parent());
    EXPECT_TRUE(player->pauseBtn->isHidden());
    EXPECT_TRUE(player->movieTimeControl->isHidden());
    ASSERT_TRUE(playUntil([&] { return player->isEndPlay; }));
    EXPECT_TRUE(player->player->isPlaying()) << "a preview plays again";
    EXPECT_TRUE(player->topView->isHidden());

    ASSERT_TRUE(driver->tap(player->sendBtn));
    driver->settle();
    EXPECT_EQ(sent, 1);
    // Sending releases the media player but keeps the outer player on screen; the close button
    // below is what removes it.
    EXPECT_FALSE(player->player->mediaPlayer());
    ASSERT_TRUE(driver->tap(player->disBtn));
    driver->settle();
    EXPECT_EQ(exited, 1);
    EXPECT_FALSE(player->parent());
}

TEST_F(QV_ZPVideoPlayerTest, TwoRemoteSavesAtOnceBothLandAndLeaveNoTemporaryFile) {
    HttpTestServer server;
    // Clips of different lengths have different bytes, which lets the check below tell the two
    // saved videos apart.
    const std::string one = readAll(writeClip(platform::AppPaths::home() + "/served/one.mp4", 1));
    const std::string two = readAll(writeClip(platform::AppPaths::home() + "/served/two.mp4", 2));
    server.reply("GET", "/v/one.mp4", TestReply::text(one));
    server.reply("GET", "/v/two.mp4", TestReply::text(two));
    server.reply("GET", "/v/gone.mp4", TestReply::text("gone", 404));
    // Taken before any save, so a temporary file left behind would show up as a difference.
    const auto before = documentsFiles();

    auto first = playerOver(server.url("/v/one.mp4"));
    auto second = playerOver(server.url("/v/two.mp4"));
    // The second lies over the first: a long press on it, and the first's
    // save at once.
    ASSERT_TRUE(driver->longPress(second->parent()));
    ASSERT_TRUE(second->actionSheetVC);
    // The sheet slides in, so the tap waits until its entry has come to rest.
    advance(QV_ZPActionSheet_QVVC::kSlideDuration + 0.1);
    ASSERT_TRUE(driver->tap(driver->findByText(localized("ZP_SaveVideo"))));
    // The first player lies underneath and opened no sheet of its own, so its handler is called
    // directly with the second's sheet and index 0, the save entry.
    first->actionSheet(*second->actionSheetVC, 0);
    advance(1);
    ASSERT_TRUE(waitFor([&] { return messages.size() == 2; }));
    EXPECT_EQ(messages, (std::vector<std::string>(2, localized("ZP_SaveVideoSucceeded"))));
    const auto saved = platform::PhotoLibrary::assets(platform::PhotoLibrary::Filter::Videos);
    ASSERT_EQ(saved.size(), 2u);
    std::vector<std::string> bytes;
    for (const auto& asset : saved) bytes.push_back(platform::PhotoLibrary::data(asset).value_or(""));
    // The two downloads run together and may finish in either order, so both orders are accepted.
    EXPECT_TRUE((bytes == std::vector<std::string>{one, two}) || (bytes == std::vector<std::string>{two, one}));
    EXPECT_EQ(documentsFiles(), before);

    // A failed download and a file the library refuses show the failure.
    messages.clear();
    auto gone = playerOver(server.url("/v/gone.mp4"));
    gone->actionSheet(*second->actionSheetVC, 0);
    const std::string text = platform::AppPaths::home() + "/notes.txt";
    // Plain words are not a video, so this local file gets as far as the library and is refused
    // there, while the 404 above fails at the download.
    ASSERT_TRUE(platform::FileSystem::writeAtomically(text, "words"));
    gone->saveVideo(text);
    ASSERT_TRUE(waitFor([&] { return messages.size() == 2; }));
    EXPECT_EQ(messages, (std::vector<std::string>(2, localized("ZP_SaveVideoFailed"))));
    // Still the two videos from before: neither failure added an asset.
    EXPECT_EQ(platform::PhotoLibrary::assets(platform::PhotoLibrary::Filter::Videos).size(), 2u);
    EXPECT_EQ(documentsFiles(), before);
}

} // namespace
