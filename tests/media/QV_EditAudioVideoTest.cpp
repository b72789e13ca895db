// Editing: a background track laid under a video (its pictures copied, the
// sounds at their volumes, cut at the video's end), a span of sound cut into
// an M4A file, failures reported, outputs that never overwrite each other.

#include "AppHome.h"
#include "AppPaths.h"
#include "AudioDecoder.h"
#include "FileSystem.h"
#include "MediaDecoder.h"
#include "MediaTestStreams.h"
#include "MediaTestSignals.h"
#include "QV_EditAudioVideo.h"
#include "RunLoop.h"
#include "VideoClips.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

using namespace mediatestsignals;

// The tests measure this pitch and the background's stepHz pitches separately in one mix, so it
// has to stay apart from them. With the video's own sound off, its level must fall below 2% of
// kAmplitude.
constexpr double kOwnHz = 3000;

// One call of a completion, kept in an optional so that "not called yet" differs from "called with
// a failure".
struct EditResult {
    std::string path;
    bool success = false;
    bool onMainThread = false;
};

class EditAudioVideoTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        folder = home() + "/edit-sources";
        ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
        background = folder + "/tone.wav";
        // Thirty seconds of sound against ten of pictures: a result of ten seconds then shows the
        // cut at the video's end, and a span from 40 to 45 lies past the end of the track.
        ASSERT_TRUE(platform::writeWavFile(background, steppedTone(30)));
        // Ten seconds of pictures with their own 3 kHz tone.
        video = folder + "/clip.mov";
        mediatest::VideoClip clip;
        clip.width = clip.height = 32;
        clip.fps = 10;
        // 100 frames at 10 a second make the ten seconds; the copy test also counts on 100
        // packets.
        clip.frames = 100;
        clip.toneHz = kOwnHz;
        ASSERT_TRUE(mediatest::writeVideoClip(video, clip));
    }

    // The completion's answer, waited for on the main loop.
    std::function<void(const std::string&, bool)> recorder(std::optional<EditResult>& into) {
        // Taken when the recorder is made, on the test's own thread, and compared later inside the
        // completion. The lambda keeps a reference to the optional, so the optional has to outlive
        // the call.
        const auto mainThread = std::this_thread::get_id();
        return [&into, mainThread](const std::string& path, bool success) {
            into = EditResult{path, success, std::this_thread::get_id() == mainThread};
        };
    }
    static bool wait(const std::optional<EditResult>& result) {
        // The limit is 60 seconds. Tests assert on the outcome before they read the optional,
        // since reading an empty one is undefined.
        return platform::RunLoop::main().runUntil([&] { return result.has_value(); }, 60);
    }
    static std::vector<double> soundOf(const std::string& path, double* seconds) {
        auto audio = platform::decodeAudioFile(path);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. On failure the caller gets no samples and its seconds stay untouched,
        // so its length check fails too.
        EXPECT_TRUE(audio.has_value()) << path;
        if (!audio) return {};
        EXPECT_EQ(audio->sampleRate, kRate);
        *seconds = audio->duration();
        return firstChannel(*audio);
    }

    std::string folder, background, video;
};

TEST_F(EditAudioVideoTest, BackgroundAloneUnderTheVideoIsItsFirstSeconds) {
    std::optional<EditResult> result;
    // The flag asks for the video's own sound; the two numbers after it are the volumes of that
    // sound and of the background. Here the own sound is off and the background is at full level.
    QV_EditAudioVideo::editVideoSynthesizeVieoPath(video, background, false, 0, 1, recorder(result));
    ASSERT_TRUE(wait(result));
    ASSERT_TRUE(result->success);
    EXPECT_TRUE(result->onMainThread);
    // rfind with position 0 can match at the very start or not at all, so a result of 0 means
    // "begins with".
    EXPECT_EQ(result->path.rfind(platform::AppPaths::documents() + "/output", 0), 0u) << result->path;

    auto pictures = platform::MediaDecoder::open(result->path);
    ASSERT_NE(pictures, nullptr);
    EXPECT_TRUE(pictures->info().hasVideo);
    EXPECT_NEAR(pictures->info().duration, 10, 0.15);
    double seconds = 0;
    const auto sound = soundOf(result->path, &seconds);
    EXPECT_NEAR(seconds, 10, 0.1);
    // The reference is the whole track from its start. The stretch beginning at 4.75 is the one
    // that runs over the change of pitch at second 5.
    const auto reference = firstChannel(steppedTone(30));
    // Across a step too: the track's own first ten seconds, nothing else.
    for (double from : {0.5, 4.75, 9.0})
        EXPECT_GT(bestCorrelation(sound, reference, from, 0.5), 0.97) << from;
    // The 0.3 puts each measurement inside a one-second step, past its change of pitch: second 5
    // is measured from 5.3.
    for (int second : {1, 5, 8}) {
        EXPECT_NEAR(amplitudeAt(sound, stepHz(second), second + 0.3), kAmplitude, kAmplitude * 0.1) << second;
        EXPECT_LT(amplitudeAt(sound, kOwnHz, second + 0.3), kAmplitude * 0.02) << second;
    }
}

TEST_F(EditAudioVideoTest, OwnSoundAndBackgroundAtHalfLevel) {
    std::optional<EditResult> result;
    QV_EditAudioVideo::editVideoSynthesizeVieoPath(video, background, true, 0.5, 0.5, recorder(result));
    ASSERT_TRUE(wait(result));
    ASSERT_TRUE(result->success);
    double seconds = 0;
    const auto sound = soundOf(result->path, &seconds);
    EXPECT_NEAR(seconds, 10, 0.1);
    // Seconds 0 and 9 are the first and last of the ten, so a sound that came in late or stopped
    // early would show. Each pitch is measured by itself and must stand at half of kAmplitude.
    for (int second : {0, 4, 9}) {
        EXPECT_NEAR(amplitudeAt(sound, kOwnHz, second + 0.3), kAmplitude / 2, kAmplitude * 0.05) << second;
        EXPECT_NEAR(amplitudeAt(sound, stepHz(second), second + 0.3), kAmplitude / 2, kAmplitude * 0.05) << second;
    }
}

TEST_F(EditAudioVideoTest, OwnSoundAskedOfASilentVideoGivesTheBackgroundAlone) {
    // No toneHz is set here, unlike in SetUp, so the clip carries no sound; 30 frames at 10 a
    // second last three seconds.
    mediatest::VideoClip clip;
    clip.fps = 10;
    clip.frames = 30;
    const std::string silent = folder + "/silent.mov";
    ASSERT_TRUE(mediatest::writeVideoClip(silent, clip));
    std::optional<EditResult> result;
    // The own sound is asked for at full volume but does not exist. The background must keep its
    // 0.5 and not be raised to fill the gap.
    QV_EditAudioVideo::editVideoSynthesizeVieoPath(silent, background, true, 1, 0.5, recorder(result));
    ASSERT_TRUE(wait(result));
    ASSERT_TRUE(result->success);
    double seconds = 0;
    const auto sound = soundOf(result->path, &seconds);
    EXPECT_NEAR(seconds, 3, 0.1);
    EXPECT_NEAR(amplitudeAt(sound, stepHz(1), 1.3), kAmplitude / 2, kAmplitude * 0.05);
}

TEST_F(EditAudioVideoTest, TheVideoStreamIsCopiedNotEncodedAgain) {
    std::optional<EditResult> result;
    QV_EditAudioVideo::editVideoSynthesizeVieoPath(video, background, false, 0, 1, recorder(result));
    ASSERT_TRUE(wait(result));
    ASSERT_TRUE(result->success);
    const auto source = mediateststreams::videoPacketsOf(video);
    // The count comes first because two empty packet lists would compare equal and prove nothing.
    EXPECT_EQ(source.size(), 100u);
    // Encoding the pictures again would change the packets, so equal lists mean they were copied.
    EXPECT_EQ(mediateststreams::videoPacketsOf(result->path), source);
}

TEST_F(EditAudioVideoTest, CutSpanIsAnAudioFileOfItsLength) {
    std::optional<EditResult> result;
    QV_EditAudioVideo::cutAudioVideoResourcePath(background, 2.5, 7.5, recorder(result));
    ASSERT_TRUE(wait(result));
    ASSERT_TRUE(result->success);
    EXPECT_TRUE(result->onMainThread);
    auto media = platform::MediaDecoder::open(result->path);
    ASSERT_NE(media, nullptr);
    EXPECT_FALSE(media->info().hasVideo);
    double seconds = 0;
    const auto sound = soundOf(result->path, &seconds);
    EXPECT_NEAR(seconds, 5, 0.05);
    // It starts halfway through second 2 of the source.
    EXPECT_NEAR(amplitudeAt(sound, stepHz(2), 0.1), kAmplitude, kAmplitude * 0.1);
    // Output time t is source time 2.5 + t: 0.1 is 2.6 in second 2, 0.7 is 3.2 in second 3, and
    // 4.7 is 7.2 in second 7, just before the cut at 7.5.
    EXPECT_NEAR(amplitudeAt(sound, stepHz(3), 0.7), kAmplitude, kAmplitude * 0.1);
    EXPECT_NEAR(amplitudeAt(sound, stepHz(7), 4.7, 0.1), kAmplitude, kAmplitude * 0.1);
}

TEST_F(EditAudioVideoTest, FailuresCallTheCompletionAndLeaveNoFile) {
    struct Case {
        const char* what;
        std::function<void(QV_EditAudioVideo::Completion)> run;
    };
    // A sound file stands in for the video, none.wav was not written by the fixture, 5 to 5 has no
    // length, and 40 lies past the track's 30 seconds.
    const std::vector<Case> cases = {
        {"a video without pictures",
         [&](auto done) { QV_EditAudioVideo::editVideoSynthesizeVieoPath(background, background, false, 0, 1, done); }},
        {"a background without sound",
         [&](auto done) { QV_EditAudioVideo::editVideoSynthesizeVieoPath(video, folder + "/none.wav", false, 0, 1, done); }},
        {"an empty span", [&](auto done) { QV_EditAudioVideo::cutAudioVideoResourcePath(background, 5, 5, done); }},
        {"a span after the end", [&](auto done) { QV_EditAudioVideo::cutAudioVideoResourcePath(background, 40, 45, done); }},
    };
    for (const auto& c : cases) {
        // A fresh optional for each case, or the previous case's answer would end the wait at
        // once.
        std::optional<EditResult> result;
        c.run(recorder(result));
        ASSERT_TRUE(wait(result)) << c.what;
        EXPECT_FALSE(result->success) << c.what;
        EXPECT_TRUE(result->onMainThread) << c.what;
        // Whatever path a failed edit hands over, no file may be left there.
        EXPECT_FALSE(platform::FileSystem::exists(result->path)) << c.what;
    }
}

TEST_F(EditAudioVideoTest, TwoOutputsInOneSecondBothSurvive) {
    std::optional<EditResult> first, second;
    // The second cut starts before the main loop runs for the first one's answer, so the two jobs
    // overlap and must still settle on different names.
    QV_EditAudioVideo::cutAudioVideoResourcePath(background, 0, 1, recorder(first));
    QV_EditAudioVideo::cutAudioVideoResourcePath(background, 1, 3, recorder(second));
    ASSERT_TRUE(wait(first));
    ASSERT_TRUE(wait(second));
    ASSERT_TRUE(first->success);
    ASSERT_TRUE(second->success);
    EXPECT_NE(first->path, second->path);
    // The spans differ in length, one second and two, so each path can be matched to its own
    // request; a shared file would give the same length twice.
    double a = 0, b = 0;
    soundOf(first->path, &a);
    soundOf(second->path, &b);
    EXPECT_NEAR(a, 1, 0.05);
    EXPECT_NEAR(b, 2, 0.05);
}

} // namespace
