// The older video recorder on the camera stand-in's test pattern, the
// microphone stand-in, the manual clock and the real window: its layout,
// recording to the caller's maximum into the preview or the still selector,
// the preview's send closing the recorder, the picture upright,
// the minimum-time hint for three seconds, close during a recording, and
// the flash choices that the front camera does not offer.

#include "MediaVideoTestSupport.h"

#include "Application.h"
#include "Button.h"
#include "CaptureDevices.h"
#include "CaptureSession.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "ImageView.h"
#include "Label.h"
#include "MediaDecoder.h"
#include "Microphone.h"
#include "MovieStreamsTestSupport.h"
#include "PixelProbe.h"
#include "QV_ImageSelector_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPCaptureMedia.h"
#include "QV_ZPConstant.h"
#include "QV_ZPVideoPlayer.h"
#include "QV_ZPVideoPlayer_QVVC.h"
#include "QV_recordVideo_QVViewController.h"
#include "Screen.h"
#include "ZPNavigation.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture sets up two small cameras with access granted and pushes a recorder onto the test's
// navigation. A test taps the recorder's real buttons, moves time on with run(), and then looks at
// the screen, the files on disk and the reports that the recorder's callback left behind. Frames
// and callbacks need both the clock and the run loop, so reports are read after run() or an extra
// turn of the loop.
class QV_recordVideo_QVViewControllerTest : public MediaVideoTest {
protected:
    // Few frames a second keep the recordings cheap.
    static constexpr double kRate = 2;

    void SetUp() override {
        MediaVideoTest::SetUp();
        platform::CaptureDevices::resetForTesting();
        platform::CameraDevice back{"back", "Back", platform::CameraPosition::Back, true, "", 160, 120, kRate};
        platform::CameraDevice front{"front", "Front", platform::CameraPosition::Front, false, "", 160, 120, kRate};
        auto& devices = platform::CaptureDevices::shared();
        // The devices are replaced before a recorder exists, because open() already starts the
        // capture.
        devices.setCameras({back, front});
        devices.setAuthorizationStatus(platform::CaptureMediaType::Video, platform::CaptureAuthorization::Authorized);
        devices.setAuthorizationStatus(platform::CaptureMediaType::Audio, platform::CaptureAuthorization::Authorized);
        // A weak pointer, so the source set here does not keep the navigation alive; once it is
        // gone, lock() gives null.
        ZPNavigation::setAppNavigatorSource([nav = std::weak_ptr<ZPNavigation>(navigation)] { return nav.lock(); });
        // The user's temporary folder, made at sign-in.
        const std::string file = FileInfo::getUUIDFileName("mp4");
        ASSERT_TRUE(platform::FileSystem::createDirectories(file.substr(0, file.find_last_of('/'))));
    }
    void TearDown() override {
        // The fixture lets go of the screen first, then the stack is emptied and its transition
        // played out. The recorder so goes away while the navigator source and the devices it may
        // use are still set.
        screen.reset();
        navigation->popToRootViewController();
        advance(platform::ViewController::kTransitionDuration);
        ZPNavigation::setAppNavigatorSource({});
        platform::CaptureDevices::resetForTesting();
        MediaVideoTest::TearDown();
    }

    void open(QV_recordVideoLimits limits, int32_t minTime = 0) {
        screen = std::make_shared<QV_recordVideo_QVViewController>(limits);
        // The limits, the minimum and the callback all have to be set before init() and the push.
        screen->minTime = minTime;
        screen->delegate = receiver;
        screen->didRecord = [this](QV_recordVideo_QVViewController& s) {
            // The values are copied at the moment of the report, so later changes to the screen do
            // not alter them.
            reports.push_back({s.outputFileName, s.timeLen, s.outputImage});
        };
        screen->init();
        pushAndSettle(screen);
    }
    // Moves the clock on in camera frames.
    void run(double seconds) {
        // One step is one camera frame, half a second at this rate. The small margin keeps
        // rounding from adding a step: run(1.5) advances at 0, 0.5 and 1.0, three times.
        for (double t = 0; t < seconds - 1e-9; t += 1 / kRate) advance(1 / kRate);
        // Frames are handled on the recorder's own queues, so their work is waited for. The
        // recorder is gone once the screen has closed, hence the test.
        if (screen->qv_recorder) screen->qv_recorder->waitForQueues();
        // The condition is never true, so the loop runs for its full 10 ms and delivers what the
        // queues have posted back.
        loop().runUntil([] { return false; }, 0.01);
    }
    // The flash button shows the picture of that name.
    bool flashShows(const char* name) const {
        const auto shown = screen->flashButton->image(platform::ControlState::Normal);
        const auto named = QV_SkinManage::imageNamed(name);
        // The images are compared by their PNG bytes, as two loads of one picture need not be the
        // same object. A missing image on either side counts as not shown.
        return shown && named && shown->pngData() == named->pngData();
    }
    platform::Color windowAt(platform::Point p) {
        driver->layout();
        return PixelProbe(window->snapshot()).at(p);
    }

    struct Report {
        std::string file;
        int32_t timeLen;
        std::string image;
    };
    std::shared_ptr<QV_recordVideo_QVViewController> screen;
    // The fixture owns the receiver, so the recorder's delegate stays alive for the whole test.
    std::shared_ptr<int> receiver = std::make_shared<int>(0);
    std::vector<Report> reports;
};

TEST_F(QV_recordVideo_QVViewControllerTest, LaysOutOverTheLivePreviewWithTheMaximumInTheHint) {
    open({});
    run(0.5);
    const double w = platform::Screen::width(), h = platform::Screen::height();
    // The height left above and below a centred square as wide as the screen. On a 375 by 667
    // screen it is 146, so the record button is about 81 wide and starts at 531.
    const double margin = (h - w) / 2;
    const auto record = screen->recordButton->frameInWindow();
    EXPECT_NEAR(record.width(), margin / 1.8, 0.01);
    EXPECT_NEAR(record.midX(), w / 2, 0.01);
    EXPECT_NEAR(record.y(), h - margin + 10, 0.01);
    EXPECT_NEAR(screen->quitButton->frameInWindow().x(), 52, 0.01);
    EXPECT_NEAR(screen->saveButton->frameInWindow().x(), w - 83, 0.01);
    EXPECT_NEAR(screen->quitButton->frameInWindow().midY(), record.midY(), 0.01);
    EXPECT_NEAR(screen->toggleButton->frameInWindow().x(), w - 46, 0.01);
    EXPECT_NEAR(screen->timeAxis->frameInWindow().y(), margin - 35, 0.01);
    EXPECT_TRUE(screen->timeAxis->isHidden());
    EXPECT_TRUE(screen->flashOnButton->isHidden());
    EXPECT_EQ(screen->recordLabel->text(), localized("ZP_Recorder"));
    // Centred under the button, wide enough for its whole text.
    EXPECT_NEAR(screen->recordLabel->frameInWindow().midX(), w / 2, 0.5);
    // A narrower label would cut the text short.
    EXPECT_GE(screen->recordLabel->frame().width(), screen->recordLabel->intrinsicContentSize().width);
    // A fresh screen's capture has the 60-second default.
    EXPECT_EQ(screen->noticeLabel->text(), localized("recordVideoVC_Show1") + "60" + localized("recordVideoVC_Show2"));
    EXPECT_FALSE(screen->noticeLabel->isHidden());

    // The camera's pattern fills the screen behind the buttons, upright:
    // its bars stand from top to bottom, the white one on the left; the
    // record button's ring is white.
    ASSERT_TRUE(screen->qv_recorder->previewLayer->image());
    // With eight equal bars across the width, w / 16 is the middle of the first and w * 11 / 16
    // that of the sixth. Two heights are probed to show that the bar really stands upright.
    for (double y : {100.0, h / 2 - 100})
        EXPECT_TRUE(PixelProbe::near(windowAt({w / 16, y}), platform::Color::whiteColor(), 0.1)) << y;
    EXPECT_TRUE(PixelProbe::near(windowAt({w * 11 / 16, 100}), platform::Color::redColor(), 0.1))
        << PixelProbe::describe(windowAt({w * 11 / 16, 100}));
    // The ring near the top of the picture filling the button.
    const platform::Point ring{record.midX(), record.y() + record.height() * 5.5 / 80};
    // The point lies 5.5 parts of 80 below the button's top edge, so it moves with the button's
    // size.
    EXPECT_TRUE(PixelProbe::near(windowAt(ring), platform::Color::whiteColor(), 0.15)) << PixelProbe::describe(windowAt(ring));
    EXPECT_FALSE(driver->writeSnapshot("older-recorder").empty());
}

TEST_F(QV_recordVideo_QVViewControllerTest, TheCallersMaximumEndsTheRecordingIntoThePreviewOrTheStillSelector) {
    // Without the still choice: the preview of a 10-second movie.
    open({10, true, false});
    // The caller's 10 takes the place of the default 60 in the hint.
    EXPECT_NE(screen->noticeLabel->text().find("10"), std::string::npos);
    ASSERT_TRUE(driver->tap(screen->recordButton));
    EXPECT_TRUE(screen->qv_recorder->isRecording());
    EXPECT_FALSE(screen->timeAxis->isHidden());
    EXPECT_TRUE(screen->noticeLabel->isHidden());
    run(1.5);
    // This recording counts down: one whole second has passed, and 10 less 1 leaves 9.
    EXPECT_EQ(screen->timeLabel->text(), "0:09");
    // 11 s have now run, one more than the maximum, and nothing was tapped, so the recorder must
    // have stopped by itself.
    run(9.5);
    ASSERT_FALSE(screen->qv_recorder->isRecording());
    ASSERT_TRUE(screen->qv_player);
    EXPECT_EQ(screen->qv_player->videoFile(), screen->outputFileName);
    EXPECT_FALSE(screen->recordButton->isSelected());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].timeLen, 10);
    // Allows 9.9 to 11.1 s; at two frames a second a single frame already makes half a second of
    // difference.
    EXPECT_NEAR(readMovieStreams(reports[0].file).duration, 10.5, 0.6);
    // One still, named like the movie.
    EXPECT_EQ(reports[0].image, reports[0].file.substr(0, reports[0].file.size() - 4) + ".jpg");
    EXPECT_TRUE(platform::FileSystem::exists(reports[0].image));
    // The clip plays; the preview's return goes back to the recorder.
    auto player = screen->qv_player;
    // The button is not in the view at once, so the tap has to wait until the clip is open and the
    // button has been added.
    ASSERT_TRUE(playUntil(
        [&] { return player->player && player->player->isOpened() && player->disBtn && player->disBtn->superview(); },
        10));
    // The movie shows the pattern as the live preview did: upright, its
    // first bar (white) on the left from top to bottom, the screen's points
    // in multiples of 16.
    const auto picture = platform::videoFrameAt(reports[0].file, 5);
    ASSERT_TRUE(picture);
    // Integer division rounds down to a multiple of 16: 375 becomes 368 and 667 becomes 656.
    EXPECT_EQ(picture->pixelWidth(), int(platform::Screen::width()) / 16 * 16);
    EXPECT_EQ(picture->pixelHeight(), int(platform::Screen::height()) / 16 * 16);
    for (int y : {10, picture->pixelHeight() / 2})
        EXPECT_TRUE(PixelProbe::near(picture->pixel(picture->pixelWidth() / 16, y), platform::Color::whiteColor(), 0.1))
            << y;
    ASSERT_TRUE(driver->tap(player->disBtn));
    // Both the player and its view must be let go.
    EXPECT_TRUE(playUntil([&] { return !screen->qv_playerView && !screen->qv_player; }, 5));

    // With it: the selector over a still a second; the chosen one stays.
    reports.clear();
    // This pushes a second recorder over the first, and screen now means the new one.
    open({3, false, true});
    ASSERT_TRUE(driver->tap(screen->recordButton));
    run(3.5);
    auto selector = std::dynamic_pointer_cast<QV_ImageSelector_QVViewController>(top());
    ASSERT_TRUE(selector);
    // A copy of the names, since the selector closes before the files are checked.
    const auto stills = selector->imageFileNameArray;
    ASSERT_EQ(stills.size(), 3u);
    EXPECT_EQ(selector->title(), localized("ImageSelectorVC_SelImage"));
    // The middle still is chosen, so a still on either side of it has to be deleted.
    selector->selectIndex = 1;
    selector->submitImage();
    advance(platform::ViewController::kTransitionDuration);
    loop().runUntil([] { return false; }, 0.01);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].image, stills[1]);
    EXPECT_EQ(reports[0].timeLen, 3);
    EXPECT_TRUE(platform::FileSystem::exists(stills[1]));
    EXPECT_FALSE(platform::FileSystem::exists(stills[0]));
    EXPECT_FALSE(platform::FileSystem::exists(stills[2]));
    // The recorder has closed too.
    const auto& stack = navigation->subViews();
    // The test still holds the recorder, so comparing pointers is valid even after it has left the
    // stack.
    EXPECT_EQ(std::find(stack.begin(), stack.end(), screen), stack.end());
}

TEST_F(QV_recordVideo_QVViewControllerTest, ThePreviewsSendKeepsTheRecordingAndClosesTheRecorder) {
    open({3, false, false});
    ASSERT_TRUE(driver->tap(screen->recordButton));
    run(3.5);
    ASSERT_TRUE(screen->qv_player);
    auto player = screen->qv_player;
    // The send button too appears only after the clip has opened.
    ASSERT_TRUE(playUntil(
        [&] { return player->player && player->player->isOpened() && player->sendBtn && player->sendBtn->superview(); },
        10));
    driver->writeSnapshot("older-recorder-preview");
    ASSERT_TRUE(driver->tap(player->sendBtn));
    advance(platform::ViewController::kTransitionDuration);
    loop().runUntil([] { return false; }, 0.01);
    const auto& stack = navigation->subViews();
    EXPECT_EQ(std::find(stack.begin(), stack.end(), screen), stack.end()) << "the recorder has closed";
    ASSERT_EQ(reports.size(), 1u);
    // The clock ran 3.5 s, but the length stays at the caller's maximum.
    EXPECT_EQ(reports[0].timeLen, 3);
    EXPECT_TRUE(platform::FileSystem::exists(reports[0].file));
    EXPECT_EQ(reports[0].image, reports[0].file.substr(0, reports[0].file.size() - 4) + ".jpg");
    EXPECT_TRUE(platform::FileSystem::exists(reports[0].image));
}

TEST_F(QV_recordVideo_QVViewControllerTest, BelowTheMinimumTheHintShowsForThreeSecondsAndRecordingGoesOn) {
    open({}, 3);
    ASSERT_TRUE(driver->tap(screen->recordButton));
    run(1.5);
    // Only 1.5 s of the required 3 have passed, so the save is refused.
    ASSERT_TRUE(driver->tap(screen->saveButton));
    EXPECT_TRUE(screen->qv_recorder->isRecording());
    EXPECT_TRUE(screen->recordButton->isSelected());
    EXPECT_FALSE(screen->noticeLabel->isHidden());
    EXPECT_EQ(screen->noticeLabel->text(), localized("Quvo_recordVideo_QuvoViewController_LessThan") + "3s");
    // The hint came up 1.5 s into the recording. After 2.5 s more it must still show, and the next
    // second takes it past its three.
    run(2.5);
    EXPECT_FALSE(screen->noticeLabel->isHidden());
    run(1);
    EXPECT_TRUE(screen->noticeLabel->isHidden());
    // Past the minimum the record button ends it.
    ASSERT_TRUE(driver->tap(screen->recordButton));
    // About 5 s have passed by now, so the minimum of 3 no longer holds the stop back.
    EXPECT_FALSE(screen->qv_recorder->isRecording());
    EXPECT_TRUE(screen->qv_player);
    loop().runUntil([] { return false; }, 0.01);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].timeLen, 4);
}

TEST_F(QV_recordVideo_QVViewControllerTest, CloseDuringARecordingDiscardsItAndResetsTheLabelThenClosesTheScreen) {
    open({});
    ASSERT_TRUE(driver->tap(screen->recordButton));
    run(2.5);
    EXPECT_EQ(screen->timeLabel->text(), "00:02");
    // The name is read now, as closing the recording discards the file it points to.
    const std::string movie = screen->qv_recorder->outputFileName;
    ASSERT_TRUE(driver->tap(screen->quitButton));
    // The first tap ends only the recording; the screen stays on top and its session keeps
    // running, so another recording can begin.
    run(0.5);
    EXPECT_FALSE(screen->qv_recorder->isRecording());
    EXPECT_EQ(screen->timeLabel->text(), "00:00");
    EXPECT_TRUE(screen->timeLabel->isHidden());
    EXPECT_FALSE(screen->recordButton->isSelected());
    EXPECT_FALSE(screen->recordLabel->isHidden());
    EXPECT_FALSE(platform::FileSystem::exists(movie));
    EXPECT_TRUE(screen->qv_recorder->captureSession->isRunning());
    EXPECT_EQ(top(), screen);
    EXPECT_TRUE(reports.empty());

    EXPECT_TRUE(platform::Application::shared().isStatusBarHidden());
    ASSERT_TRUE(driver->tap(screen->quitButton));
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(top(), home);
    // The recorder is let go when the screen closes, even though the test still holds the screen.
    EXPECT_FALSE(screen->qv_recorder);
    // Let go, it shows the status bar again.
    screen.reset();
    // The test held the last reference, so the reset above destroys the screen, and that is what
    // brings the status bar back.
    EXPECT_FALSE(platform::Application::shared().isStatusBarHidden());
}

TEST_F(QV_recordVideo_QVViewControllerTest, WithoutACameraTheAlertComesAndTheScreenClosesASecondLater) {
    // The cameras are taken away after SetUp and before the recorder opens.
    platform::CaptureDevices::shared().setCameras({});
    open({});
    // The screen does get pushed at first; the alert and the closing follow after the delay.
    EXPECT_EQ(top(), screen);
    advance(QV_ZPCaptureMedia::kAlertDelay + platform::ViewController::kTransitionDuration);
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZPAlert_NoCenmar")});
    EXPECT_EQ(top(), home);
}

TEST_F(QV_recordVideo_QVViewControllerTest, FlashChoicesOnlyOnTheBackCameraAndTheFrontTurnsItOff) {
    open({});
    // The recorder starts on the front camera, where a tap on the flash button must not bring up
    // the choices.
    ASSERT_TRUE(screen->qv_recorder->isFrontFace);
    ASSERT_TRUE(driver->tap(screen->flashButton));
    EXPECT_TRUE(screen->flashOnButton->isHidden());

    ASSERT_TRUE(driver->tap(screen->toggleButton));
    ASSERT_FALSE(screen->qv_recorder->isFrontFace);
    ASSERT_TRUE(driver->tap(screen->flashButton));
    EXPECT_FALSE(screen->flashOnButton->isHidden());
    EXPECT_FALSE(screen->flashOffButton->isHidden());
    // The choices take this long to move into place, so the tap waits for them.
    advance(QV_recordVideo_QVViewController::kFlashDuration);
    ASSERT_TRUE(driver->tap(screen->flashOnButton));
    EXPECT_TRUE(screen->flashOnButton->isHidden());
    EXPECT_TRUE(flashShows("flash_on"));
    // The choice has to reach the capture session as well as the recorder's own field, where on is
    // 1 and off is 0.
    EXPECT_EQ(screen->qv_recorder->captureSession->flashMode(), platform::FlashMode::On);
    EXPECT_EQ(screen->qv_recorder->curFlashMode, 1);

    ASSERT_TRUE(driver->tap(screen->toggleButton));
    EXPECT_TRUE(screen->qv_recorder->isFrontFace);
    // Turning to the front camera drops the earlier choice, and the button's picture follows.
    EXPECT_EQ(screen->qv_recorder->curFlashMode, 0);
    EXPECT_TRUE(flashShows("flash_off"));
}

} // namespace
