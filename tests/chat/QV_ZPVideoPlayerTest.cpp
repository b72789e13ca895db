// The video player in its least form: built over a screen it covers it
// with the video's name and pictures, plays on qv_switch, tells its
// delegate at the end (only while the delegate lives) and goes away by its
// close button.

#include "QV_ZPChatSideScreensTestSupport.h"

#include "AppPaths.h"
#include "Button.h"
#include "FileSystem.h"
#include "ImageView.h"
#include "PixelProbe.h"
#include "QV_ZPVideoPlayer.h"
#include "VideoClips.h"
#include "VideoPlayer.h"

namespace {

// Plays short clips written for the test in a player laid over the home screen. playerOver fills
// in the fields before initWithParent builds the view, qv_switch then starts, pauses or resumes,
// and the end arrives as a count in ended. Because playback runs on its own, the tests wait for a
// state with runUntil before they check it. delegateObject decides by its lifetime alone whether
// the end is reported.
class QV_ZPVideoPlayerTest : public QV_ZPChatSideScreensTest {
protected:
    std::string clipFile(const std::string& name) {
        const std::string folder = platform::AppPaths::home() + "/videos";
        EXPECT_TRUE(platform::FileSystem::createDirectories(folder));
        const std::string path = folder + "/" + name;
        mediatest::VideoClip clip;
        // Five frames at ten a second last half a second, so the end is reached soon, and a single
        // colour lets one pixel stand for the picture.
        clip.frames = 5;
        clip.fps = 10;
        clip.color = [](int, int, int) { return platform::Color::blueColor(); };
        EXPECT_TRUE(mediatest::writeVideoClip(path, clip)) << path;
        return path;
    }
    std::shared_ptr<QV_ZPVideoPlayer> playerOver(const std::string& file) {
        auto player = std::make_shared<QV_ZPVideoPlayer>();
        player->type = 0;
        player->isShowHide = true;
        player->isStartFullScreenPlay = true;
        player->videoFile = file;
        player->delegate = delegateObject;
        // The count lives in the fixture, not in the delegate, so it would still rise if the
        // player called back after the delegate had gone.
        player->QV_didVideoPlayEnd = [this](QV_ZPVideoPlayer&) { ++ended; };
        player->initWithParent(home->view());
        return player;
    }
    std::shared_ptr<int> delegateObject = std::make_shared<int>(0);
    int ended = 0;
};

TEST_F(QV_ZPVideoPlayerTest, CoversTheScreenWithTheVideoPlaysToTheEndAndCloses) {
    auto player = playerOver(clipFile("9e107d9d.mp4"));
    ASSERT_TRUE(player->view);
    EXPECT_EQ(player->view->superview().get(), home->view().get());
    // A subview's frame is in its parent's coordinates, hence the comparison with the parent's
    // bounds and not its frame.
    EXPECT_EQ(player->view->frame(), home->view()->bounds());
    EXPECT_EQ(player->titleLabel->text(), "9e107d9d.mp4");
    EXPECT_EQ(player->closeButton->title(), text("ZPChatSide_Close"));

    player->qv_switch();
    ASSERT_TRUE(runUntil([&] { return player->pictureView->image() != nullptr; }));
    EXPECT_TRUE(player->isPlaying());
    driver->layout();
    const std::string snapshot = driver->writeSnapshot("video-player-least");
    EXPECT_FALSE(snapshot.empty());
    // The picture fills the width in the middle; the cover is black above.
    const PixelProbe probe(window->snapshot());
    const double width = platform::Screen::width(), height = platform::Screen::height();
    EXPECT_TRUE(PixelProbe::near(probe.at({width / 2, height / 2}), platform::Color::blueColor()))
        << PixelProbe::describe(probe.at({width / 2, height / 2}));
    EXPECT_TRUE(PixelProbe::near(probe.at({width - 10, 150}), platform::Color::blackColor()))
        << PixelProbe::describe(probe.at({width - 10, 150}));
    ASSERT_TRUE(runUntil([&] { return ended == 1; }));
    EXPECT_FALSE(player->isPlaying());

    ASSERT_TRUE(driver->tap(*player->closeButton));
    EXPECT_EQ(player->view->superview(), nullptr);
}

TEST_F(QV_ZPVideoPlayerTest, SwitchPausesAndResumesAndAGoneDelegateHearsNothing) {
    auto player = playerOver(clipFile("a1b2.mp4"));
    player->qv_switch();
    ASSERT_TRUE(runUntil([&] { return player->player->status() == platform::VideoPlayer::Status::ReadyToPlay; }));
    player->qv_switch();
    EXPECT_FALSE(player->isPlaying());
    player->qv_switch();
    EXPECT_TRUE(player->isPlaying());
    delegateObject.reset();
    // The end can't be seen through ended here, so the stop itself is awaited; the pause after it
    // gives a late callback the chance to show.
    ASSERT_TRUE(runUntil([&] { return !player->isPlaying(); }));
    settle();
    EXPECT_EQ(ended, 0);
    player->close();
    EXPECT_EQ(player->view->superview(), nullptr);
}

TEST_F(QV_ZPVideoPlayerTest, NoVideoPlaysNothing) {
    auto player = playerOver("");
    EXPECT_EQ(player->titleLabel->text(), "");
    // With no file the switch creates no inner player, so isPlaying() and close() have to work
    // with player->player empty.
    player->qv_switch();
    EXPECT_FALSE(player->player);
    EXPECT_FALSE(player->isPlaying());
    player->close();
}

} // namespace
