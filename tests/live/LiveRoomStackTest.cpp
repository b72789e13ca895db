// The viewer's and the anchor's live room on the local stack's RTMP server
// (nginx, the publish key checked by the API server), the live-room
// requests still scripted on loopback HTTP: the viewer plays the room's
// play address, the anchor publishes to its publish address; the viewer's
// 2004 hides the cover and the spinner and its picture is the anchor's
// pattern (the front camera, mirrored).

#include "LiveRoomTestSupport.h"

#include "ActivityIndicatorView.h"
#include "CaptureSession.h"
#include "ImageView.h"
#include "LivePlayer.h"
#include "LivePublisher.h"
#include "LocalStack.h"
#include "PixelProbe.h"
#include "TestRun.h"

#include <gtest/gtest.h>

ZPCHAT_TEST_TIME_LIMIT("LiveRoomStackTest", 120);

namespace {

using platform::CaptureAuthorization;
using platform::CaptureMediaType;

class LiveRoomStackTest : public LiveRoomTest {
protected:
    static void SetUpTestSuite() {
        LocalStack::Options options;
        options.apiKey = "live-room-key";
        options.rtmp = true;
        stack_ = std::make_unique<LocalStack>(options);
    }
    static void TearDownTestSuite() { stack_.reset(); }

    // The pattern's colour of a bar, counted from the right (mirrored).
    static platform::Color mirroredBar(int bar) { return platform::cameraTestPatternColor((7 - bar + 0.5) / 8, 0.4, 0); }
    static platform::Color barAt(const platform::Image& picture, int bar) {
        return picture.pixel(picture.pixelWidth() * (2 * bar + 1) / 16, picture.pixelHeight() * 2 / 5);
    }

    static std::unique_ptr<LocalStack> stack_;
};

std::unique_ptr<LocalStack> LiveRoomStackTest::stack_;

TEST_F(LiveRoomStackTest, TheViewerSeesTheAnchorsPatternAndPlaybackHidesTheCover) {
    const auto stream = stack_->api().createLiveStream(std::stoll(kMe));
    auto& devices = platform::CaptureDevices::shared();
    devices.setAuthorizationStatus(CaptureMediaType::Video, CaptureAuthorization::Authorized);
    devices.setAuthorizationStatus(CaptureMediaType::Audio, CaptureAuthorization::Authorized);

    // The viewer first: its player waits for the stream from the start.
    auto viewer = openLoaded<QV_ZPPlayer_QVViewController>([&](QV_ZPPlayer_QVViewController& v) {
        v.userId = kAnchor;
        v.qv_liveUrl = stream.playUrl;
    });
    ASSERT_TRUE(viewer->player);
    EXPECT_FALSE(viewer->dimIamge->isHidden());
    auto anchor = openLoaded<QV_AnchorNVViewController>([&](QV_AnchorNVViewController& a) {
        a.userId = kMe;
        a.qv_liveUrl = stream.playUrl;
        a.qv_publishUrl = stream.publishUrl;
    });
    ASSERT_TRUE(anchor->session);
    ASSERT_TRUE(runUntil([&] { return anchor->session->state() == platform::LiveState::Started; }, 20));
    EXPECT_EQ(statusesSent(), std::vector<std::string>{"1"});

    ASSERT_TRUE(runUntil([&] { return viewer->isPlayOK; }, 20));
    EXPECT_TRUE(viewer->dimIamge->isHidden());
    EXPECT_TRUE(viewer->activity->isHidden());
    const auto sees = [&] {
        const auto picture = viewer->player->currentPicture();
        if (!picture) return false;
        for (int bar = 0; bar < 8; ++bar)
            if (!PixelProbe::near(barAt(*picture, bar), mirroredBar(bar), 0.08)) return false;
        return true;
    };
    EXPECT_TRUE(runUntil(sees, 10));

    anchor->quitLiveRoom();
    viewer->quitLiveRoom();
    ASSERT_TRUE(answered("/liveRoom/quit", 2));
    EXPECT_EQ(statusesSent(), (std::vector<std::string>{"1", "0"}));
}

} // namespace
