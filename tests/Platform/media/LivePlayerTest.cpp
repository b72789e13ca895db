// The live player and its view on the manual clock: a stream over loopback
// HTTP (a plain clip and an HLS playlist) plays and says so once, stops
// without a word more, an address that cannot be reached breaks off, and
// addresses naming files or other protocols open nothing; the sound plays
// through the output.

#include "FileSystem.h"
#include "HttpTestServer.h"
#include "LivePlayer.h"
#include "LivePlayerView.h"
#include "MediaAudioTestSupport.h"
#include "MediaVideoTestSupport.h"
#include "UiTestDriver.h"

#include <algorithm>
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
            events.push_back(event);
            EXPECT_TRUE(params.contains(LivePlayer::kEventMessage));
        };
        player->setDelegate(std::move(delegate));
    }

    void TearDown() override {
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

    HttpTestServer server;
    std::shared_ptr<LivePlayer> player;
    std::vector<int> events;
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

} // namespace
