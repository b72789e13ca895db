// The camera screen on the camera stand-in's test pattern, the manual
// clock and the real window: its bars and buttons, the shutter's tap and
// long press in each mode, recordings written to real files and read back
// with the ffmpeg libraries (length, sound track, size, crop, styles), the
// photo cut to the screen's proportions, the delegate told only once the
// screen has gone, and the effects panel's sliders and styles.

#include "MediaVideoTestSupport.h"

#include "Canvas.h"
#include "Button.h"
#include "CaptureDevices.h"
#include "CaptureSession.h"
#include "FileInfo.h"
#include "FilterGraph.h"
#include "ImageView.h"
#include "Label.h"
#include "MediaDecoder.h"
#include "PixelProbe.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPCamera_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPTipBlackView.h"
#include "QV_ZPVideoPlayer.h"
#include "Screen.h"
#include "ScrollView.h"
#include "Slider.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>
#include <filesystem>

namespace {

// Stands in for the screen that opened the camera. On each call it notes whether the camera had
// already left the screen, because that is known only at the moment of the call; the order of
// events could not be worked out afterwards.
struct CameraTestReceiver : QV_ZPCamera_QVVCDelegate {
    void cameraVC(QV_ZPCamera_QVVC& camera, const platform::ImageRef& image) override {
        photos.push_back(image);
        closedFirst.push_back(!camera.presentingViewController() && !camera.isVisible());
    }
    void cameraVCDidFinishWithVideoPath(QV_ZPCamera_QVVC& camera, const std::string& path, int64_t length) override {
        videos.emplace_back(path, length);
        closedFirst.push_back(!camera.presentingViewController() && !camera.isVisible());
    }
    std::vector<platform::ImageRef> photos;
    std::vector<std::pair<std::string, int64_t>> videos;
    std::vector<bool> closedFirst;
};

// What a recorded file holds, read with libavformat.
struct CameraTestMovie {
    // Set once the stream information has been read. While it is false the other fields hold their
    // zero defaults and say nothing about the file.
    bool opened = false;
    bool h264 = false;
    int width = 0, height = 0;
    bool aac = false;
    int channels = 0, sampleRate = 0;
    double videoSeconds = 0;
};

// Copies out what the tests compare, so no libavformat object outlives the call. With several
// streams of one kind, the last one's values stay.
CameraTestMovie cameraTestRead(const std::string& path) {
    CameraTestMovie movie;
    AVFormatContext* format = nullptr;
    // avformat_open_input frees the context itself when it fails, so there is nothing to close on
    // this path. Once it succeeds, every path goes through avformat_close_input below, even if
    // reading the stream information fails.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) return movie;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        movie.opened = true;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream* stream = format->streams[i];
            const AVCodecParameters* p = stream->codecpar;
            if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
                movie.h264 = p->codec_id == AV_CODEC_ID_H264;
                movie.width = p->width;
                movie.height = p->height;
                // A stream's duration counts units of its own time base and may be unset. For
                // example, 30720 units of 1/15360 s are 2 seconds; an unset duration leaves 0.
                if (stream->duration != AV_NOPTS_VALUE) movie.videoSeconds = stream->duration * av_q2d(stream->time_base);
            } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
                movie.aac = p->codec_id == AV_CODEC_ID_AAC;
                movie.channels = p->ch_layout.nb_channels;
                movie.sampleRate = p->sample_rate;
            }
        }
    }
    avformat_close_input(&format);
    return movie;
}

class QV_ZPCamera_QVVCTest : public MediaVideoTest {
protected:
    // At ten frames a second, advancing the clock by 1 / kRate makes one camera frame due, and one
    // frame, 0.1 s, is the tolerance for a movie's length.
    static constexpr double kRate = 10;

    void SetUp() override {
        MediaVideoTest::SetUp();
        // The capture devices are shared by the whole process. The reset comes before the cameras
        // and permissions are set, as it would otherwise undo them.
        platform::CaptureDevices::resetForTesting();
        useCamera(480, 640);
        auto& devices = platform::CaptureDevices::shared();
        devices.setAuthorizationStatus(platform::CaptureMediaType::Video, platform::CaptureAuthorization::Authorized);
        devices.setAuthorizationStatus(platform::CaptureMediaType::Audio, platform::CaptureAuthorization::Authorized);
    }
    void TearDown() override {
        // A screen still up is closed without animation and released before the devices are reset,
        // so no camera screen is left using them.
        if (camera && camera->presentingViewController()) camera->dismissViewController(false);
        camera.reset();
        settle();
        platform::CaptureDevices::resetForTesting();
        MediaVideoTest::TearDown();
    }

    // A back camera (with a flash) and a front one filming the pattern.
    static void useCamera(int width, int height) {
        // Both cameras have the same size and rate and differ in position and flash. A test may
        // call useCamera again for another size, but must do so before open.
        platform::CameraDevice back{"back", "Back", platform::CameraPosition::Back, true, "", width, height, kRate};
        platform::CameraDevice front{"front", "Front", platform::CameraPosition::Front, false, "", width, height, kRate};
        platform::CaptureDevices::shared().setCameras({back, front});
    }

    enum class Mode { Photo, Video, Mixed };
    // Mixed is neither of the two flags. The mode, the delegate and maxTime are set before init so
    // that it can build the screen from them. The calls to advance add up to the transition plus
    // one frame, and the test without a camera counts on that sum.
    std::shared_ptr<QV_ZPCamera_QVVC> open(Mode mode, int32_t maxTime = 0) {
        camera = std::make_shared<QV_ZPCamera_QVVC>();
        camera->setCameraDelegate(receiver);
        camera->setIsPhoto(mode == Mode::Photo);
        camera->setIsVideo(mode == Mode::Video);
        camera->maxTime = maxTime;
        camera->init();
        home->presentViewController(camera, true);
        advance(platform::ViewController::kTransitionDuration);
        advance(1 / kRate);
        settle();
        return camera;
    }
    void settle() { driver->settle(); }
    // Holds the shutter down for `seconds`, lets it go.
    void holdShutter(double seconds) { driver->longPress(camera->photoCaptureButton, seconds); }
    // The recording's file, complete, and its preview shown.
    bool waitForPreview() { return waitFor([&] { return camera->player != nullptr; }); }
    // Layout comes first so that the snapshot shows views that have just changed at their new
    // places.
    platform::Color windowAt(platform::Point p) {
        driver->layout();
        return PixelProbe(window->snapshot()).at(p);
    }
    static platform::ImageRef frameOf(const std::string& path, double seconds) {
        return platform::videoFrameAt(path, seconds);
    }

    std::shared_ptr<CameraTestReceiver> receiver = std::make_shared<CameraTestReceiver>();
    std::shared_ptr<QV_ZPCamera_QVVC> camera;
};

TEST_F(QV_ZPCamera_QVVCTest, BuildsItsBarsAndButtonsByModeAndScreen) {
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    struct Case {
        Mode mode;
        const char* shutter;
        bool indicator;
    } cases[] = {{Mode::Photo, "start", false}, {Mode::Video, "start_video", true}, {Mode::Mixed, "start_video", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shutter + std::string(c.indicator ? " with indicator" : ""));
        open(c.mode);
        EXPECT_EQ(camera->topBar->frame(), platform::Rect(0, 0, w, 62));
        EXPECT_EQ(camera->bottomBar->frame(), platform::Rect(0, h - 90, w, 90));
        // On a screen 375 wide the exact centre would start at 162.5; the button sits at the whole
        // point 163.
        EXPECT_EQ(camera->photoCaptureButton->frame(), platform::Rect(163, h - 70, 50, 50));
        EXPECT_EQ(camera->photoCaptureButton->backgroundImage(), QV_SkinManage::imageNamed(c.shutter));
        EXPECT_EQ(camera->cancelBtn->frame(), platform::Rect(15, h - 60, 30, 30));
        EXPECT_EQ(camera->switchBtn->frame(), platform::Rect(w - 45, h - 60, 30, 30));
        ASSERT_TRUE(camera->flashBtn) << "the back camera has a flash";
        EXPECT_EQ(camera->flashBtn->frame(), platform::Rect(30, 32, 18, 18));
        EXPECT_EQ(camera->beautyBtn->frame(), platform::Rect(w - 48, 32, 18, 18));
        EXPECT_TRUE(camera->iv->isHidden());
        EXPECT_EQ(camera->timeBGView != nullptr, c.indicator);
        if (c.indicator) {
            EXPECT_EQ(camera->timeBGView->frame(), platform::Rect((w - 210) / 2, 49, 210, 2));
            EXPECT_EQ(camera->timeLabel->text(), "00:00");
            ASSERT_TRUE(camera->cropFilter);
            // The camera's frame is 480 / 640 = 0.75 wide for its height and the screen 375 / 812
            // = 0.462. The part to keep is 0.462 / 0.75, about 0.62, and centring it leaves (1 -
            // 0.62) / 2 = 0.19 on each side.
            EXPECT_EQ(camera->cropFilter->cropRegion, platform::Rect(0.19, 0, 0.62, 1));
        }
        // Closed without animation, so that the next mode opens from the home screen and not over
        // this camera.
        camera->dismissViewController(false);
        settle();
    }
}

TEST_F(QV_ZPCamera_QVVCTest, TheLiveScreenShowsThePatternUnderItsBars) {
    open(Mode::Mixed);
    // The samples below are taken 5 points right of the middle, because the middle itself is the
    // border between the pattern's fourth and fifth bars.
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    // The preview fills the screen with the uncropped pattern (aspect-fill):
    // the top half's middle holds the pattern's fifth bar (magenta).
    EXPECT_TRUE(PixelProbe::near(windowAt({w / 2 + 5, h / 3}), platform::Color{1, 0, 1, 1}))
        << PixelProbe::describe(windowAt({w / 2 + 5, h / 3}));
    // The bars darken what is under them by half.
    const platform::Color underTop = windowAt({w / 2 + 5, 20});
    EXPECT_TRUE(PixelProbe::near(underTop, platform::Color{0.5, 0, 0.5, 1}, 0.08)) << PixelProbe::describe(underTop);
    // The shutter's white ring and red disc.
    const auto shutter = camera->photoCaptureButton->frame();
    // The ring is thin, so the sample lies 2.5 points below the button's top edge; the button's
    // centre is well inside the disc.
    EXPECT_TRUE(PixelProbe::near(windowAt({shutter.midX(), shutter.y() + 2.5}), platform::Color::whiteColor(), 0.1));
    const platform::Color disc = windowAt({shutter.midX(), shutter.midY()});
    EXPECT_GT(disc.red, 0.85);
    EXPECT_LT(disc.green, 0.35);
    EXPECT_FALSE(driver->writeSnapshot("live").empty());
}

TEST_F(QV_ZPCamera_QVVCTest, TheShutterTakesPhotosAndRecordsByMode) {
    struct Case {
        Mode mode;
        bool tapTakesPhoto;
        // Photo takes pictures only, Video records only, and Mixed does both, depending on how
        // long the shutter is held.
        bool pressRecords;
    } cases[] = {{Mode::Photo, true, false}, {Mode::Video, false, true}, {Mode::Mixed, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        open(c.mode);
        ASSERT_TRUE(driver->tap(camera->photoCaptureButton));
        // The photo is made from a camera frame, so one more has to come before the preview can
        // show.
        advance(1 / kRate);
        settle();
        EXPECT_EQ(!camera->iv->isHidden(), c.tapTakesPhoto);
        EXPECT_EQ(camera->iv->image() != nullptr, c.tapTakesPhoto);
        if (c.tapTakesPhoto) {
            // The preview must be put away again; otherwise the check after the long press could
            // not tell an old photo from a new one.
            ASSERT_TRUE(driver->tap(camera->ivCancelBtn));
        }
        EXPECT_TRUE(camera->iv->isHidden());

        // Long enough for the press to count as long and for one whole second of recording after
        // it, but not for two.
        holdShutter(1.6);
        advance(1 / kRate);
        settle();
        EXPECT_TRUE(camera->iv->isHidden()) << "a long press takes no photo";
        EXPECT_EQ(camera->timerNum, c.pressRecords ? 1 : 0);
        EXPECT_EQ(!camera->outputFileName.empty(), c.pressRecords);
        if (c.pressRecords) {
            // The recording is allowed to finish its file before the screen is closed under it.
            ASSERT_TRUE(waitForPreview());
        } else {
            EXPECT_EQ(camera->photoCaptureButton->backgroundImage(), QV_SkinManage::imageNamed("start"));
        }
        camera->dismissViewController(false);
        settle();
    }
    // Each screen was closed without confirming or sending, so the delegate must have heard
    // nothing, even after photos and complete recordings.
    EXPECT_TRUE(receiver->photos.empty());
    EXPECT_TRUE(receiver->videos.empty());
}

TEST_F(QV_ZPCamera_QVVCTest, ATwoSecondRecordingIsACroppedMovieWithSoundSentAfterTheScreenCloses) {
    open(Mode::Mixed);
    // The recording begins only when the press counts as long, so this leaves exactly two seconds
    // for the movie.
    holdShutter(2 + QV_ZPCamera_QVVC::kLongPressDuration);
    EXPECT_EQ(camera->timerNum, 2);
    EXPECT_FALSE(camera->isRecording);
    ASSERT_TRUE(waitForPreview());
    const std::string path = camera->outputFileName;
    EXPECT_EQ(path.substr(path.size() - 4), ".mp4");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // path begins with the folder.
    EXPECT_EQ(path.rfind(FileInfo::temporaryMediaFolder(), 0), 0u) << path;

    const CameraTestMovie movie = cameraTestRead(path);
    ASSERT_TRUE(movie.opened);
    EXPECT_TRUE(movie.h264);
    // The screen's 375 x 812 is taken down to multiples of 16: 23 x 16 = 368 and 50 x 16 = 800.
    EXPECT_EQ(movie.width, 368);
    EXPECT_EQ(movie.height, 800);
    EXPECT_NEAR(movie.videoSeconds, 2.0, 1 / kRate + 1e-6);
    EXPECT_TRUE(movie.aac);
    EXPECT_EQ(movie.channels, 2);
    EXPECT_EQ(movie.sampleRate, 16000);

    // The crop keeps x 0.19 ... 0.81 of the camera's frame: the left edge
    // is the pattern's second bar (yellow), not its first (white), and the
    // right edge its seventh (blue), not its last (black).
    auto frame = frameOf(path, 1.0);
    ASSERT_TRUE(frame);
    // A third of the way down, the row still crosses the colour bars. The samples stay 6 pixels
    // inside the edges, where compression blurs less: pixel 6 of 368 is 0.19 + 6 / 368 x 0.62 =
    // 0.20 of the camera's frame, and the one on the right is about 0.80.
    const int row = frame->pixelHeight() / 3;
    const platform::Color left = frame->pixel(6, row);
    const platform::Color right = frame->pixel(frame->pixelWidth() - 7, row);
    EXPECT_TRUE(PixelProbe::near(left, platform::cameraTestPatternColor(0.2, 0.3, 0), 0.1)) << PixelProbe::describe(left);
    EXPECT_TRUE(PixelProbe::near(right, platform::cameraTestPatternColor(0.8, 0.3, 0), 0.1)) << PixelProbe::describe(right);

    // Send: the screen goes first, then the delegate hears the file.
    // (The player starts 0.2 s after it is made and shows its buttons 0.2 s later.)
    ASSERT_TRUE(playUntil([&] { return camera->player->sendBtn && camera->player->sendBtn->superview(); }, 1));
    // Frames drawn as the window draws them, only what changed each time:
    // the playing picture and the live camera behind it leave the buttons
    // on top.
    platform::Canvas canvas(platform::Screen::bounds().size, 1);
    // Twelve steps of 0.05 s cover 0.6 s of playback. Each turn also runs the loop, so that new
    // movie and camera frames arrive between the drawings.
    for (int i = 0; i < 12; ++i) {
        advance(0.05);
        loop().runUntil([] { return false; }, 0.01);
        driver->layout();
        window->renderFrame(canvas);
    }
    const auto drawn = canvas.makeImage();
    // The canvas has a scale of 1, so a point in the window is also the index of its pixel.
    const auto send = camera->player->sendBtn->frameInWindow();
    const auto whole = PixelProbe(window->snapshot());
    // The snapshot draws the whole window afresh and is the reference. If a new video frame had
    // been painted over the button in the step-by-step drawing, the two colours would differ.
    EXPECT_EQ(PixelProbe::describe(drawn->pixel(int(send.midX()), int(send.midY()))),
              PixelProbe::describe(whole.at({send.midX(), send.midY()})));
    driver->writeSnapshot("video-preview");
    ASSERT_TRUE(driver->tap(camera->player->sendBtn));
    settle();
    EXPECT_TRUE(receiver->videos.empty()) << "not before the dismissal has ended";
    // The tap only starts the dismissal. The clock has to run through the transition before the
    // delegate may be told.
    advance(platform::ViewController::kTransitionDuration);
    settle();
    ASSERT_EQ(receiver->videos.size(), 1u);
    // The length is handed over in whole seconds, the same count as timerNum.
    EXPECT_EQ(receiver->videos[0], std::make_pair(path, int64_t{2}));
    EXPECT_EQ(receiver->closedFirst, std::vector<bool>{true});
    // Closing the screen must not remove the movie, since the receiver has just been given its
    // path.
    EXPECT_TRUE(platform::FileSystem::exists(path));
}

TEST_F(QV_ZPCamera_QVVCTest, AReleaseWithinTheFirstSecondDropsTheRecording) {
    open(Mode::Mixed);
    // Half a second of recording: the press is long enough to start one, but the timer has not yet
    // counted a second.
    holdShutter(QV_ZPCamera_QVVC::kLongPressDuration + 0.5);
    EXPECT_FALSE(camera->isRecording);
    EXPECT_FALSE(camera->recordTimer);
    EXPECT_FALSE(camera->player);
    EXPECT_EQ(camera->photoCaptureButton->backgroundImage(), QV_SkinManage::imageNamed("start_video"));
    // Leaves time for a preview or a file that would turn up late, so the empty folder below is
    // not just a matter of looking too early.
    advance(2);
    settle();
    // With an error code the iterator does not throw if the folder is missing; it is then at its
    // end, the loop has no turns, and that is a pass as well.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FileInfo::temporaryMediaFolder(), error))
        EXPECT_NE(entry.path().extension(), ".mp4") << entry.path();
    EXPECT_TRUE(receiver->videos.empty());
    EXPECT_TRUE(receiver->photos.empty());

    // The next long press records afresh, counting from 0.
    holdShutter(QV_ZPCamera_QVVC::kLongPressDuration + 1.2);
    // 1.2 seconds count as one. If the dropped recording's time had carried over, the half second
    // from before would have no place in this count.
    EXPECT_EQ(camera->timerNum, 1);
    ASSERT_TRUE(waitForPreview());
    EXPECT_TRUE(platform::FileSystem::exists(camera->outputFileName));
}

TEST_F(QV_ZPCamera_QVVCTest, ARecordingStopsAtMaxTime) {
    open(Mode::Video, 3);
    // The finger stays down 1.2 s beyond the limit of 3, so it is the limit and not the release
    // that stops the recording. The release that follows must change nothing.
    holdShutter(QV_ZPCamera_QVVC::kLongPressDuration + 4.2);
    EXPECT_EQ(camera->timerNum, 3);
    EXPECT_FALSE(camera->isRecording);
    ASSERT_TRUE(waitForPreview());
    const CameraTestMovie movie = cameraTestRead(camera->outputFileName);
    ASSERT_TRUE(movie.opened);
    EXPECT_NEAR(movie.videoSeconds, 3.0, 1 / kRate + 1e-6);
    // The clock shown goes back to zero when the recording ends, while timerNum keeps the length
    // for the delegate.
    EXPECT_EQ(camera->timeLabel->text(), "00:00");
}

TEST_F(QV_ZPCamera_QVVCTest, APhotoIsCutToTheScreensProportionsAndConfirmedAfterTheScreenCloses) {
    // The size is set before the screen opens, as the camera is picked up then. At 3024 x 4032 the
    // cut is measured on a photo far larger than the screen.
    useCamera(3024, 4032);
    open(Mode::Photo);
    ASSERT_TRUE(driver->tap(camera->photoCaptureButton));
    advance(1 / kRate);
    // Waits for the preview itself instead of counting on a photo of this size being ready after
    // one frame.
    ASSERT_TRUE(waitFor([&] { return !camera->iv->isHidden(); }));
    auto photo = camera->iv->image();
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->pixelHeight(), 4032);
    // The full height is kept and the width cut to the screen's proportions, which leaves (3024 -
    // 1862) / 2 = 581 pixels off each side.
    EXPECT_NEAR(photo->pixelWidth(), 4032 * 375.0 / 812.0, 1.0); // about 1862
    // The centre strip: its left edge at x 581 of the pattern (bar 1, yellow).
    EXPECT_TRUE(PixelProbe::near(photo->pixel(2, 1000), platform::cameraTestPatternColor(582.0 / 3024, 0.25, 0), 0.1));
    EXPECT_FALSE(driver->writeSnapshot("photo-preview").empty());

    // Edit: the editor opens over the camera with the photo; what it
    // finishes with comes back into the preview.
    ZPNavigation::setAppNavigatorSource([this] { return navigation; });
    ASSERT_TRUE(driver->tap(camera->ivEditBtn));
    advance(platform::ViewController::kTransitionDuration);
    ASSERT_TRUE(camera->presentedViewController());
    // What is presented is a container, and the editor is its first child.
    ASSERT_FALSE(camera->presentedViewController()->childViewControllers().empty());
    auto editor = std::dynamic_pointer_cast<QV_KKImageEditor_QVViewController>(
        camera->presentedViewController()->childViewControllers().front());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->originalImage);
    EXPECT_TRUE(PixelProbe::samePicture(editor->originalImage, photo));
    ASSERT_TRUE(driver->tap(editor->finishButton));
    advance(platform::ViewController::kTransitionDuration);
    settle();
    EXPECT_FALSE(camera->presentedViewController());
    // Nothing was edited, so the pixels are equal; only the changed object shows that the picture
    // came back from the editor.
    EXPECT_NE(camera->iv->image(), photo) << "the editor's picture";
    EXPECT_TRUE(PixelProbe::samePicture(camera->iv->image(), photo));
    EXPECT_FALSE(camera->iv->isHidden());
    // Taken again because the delegate is later checked for this very object, which is now the
    // editor's picture and not the camera's.
    photo = camera->iv->image();

    ASSERT_TRUE(driver->tap(camera->ivConfirmBtn));
    settle();
    EXPECT_TRUE(receiver->photos.empty());
    // As with a movie, the tap starts the closing and the photo is handed over only after the
    // transition.
    advance(platform::ViewController::kTransitionDuration);
    settle();
    ASSERT_EQ(receiver->photos.size(), 1u);
    EXPECT_EQ(receiver->photos[0], photo);
    EXPECT_EQ(receiver->closedFirst, std::vector<bool>{true});
}

TEST_F(QV_ZPCamera_QVVCTest, WithoutACameraTheScreenClosesAndTheToastFollows) {
    // Replaces the cameras that SetUp provided, before the screen looks for one.
    platform::CaptureDevices::shared().setCameras({});
    open(Mode::Mixed);
    EXPECT_FALSE(camera->photoCaptureButton);
    // open has already used the transition and one frame, so this brings the time since presenting
    // to 0.51 s, just past the half second after which the screen closes.
    advance(0.5 - platform::ViewController::kTransitionDuration - 1 / kRate + 0.01);
    settle();
    EXPECT_FALSE(home->presentedViewController());
    // The message must wait until the camera has gone; it comes within the next half second, and
    // exactly once.
    EXPECT_TRUE(toasts.empty());
    advance(0.5);
    settle();
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZPAlert_NoCenmar")});
}

TEST_F(QV_ZPCamera_QVVCTest, TheFlashCyclesAndTheSwitchTurnsTheCamera) {
    open(Mode::Photo);
    EXPECT_EQ(camera->stillCamera->flashMode(), platform::FlashMode::Auto);
    const char* icons[] = {"flash_on", "flash_off", "automatic"};
    // The starting mode is Auto, so three taps go through On and Off and back to Auto, one full
    // round.
    const platform::FlashMode modes[] = {platform::FlashMode::On, platform::FlashMode::Off, platform::FlashMode::Auto};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(driver->tap(camera->flashBtn));
        EXPECT_EQ(camera->stillCamera->flashMode(), modes[i]);
        EXPECT_EQ(camera->flashBtn->image(), QV_SkinManage::imageNamed(icons[i]));
    }
    ASSERT_TRUE(driver->tap(camera->switchBtn));
    EXPECT_EQ(camera->stillCamera->cameraPosition(), platform::CameraPosition::Front);
}

// A 375 x 667 screen with a 20-point status bar.
class QV_ZPCamera_QVVCShortScreenTest : public QV_ZPCamera_QVVCTest {
protected:
    // Overrides only the screen, so the helpers and the camera devices are those of the taller
    // one.
    platform::ScreenProfile screenProfile() const override { return platform::ScreenProfile::phone47(); }
};

TEST_F(QV_ZPCamera_QVVCShortScreenTest, TheBarsTheCropAndTheMovieFollowTheShorterScreen) {
    open(Mode::Mixed);
    // Compared with the taller screen the top bar is 20 points shorter, 42 instead of 62, and the
    // flash button moves up by the same 20, from 32 to 12.
    EXPECT_EQ(camera->topBar->frame(), platform::Rect(0, 0, 375, 42));
    EXPECT_EQ(camera->flashBtn->frame(), platform::Rect(30, 12, 18, 18));
    EXPECT_EQ(camera->timeBGView->frame().y(), 17);
    // 375 / 667 = 0.562 of the height, against the camera's 0.75, keeps 0.75 of the width and
    // leaves 0.125 on each side.
    EXPECT_EQ(camera->cropFilter->cropRegion, platform::Rect(0.125, 0, 0.75, 1));
    holdShutter(QV_ZPCamera_QVVC::kLongPressDuration + 1.1);
    ASSERT_TRUE(waitForPreview());
    const CameraTestMovie movie = cameraTestRead(camera->outputFileName);
    EXPECT_EQ(movie.width, 368);
    // 667 goes down to 41 x 16 = 656, while the width is the same 368 as on the taller screen.
    EXPECT_EQ(movie.height, 656);
}

// ---- the effects panel

class QV_ZPCamera_QVVCEffectsTest : public QV_ZPCamera_QVVCTest {
protected:
    // The panel is made on the first opening, so tests call this before they touch baseView, the
    // sliders or the thumbnails.
    void openPanel() {
        ASSERT_TRUE(driver->tap(camera->beautyBtn));
        settle();
        ASSERT_TRUE(camera->baseView);
        ASSERT_FALSE(camera->baseView->isHidden());
    }
    // Scrolls the strip to the thumbnail and taps it.
    void tapStyle(int tag) {
        // Thumbnails are stored in the order of their tags, with 0 for the plain picture; a tag
        // outside the list throws here.
        auto thumbnail = camera->photoStyleImages.at(static_cast<size_t>(tag));
        // The strip is wider than the screen, and a thumbnail scrolled out of sight could not be
        // tapped. Without animation it is in place at once.
        camera->scrollView->scrollRectToVisible(thumbnail->frame(), false);
        ASSERT_TRUE(driver->tap(thumbnail));
    }
    std::vector<std::string> tips() const {
        std::vector<std::string> found;
        for (const auto& v : window->subviews())
            if (auto tip = std::dynamic_pointer_cast<QV_ZPTipBlackView>(v)) found.push_back(tip->title());
        return found;
    }
    // Gives the tag of the one thumbnail with a 2-point border, -1 if there is none and -2 if
    // there are several, so comparing with a tag also proves that no second one is marked.
    int highlighted() const {
        int found = -1;
        for (const auto& t : camera->photoStyleImages)
            if (t->borderWidth() == 2) found = found == -1 ? t->tag() : -2;
        return found;
    }
};

TEST_F(QV_ZPCamera_QVVCEffectsTest, ThePanelOpensOnTheStylesAndClosesOnTapsOutsideIt) {
    open(Mode::Mixed);
    openPanel();
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    EXPECT_EQ(camera->bigView->frame(), platform::Rect(0, h - 193, w, 193));
    EXPECT_FALSE(camera->scrollView->isHidden());
    EXPECT_TRUE(camera->bottomControlView->isHidden());
    EXPECT_TRUE(camera->filterBtn->isSelected());
    EXPECT_FALSE(camera->skinCareBtn->isSelected());
    ASSERT_EQ(camera->photoStyleImages.size(), 11u);
    EXPECT_EQ(camera->photoStyleImages[0]->frame(), platform::Rect(4, 0, 50, 60));
    EXPECT_EQ(camera->photoStyleImages[10]->frame(), platform::Rect(544, 0, 50, 60));
    // Thumbnails start 54 points apart from x 4, so the last runs from 544 to 594, and 10 more
    // points follow it.
    EXPECT_DOUBLE_EQ(camera->scrollView->contentSize().width, 604);
    EXPECT_EQ(highlighted(), 0);
    EXPECT_DOUBLE_EQ(camera->bilateralSld->value(), 0);
    EXPECT_DOUBLE_EQ(camera->brightnessSld->value(), 0);
    // Thumbnails: the sample as it is, through greyscale (grey) and through
    // inversion (the sample's colours turned over).
    const auto sample = QV_ZPCamera_QVVC::styleSamplePicture();
    // One pixel near the corner is followed through the filters: the thumbnails are made from this
    // same sample, so position (4, 4) matches in each.
    const platform::Color sky = sample->pixel(4, 4);
    const platform::Color grey = camera->photoStyleImages[3]->image()->pixel(4, 4);
    EXPECT_NEAR(grey.red, grey.green, 0.02);
    EXPECT_NEAR(grey.green, grey.blue, 0.02);
    const platform::Color inverted = camera->photoStyleImages[7]->image()->pixel(4, 4);
    EXPECT_TRUE(PixelProbe::near(inverted, platform::Color{1 - sky.red, 1 - sky.green, 1 - sky.blue, 1}))
        << PixelProbe::describe(inverted);
    EXPECT_FALSE(driver->writeSnapshot("panel").empty());

    // The skin-care tab shows the sliders; a tap inside keeps the panel, one above it closes it.
    ASSERT_TRUE(driver->tap(camera->skinCareBtn));
    EXPECT_TRUE(camera->scrollView->isHidden());
    EXPECT_FALSE(camera->bottomControlView->isHidden());
    // The panel's top edge is at h - 193, so h - 110 lies inside it, while the second tap at y 200
    // is far above it.
    driver->tapAt({w - 20, h - 110});
    EXPECT_FALSE(camera->baseView->isHidden());
    driver->tapAt({w / 2, 200});
    EXPECT_TRUE(camera->baseView->isHidden());
}

TEST_F(QV_ZPCamera_QVVCEffectsTest, SkinCareRemembersTheSliders) {
    open(Mode::Mixed);
    openPanel();
    tapStyle(1);
    EXPECT_DOUBLE_EQ(camera->bilateralSld->value(), 4.2);
    EXPECT_DOUBLE_EQ(camera->brightnessSld->value(), 0.07);
    // The slider's value goes through 60000 / (value x 1024): 4.2 gives 60000 / 4300.8 = 13.95. A
    // higher slider therefore means a smaller factor.
    EXPECT_NEAR(camera->bilateralFilter->distanceNormalizationFactor, 13.95, 0.01);
    EXPECT_DOUBLE_EQ(camera->brightnessFilter->brightness, 0.07);
    EXPECT_EQ(highlighted(), 1);

    camera->bilateralSld->setValue(3);
    // setValue alone does not count as the user moving the slider, so the event is sent by hand.
    camera->bilateralSld->sendActions(platform::ControlEvent::ValueChanged);
    camera->brightnessSld->setValue(0.05);
    camera->brightnessSld->sendActions(platform::ControlEvent::ValueChanged);
    tapStyle(10);
    EXPECT_EQ(highlighted(), 10);
    // Another style shows its own slider value of 0, but must not overwrite the 3 remembered for
    // skin care.
    EXPECT_DOUBLE_EQ(camera->bilateralSld->value(), 0);
    tapStyle(1);
    // Coming back brings the values last set by hand, not the 4.2 and 0.07 of the first time.
    EXPECT_DOUBLE_EQ(camera->bilateralSld->value(), 3);
    EXPECT_DOUBLE_EQ(camera->brightnessSld->value(), 0.05);
    EXPECT_NEAR(camera->bilateralFilter->distanceNormalizationFactor, 60000.0 / (3 * 1024), 1e-9);

    // After a style, moving a slider drops the style for skin care.
    tapStyle(10);
    camera->brightnessSld->setValue(0.02);
    camera->brightnessSld->sendActions(platform::ControlEvent::ValueChanged);
    // Style 10 was chosen, yet thumbnail 1 is marked: the sliders belong to skin care, so moving
    // one switches back to it.
    EXPECT_EQ(highlighted(), 1);
    EXPECT_EQ(camera->filter, camera->filterGroup->targets().front());
    EXPECT_DOUBLE_EQ(camera->brightnessFilter->brightness, 0.02);
    // The same formula at 6, where 6 x 1024 = 6144 gives about 9.77.
    EXPECT_DOUBLE_EQ(QV_ZPCamera_QVVC::getBilValue(6), 60000.0 / 6144);
}

TEST_F(QV_ZPCamera_QVVCEffectsTest, StylesReachTheRecordingAndCannotChangeWhileRecording) {
    open(Mode::Mixed);
    struct Case {
        int tag;
        // Each check gets the pattern's colour and the recorded one. Greyscale needs only the
        // second, since equal channels are all it asks for.
        std::function<void(platform::Color camera, platform::Color recorded)> check;
    } cases[] = {
        {3, [](platform::Color, platform::Color r) {
             EXPECT_NEAR(r.red, r.green, 0.06);
             EXPECT_NEAR(r.green, r.blue, 0.06);
         }},
        {6, [](platform::Color c, platform::Color r) {
             // Sepia: the usual tone matrix's warm browns.
             const double sr = std::min(1.0, c.red * 0.3588 + c.green * 0.7044 + c.blue * 0.1368);
             // Each sum is held to 1, as bright colours overshoot: the red weights alone add up to
             // 1.2 for white. A pure green would come out as about 0.70, 0.59, 0.47.
             const double sg = std::min(1.0, c.red * 0.2990 + c.green * 0.5870 + c.blue * 0.1140);
             const double sb = std::min(1.0, c.red * 0.2392 + c.green * 0.4696 + c.blue * 0.0912);
             EXPECT_TRUE(PixelProbe::near(r, platform::Color{sr, sg, sb, 1}, 0.1)) << PixelProbe::describe(r);
         }},
        {7, [](platform::Color c, platform::Color r) {
             // Inversion turns each channel over, so a pure green is recorded as magenta. The
             // tolerance of 0.1 allows for what video compression does to colours.
             EXPECT_TRUE(PixelProbe::near(r, platform::Color{1 - c.red, 1 - c.green, 1 - c.blue, 1}, 0.1))
                 << PixelProbe::describe(r);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        openPanel();
        tapStyle(c.tag);
        // Tag 0 is the plain picture and has no entry in filterArray, so a style's filter is found
        // one place lower than its tag.
        EXPECT_EQ(camera->filter, camera->filterArray[static_cast<size_t>(c.tag - 1)]);
        // The panel is closed by a tap above it before the shutter is used.
        driver->tapAt({platform::Screen::width() / 2, 200});
        ASSERT_TRUE(camera->baseView->isHidden());
        holdShutter(QV_ZPCamera_QVVC::kLongPressDuration + 1.1);
        ASSERT_TRUE(waitForPreview());
        // Half a second is well inside a recording of about 1.1 s, away from its first and last
        // frames.
        auto frame = frameOf(camera->outputFileName, 0.5);
        ASSERT_TRUE(frame);
        // x 0.4 of the recording is x 0.19 + 0.4 x 0.62 of the camera (green bar).
        const platform::Color source = platform::cameraTestPatternColor(0.19 + 0.4 * 0.62, 0.3, 0);
        // The crop takes nothing off the top or bottom, so row 0.3 of the recording is row 0.3 of
        // the camera; only x needs converting.
        c.check(source, frame->pixel(static_cast<int>(frame->pixelWidth() * 0.4), frame->pixelHeight() * 3 / 10));
        // The screen is opened once for all three styles, so the preview has to go before the next
        // turn opens the panel and records again.
        camera->player->exitVideoPlayer();
        settle();
    }

    // While recording (as the long press marks it) a style tap only tips.
    auto before = camera->filter;
    // The panel is opened before the flag is set, so only the style tap is made under the
    // recording state.
    openPanel();
    camera->isRecording = true;
    tapStyle(3);
    // Exactly one tip is expected, and the filter in use must be the one from before the tap.
    EXPECT_EQ(tips(), std::vector<std::string>{localized("ZP_CannotSwitchDuringRecording")});
    EXPECT_EQ(camera->filter, before);
    // No recording was really running, so the flag is put back before TearDown closes the screen.
    camera->isRecording = false;
}

} // namespace
