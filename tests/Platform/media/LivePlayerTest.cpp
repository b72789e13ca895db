// The live player and its view on the manual clock: a stream over loopback
// HTTP (a plain clip and an HLS playlist) plays and says so once, stops
// without a word more, an address that cannot be reached breaks off, and
// addresses naming files or other protocols open nothing; the sound plays
// through the output. A video on demand reports its progress on the clock,
// pauses, loops, says when a stalled server starves it and breaks off when
// the server drops the connection.

#include "FileSystem.h"
#include "HttpTestServer.h"
#include "LivePlayer.h"
#include "LivePlayerView.h"
#include "MediaAudioTestSupport.h"
#include "MediaVideoTestSupport.h"
#include "StallingReply.h"
#include "UiTestDriver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>

using mediatest::looksLike;
using mediatest::solidFrameColor;
using platform::Color;
using platform::LivePlayer;

namespace {

// 64 x 48 pictures in quarters: the top left one changes colour with the
// frame (solidFrameColor), the others stay green, blue and white.
Color quarterColor(int frame, int x, int y) {
    if (x < 32 && y < 24) return solidFrameColor(frame);
    if (y < 24) return Color::greenColor();
    return x < 32 ? Color::blueColor() : Color::whiteColor();
}

class LivePlayerTest : public mediatest::VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        platform::AudioOutput::shared().resetForTesting();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", folder.pathOf("device.raw").c_str(), 1);
        player = LivePlayer::create();
        LivePlayer::Delegate delegate;
        delegate.onPlayEvent = [this](int event, const std::map<std::string, std::string>& params) {
            EXPECT_TRUE(params.contains(LivePlayer::kEventMessage));
            if (event != LivePlayer::kPlayProgress) {
                events.push_back(event);
                if (event == LivePlayer::kPlayEnd && !progress.empty()) progressAtEnds.push_back(progress.back());
                return;
            }
            progress.push_back(std::stod(params.at(LivePlayer::kEventProgress)));
            duration = std::stod(params.at(LivePlayer::kEventDuration));
        };
        player->setDelegate(std::move(delegate));
    }

    void TearDown() override {
        released = true;
        player.reset();
        platform::AudioOutput::shared().resetForTesting();
        VideoTest::TearDown();
    }

    // A clip of quarterColor pictures, 10 a second, in the container the
    // name's extension chooses.
    std::string quarterClip(const std::string& name, int frames, std::optional<double> toneHz = std::nullopt) {
        mediatest::VideoClip clip;
        clip.toneHz = toneHz;
        clip.width = 64;
        clip.height = 48;
        clip.frames = frames;
        clip.color = quarterColor;
        const std::string path = folder.pathOf(name);
        EXPECT_TRUE(mediatest::writeVideoClip(path, clip)) << path;
        return path;
    }

    void serve(const std::string& path, const std::string& file, const std::string& type) {
        TestReply reply;
        reply.body = *platform::FileSystem::readFile(file);
        reply.contentType = type;
        server.reply("GET", path, reply);
    }

    bool heard(int event) {
        return waitFor([&] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }

    // The player's picture shows frame `frame`'s top left quarter.
    bool shows(int frame) {
        return waitFor([&] {
            const auto picture = player->currentPicture();
            return picture && PixelProbe::near(picture->pixel(16, 12), solidFrameColor(frame), 0.08);
        });
    }

    // The clip's bytes in two parts, the second sent only once `released`
    // turns true (a stall) or never (`drop`: the connection closes instead).
    void serveInTwo(const std::string& path, const std::string& file, double firstPart, bool drop) {
        server.reply("GET", path,
                     mediatest::stallingReply(*platform::FileSystem::readFile(file), "video/x-matroska", firstPart,
                                              drop ? nullptr : &released));
    }

    size_t count(int event) const { return size_t(std::count(events.begin(), events.end(), event)); }

    // Moves the clock on a tenth at a time, letting the decoder keep up (a
    // moment for a picture each step), until `condition` holds; false after
    // `steps` steps.
    bool stepUntil(const std::function<bool()>& condition, int steps) {
        for (int step = 0; step < steps && !condition(); ++step) {
            const size_t reports = progress.size();
            advance(0.1);
            // The next picture is decoded on a worker: on a loaded machine it
            // may take a while, and moving the clock on before it is in would
            // starve the player for real. A stalled server sends no picture,
            // so there each step waits its whole time.
            loop().runUntil([&] { return condition() || progress.size() > reports; }, 0.3);
        }
        return condition();
    }

    std::atomic<bool> released{false};
    HttpTestServer server;
    std::shared_ptr<LivePlayer> player;
    std::vector<int> events;
    std::vector<double> progress;
    std::vector<double> progressAtEnds; // the last progress reported before each end
    double duration = -1;
};

TEST_F(LivePlayerTest, AStreamOverLoopbackShowsItsPicturesOnTheClockAndBeginsOnce) {
    serve("/live/room.mp4", quarterClip("room.mp4", 5), "video/mp4");
    auto container = std::make_shared<platform::View>(platform::Rect(0, 0, 128, 96));
    container->setBackgroundColor(Color::lightGrayColor());
    container->addSubview(std::make_shared<platform::View>(platform::Rect(0, 0, 10, 10)));
    const auto view = platform::LivePlayerView::attach(player, *container, 1);
    ASSERT_EQ(container->subviews().size(), 2u);
    EXPECT_EQ(container->subviews()[1], view);
    EXPECT_EQ(view->frame(), container->bounds());

    ASSERT_EQ(player->startPlay(server.url("/live/room.mp4"), LivePlayer::PlayType::LiveStream), 0);
    ASSERT_TRUE(heard(LivePlayer::kPlayBegin));
    EXPECT_EQ(events, std::vector<int>{LivePlayer::kPlayBegin});
    EXPECT_TRUE(shows(0));

    // The picture due on the clock: frame 2 a quarter second in.
    advance(0.25);
    EXPECT_TRUE(shows(2));
    PixelProbe probe(container->renderToImage(1.0));
    EXPECT_TRUE(looksLike(probe.at({32, 24}), solidFrameColor(2)));
    EXPECT_TRUE(looksLike(probe.at({96, 24}), Color::greenColor()));
    EXPECT_TRUE(looksLike(probe.at({32, 72}), Color::blueColor()));
    EXPECT_TRUE(looksLike(probe.at({96, 72}), Color::whiteColor()));
    const std::filesystem::path snapshot = UiTestDriver::snapshotPath("");
    std::filesystem::create_directories(snapshot.parent_path());
    EXPECT_TRUE(platform::FileSystem::writeAtomically(snapshot.string(), probe.image().pngData())) << snapshot;

    // The stream ends: playback began once.
    advance(1);
    ASSERT_TRUE(heard(LivePlayer::kPlayEnd));
    EXPECT_EQ(events, (std::vector<int>{LivePlayer::kPlayBegin, LivePlayer::kPlayEnd}));
    EXPECT_TRUE(shows(4));

    player->stopPlay();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(view->image());
}

TEST_F(LivePlayerTest, TheStreamsSoundGoesToTheOutputAtItsFrequency) {
    serve("/live/room.mkv", quarterClip("room.mkv", 10, 441), "video/x-matroska");
    ASSERT_EQ(player->startPlay(server.url("/live/room.mkv")), 0);
    ASSERT_TRUE(heard(LivePlayer::kPlayBegin));
    // The decoder reads ahead of the clock (real time, not the stream's).
    loop().runUntil([] { return false; }, 0.2);
    for (int step = 0; step < 10; ++step) advance(0.05);

    // 441 Hz: a rising zero crossing every 100 frames of the left channel.
    const auto samples = waitForSoundedSamplesIn(folder.pathOf("device.raw"), 2 * 44100 * 3 / 10);
    ASSERT_GE(samples.size(), size_t(2 * 44100 * 3 / 10));
    int rises = 0;
    for (size_t i = 2; i < samples.size(); i += 2) rises += samples[i - 2] < 0 && samples[i] >= 0;
    const double frequency = rises * 44100.0 / double(samples.size() / 2);
    EXPECT_NEAR(frequency, 441, 441 * 0.05);
}

TEST_F(LivePlayerTest, AnHlsPlaylistPlaysItsSegmentsButNeverAFile) {
    const std::string segment = quarterClip("segment.ts", 3);
    serve("/hls/segment.ts", segment, "video/mp2t");
    const std::string header = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n";
    server.reply("GET", "/hls/room.m3u8",
                 TestReply::text(header + "#EXTINF:0.3,\nsegment.ts\n#EXT-X-ENDLIST\n"));
    server.reply("GET", "/hls/file.m3u8",
                 TestReply::text(header + "#EXTINF:0.3,\nfile:" + segment + "\n#EXT-X-ENDLIST\n"));

    ASSERT_EQ(player->startPlay(server.url("/hls/room.m3u8")), 0);
    ASSERT_TRUE(heard(LivePlayer::kPlayBegin));
    EXPECT_TRUE(shows(0));
    // Stopped, it says nothing more: no end comes.
    player->stopPlay();
    advance(1);
    loop().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(events, std::vector<int>{LivePlayer::kPlayBegin});
    EXPECT_FALSE(player->currentPicture());

    events.clear();
    ASSERT_EQ(player->startPlay(server.url("/hls/file.m3u8")), 0);
    ASSERT_TRUE(heard(LivePlayer::kNetworkDisconnect));
    EXPECT_EQ(events, std::vector<int>{LivePlayer::kNetworkDisconnect});
    EXPECT_FALSE(player->currentPicture());
}

TEST_F(LivePlayerTest, AnAddressThatCannotBeReadBreaksOffAndNeverBegins) {
    server.reply("GET", "/live/garbage.flv", TestReply::text("not a stream at all"));
    server.reply("GET", "/live/dropped.flv", TestReply::dropConnection());
    for (const std::string& address : {std::string("http://127.0.0.1:1/live/room.flv"),
                                       std::string("rtmp://127.0.0.1:1/live/room"), server.url("/live/garbage.flv"),
                                       server.url("/live/dropped.flv")}) {
        events.clear();
        ASSERT_EQ(player->startPlay(address), 0) << address;
        ASSERT_TRUE(heard(LivePlayer::kNetworkDisconnect)) << address;
        EXPECT_EQ(events, std::vector<int>{LivePlayer::kNetworkDisconnect}) << address;
        EXPECT_FALSE(player->isPlaying());
        EXPECT_FALSE(player->currentPicture());
    }
}

TEST_F(LivePlayerTest, FilesAndOtherProtocolsOpenNothing) {
    const std::string clip = quarterClip("room.mp4", 2);
    serve("/live/room.mp4", clip, "video/mp4");
    const std::string url = server.url("/live/room.mp4");
    for (const std::string& address :
         {clip, "file:" + clip, "file://" + clip, "concat:" + clip + "|" + clip, "concat:" + url, "hls+" + url,
          "subfile,,start,0,end,0,,:" + clip, "crypto:" + url, std::string("ftp://127.0.0.1:1/room.flv"),
          std::string()}) {
        EXPECT_EQ(player->startPlay(address), -1) << address;
        std::string error;
        EXPECT_FALSE(platform::MediaDecoder::openStream(address, &error)) << address;
        EXPECT_NE(error, "") << address;
    }
    loop().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(events, std::vector<int>{});
    EXPECT_FALSE(player->currentPicture());
    // The clip itself plays through the way in for tests.
    ASSERT_EQ(player->startPlayFileForTesting(clip), 0);
    EXPECT_TRUE(heard(LivePlayer::kPlayBegin));
}

TEST_F(LivePlayerTest, AVideoOnDemandReportsItsProgressOnTheClockPausesAndLoops) {
    serve("/vod/clip.mp4", quarterClip("clip.mp4", 5), "video/mp4");
    player->setLoop(true);
    ASSERT_EQ(player->startPlay(server.url("/vod/clip.mp4"), LivePlayer::PlayType::Vod), 0);
    ASSERT_TRUE(heard(LivePlayer::kPlayBegin));
    ASSERT_TRUE(shows(0));
    ASSERT_FALSE(progress.empty());
    EXPECT_NEAR(progress.back(), 0, 0.01);
    EXPECT_NEAR(duration, 0.5, 0.05);

    // Each picture on the clock reports its time.
    for (int frame = 1; frame <= 2; ++frame) {
        advance(0.1);
        ASSERT_TRUE(shows(frame)) << frame;
        ASSERT_TRUE(waitFor([&] { return std::abs(progress.back() - 0.1 * frame) < 0.01; })) << frame;
    }

    // Paused, it stands still whatever the clock does, then goes on.
    ASSERT_TRUE(player->pause());
    EXPECT_FALSE(player->isPlaying());
    const size_t reports = progress.size();
    advance(1);
    loop().runUntil([] { return false; }, 0.1);
    EXPECT_TRUE(shows(2));
    EXPECT_EQ(progress.size(), reports);
    ASSERT_TRUE(player->resume());
    EXPECT_TRUE(player->isPlaying());
    advance(0.1);
    EXPECT_TRUE(shows(3));

    // The end reports the whole length and one end, then it starts again;
    // every end is reported once.
    ASSERT_TRUE(stepUntil([&] { return count(LivePlayer::kPlayEnd) == 1; }, 10));
    ASSERT_EQ(progressAtEnds.size(), 1u);
    EXPECT_NEAR(progressAtEnds[0], 0.5, 0.05);
    ASSERT_TRUE(waitFor([&] { return count(LivePlayer::kPlayBegin) == 2; }));
    EXPECT_TRUE(shows(0));
    ASSERT_TRUE(stepUntil([&] { return count(LivePlayer::kPlayEnd) == 2; }, 10));
    ASSERT_TRUE(waitFor([&] { return count(LivePlayer::kPlayBegin) == 3; }));
    EXPECT_EQ(count(LivePlayer::kPlayLoading), 0u);
    EXPECT_EQ(count(LivePlayer::kNetworkDisconnect), 0u);
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(LivePlayerTest, AVideoOnDemandIsAnHttpAddressOrAPath) {
    const std::string clip = quarterClip("clip.mp4", 2);
    for (const std::string& address : {std::string("rtmp://127.0.0.1:1/vod/clip"), "concat:" + clip,
                                       std::string("clip.mp4"), std::string()}) {
        EXPECT_EQ(player->startPlay(address, LivePlayer::PlayType::Vod), -1) << address;
    }
    for (const std::string& address : {clip, "file://" + clip}) {
        events.clear();
        ASSERT_EQ(player->startPlay(address, LivePlayer::PlayType::Vod), 0) << address;
        ASSERT_TRUE(heard(LivePlayer::kPlayBegin)) << address;
        ASSERT_TRUE(stepUntil([&] { return count(LivePlayer::kPlayEnd) == 1; }, 10)) << address;
        EXPECT_FALSE(player->isPlaying()) << address; // no loop asked
    }
}

TEST_F(LivePlayerTest, AStalledServerStarvesTheVideoAndADroppedOneBreaksItOff) {
    const std::string clip = quarterClip("long.mkv", 40);
    serveInTwo("/vod/stalls.mkv", clip, 0.5, false);
    serveInTwo("/vod/drops.mkv", clip, 0.5, true);

    ASSERT_EQ(player->startPlay(server.url("/vod/stalls.mkv"), LivePlayer::PlayType::Vod), 0);
    ASSERT_TRUE(heard(LivePlayer::kPlayBegin));
    ASSERT_TRUE(stepUntil([&] { return count(LivePlayer::kPlayLoading) == 1; }, 40));
    const double stoodAt = progress.back();
    EXPECT_GT(stoodAt, 0.5);
    EXPECT_LT(stoodAt, 3.9);
    // The pictures come: playback begins again where it stood.
    released = true;
    ASSERT_TRUE(stepUntil([&] { return count(LivePlayer::kPlayBegin) == 2; }, 10));
    EXPECT_LT(progress.back(), stoodAt + 0.25);
    ASSERT_TRUE(stepUntil([&] { return count(LivePlayer::kPlayEnd) == 1; }, 60));
    EXPECT_EQ(count(LivePlayer::kPlayLoading), 1u);
    EXPECT_EQ(count(LivePlayer::kNetworkDisconnect), 0u);

    events.clear();
    ASSERT_EQ(player->startPlay(server.url("/vod/drops.mkv"), LivePlayer::PlayType::Vod), 0);
    ASSERT_TRUE(heard(LivePlayer::kPlayBegin));
    ASSERT_TRUE(stepUntil([&] { return count(LivePlayer::kNetworkDisconnect) == 1; }, 40));
    EXPECT_EQ(count(LivePlayer::kPlayEnd), 0u);
    EXPECT_FALSE(player->isPlaying());
}

} // namespace
