#pragma once

// Shared by the short-video recorder's tests: the video screens' fixture
// with the camera stand-in (a back camera with a flash and a front one
// filming the test pattern, one picture a second to keep encoding
// cheap), the recorder pushed on the app's navigator, and movie files read
// back with the ffmpeg libraries.

#include "MediaVideoTestSupport.h"

#include "Button.h"
#include "CaptureDevices.h"
#include "MediaDecoder.h"
#include "QV_ZPRecordVideo_QVVC.h"
#include "QV_ZPTipBlackView.h"
#include "ZPNavigation.h"

#include <memory>
#include <string>
#include <vector>

// What a movie file holds, read with the media layer's ffmpeg reader.
struct RecorderTestMovie {
    bool opened = false;
    int width = 0, height = 0;
    bool sound = false;
    double seconds = 0;
};

inline RecorderTestMovie recorderTestRead(const std::string& path) {
    RecorderTestMovie movie;
    auto decoder = platform::MediaDecoder::open(path);
    if (!decoder || !decoder->info().hasVideo) return movie;
    movie.opened = true;
    movie.width = decoder->info().width;
    movie.height = decoder->info().height;
    movie.seconds = decoder->info().duration;
    movie.sound = decoder->decodeAudio(16000, 2);
    return movie;
}

class RecorderTest : public MediaVideoTest {
protected:
    // Pictures a second the stand-in films.
    static constexpr double kRate = 1;

    // A movie of a segment recorded for `seconds`: its sound about that
    // long, its last picture lasting up to one picture's time more.
    static bool recorderTestLasts(const RecorderTestMovie& movie, double seconds) {
        return movie.seconds >= seconds - 0.1 && movie.seconds <= seconds + 1 / kRate + 0.01;
    }

    void SetUp() override {
        MediaVideoTest::SetUp();
        platform::CaptureDevices::resetForTesting();
        platform::CameraDevice back{"back", "Back", platform::CameraPosition::Back, true, "", 480, 640, kRate};
        platform::CameraDevice front{"front", "Front", platform::CameraPosition::Front, false, "", 480, 640, kRate};
        auto& devices = platform::CaptureDevices::shared();
        devices.setCameras({back, front});
        devices.setAuthorizationStatus(platform::CaptureMediaType::Video, platform::CaptureAuthorization::Authorized);
        devices.setAuthorizationStatus(platform::CaptureMediaType::Audio, platform::CaptureAuthorization::Authorized);
        ZPNavigation::setAppNavigatorSource([this] { return navigation; });
    }
    void TearDown() override {
        recorder.reset();
        driver->settle();
        platform::CaptureDevices::resetForTesting();
        MediaVideoTest::TearDown();
    }

    // A new recorder, built and pushed.
    std::shared_ptr<QV_ZPRecordVideo_QVVC> openRecorder() {
        recorder = std::make_shared<QV_ZPRecordVideo_QVVC>();
        recorder->init();
        pushAndSettle(recorder);
        driver->settle();
        return recorder;
    }
    // Records one segment of `seconds` (ticks of the manual clock) on `r`.
    void recordSegment(double seconds, const std::shared_ptr<QV_ZPRecordVideo_QVVC>& r = nullptr) {
        auto screen = r ? r : recorder;
        ASSERT_TRUE(driver->tap(screen->photoCaptureButton));
        ASSERT_TRUE(screen->isRecording);
        // A hair over, so that the last tick's time has come.
        advance(seconds + 0.001);
        ASSERT_TRUE(driver->tap(screen->photoCaptureButton));
    }
    // Until every segment's file is complete.
    bool segmentsWritten(const std::shared_ptr<QV_ZPRecordVideo_QVVC>& r = nullptr) {
        auto screen = r ? r : recorder;
        return waitFor([&] { return screen->finishingSegments() == 0; });
    }
    std::vector<std::string> tips() const {
        std::vector<std::string> found;
        for (const auto& v : window->subviews())
            if (auto tip = std::dynamic_pointer_cast<QV_ZPTipBlackView>(v)) found.push_back(tip->title());
        return found;
    }

    std::shared_ptr<QV_ZPRecordVideo_QVVC> recorder;
};
