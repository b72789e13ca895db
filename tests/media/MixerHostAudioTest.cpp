// The voice-effects engine on real sound: the stand-in microphone hears WAV
// files written here, the render loop is stepped block by block (no real
// time), and the outputs are read back with libavformat and the media
// layer's decoder.
//
// MixerHostAudioStress drives the render thread against changes from the
// main thread; it passes under AddressSanitizer as part of the suite, and
// is meant to be run by hand under ThreadSanitizer too. Configure a build
// folder (one command line):
//   cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug
//     -DZPCHAT_BUILD_TESTS=ON -DCMAKE_C_COMPILER=clang
//     -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-fsanitize=thread
//     -DCMAKE_C_FLAGS=-fsanitize=thread
//     -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread -fuse-ld=lld"
// build it with TSAN_OPTIONS="exitcode=0 report_bugs=0" in the environment
// (the build-time picture programs trip over races inside Pango), then
//   build/tsan/tests/media/test_media_ui --gtest_filter='MixerHostAudioStress*'
// and expect no ThreadSanitizer warning.

#include "AudioDecoder.h"
#include "AudioOutput.h"
#include "AudioRenderGraph.h"
#include "ManualClockTest.h"
#include "Microphone.h"
#include "MixerHostAudio.h"
#include "ZPMediaNotifications.h"
#include "NotificationCenter.h"
#include "TestPaths.h"
#include "WavFile.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kMixerTestRate = 44100;

// Samples are interleaved, frame by frame. A channel beyond the end of perChannel wraps round:
// {8000} fills three channels with 8000, and {1000, 3000} gives left 1000 and right 3000. The list
// must hold at least one value, as its size is the divisor.
platform::PcmAudio mixerTestConstant(int channels, size_t frames, std::vector<int16_t> perChannel) {
    platform::PcmAudio audio;
    audio.sampleRate = kMixerTestRate;
    audio.channels = channels;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            audio.samples.push_back(perChannel[static_cast<size_t>(c) % perChannel.size()]);
    return audio;
}

// The amplitude is a fraction of full scale, so 0.5 peaks near 16384; above 1 the rounded value
// would no longer fit 16 bits. A length that is not a whole number of frames is cut down.
platform::PcmAudio mixerTestTone(double seconds, double frequency, double amplitude) {
    platform::PcmAudio audio;
    audio.sampleRate = kMixerTestRate;
    audio.channels = 1;
    const auto frames = static_cast<size_t>(seconds * kMixerTestRate);
    for (size_t i = 0; i < frames; ++i)
        audio.samples.push_back(static_cast<int16_t>(
            std::lround(32767.0 * amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / kMixerTestRate))));
    return audio;
}

// The container libavformat finds in the file ("mp3", "wav"), empty when
// it reads none.
std::string mixerTestContainerOf(const std::string& path) {
    AVFormatContext* context = nullptr;
    // A failed open frees the context itself, so the early return has nothing to close.
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0)
        return {};
    std::string name = context->iformat ? context->iformat->name : "";
    avformat_close_input(&context);
    return name;
}

// Gives each test a scratch folder, a sound device that is only a file in it, and a render graph
// that moves when the test asks for blocks. The engine is built by the test or by recorder(),
// since the role flags differ from test to test.
class MixerHostAudioTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // SDL chooses its audio driver from the environment when its audio starts, so both
        // variables are set before the shared output is reset and opened again by an engine.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", folder.pathOf("device.raw").c_str(), 1);
        platform::AudioOutput::shared().resetForTesting();
        platform::AudioRenderGraph::setSteppedForTesting(true);
    }
    void TearDown() override {
        // The engine goes first, while the graph mode, microphone and output it was using are
        // still in place.
        engine.reset();
        platform::AudioRenderGraph::setSteppedForTesting(false);
        platform::Microphone::resetForTesting();
        platform::AudioOutput::shared().resetForTesting();
        ManualClockTest::TearDown();
    }

    // Hands back the full path, so a call can be nested where an engine or the microphone wants a
    // file. A failed write is reported but does not end the test.
    std::string write(const std::string& name, const platform::PcmAudio& audio) {
        const std::string path = folder.pathOf(name);
        EXPECT_TRUE(platform::writeWavFile(path, audio));
        return path;
    }

    // An engine recording the microphone (hearing `heard`) as the effects
    // recorder sets it up, running and paused.
    MixerHostAudio& recorder(const platform::PcmAudio& heard, const std::string& output) {
        platform::Microphone::setSourcePath(write("heard.wav", heard));
        // The new engine is constructed before the assignment destroys the old one, and a
        // reference from an earlier call dangles after that. Tests that loop therefore take the
        // returned reference afresh on each pass.
        engine = std::make_unique<MixerHostAudio>();
        // Role flags are set before setup(), and the first files are named after it and before
        // start(). The other tests that build an engine by hand keep to this order too.
        engine->isRecorder = true;
        engine->isOutputer = true;
        engine->setup();
        engine->setOutputAudioFile(folder.pathOf(output));
        engine->setVolumeRecorder(1.0f);
        // Pausing before start() means no block can be recorded between the start and the test's
        // own play(), so the sample counts begin at a known point.
        engine->pause();
        engine->start();
        return *engine;
    }

    zpchat::testing::ScratchFolder folder{"mixer-host"};
    std::unique_ptr<MixerHostAudio> engine;
};

TEST_F(MixerHostAudioTest, PausedAfterStartRecordsNothing) {
    auto& mixer = recorder(mixerTestTone(1.0, 440, 0.5), "take.wav");
    ASSERT_TRUE(mixer.isPlaying());
    // Blocks do pass through the graph here, so the zero counts below come from the pause and not
    // from a loop that never ran.
    mixer.graph().renderBlocks(20);
    EXPECT_EQ(mixer.recordSamples(), 0);
    EXPECT_EQ(mixer.timeLenRecord(), 0.0);
    EXPECT_TRUE(mixer.stop());
    EXPECT_EQ(mixerTestContainerOf(folder.pathOf("take.wav")), "wav");
    EXPECT_FALSE(platform::decodeAudioFile(folder.pathOf("take.wav")).has_value()) << "no audio in the file";
}

TEST_F(MixerHostAudioTest, TwoSecondsOfMicrophoneGoToTheFormatOfTheExtension) {
    // The .caf row pins the fallback: an extension that is not mp3 still yields a WAV container,
    // under the name that was asked for.
    const struct {
        const char* name;
        const char* container;
        bool mp3;
    } cases[] = {{"take.mp3", "mp3", true}, {"take.wav", "wav", false}, {"take.caf", "wav", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& mixer = recorder(mixerTestTone(2.0, 440, 0.5), c.name);
        EXPECT_EQ(mixer.isOutputMp3(), c.mp3);
        mixer.play();
        // 2 s at 44.1 kHz: 86 blocks of 1024 frames.
        mixer.graph().renderBlocks(86);
        // 86 x 1024 is 88064 frames, 136 short of the full 88200, and 88064 / 44100 is 1.997 s.
        // The tolerance of one block allows for the recorder counting in whole blocks.
        EXPECT_NEAR(static_cast<double>(mixer.recordSamples()), 88200.0, 1024.0);
        EXPECT_NEAR(mixer.timeLenRecord(), 2.0, 0.025);
        EXPECT_TRUE(mixer.stop());
        EXPECT_FALSE(mixer.isErroring());
        EXPECT_EQ(mixerTestContainerOf(folder.pathOf(c.name)), c.container);
        const auto back = platform::decodeAudioFile(folder.pathOf(c.name));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->channels, 1);
        EXPECT_EQ(back->sampleRate, kMixerTestRate);
        // Looser than the check on the recorder's own clock, because an MP3 is coded in frames of
        // 1152 samples and may come back with padding; 0.06 s is a little over two of those
        // frames.
        EXPECT_NEAR(back->duration(), 2.0, 0.06);
        // What was heard: the 440 Hz tone crosses zero 880 times a second.
        int crossings = 0;
        // Covers exactly one second, from 0.5 s to 1.5 s, to stay clear of padding at either end
        // of the file. Starting above zero also keeps the i - 1 below in range.
        for (size_t i = 22050; i < 66150 && i < back->samples.size(); ++i)
            crossings += (back->samples[i - 1] < 0) != (back->samples[i] < 0);
        EXPECT_NEAR(crossings, 880, 10);
    }
}

// A gain of 0.4 reaches the microphone bus as 0.4 x 5 = 2.0, while 0 and -1 both arrive as
// 0.00001, so the bus gain is neither zero nor negative.
TEST_F(MixerHostAudioTest, MicrophoneGainIsFiveTimesWithAFloor) {
    auto& mixer = recorder(mixerTestTone(0.1, 440, 0.5), "take.mp3");
    const struct {
        float gain;
        float bus2;
    } cases[] = {{0.4f, 2.0f}, {1.0f, 5.0f}, {0.0f, 0.00001f}, {-1.0f, 0.00001f}};
    for (const auto& c : cases) {
        mixer.setVolumeRecorder(c.gain);
        EXPECT_FLOAT_EQ(mixer.mixerInputGain(MixerHostAudio::kMicBus), c.bus2) << c.gain;
        // The property keeps the number the caller gave, even -1; only the bus sees the scaled and
        // floored one.
        EXPECT_FLOAT_EQ(mixer.volumeRecorder, c.gain);
    }
    // The file bus has no such factor: 0.7 goes through as it is.
    mixer.setVolumePlayer(0.7f);
    EXPECT_FLOAT_EQ(mixer.mixerInputGain(MixerHostAudio::kFileBus), 0.7f);
}

// The expected levels fit a logarithmic scale over 15 bits: 32768 is 2^15 and gives 1, and 181 is
// about 2^7.5 and gives 7.5 / 15 = 0.5. Zero, which has no logarithm, must read as 0. Every sample
// in a case has the same magnitude, so peak and average agree.
TEST_F(MixerHostAudioTest, InputLevelOfABlock) {
    const struct {
        std::vector<int16_t> samples;
        float level;
    } cases[] = {{{-32768}, 1.0f}, {{181, -181}, 0.5f}, {{0}, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples[0]);
        // Alternating values per frame: two channels' worth as one mono line.
        platform::PcmAudio heard;
        heard.sampleRate = kMixerTestRate;
        heard.channels = 1;
        for (size_t i = 0; i < 4096; ++i)
            heard.samples.push_back(c.samples[i % c.samples.size()]);
        auto& mixer = recorder(heard, "level.wav");
        mixer.play();
        mixer.graph().renderBlocks(1);
        EXPECT_NEAR(mixer.displayInputLevelLeft(), c.level, 0.001);
        mixer.stop();
    }
}

// A file with three channels is refused without stopping the engine: it still starts, renders and
// delivers a frame, but that frame is silent.
TEST_F(MixerHostAudioTest, ImportedFileMustBeMonoOrStereo) {
    for (int channels : {1, 2, 3}) {
        SCOPED_TRACE(channels);
        engine = std::make_unique<MixerHostAudio>();
        engine->isPlayer = true;
        engine->setup();
        engine->setImportAudioFile(write("import.wav", mixerTestConstant(channels, 4096, {8000})));
        EXPECT_EQ(engine->hasImportedFile(), channels <= 2);
        engine->start();
        engine->play();
        engine->graph().renderBlocks(1);
        // Starts at 1 so that a zero read afterwards was written by popOutput and is not just the
        // initial value.
        int16_t frame[2] = {1, 1};
        // The ring holds the block: its first frame sounds only for a file it took.
        ASSERT_EQ(engine->graph().popOutput(frame, 1), 1u);
        EXPECT_EQ(frame[0] != 0, channels <= 2);
        engine->stop();
    }
}

// Index 0 keeps the two channels apart, -1 puts the left one on both sides and 1 the right one.
// Both ways of reading the file, from memory and from disk, must agree.
TEST_F(MixerHostAudioTest, StereoFileChannelChoice) {
    const struct {
        int index;
        int16_t left, right;
    } cases[] = {{0, 1000, 3000}, {-1, 1000, 1000}, {1, 3000, 3000}};
    for (bool inMemory : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.index);
            engine = std::make_unique<MixerHostAudio>();
            engine->isPlayer = true;
            engine->isReadFileToMemory = inMemory;
            engine->outputChanelIndex = c.index;
            engine->setup();
            // Distinct constants per channel show which one was picked, and 2048 frames are just
            // enough for the two blocks rendered below.
            engine->setImportAudioFile(write("stereo.wav", mixerTestConstant(2, 2048, {1000, 3000})));
            engine->start();
            engine->play();
            engine->graph().renderBlocks(1);
            int16_t frame[2] = {};
            ASSERT_EQ(engine->graph().popOutput(frame, 1), 1u);
            EXPECT_EQ(frame[0], c.left);
            EXPECT_EQ(frame[1], c.right);
            // The time reported is where the latest block began, not where it ended: 0 after the
            // first block, then 1024 / 44100, about 0.023 s, after the second.
            EXPECT_NEAR(engine->currentTime(), 0.0, 1e-9);
            engine->graph().renderBlocks(1);
            EXPECT_NEAR(engine->currentTime(), 1024.0 / kMixerTestRate, 1e-9);
            engine->stop();
        }
}

TEST_F(MixerHostAudioTest, MixWithTheFileStopsAtItsLastFrame) {
    for (bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory);
        platform::Microphone::setSourcePath(write("heard.wav", mixerTestConstant(1, 4096, {2000})));
        engine = std::make_unique<MixerHostAudio>();
        engine->isPlayer = true;
        engine->isRecorder = true;
        engine->isOutputer = true;
        engine->isMixSave = true;
        engine->isReadFileToMemory = inMemory;
        engine->setup();
        // 1500 frames end inside the second block, at its frame 476, so the file has to drop out
        // in mid-block. The microphone's 4096 frames outlast the 3072 rendered.
        engine->setImportAudioFile(write("music.wav", mixerTestConstant(1, 1500, {8000})));
        engine->setOutputAudioFile(folder.pathOf("mix.wav"));
        engine->start();
        engine->play();
        engine->graph().renderBlocks(3);
        EXPECT_EQ(engine->recordSamples(), 3 * 1024);
        engine->stop();
        const auto mix = platform::decodeAudioFile(folder.pathOf("mix.wav"));
        ASSERT_TRUE(mix.has_value());
        ASSERT_EQ(mix->samples.size(), 3u * 1024u);
        // (mic + file) / 2 while the file lasts, then the microphone alone halved.
        for (size_t i : {size_t{0}, size_t{1499}})
            EXPECT_EQ(mix->samples[i], 5000) << i;
        // 1500 is the first frame without the file and 3071 the last one written. The microphone
        // stays halved at 2000 / 2 = 1000, so its loudness does not jump when the music ends.
        for (size_t i : {size_t{1500}, size_t{3071}})
            EXPECT_EQ(mix->samples[i], 1000) << i;
    }
}

// A control of 0.8 shifts by 0.8 x 1.5 + 0.5 = 1.7, which would sound at 748 Hz. Reading 440 shows
// that the frequency is measured ahead of the shift.
TEST_F(MixerHostAudioTest, PitchEffectReportsTheInputFrequency) {
    auto& mixer = recorder(mixerTestTone(0.5, 440, 0.5), "pitch.wav");
    mixer.isEffecter = true;
    mixer.micFxType = 1;
    mixer.micFxControl = 0.8f;
    mixer.play();
    mixer.graph().renderBlocks(4);
    EXPECT_NEAR(mixer.displayInputFrequency(), 440, 10);
    mixer.stop();
}

TEST_F(MixerHostAudioTest, EffectsChangeWhatIsWritten) {
    // The written tone's frequency (440 Hz heard; the shift factor is
    // control x 1.5 + 0.5), or 0 for "other than the dry take".
    const struct {
        int type;
        float control;
        int hertz;
    } cases[] = {{0, 0.5f, 440}, {1, 0.8f, 748}, {1, 0.0f, 220}, {2, 0.2f, 0}, {3, 0.5f, 0}, {4, 0.5f, 0}};
    // One second is 44100 frames, more than the 40 x 1024 = 40960 rendered, so the microphone does
    // not run out and the comparison by index below stays in range.
    const auto heard = mixerTestTone(1.0, 440, 0.3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto& mixer = recorder(heard, "fx.wav");
        // Type 0 turns the effect stage off altogether, which makes that row the dry reference at
        // 440 Hz.
        mixer.isEffecter = c.type != 0;
        mixer.micFxType = c.type;
        mixer.micFxControl = c.control;
        mixer.play();
        mixer.graph().renderBlocks(40);
        mixer.stop();
        const auto take = platform::decodeAudioFile(folder.pathOf("fx.wav"));
        ASSERT_TRUE(take.has_value());
        ASSERT_EQ(take->samples.size(), 40u * 1024u);
        if (c.hertz > 0) {
            // Half a second, past the shifter's lag: a crossing per hertz.
            int crossings = 0;
            for (size_t i = 11026; i < 33075; ++i)
                crossings += (take->samples[i - 1] < 0) != (take->samples[i] < 0);
            // The tolerance is an integer division: 11 for 440, 18 for 748 and 5 for 220.
            EXPECT_NEAR(crossings, c.hertz, c.hertz / 40);
        } else {
            // Effects without a single expected pitch are compared with the dry tone, sample by
            // sample. About a quarter of the 40960 samples must differ by more than 500, against a
            // tone that peaks near 9830, so rounding alone cannot pass.
            int changed = 0;
            for (size_t i = 0; i < take->samples.size(); ++i)
                changed += std::abs(take->samples[i] - heard.samples[i]) > 500;
            EXPECT_GT(changed, 10000);
        }
    }
}

TEST_F(MixerHostAudioTest, SynthNoteSounds) {
    engine = std::make_unique<MixerHostAudio>();
    engine->isGenerator = true;
    engine->setup();
    engine->start();
    engine->play();
    engine->graph().renderBlocks(2);
    // A running generator with no note gives exactly the silent constant, so the level measured
    // next is due to the note alone.
    EXPECT_EQ(engine->getMixerOutputLevel(), platform::AudioRenderGraph::kSilentLevel);
    engine->playSynthNote();
    // Half scale gives an average power of 0.5 x 0.5 / 2 = 0.125, and 10 x log10(0.125) is -9.03
    // dB. The half decibel of tolerance leaves room for the envelope and for part periods.
    engine->graph().renderBlocks(4);
    // Half scale at full envelope: a sine's average power is -9 dB.
    EXPECT_NEAR(engine->getMixerOutputLevel(), -9.0, 0.5);
    engine->stop();
}

TEST_F(MixerHostAudioTest, InterruptionNoticeOnlyDuringPlayback) {
    engine = std::make_unique<MixerHostAudio>();
    engine->isRecorder = true;
    engine->setup();
    int notices = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        zpmedia::kMixerHostAudioObjectPlaybackStateDidChange.text,
        [&](const platform::Notification& notice) {
            // The notice carries the engine as a raw pointer inside std::any; the cast needs that
            // exact pointer type and throws on another.
            EXPECT_EQ(std::any_cast<MixerHostAudio*>(notice.object), engine.get());
            ++notices;
        });
    engine->beginInterruption();
    EXPECT_EQ(notices, 0) << "not playing";
    engine->start();
    engine->beginInterruption();
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(engine->interruptedDuringPlayback());
    // Ending with 0 sends nothing and leaves the interruption pending, which is why the later call
    // with 1 can still send its notice and clear the flag.
    engine->endInterruptionWithFlags(0);
    EXPECT_EQ(notices, 1) << "may not resume";
    engine->endInterruptionWithFlags(1);
    EXPECT_EQ(notices, 2);
    EXPECT_FALSE(engine->interruptedDuringPlayback());
    engine->stop();
}

using MixerHostAudioStress = MixerHostAudioTest;

// Reuses the fixture under an alias, so the test gets a suite name of its own to filter on. Little
// is asserted about the sound; the point is the overlap of the render thread with setters, file
// swaps, seeks and reads from this thread.
TEST_F(MixerHostAudioStress, RenderThreadAgainstMainThreadChanges) {
    platform::Microphone::setSourcePath(write("heard.wav", mixerTestTone(0.5, 440, 0.5)));
    const std::string music = write("music.wav", mixerTestConstant(2, 20000, {4000, -4000}));
    const std::string other = write("other.wav", mixerTestConstant(1, 3000, {1000}));
    engine = std::make_unique<MixerHostAudio>();
    engine->isPlayer = true;
    engine->isRecorder = true;
    engine->isOutputer = true;
    engine->isMixSave = true;
    engine->isEffecter = true;
    engine->isPlayMic = true;
    engine->setup();
    engine->setImportAudioFile(music);
    engine->setOutputAudioFile(folder.pathOf("stress.mp3"));
    // The thread free-runs instead of pacing; everything else as in the app.
    platform::AudioRenderGraph::setSteppedForTesting(false);
    // Takes the place of engine->start(), and comes after stepping is switched off so that blocks
    // are rendered without the test asking for them.
    engine->graph().startFreeRunningForTesting();
    for (int i = 0; i < 300; ++i) {
        // The different divisors keep pause, effect, control, channel and gains from changing in
        // step, so the render thread meets many combinations.
        engine->isPaused = (i % 7) == 0;
        engine->micFxType = i % 5;
        engine->micFxControl = static_cast<float>(i % 10) / 10.0f;
        engine->outputChanelIndex = (i % 3) - 1;
        engine->setVolumePlayer(static_cast<float>(i % 4) / 4.0f);
        engine->setVolumeRecorder(static_cast<float>(i % 5) / 5.0f);
        // Swaps the file under the running reader: i = 0, 100 and 200 bring in the short mono one,
        // 50, 150 and 250 the longer stereo one.
        if (i % 50 == 0)
            engine->setImportAudioFile(i % 100 == 0 ? other : music);
        // 0.1 s is frame 4410. That lies inside the 20000 frames of the music but past the 3000 of
        // the other file, so seeks beyond the end are covered too, as at i = 30.
        if (i % 30 == 0)
            engine->seek(0.1);
        (void)engine->displayInputLevelLeft();
        (void)engine->timeLenRecord();
        (void)engine->getMixerOutputLevel();
        // Room for 32 stereo frames, two samples each. The count returned is ignored, as the ring
        // may hold fewer at that moment.
        int16_t frames[64];
        engine->graph().popOutput(frames, 32);
    }
    // Both counts are read after the stop; with the thread still running they could move between
    // the checks.
    engine->graph().stop();
    EXPECT_GT(engine->graph().renderedBlocks(), 0);
    // Recording advances in whole blocks even with the pause flag flipping, so a remainder would
    // mean a block was only partly counted.
    EXPECT_EQ(engine->recordSamples() % 1024, 0);
}

} // namespace
