// The video player and its view on the manual clock: a clip over loopback
// HTTP and from a file, pausing, seeking, the end, and inputs that fail.

#include "FileSystem.h"
#include "HttpTestServer.h"
#include "MediaVideoTestSupport.h"
#include "VideoPlayer.h"
#include "VideoPlayerView.h"

using mediatest::looksLike;
using mediatest::solidFrameColor;
using platform::VideoPlayer;

namespace {

// Records what the delegate reports, so tests can check which statuses came and how often the end
// was reached.
class VideoPlayerTest : public mediatest::VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        player = VideoPlayer::create();
        VideoPlayer::Delegate delegate;
        delegate.statusChanged = [this](VideoPlayer::Status status) { statuses.push_back(status); };
        delegate.playedToEnd = [this] { ++ends; };
        player->setDelegate(std::move(delegate));
    }

    // Passes only if ReadyToPlay is the sole status so far. A test that opens a second input has
    // to clear the list first.
    bool opens() {
        return waitFor([&] { return !statuses.empty(); }) &&
               statuses == std::vector<VideoPlayer::Status>{VideoPlayer::Status::ReadyToPlay};
    }

    // Waits until the player shows solid frame `frame` (at its time).
    ::testing::AssertionResult shows(int frame) {
        // The wait is needed because a picture may arrive after the clock has moved. Frames lie
        // 0.1 s apart, so frame 3 is expected at 0.3 s.
        const bool shown = waitFor([&] {
            return player->currentPicture() && std::abs(player->currentPictureTime() - frame * 0.1) < 1e-3;
        });
        if (!shown)
            return ::testing::AssertionFailure() << "frame " << frame << " not shown; the picture of "
                                                 << player->currentPictureTime() << " s is";
        return looksLike(player->currentPicture()->pixel(32, 24), solidFrameColor(frame));
    }

    std::shared_ptr<VideoPlayer> player;
    std::vector<VideoPlayer::Status> statuses;
    int ends = 0;
};

TEST_F(VideoPlayerTest, AClipOverLoopbackShowsTheFrameDueOnTheClock) {
    HttpTestServer server;
    TestReply reply;
    reply.body = *platform::FileSystem::readFile(solidClip("clip.mp4", 5));
    reply.contentType = "video/mp4";
    server.reply("GET", "/v/clip.mp4", reply);
    auto view = std::make_shared<platform::VideoPlayerView>(platform::Rect(0, 0, 64, 48));
    view->setPlayer(player);

    player->open(server.url("/v/clip.mp4"));
    // Asked for before the clip is ready; the player has to remember it and start by itself.
    player->play();
    ASSERT_TRUE(opens()) << player->error();
    EXPECT_NEAR(player->duration(), 0.5, 0.01);
    EXPECT_EQ(player->presentationSize(), (platform::Size{64, 48}));
    EXPECT_TRUE(shows(0));

    // Frame 2 covers 0.2 to 0.3 s, so it is the one due at 0.25 s.
    advance(0.25);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->currentTime(), 0.25, 1e-9);
    EXPECT_TRUE(shows(2));
    PixelProbe probe(view->renderToImage(1.0));
    EXPECT_TRUE(looksLike(probe.at({32, 24}), solidFrameColor(2)));
}

TEST_F(VideoPlayerTest, PausingSeekingAndTheEnd) {
    player->open(solidClip("clip.mp4", 5));
    ASSERT_TRUE(opens()) << player->error();
    // Ready but not asked to play: the first picture, standing still.
    EXPECT_TRUE(shows(0));
    // Time passing before play must not count towards the position.
    advance(0.3);
    EXPECT_EQ(player->currentTime(), 0);

    player->play();
    advance(0.15);
    EXPECT_TRUE(shows(1));
    player->pause();
    // The position has to stay at 0.15 s while the clock runs on.
    advance(0.2);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_NEAR(player->currentTime(), 0.15, 1e-9);

    // Seeking while paused still changes the picture: 0.32 s falls in frame 3.
    player->seek(0.32);
    EXPECT_TRUE(shows(3));
    player->play();
    // One second is more than the 0.18 s left, so the position stops at the duration, about 0.5 s,
    // with the last frame, 4, still showing.
    advance(1);
    EXPECT_TRUE(shows(4));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_NEAR(player->currentTime(), 0.5, 0.01);
    // Played to the end, it stays there until moved back.
    player->play();
    advance(1);
    EXPECT_EQ(ends, 1);
    player->seek(0);
    // After moving back, play has to be asked for again, since reaching the end stopped playback.
    player->play();
    advance(0.05);
    EXPECT_TRUE(shows(0));
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(VideoPlayerTest, AnInputThatCannotBeOpenedFails) {
    HttpTestServer server;
    for (const std::string& input : {folder.pathOf("missing.mp4"), server.url("/missing.mp4")}) {
        // The same player is used for both inputs. A Failed left from the first would end the
        // second wait at once.
        statuses.clear();
        player->open(input);
        // A request to play must not leave a failed player counted as playing.
        player->play();
        ASSERT_TRUE(waitFor([&] { return !statuses.empty(); })) << input;
        EXPECT_EQ(statuses, std::vector<VideoPlayer::Status>{VideoPlayer::Status::Failed}) << input;
        EXPECT_EQ(player->status(), VideoPlayer::Status::Failed);
        EXPECT_NE(player->error(), "") << input;
        EXPECT_FALSE(player->currentPicture());
        EXPECT_FALSE(player->isPlaying());
    }
}

} // namespace
