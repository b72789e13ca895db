// The live publisher against the stack's RTMP server (nginx, the publish
// key checked by the API server): a live player on the play address shows
// the publisher's pattern and says so once, the camera switch shows in it;
// a publish without the stream's key and a killed server are the error
// state.

#include "FileSystem.h"
#include "Log.h"
#include "LivePlayer.h"
#include "LivePlayerView.h"
#include "LivePublisherTestSupport.h"
#include "LocalStack.h"
#include "UiTestDriver.h"

#include <filesystem>
#include <sstream>

using mediatest::barAt;
using mediatest::looksLike;
using mediatest::patternBar;
using platform::CameraPosition;
using platform::LivePlayer;
using platform::LiveState;

namespace {

class LivePublisherStackTest : public mediatest::LivePublisherTest {
protected:
    static LocalStack::Options stackOptions() {
        LocalStack::Options options;
        options.apiKey = "live-publisher-key";
        options.rtmp = true;
        options.xmppLogLevel = "info";
        return options;
    }

    void SetUp() override {
        LivePublisherTest::SetUp();
        platform::setLogCapture(true);
        stream = stack.api().createLiveStream(7);
        // The back camera: not mirrored, the cheaper to film.
        publisher->setCaptureDevicePosition(CameraPosition::Back);
        publisher->setRunning(true);
    }

    void TearDown() override {
        platform::setLogCapture(false);
        LivePublisherTest::TearDown();
    }

    // The publisher's log lines name the server's host, never a stream's
    // name or key.
    void expectTheLogNamesTheHostOnly(const std::vector<std::string>& secrets) {
        std::istringstream lines(platform::capturedLog());
        std::string log;
        for (std::string line; std::getline(lines, line);)
            if (line.find("live publisher") != std::string::npos) log += line + "\n";
        EXPECT_NE(log.find("live publisher"), std::string::npos) << log;
        EXPECT_NE(log.find("127.0.0.1"), std::string::npos) << log;
        EXPECT_EQ(log.find("rtmp://"), std::string::npos) << log;
        for (const auto& secret : secrets) EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in " << log;
    }

    // Films a tenth at a time until `done` holds (at most `seconds`).
    bool filmUntil(const std::function<bool()>& done, double seconds) {
        for (int step = 0; step < std::lround(seconds * 10) && !done(); ++step) {
            film(0.1);
            if (::testing::Test::HasFatalFailure()) return false;
        }
        return done();
    }

    LocalStack stack{stackOptions()};
    devserver::LiveStream stream;
};

TEST_F(LivePublisherStackTest, APlayerOnThePlayAddressShowsThePublishersPatternAndBeginsOnce) {
    auto player = LivePlayer::create();
    std::vector<int> events;
    LivePlayer::Delegate delegate;
    delegate.onPlayEvent = [&](int event, const std::map<std::string, std::string>&) { events.push_back(event); };
    player->setDelegate(std::move(delegate));
    auto container = std::make_shared<platform::View>(platform::Rect(0, 0, 184, 320));
    const auto view = platform::LivePlayerView::attach(player, *container, 0);

    // The player waits for the stream from before it begins (one that
    // joins later waits for the next key frame, two seconds at most).
    ASSERT_EQ(player->startPlay(stream.playUrl), 0);
    publisher->startLive({stream.publishUrl});
    ASSERT_TRUE(heard(LiveState::Started));
    ASSERT_TRUE(filmUntil([&] { return !events.empty(); }, 10));
    EXPECT_EQ(events, std::vector<int>{LivePlayer::kPlayBegin});
    film(0.5);

    const auto sees = [&](bool mirrored) {
        PixelProbe probe(container->renderToImage(1.0));
        for (int bar = 0; bar < 8; ++bar) {
            if (!looksLike(probe.at({11.5 + 23 * bar, 128}), patternBar(bar, mirrored))) return false;
        }
        return true;
    };
    ASSERT_TRUE(filmUntil([&] { return sees(false); }, 3));
    const auto picture = player->currentPicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 368);
    EXPECT_EQ(picture->pixelHeight(), 640);
    PixelProbe probe(container->renderToImage(1.0));
    const std::filesystem::path snapshot = UiTestDriver::snapshotPath("");
    std::filesystem::create_directories(snapshot.parent_path());
    EXPECT_TRUE(platform::FileSystem::writeAtomically(snapshot.string(), probe.image().pngData())) << snapshot;

    // The front camera, mirrored, reaches the player too.
    publisher->setCaptureDevicePosition(CameraPosition::Front);
    EXPECT_TRUE(filmUntil([&] { return sees(true); }, 3));
    for (int bar = 0; bar < 8; ++bar) EXPECT_TRUE(looksLike(barAt(*player->currentPicture(), bar), patternBar(bar, true)));
    EXPECT_EQ(events, std::vector<int>{LivePlayer::kPlayBegin});

    publisher->stopLive();
    ASSERT_TRUE(heard(LiveState::Stopped));
    EXPECT_EQ(states, (std::vector<LiveState>{LiveState::Pending, LiveState::Started, LiveState::Stopped}));
    player->stopPlay();
}

TEST_F(LivePublisherStackTest, APublishWithoutTheStreamsKeyIsAnError) {
    const devserver::LiveStream other = stack.api().createLiveStream(8);
    const std::string otherKey = other.publishUrl.substr(other.publishUrl.find("?key=") + 5);
    for (const std::string& address : {stream.playUrl, stream.playUrl + "?key=" + otherKey}) {
        states.clear();
        publisher->startLive({address});
        ASSERT_TRUE(heard(LiveState::Error)) << address;
        EXPECT_EQ(states, (std::vector<LiveState>{LiveState::Pending, LiveState::Error})) << address;
    }
    expectTheLogNamesTheHostOnly({stream.name, otherKey});
}

TEST_F(LivePublisherStackTest, AKilledServerIsAnError) {
    publisher->startLive({stream.publishUrl});
    ASSERT_TRUE(heard(LiveState::Started));
    film(0.5);
    stack.rtmp().kill();
    // The first packets may still fit in the socket's buffer; the reset
    // that answers them ends the broadcast.
    EXPECT_TRUE(filmUntil([&] { return publisher->state() == LiveState::Error; }, 10));
    EXPECT_EQ(states, (std::vector<LiveState>{LiveState::Pending, LiveState::Started, LiveState::Error}));
    const std::string key = stream.publishUrl.substr(stream.publishUrl.find("?key=") + 5);
    expectTheLogNamesTheHostOnly({stream.name, key});
}

} // namespace
