// The movie capture on real files read back with the ffmpeg libraries:
// buffers of known times handed to its two queues (the time origin, the
// label counting up or down, the end notice once per recording, the stills
// beside the movie, the logo in the written frames), and the camera stand-in with the microphone on the
// manual clock for the written streams (H.264 Baseline 3.0 at a width cut
// to a multiple of 16, AAC 44.1 kHz mono, the display turn).

#include "MediaVideoTestSupport.h"
#include "ZPMediaNotifications.h"

#include "CaptureDevices.h"
#include "CaptureSession.h"
#include "FileSystem.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "MediaTestSignals.h"
#include "MediaDecoder.h"
#include "Microphone.h"
#include "MovieStreamsTestSupport.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "QV_ZPCaptureMedia.h"
#include "QV_ZPConstant.h"
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The names of this process's threads.
std::vector<std::string> captureTestThreadNames() {
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name)) names.push_back(name);
    }
    return names;
}

class QV_ZPCaptureMediaTest : public MediaVideoTest {
protected:
    void SetUp() override {
        MediaVideoTest::SetUp();
        platform::CaptureDevices::resetForTesting();
        auto& devices = platform::CaptureDevices::shared();
        devices.setAuthorizationStatus(platform::CaptureMediaType::Video, platform::CaptureAuthorization::Authorized);
        devices.setAuthorizationStatus(platform::CaptureMediaType::Audio, platform::CaptureAuthorization::Authorized);
        folder = platform::AppPaths::home() + "/capture";
        ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
        endToken = platform::NotificationCenter::defaultCenter().addObserver(
            zpmedia::kVideoRecordEnd.text, [this](const platform::Notification& n) {
                if (const auto* sender = n.objectAs<std::shared_ptr<QV_ZPCaptureMedia>>())
                    if (sender->get() == capture.get()) ++ends;
            });
    }
    void TearDown() override {
        endToken.reset();
        capture.reset();
        platform::Microphone::resetForTesting();
        platform::CaptureDevices::resetForTesting();
        MediaVideoTest::TearDown();
    }

    // A capture of 160 x 120 frames into folder/movie.mp4, without sound
    // unless asked.
    std::shared_ptr<QV_ZPCaptureMedia> make(int32_t maxTime, bool audio = false) {
        capture = std::make_shared<QV_ZPCaptureMedia>();
        capture->outputFileName = folder + "/movie.mp4";
        capture->videoWidth = 160;
        capture->videoHeight = 120;
        capture->maxTime = maxTime;
        capture->isRecordAudio = audio;
        return capture;
    }
    // A frame `time` seconds on the camera's timeline.
    void frameAt(double time) {
        static const auto picture = platform::Image::solidColor(platform::Color::redColor(), {160, 120});
        capture->deliver(QV_ZPCaptureSample{QV_ZPCaptureSample::Kind::Video, picture, {}, time});
    }
    // Frames every `step` seconds from `from` to `to` (both included).
    void framesFrom(double from, double to, double step) {
        for (double t = from; t <= to + 1e-9; t += step) frameAt(t);
        capture->waitForQueues();
    }
    // Lets the main loop run what the queues posted to it.
    void settlePosts() { loop().runUntil([] { return false; }, 0.02); }
    std::vector<std::string> stillsOnDisk() const {
        std::vector<std::string> names;
        for (const auto& name : platform::FileSystem::contentsOfDirectory(folder))
            if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string folder;
    std::shared_ptr<QV_ZPCaptureMedia> capture;
    platform::ObserverToken endToken;
    int ends = 0;
};

TEST_F(QV_ZPCaptureMediaTest, TheFirstBufferOnlySetsTheOriginOnceWhenBothQueuesRaceOnNamedThreads) {
    make(30, true);
    const auto names = captureTestThreadNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "queueVideo"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "queueAudio"), names.end());

    capture->start();
    ASSERT_TRUE(capture->isRecording());
    frameAt(50);
    capture->waitForQueues();
    EXPECT_EQ(capture->startTime(), 50);
    EXPECT_EQ(capture->writtenVideoFrames(), 0);
    frameAt(50.5);
    capture->waitForQueues();
    EXPECT_EQ(capture->writtenVideoFrames(), 1);
    // Paused, the buffers are dropped.
    capture->pause();
    frameAt(51);
    capture->waitForQueues();
    EXPECT_EQ(capture->writtenVideoFrames(), 1);
    capture->play();
    frameAt(51.5);
    capture->waitForQueues();
    EXPECT_EQ(capture->writtenVideoFrames(), 2);
    capture->stop();

    // A frame and a sound buffer at the same moment, each the first on its
    // queue: one of them sets the origin, the other is written.
    for (int round = 0; round < 5; ++round) {
        capture->start();
        const double at = 100.0 + round;
        frameAt(at);
        capture->deliver(
            QV_ZPCaptureSample{QV_ZPCaptureSample::Kind::Audio, nullptr, std::vector<int16_t>(1024, 100), at});
        capture->waitForQueues();
        EXPECT_EQ(capture->startTime(), at);
        EXPECT_EQ(capture->writtenVideoFrames() + capture->writtenAudioBuffers(), 1) << round;
        capture->stop();
    }
    EXPECT_FALSE(capture->isRecording());
}

TEST_F(QV_ZPCaptureMediaTest, LabelCountsDownOrUpAndTheEndNoticeFiresOncePerRecording) {
    struct Case {
        bool reciprocal;
        const char* first;
        const char* last;
    };
    for (const Case& c : {Case{true, "0:30", "0:00"}, Case{false, "00:00", "00:30"}}) {
        SCOPED_TRACE(c.first);
        make(30);
        ends = 0;
        auto label = std::make_shared<platform::Label>();
        capture->labelTime = label;
        capture->isReciprocal = c.reciprocal;
        capture->start();
        framesFrom(10, 10.5, 0.5);
        settlePosts();
        EXPECT_EQ(label->text(), c.first);
        framesFrom(11, 39.5, 0.5);
        settlePosts();
        EXPECT_EQ(capture->timeLen(), 29);
        EXPECT_EQ(ends, 0);
        framesFrom(40, 40, 0.5);
        settlePosts();
        EXPECT_EQ(label->text(), c.last);
        EXPECT_EQ(ends, 1);
        framesFrom(40.5, 42, 0.5);
        settlePosts();
        EXPECT_EQ(ends, 1);
        capture->stop();
    }

    // A second recording on the same capture ends at its maximum too.
    make(1);
    ends = 0;
    for (int recording = 1; recording <= 2; ++recording) {
        capture->start();
        framesFrom(0, 2, 0.25);
        settlePosts();
        capture->stop();
        EXPECT_EQ(ends, recording);
    }
}

TEST_F(QV_ZPCaptureMediaTest, StillsEverySecondBesideTheMovieNoneAtOrAfterTheMaximum) {
    struct Case {
        bool onlyFirst;
        int32_t maxTime;
        std::vector<std::string> stills;
    };
    const std::vector<Case> cases{
        {false, 30, {"movie_0.jpg", "movie_1.jpg", "movie_2.jpg", "movie_3.jpg", "movie_4.jpg"}},
        {true, 30, {"movie.jpg"}},
        {false, 3, {"movie_0.jpg", "movie_1.jpg", "movie_2.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.onlyFirst << " " << c.maxTime);
        make(c.maxTime);
        capture->saveVideoToImage = 1;
        capture->isOnlySaveFirstImage = c.onlyFirst;
        capture->isEditVideo = true;
        capture->clearTempFile();
        capture->start();
        framesFrom(0, 4.5, 0.25);
        capture->stop();
        EXPECT_EQ(stillsOnDisk(), c.stills);
        const auto listed = capture->outputImageFiles();
        ASSERT_EQ(listed.size(), c.stills.size());
        EXPECT_EQ(listed.front(), folder + "/" + c.stills.front());
        // The centred square of the frame.
        auto still = platform::Image::fromFile(listed.front(), 1);
        ASSERT_TRUE(still);
        EXPECT_EQ(still->pixelWidth(), 120);
        EXPECT_EQ(still->pixelHeight(), 120);
        capture->clearTempFile();
        EXPECT_TRUE(stillsOnDisk().empty());
        EXPECT_FALSE(platform::FileSystem::exists(capture->outputFileName));
    }
}

TEST_F(QV_ZPCaptureMediaTest, TheLogoIsBurntIntoTheMovieButNotIntoTheStills) {
    make(30);
    capture->saveVideoToImage = 1;
    capture->isEditVideo = true;
    capture->logoImage = platform::Image::solidColor(platform::Color::greenColor(), {40, 40});
    capture->logoRect = platform::Rect{0, 0, 40, 40}; // the frame's bottom left
    capture->start();
    framesFrom(0, 2, 0.5);
    capture->stop();

    // Shown turned a quarter clockwise, the frame's bottom left is the
    // picture's top left.
    const auto picture = platform::videoFrameAt(capture->outputFileName, 1);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 112);
    EXPECT_EQ(picture->pixelHeight(), 160);
    EXPECT_TRUE(PixelProbe::near(picture->pixel(8, 8), platform::Color::greenColor(), 0.15));
    EXPECT_TRUE(PixelProbe::near(picture->pixel(90, 140), platform::Color::redColor(), 0.15));
    const auto still = platform::Image::fromFile(capture->outputImageFiles().front(), 1);
    ASSERT_TRUE(still);
    EXPECT_TRUE(PixelProbe::near(still->pixel(8, 8), platform::Color::redColor(), 0.15));
}

TEST_F(QV_ZPCaptureMediaTest, CameraAndMicrophoneAreWrittenAsBaselineH264AndMonoAac) {
    // The microphone hears a tone; the cameras film the pattern at 10 frames
    // a second.
    const std::string tone = folder + "/tone.wav";
    ASSERT_TRUE(platform::writeWavFile(tone, mediatestsignals::steppedTone(1)));
    platform::Microphone::setSourcePath(tone);
    platform::CameraDevice back{"back", "Back", platform::CameraPosition::Back, true, "", 640, 480, 10};
    platform::CameraDevice front{"front", "Front", platform::CameraPosition::Front, false, "", 640, 480, 10};
    platform::CaptureDevices::shared().setCameras({back, front});

    make(30, true);
    capture->videoWidth = 375;
    capture->videoHeight = 160;
    auto view = std::make_shared<platform::View>(platform::Screen::bounds());
    window->addSubview(view);
    ASSERT_TRUE(capture->createPreview(view));
    EXPECT_EQ(capture->maxTime, 30);
    EXPECT_TRUE(capture->isFrontFace);
    ASSERT_EQ(view->subviews().front(), capture->previewLayer);

    capture->start();
    for (int step = 0; step < 25; ++step) advance(0.1);
    capture->stop();
    // The preview shows the frames turned upright.
    ASSERT_TRUE(capture->previewLayer->image());
    EXPECT_EQ(capture->previewLayer->image()->pixelWidth(), 160);
    EXPECT_EQ(capture->timeLen(), 2);

    const auto movie = readMovieStreams(capture->outputFileName);
    ASSERT_TRUE(movie.read);
    EXPECT_EQ(movie.videoCodec, "h264");
    EXPECT_EQ(movie.profile & ~FF_PROFILE_H264_CONSTRAINED, FF_PROFILE_H264_BASELINE);
    EXPECT_EQ(movie.level, 30);
    EXPECT_EQ(movie.width, 368);
    EXPECT_EQ(movie.height, 160);
    EXPECT_EQ(movie.rotation, -90);
    EXPECT_EQ(movie.audioCodec, "aac");
    EXPECT_EQ(movie.sampleRate, 44100);
    EXPECT_EQ(movie.channels, 1);
    EXPECT_NEAR(movie.duration, 2.4, 0.3);

    // Back and front: the switch goes both ways and the flash stays with
    // the back camera.
    EXPECT_TRUE(capture->toggleCamera());
    EXPECT_FALSE(capture->isFrontFace);
    capture->setFlashMode(1);
    EXPECT_EQ(capture->captureSession->flashMode(), platform::FlashMode::On);
    EXPECT_TRUE(capture->toggleCamera());
    EXPECT_TRUE(capture->isFrontFace);
}

TEST_F(QV_ZPCaptureMediaTest, OneCameraDoesNotSwitchAndNoCameraAlertsASecondLater) {
    platform::CameraDevice back{"back", "Back", platform::CameraPosition::Back, true, "", 160, 120, 10};
    platform::CaptureDevices::shared().setCameras({back});
    make(10)->isFrontFace = false;
    ASSERT_TRUE(capture->initCapture());
    EXPECT_FALSE(capture->toggleCamera());
    EXPECT_FALSE(capture->isFrontFace);
    EXPECT_EQ(capture->captureSession->position(), platform::CameraPosition::Back);

    // A movie that cannot be made does not start a recording.
    capture->outputFileName = folder + "/missing/movie.mp4";
    capture->start();
    EXPECT_FALSE(capture->isRecording());

    platform::CaptureDevices::shared().setCameras({});
    make(10);
    EXPECT_FALSE(capture->createPreview(nullptr));
    advance(0.9);
    EXPECT_TRUE(toasts.empty());
    advance(0.2);
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZPAlert_NoCenmar")});
}

} // namespace
