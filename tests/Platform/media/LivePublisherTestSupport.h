#pragma once

// The live publisher's tests: a publisher with the anchor's settings on the
// manual clock, camera and microphone allowed, its states and preview
// pictures counted.

#include "AudioSession.h"
#include "CaptureSession.h"
#include "LivePublisher.h"
#include "MediaAudioTestSupport.h"
#include "MediaVideoTestSupport.h"
#include "Microphone.h"
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace mediatest {

using platform::CaptureAuthorization;
using platform::CaptureDevices;
using platform::CaptureMediaType;
using platform::LivePublisher;
using platform::LiveState;

class LivePublisherTest : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        resetDevices();
        // A player of what is sent sounds into a file.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", folder.pathOf("device.raw").c_str(), 1);
        CaptureDevices::shared().setAuthorizationStatus(CaptureMediaType::Video, CaptureAuthorization::Authorized);
        CaptureDevices::shared().setAuthorizationStatus(CaptureMediaType::Audio, CaptureAuthorization::Authorized);
        publisher = LivePublisher::create(platform::LiveAudioConfiguration::defaultConfiguration(),
                                          platform::LiveVideoConfiguration::preset(2));
        LivePublisher::Delegate delegate;
        delegate.onStateChange = [this](LiveState state) { states.push_back(state); };
        delegate.onDebugInfo = [this](const platform::LiveDebugInfo& info) { debugTexts.push_back(info.text()); };
        publisher->setDelegate(std::move(delegate));
        observation = publisher->observePictures([this](const platform::ImageRef& picture) {
            if (picture) ++pictures;
        });
    }

    void TearDown() override {
        observation.reset();
        publisher.reset();
        resetDevices();
        VideoTest::TearDown();
    }

    static void resetDevices() {
        CaptureDevices::resetForTesting();
        platform::AudioOutput::shared().resetForTesting();
        platform::AudioSession::shared().resetForTesting();
        platform::Microphone::resetForTesting();
    }

    // Films `seconds` (a multiple of a tenth) on the clock, a tenth at a
    // time, each tenth's three pictures awaited in the preview.
    void film(double seconds) {
        if (!started_) {
            // Half a frame in, so that every tenth after holds three frames.
            started_ = true;
            advance(1.0 / 60);
            ASSERT_TRUE(waitFor([&] { return pictures >= 1; }));
        }
        for (int step = 0; step < std::lround(seconds * 10); ++step) {
            const int before = pictures;
            advance(0.1);
            ASSERT_TRUE(waitFor([&] { return pictures >= before + 3; })) << "at step " << step;
        }
    }

    bool heard(LiveState state) {
        return waitFor([&] { return std::find(states.begin(), states.end(), state) != states.end(); });
    }

    // The microphone hears a 1 kHz tone.
    void hearTone() {
        const std::string path = folder.pathOf("tone.wav");
        ASSERT_TRUE(platform::writeWavFile(path, makeTone(48000, 2, 1, 1000, [](double) { return 0.5; })));
        platform::Microphone::setSourcePath(path);
    }

    std::shared_ptr<LivePublisher> publisher;
    std::shared_ptr<void> observation;
    int pictures = 0;
    std::vector<LiveState> states;
    std::vector<std::string> debugTexts;

private:
    bool started_ = false;
};

// The middle of bar `bar` of the test pattern, in a picture of it.
inline platform::Color barAt(const platform::Image& picture, int bar) {
    return picture.pixel(picture.pixelWidth() * (2 * bar + 1) / 16, picture.pixelHeight() * 2 / 5);
}

// The pattern's colour of bar `bar`, counted from the right when mirrored.
inline platform::Color patternBar(int bar, bool mirrored = false) {
    return platform::cameraTestPatternColor(((mirrored ? 7 - bar : bar) + 0.5) / 8, 0.4, 0);
}

} // namespace mediatest
