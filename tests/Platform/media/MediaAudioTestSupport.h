#pragma once

#include "AudioDecoder.h"
#include "AudioOutput.h"
#include "AudioSession.h"
#include "ManualClockTest.h"
#include "Microphone.h"
#include "ProximitySensor.h"
#include "SystemSound.h"
#include "TestPatience.h"
#include "TestPaths.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

// A sine of `frequency` Hz, the same on every channel, `amplitude(t)` (0 to
// 1 of full scale) loud at t seconds in. The phase keeps every sample of a
// tone whose period is a whole number of samples away from zero, so a
// tone's samples can be told from silence one by one.
inline platform::PcmAudio makeTone(int sampleRate, int channels, double seconds, double frequency,
                                   const std::function<double(double)>& amplitude) {
    platform::PcmAudio tone;
    tone.sampleRate = sampleRate;
    tone.channels = channels;
    auto frames = static_cast<size_t>(std::llround(seconds * sampleRate));
    for (size_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / sampleRate;
        auto v = static_cast<int16_t>(
            std::lround(32767.0 * amplitude(t) * std::sin(2.0 * std::numbers::pi * frequency * t + std::numbers::pi / 4)));
        for (int c = 0; c < channels; ++c)
            tone.samples.push_back(v);
    }
    return tone;
}

// The samples SDL's disk driver has written to the file so far (the
// output's format), silent frames left out.
inline std::vector<int16_t> soundedSamplesIn(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> sounded;
    const size_t frameBytes = sizeof(int16_t) * platform::AudioOutput::kChannels;
    for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        int16_t frame[platform::AudioOutput::kChannels];
        std::memcpy(frame, bytes.data() + at, frameBytes);
        if (std::any_of(std::begin(frame), std::end(frame), [](int16_t v) { return v != 0; }))
            sounded.insert(sounded.end(), std::begin(frame), std::end(frame));
    }
    return sounded;
}

// Waits (real time: SDL's disk driver writes at its own pace) until the
// file holds at least `count` sounded samples, or the patience runs out;
// what it holds then.
inline std::vector<int16_t> waitForSoundedSamplesIn(const std::string& path, size_t count) {
    std::vector<int16_t> sounded;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatienceSeconds);
    while (std::chrono::steady_clock::now() < until) {
        sounded = soundedSamplesIn(path);
        if (sounded.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return sounded;
}

// A test on the manual clock with the media layer's shared objects fresh
// and its sound written to a file of its own by SDL's disk driver.
class MediaAudioTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        resetMedia();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", folder.pathOf("device.raw").c_str(), 1);
    }
    void TearDown() override {
        resetMedia();
        ManualClockTest::TearDown();
    }
    static void resetMedia() {
        platform::SystemSound::resetForTesting();
        platform::AudioOutput::shared().resetForTesting();
        platform::AudioSession::shared().resetForTesting();
        platform::Microphone::resetForTesting();
        platform::ProximitySensor::shared().resetForTesting();
    }

    std::string writeTone(const std::string& name, const platform::PcmAudio& tone) const {
        std::string path = folder.pathOf(name);
        EXPECT_TRUE(platform::writeWavFile(path, tone)) << path;
        return path;
    }

    // The samples the device has written so far, silent frames left out.
    std::vector<int16_t> soundedSamples() const { return soundedSamplesIn(folder.pathOf("device.raw")); }

    zpchat::testing::ScratchFolder folder{"media-audio"};
};
