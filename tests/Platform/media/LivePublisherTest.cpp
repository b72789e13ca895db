// The live publisher on the manual clock: its presets, the beauty filter,
// the preview of both cameras, the states of broadcasts that cannot go,
// the debug information, and a broadcast read back by libavformat as the
// RTMP server it is sent to.

#include "LiveBeautyFilter.h"
#include "LivePreviewView.h"
#include "LivePublisherTestSupport.h"
#include "LiveStreamReader.h"

#include <numeric>

using mediatest::barAt;
using mediatest::LivePublisherTest;
using mediatest::looksLike;
using mediatest::patternBar;
using platform::CameraPosition;
using platform::CaptureAuthorization;
using platform::CaptureDevices;
using platform::CaptureMediaType;
using platform::Color;
using platform::LivePublisher;
using platform::LiveState;

namespace {

// The broadcast test at the end of the file expects these same figures on the wire (368 x 640, 30
// frames a second, 64000 bits a second, stereo at 48000 Hz), so a changed preset has to be changed
// there too.
TEST(LivePublisherPresetTest, TheDefaultsAreThoseOfTheAnchorsBroadcast) {
    const auto audio = platform::LiveAudioConfiguration::defaultConfiguration();
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.bitRate, 64000);
    EXPECT_EQ(audio.sampleRate, 48000);
    const auto video = platform::LiveVideoConfiguration::preset(2);
    // The output is wider than the capture: 368 is 23 times 16, the size of an H.264 macroblock,
    // while 360 is no multiple of it.
    EXPECT_EQ(std::vector<int>({video.captureWidth, video.captureHeight, video.outputWidth, video.outputHeight}),
              std::vector<int>({360, 640, 368, 640}));
    EXPECT_TRUE(video.portrait);
    EXPECT_EQ(std::vector<int>({video.frameRate, video.minFrameRate, video.maxFrameRate}),
              std::vector<int>({30, 15, 30}));
    // The video rates are in steps of 1024: 800, 500 and 900 times 1024. The audio rate above is a
    // plain 64000.
    EXPECT_EQ(std::vector<int>({video.bitRate, video.minBitRate, video.maxBitRate}),
              std::vector<int>({819200, 512000, 921600}));
    // In frames, not seconds: 60 frames at 30 a second put key frames at most two seconds apart.
    EXPECT_EQ(video.maxKeyframeInterval, 60);
}

// The expected values are those of a mean over three pixels. At the edge, (20 + 20 + 230) / 3 = 90
// and (20 + 230 + 230) / 3 = 160. At the border the outermost pixel counts again for the one
// outside: (200 + 200 + 50) / 3 = 150. As the three rows are alike, averaging down the columns
// changes nothing, and one expected row serves for all.
TEST(LiveBeautyFilterTest, SmoothsEdgesAndSpecksAndLeavesFlatAreas) {
    struct Case {
        const char* what;
        std::vector<uint8_t> row; // one row, repeated down a 3-row picture
        std::vector<uint8_t> smoothed;
    };
    const Case cases[] = {
        {"flat", {90, 90, 90, 90, 90, 90}, {90, 90, 90, 90, 90, 90}},
        {"an edge", {20, 20, 20, 230, 230, 230}, {20, 20, 90, 160, 230, 230}},
        {"a speck", {50, 50, 200, 50, 50, 50}, {50, 100, 100, 100, 50, 50}},
        {"a speck at the border", {200, 50, 50, 50, 50, 50}, {150, 100, 50, 50, 50, 50}},
    };
    for (const auto& c : cases) {
        // The stride is two bytes longer than the row, so a filter that took the width for the
        // stride would read and write in the wrong places.
        const int width = static_cast<int>(c.row.size()), stride = width + 2;
        // The value 7 occurs in no case, so a padding byte that was written to, or averaged into a
        // row, shows.
        std::vector<uint8_t> picture(static_cast<size_t>(stride) * 3, 7);
        for (int y = 0; y < 3; ++y) std::copy(c.row.begin(), c.row.end(), picture.begin() + y * stride);
        platform::smoothLuma(picture.data(), width, 3, stride, 1);
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(std::vector<uint8_t>(picture.begin() + y * stride, picture.begin() + y * stride + width),
                      c.smoothed)
                << c.what << ", row " << y;
            // The padding past each row is not touched.
            EXPECT_EQ(picture[static_cast<size_t>(y * stride + width)], 7) << c.what;
        }
    }
}

TEST_F(LivePublisherTest, ThePreviewShowsEachCameraAtTheOutputSize) {
    auto container = std::make_shared<platform::View>(platform::Rect(0, 0, 184, 320));
    container->addSubview(std::make_shared<platform::View>(platform::Rect(0, 0, 10, 10)));
    const auto preview = platform::LivePreviewView::attach(publisher, *container);
    // The preview goes in front of the list, beneath the subview that was there already, so
    // controls laid over it stay visible.
    ASSERT_EQ(container->subviews().front(), preview);
    EXPECT_EQ(preview->frame(), container->bounds());

    EXPECT_EQ(publisher->captureDevicePosition(), CameraPosition::Front);
    publisher->setCaptureDevicePosition(CameraPosition::Back);
    publisher->setRunning(true);
    film(0.1);
    auto picture = publisher->currentPicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 368);
    EXPECT_EQ(picture->pixelHeight(), 640);
    // Eight bars across 368 pixels are 46 pixels each, or 23 points in the container, which is
    // half the picture's size.
    for (int bar = 0; bar < 8; ++bar)
        EXPECT_TRUE(looksLike(barAt(*picture, bar), patternBar(bar)))
            << "bar " << bar;
    PixelProbe probe(container->renderToImage(1.0));
    // Points 11 and 172 lie in the first bar (0 to 23) and the last (161 to 184), and both are
    // clear of the small subview in the corner.
    EXPECT_TRUE(looksLike(probe.at({11, 128}), Color::whiteColor()));
    EXPECT_TRUE(looksLike(probe.at({172, 128}), Color::blackColor()));

    // The front camera, mirrored: the bars the other way round.
    publisher->setCaptureDevicePosition(CameraPosition::Front);
    film(0.1);
    picture = publisher->currentPicture();
    ASSERT_TRUE(picture);
    for (int bar = 0; bar < 8; ++bar)
        EXPECT_TRUE(looksLike(barAt(*picture, bar), patternBar(bar, true)))
            << "bar " << bar;

    // Stopping the camera also takes the last picture away, from the publisher and from the
    // attached view, so no frozen image stays behind.
    publisher->setRunning(false);
    EXPECT_FALSE(publisher->currentPicture());
    EXPECT_FALSE(preview->image());
}

TEST_F(LivePublisherTest, TheBeautyFilterSoftensThePicturesEdgesOnly) {
    publisher->setCaptureDevicePosition(CameraPosition::Back);
    publisher->setRunning(true);
    film(0.1);
    // This picture is kept while the next one is filmed, so both can be compared at the same
    // pixels.
    const auto plain = publisher->currentPicture();
    publisher->setBeautyFace(true);
    EXPECT_TRUE(publisher->beautyFace());
    film(0.1);
    const auto smoothed = publisher->currentPicture();
    ASSERT_TRUE(plain && smoothed);
    // Beside the edges between the yellow and the cyan bar (x = 92) and
    // the green and the magenta one (x = 184); in the middle of bars.
    const int y = 300;
    // Both columns are two pixels left of an edge, at 92 and 184.
    for (const int x : {90, 182}) {
        EXPECT_FALSE(PixelProbe::near(plain->pixel(x, y), smoothed->pixel(x, y), 0.03))
            << x << ": " << PixelProbe::describe(plain->pixel(x, y)) << " stayed "
            << PixelProbe::describe(smoothed->pixel(x, y));
    }
    // The middles of the second bar (46 to 92) and the fourth (138 to 184), 23 pixels from the
    // nearest edge.
    for (const int x : {69, 161})
        EXPECT_TRUE(PixelProbe::near(plain->pixel(x, y), smoothed->pixel(x, y), 0.01)) << x;
}

TEST_F(LivePublisherTest, WithoutCameraAccessNothingIsFilmed) {
    CaptureDevices::shared().setAuthorizationStatus(CaptureMediaType::Video, CaptureAuthorization::Denied);
    publisher->setRunning(true);
    // Running is what was asked for, not whether pictures come: it stays true though access is
    // denied.
    EXPECT_TRUE(publisher->isRunning());
    advance(0.5);
    // The condition never holds, so the loop runs its whole tenth of a second and a picture
    // delivered late would still be counted.
    loop().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(pictures, 0);
}

TEST_F(LivePublisherTest, AnAddressThatIsNotRtmpIsAnErrorOnALaterTurn) {
    for (const std::string& address : {std::string("http://127.0.0.1/live/room"), std::string("file:/tmp/room.flv"),
                                       std::string("rtmp:///live/room"), std::string("concat:rtmp://127.0.0.1/a"),
                                       std::string()}) {
        states.clear();
        publisher->startLive({address});
        // Nothing may be reported from within startLive itself; advance(0) then runs the turn that
        // delivers the error. No Pending comes first, as no connection is tried.
        EXPECT_EQ(states, std::vector<LiveState>{}) << address;
        advance(0);
        EXPECT_EQ(states, std::vector<LiveState>{LiveState::Error}) << address;
        EXPECT_EQ(publisher->state(), LiveState::Error);
    }
    // Nothing to stop.
    states.clear();
    publisher->stopLive();
    advance(0);
    EXPECT_EQ(states, std::vector<LiveState>{});
}

TEST_F(LivePublisherTest, AServerThatCannotBeReachedIsPendingThenAnError) {
    publisher->startLive({"rtmp://127.0.0.1:" + std::to_string(mediatest::freeLoopbackPort()) + "/live/room?key=s3cret"});
    EXPECT_EQ(states, std::vector<LiveState>{});
    ASSERT_TRUE(heard(LiveState::Error));
    EXPECT_EQ(states, (std::vector<LiveState>{LiveState::Pending, LiveState::Error}));
    // The broadcast is over: stopping says nothing more.
    publisher->stopLive();
    advance(0.5);
    EXPECT_EQ(states, (std::vector<LiveState>{LiveState::Pending, LiveState::Error}));

    // Stopped and started again at once: each broadcast's states in turn,
    // the stopped one's failure unheard.
    states.clear();
    const std::string address = "rtmp://127.0.0.1:" + std::to_string(mediatest::freeLoopbackPort()) + "/live/room";
    publisher->startLive({address});
    publisher->stopLive();
    publisher->startLive({address});
    ASSERT_TRUE(heard(LiveState::Error));
    // A late failure of the first, stopped broadcast would arrive in this time and add a second
    // Error to the list.
    loop().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(states,
              (std::vector<LiveState>{LiveState::Pending, LiveState::Stopped, LiveState::Pending, LiveState::Error}));
}

TEST_F(LivePublisherTest, TheDebugInformationNamesTheHostOnlyOnceASecondWhileOn) {
    publisher->startLive({"rtmp://127.0.0.1:" + std::to_string(mediatest::freeLoopbackPort()) + "/live/room-s3cret"});
    advance(2);
    EXPECT_EQ(debugTexts, std::vector<std::string>{});
    publisher->setShowsDebugInfo(true);
    EXPECT_TRUE(publisher->showsDebugInfo());
    advance(2);
    // Two seconds give two texts. The exact count also keeps the loop below from passing on an
    // empty list.
    ASSERT_EQ(debugTexts.size(), 2u);
    publisher->setShowsDebugInfo(false);
    advance(2);
    EXPECT_EQ(debugTexts.size(), 2u);
    for (const auto& text : debugTexts) {
        EXPECT_NE(text.find("127.0.0.1"), std::string::npos) << text;
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
        EXPECT_EQ(text.find("live"), std::string::npos) << text;
        EXPECT_EQ(text.find("rtmp"), std::string::npos) << text;
    }
}

TEST_F(LivePublisherTest, ABroadcastIsH264AndAacInFlvOverRtmp) {
    hearTone();
    const int port = mediatest::freeLoopbackPort();
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(port) + "/live/room-s3cret";
    mediatest::LiveStreamReader reader(url, true);
    // The reader acts as the server, so it must be listening before the broadcast starts, or the
    // connection would be refused and end in Error.
    ASSERT_TRUE(waitFor([&] { return mediatest::isListening(port); }));

    // The back camera: not mirrored, the cheaper to film.
    publisher->setCaptureDevicePosition(CameraPosition::Back);
    publisher->setRunning(true);
    publisher->startLive({url});
    ASSERT_TRUE(heard(LiveState::Started));
    EXPECT_EQ(states, (std::vector<LiveState>{LiveState::Pending, LiveState::Started}));
    film(2.5);
    publisher->stopLive();
    advance(0);
    EXPECT_EQ(states, (std::vector<LiveState>{LiveState::Pending, LiveState::Started, LiveState::Stopped}));
    // The reader ends after the broadcast does; its results are taken only once it is done.
    ASSERT_TRUE(waitFor([&] { return reader.isDone(); }));
    const auto& stream = reader.finish();
    ASSERT_TRUE(stream.opened) << stream.error;

    EXPECT_EQ(stream.videoCodec, "h264");
    EXPECT_EQ(stream.width, 368);
    EXPECT_EQ(stream.height, 640);
    // 2.5 s at 30 frames a second, a key frame at the start and then at
    // least every 60 frames.
    EXPECT_NEAR(stream.videoPackets, 75, 2);
    // Guards the calls to front and back below, which need at least one key frame.
    ASSERT_FALSE(stream.keyFrames.empty());
    EXPECT_EQ(stream.keyFrames.front(), 0);
    std::vector<int> gaps(stream.keyFrames.size());
    // The first element written is the first key frame's own index, not a gap, so the maximum
    // starts at the second. The stretch from the last key frame to the end is added as a gap too:
    // key frames 0 and 60 in 75 packets give 0, 60, 15 and a maximum of 60.
    std::adjacent_difference(stream.keyFrames.begin(), stream.keyFrames.end(), gaps.begin());
    gaps.push_back(stream.videoPackets - stream.keyFrames.back());
    EXPECT_LE(*std::max_element(gaps.begin() + 1, gaps.end()), 60);
    EXPECT_GE(stream.keyFrames.size(), 2u);

    EXPECT_EQ(stream.audioCodec, "aac");
    EXPECT_EQ(stream.channels, 2);
    EXPECT_EQ(stream.sampleRate, 48000);
    EXPECT_EQ(stream.audioBitRate, 64000);
    // Must come before the rate is worked out, which divides by this length.
    ASSERT_GT(stream.audioSeconds, 2.0);
    // The encoder's real rate varies with the sound, so 48000 to 80000 bits a second will do.
    EXPECT_NEAR(double(stream.audioBytes) * 8 / stream.audioSeconds, 64000, 64000 * 0.25);
    // The microphone's 1 kHz tone.
    EXPECT_NEAR(stream.toneHz, 1000, 1000 * 0.03);
}

} // namespace
