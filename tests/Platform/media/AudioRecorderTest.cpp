/*
 * Drives the recorder against a microphone that plays a generated tone from a WAV file, with time
 * moved by hand through advance(). A test starts recording, advances the clock, stops, then
 * decodes the written file and checks its length and, in the first test, its samples. The audio
 * session is shared state: its category, activity and permission decide whether record() starts
 * and whether anything is heard, so the fixture sets all three before each test. The last test
 * leaves the recorder aside and asks the session itself for permission.
 */
#include "AudioRecorder.h"
#include "MediaAudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

using platform::AudioRecorder;
using platform::AudioRecorderDelegate;
using platform::AudioSession;
using platform::AudioSessionCategory;
using platform::RecordPermission;

namespace {

// Keeps one entry per finish callback, so comparing the whole vector also shows that the callback
// came exactly once.
class RecorderEnds final : public AudioRecorderDelegate {
public:
    void audioRecorderDidFinishRecording(AudioRecorder&, bool successfully) override { results.push_back(successfully); }
    std::vector<bool> results;
};

// The voice-message format.
constexpr platform::AudioRecorderSettings kVoiceSettings{8000, 1, 16, false, false};

// 500 Hz, quiet (0.1 of full scale) for a second, then loud (0.8).
double quietThenLoud(double t) { return t < 1.0 ? 0.1 : 0.8; }

} // namespace

class AudioRecorderTest : public MediaAudioTest {
protected:
    // The tone is stereo at 44.1 kHz while the recordings are mono at 8 kHz, so what is heard has
    // to be converted on its way to the file.
    void SetUp() override {
        MediaAudioTest::SetUp();
        platform::Microphone::setSourcePath(
            writeTone("heard.wav", makeTone(44100, 2, 3.0, 500.0, quietThenLoud)));
        // record() returns false without a recording category or an active session, so both are
        // set up here. Permission matters differently: without it recording starts but yields
        // silence.
        AudioSession::shared().setRecordPermission(RecordPermission::Granted);
        AudioSession::shared().setCategory(AudioSessionCategory::PlayAndRecord);
        AudioSession::shared().setActive(true);
    }
};

TEST_F(AudioRecorderTest, RecordsTwoSecondsOfTheMicrophoneInTheVoiceFormat) {
    std::string path = folder.pathOf("voice.wav");
    auto recorder = AudioRecorder::create(path, kVoiceSettings);
    ASSERT_TRUE(recorder);
    auto ends = std::make_shared<RecorderEnds>();
    recorder->setDelegate(ends);
    recorder->setMeteringEnabled(true);
    ASSERT_TRUE(recorder->record());

    // The meters every 0.1 s: the peak follows the loudness of what is heard.
    std::vector<float> peaks;
    std::vector<float> averages;
    // Tick n ends at (n + 1) * 0.1 s: entry 4 is read at 0.5 s, in the quiet second, and entry 15
    // at 1.6 s, in the loud one.
    for (int tick = 0; tick < 20; ++tick) {
        advance(0.1);
        recorder->updateMeters();
        peaks.push_back(recorder->peakPower(0));
        averages.push_back(recorder->averagePower(0));
    }
    // Full scale is 0 dB, so the quiet peak is -20 dB and the loud one about -1.94 dB. A sine's
    // RMS is its peak divided by the square root of 2, hence averages 3.01 dB lower.
    const double quietDb = 20 * std::log10(0.1);
    const double loudDb = 20 * std::log10(0.8);
    EXPECT_NEAR(peaks[4], quietDb, 0.3);
    EXPECT_NEAR(averages[4], quietDb - 3.01, 0.3);
    EXPECT_NEAR(peaks[15], loudDb, 0.3);
    EXPECT_NEAR(averages[15], loudDb - 3.01, 0.3);
    // Read before stop(), which puts the time back to zero.
    EXPECT_DOUBLE_EQ(recorder->currentTime(), 2.0);
    recorder->stop();
    EXPECT_EQ(ends->results, std::vector<bool>{true});
    EXPECT_FALSE(recorder->isRecording());

    auto written = platform::decodeAudioFile(path);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->sampleRate, 8000);
    EXPECT_EQ(written->channels, 1);
    ASSERT_EQ(written->frames(), 16000u);
    // The source resampled: the same sine at 8 kHz, apart from the ringing
    // of the resampler's filter around the step in loudness.
    int compared = 0;
    for (size_t i = 0; i < written->frames(); ++i) {
        double t = static_cast<double>(i) / 8000;
        // Leaves out 5 ms on either side of the step, about 80 of the 16000 frames.
        if (std::abs(t - 1.0) < 0.005)
            continue;
        // At 8 kHz a 500 Hz cycle is 16 samples. The phase of pi / 4 is two samples' worth, so the
        // crest falls exactly on sample 2.
        double expected =
            32767.0 * quietThenLoud(t) * std::sin(2.0 * std::numbers::pi * 500.0 * t + std::numbers::pi / 4);
        ASSERT_NEAR(written->samples[i], expected, 0.01 * 32767) << "at " << t << " s";
        ++compared;
    }
    // Guards against a skip condition that leaves out nearly everything and lets the loop pass
    // unchecked.
    EXPECT_GT(compared, 15000);
}

// The second record() carries on in the same file: 0.5 s and 0.25 s at 8 kHz make 6000 frames,
// with nothing for the 3 s between.
TEST_F(AudioRecorderTest, PausedSpansAreNotRecorded) {
    std::string path = folder.pathOf("voice.wav");
    auto recorder = AudioRecorder::create(path, kVoiceSettings);
    ASSERT_TRUE(recorder->record());
    advance(0.5);
    recorder->pause();
    advance(3.0);
    EXPECT_DOUBLE_EQ(recorder->currentTime(), 0.5);
    ASSERT_TRUE(recorder->record());
    advance(0.25);
    recorder->stop();
    EXPECT_EQ(recorder->currentTime(), 0.0);
    auto written = platform::decodeAudioFile(path);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->frames(), 6000u);
}

TEST_F(AudioRecorderTest, NeedsARecordingSessionAndRecordsSilenceWithoutPermission) {
    auto recorder = AudioRecorder::create(folder.pathOf("voice.wav"), kVoiceSettings);
    AudioSession::shared().setCategory(AudioSessionCategory::Playback);
    EXPECT_FALSE(recorder->record());
    AudioSession::shared().setCategory(AudioSessionCategory::PlayAndRecord);
    AudioSession::shared().setActive(false);
    EXPECT_FALSE(recorder->record());
    AudioSession::shared().setActive(true);

    AudioSession::shared().setRecordPermission(RecordPermission::Denied);
    recorder->setMeteringEnabled(true);
    ASSERT_TRUE(recorder->record());
    advance(0.5);
    recorder->updateMeters();
    // The floor of the meter, reported for pure silence.
    EXPECT_EQ(recorder->peakPower(0), -160.0f);
    recorder->stop();
    auto written = platform::decodeAudioFile(folder.pathOf("voice.wav"));
    ASSERT_TRUE(written);
    // A denied recording still has its full length, 0.5 s at 8 kHz.
    EXPECT_EQ(written->frames(), 4000u);

    EXPECT_FALSE(AudioRecorder::create(folder.pathOf("float.wav"), {8000, 1, 32, false, true}));
}

TEST_F(AudioRecorderTest, ThePermissionIsAnsweredAtOnceOnlyWhenKnown) {
    AudioSession& session = AudioSession::shared();
    int prompts = 0;
    session.setRecordPermissionPresenter([&] { ++prompts; });
    // Sized up front, so the element an answer is written to stays in place.
    std::vector<std::optional<bool>> answers(4);
    session.setRecordPermission(RecordPermission::Denied);
    session.requestRecordPermission([&](bool granted) { answers[0] = granted; });
    EXPECT_EQ(answers[0], false);

    session.setRecordPermission(RecordPermission::Undetermined);
    session.requestRecordPermission([&](bool granted) { answers[1] = granted; });
    // A second request while the prompt is open joins the first: one prompt, and one answer that
    // reaches both callbacks.
    session.requestRecordPermission([&](bool granted) { answers[2] = granted; });
    EXPECT_FALSE(answers[1].has_value());
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(session.isAskingRecordPermission());
    session.answerRecordPermission(true);
    EXPECT_EQ(answers[1], true);
    EXPECT_EQ(answers[2], true);
    session.requestRecordPermission([&](bool granted) { answers[3] = granted; });
    EXPECT_EQ(answers[3], true);
    EXPECT_EQ(prompts, 1);
}
