// The effects recorder on the stepped voice-effects engine (the stand-in
// microphone hears a WAV written here): its layout and pictures, the
// record, pause, delete, listen, done and back roads through taps, the
// meter on the manual clock and the take's length over several spans,
// the MP3 read back by the media layer's decoder; the effect tiles, each
// effect heard in the take, the running time and what done says.

#include "MediaVideoTestSupport.h"

#include "AudioDecoder.h"
#include "AudioOutput.h"
#include "AudioRenderGraph.h"
#include "DeviceInfo.h"
#include "FileInfo.h"
#include "ImageView.h"
#include "Microphone.h"
#include "MixerHostAudio.h"
#include "PixelProbe.h"
#include "QV_AudioPlayerTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "Screen.h"
#include "ScrollView.h"
#include "WavFile.h"
#include "recordAudioVC.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <set>

namespace {

// The fixture runs the recorder with no sound hardware and no real time. Audio moves when
// renderBlocks() steps the graph, timers and animations when advance() moves the clock, so a test
// uses both to see the meter or the running time change. hear() sets the microphone's input,
// open() pushes a screen, and `told` collects what a finished screen reports.
class recordAudioVCTest : public MediaVideoTest {
protected:
    void SetUp() override {
        MediaVideoTest::SetUp();
        // SDL's disk driver writes playback into a file instead of a sound device. Both variables
        // are set before the reset below, so that an output opened after it finds them.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (platform::AppPaths::home() + "/device.raw").c_str(), 1);
        platform::AudioOutput::shared().resetForTesting();
        platform::AudioRenderGraph::setSteppedForTesting(true);
        std::filesystem::create_directories(FileInfo::temporaryMediaFolder());
        hear(0.5);
    }
    void TearDown() override {
        // The screen can hold itself through pSelf, so dropping `screen` alone would leave it
        // alive after the test. It is let go while the engine is still in stepped mode.
        if (screen)
            screen->pSelf.reset();
        screen.reset();
        platform::AudioRenderGraph::setSteppedForTesting(false);
        platform::Microphone::resetForTesting();
        platform::AudioOutput::shared().resetForTesting();
        MediaVideoTest::TearDown();
    }

    // The microphone hears a 440 Hz tone `amplitude` loud (0: silence) for
    // `toneSeconds` of each second, silence for the rest.
    void hear(double amplitude, double toneSeconds = 1.0) {
        platform::PcmAudio tone;
        tone.sampleRate = 44100;
        tone.channels = 1;
        // One second of 16-bit mono. With toneSeconds 0.5, samples 0 to 22049 carry the tone and
        // those from 22050 on are zero. 440 whole periods fit the second and 220 the half, so a
        // repeated second joins without a jump.
        for (int i = 0; i < 44100; ++i)
            tone.samples.push_back(i >= toneSeconds * 44100
                                       ? int16_t{0}
                                       : static_cast<int16_t>(std::lround(
                                             32767.0 * amplitude * std::sin(2.0 * std::numbers::pi * 440.0 * i / 44100.0))));
        // The name holds the amplitude alone, such as heard-0.500000.wav, so hear(0.5, 0.5)
        // overwrites the file SetUp wrote.
        const std::string path = platform::AppPaths::home() + "/heard-" + std::to_string(amplitude) + ".wav";
        ASSERT_TRUE(platform::writeWavFile(path, tone));
        platform::Microphone::setSourcePath(path);
    }

    void open() {
        screen = std::make_shared<recordAudioVC>();
        screen->delegate = owner;
        screen->didRecord = [this](recordAudioVC& finished) {
            told.push_back({finished.outputFileName, finished.timeLen});
        };
        screen->init();
        pushAndSettle(screen);
        driver->layout();
    }
    void tap(const std::shared_ptr<QV_ZPImageView>& button) {
        ASSERT_TRUE(driver->tap(button));
        driver->settle();
        // Past the buttons' guard against a second release.
        advance(QV_ZPImageView::kGuardInterval);
    }
    // A block is 1024 frames, about 23 ms at 44.1 kHz, so 43 blocks make roughly one second.
    void renderBlocks(size_t blocks) { screen->mixRecorder->graph().renderBlocks(blocks); }

    struct Told {
        std::string file;
        int64_t timeLen;
    };
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    std::vector<Told> told;
    std::shared_ptr<recordAudioVC> screen;
};

TEST_F(recordAudioVCTest, LaysOutItsViewsAndSwitchesThemWhileRecording) {
    open();
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    // Below the top picture 200 points remain: 80 for the effect strip and 120 for the bar. The
    // bar's buttons are placed relative to the bar. btnBack and btnDel share one frame, which
    // works because just one of them shows at a time.
    const struct {
        const char* name;
        std::shared_ptr<platform::View> view;
        platform::Rect frame;
    } cases[] = {
        {"iv", screen->iv, {0, 0, w, h - 200}},
        {"volume", screen->volume, {(w - 53) / 2, (h - 200 - 96) / 2, 53, 96}},
        {"input", screen->input, {9, 1, 34, 66}},
        {"btnPlay", screen->btnPlay, {(w - 60) / 2, (h - 200 - 60) / 2, 60, 60}},
        {"effectType", screen->effectType, {0, h - 200, w, 80}},
        {"bar", screen->bottomBar, {0, h - 120, w, 120}},
        {"btnBack", screen->btnBack, {40, 30, 40, 40}},
        {"btnDel", screen->btnDel, {40, 30, 40, 40}},
        {"btnEnter", screen->btnEnter, {w - 80, 30, 60, 60}},
        {"btnRecord", screen->btnRecord, {(w - 68) / 2, 20, 68, 69}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.view->frame(), c.frame) << c.name;
    const auto& tiles = screen->effectTiles;
    ASSERT_EQ(tiles.size(), 5u);
    for (size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(tiles[i]->frame(), platform::Rect(5 + 70.0 * i, 2, 65, 65)) << i;
    EXPECT_EQ(screen->effectType->contentSize().width, 480);
    // The engine already runs when the screen opens, but paused, so nothing goes into the take
    // yet.
    EXPECT_TRUE(screen->mixRecorder->isPlaying());
    EXPECT_TRUE(screen->mixRecorder->isPaused);
    EXPECT_FALSE(screen->mixRecorder->isEffecter) << "the original voice is chosen first";
    EXPECT_NE(screen->mixRecorder->outputAudioFile().find(".mp3"), std::string::npos);

    // The bar's grey (17, 17, 17) and the red of the record button.
    const PixelProbe ready(window->snapshot());
    EXPECT_TRUE(PixelProbe::near(ready.at({w - 5, h - 5}), platform::Color::rgba(17 / 255.0, 17 / 255.0, 17 / 255.0)))
        << PixelProbe::describe(ready.at({w - 5, h - 5}));
    // The button's centre: the bar starts at h - 120, the button 20 below that, and 34.5 is half
    // its height of 69.
    EXPECT_GT(ready.at({w / 2, h - 120 + 20 + 34.5}).red, 0.8);
    driver->writeSnapshot("ready");

    const auto shown = [&](bool recording) {
        EXPECT_EQ(screen->volume->isHidden(), !recording);
        EXPECT_EQ(screen->btnBack->isHidden(), recording);
        EXPECT_EQ(screen->btnDel->isHidden(), !recording);
        EXPECT_EQ(screen->btnPlay->isHidden(), recording);
        EXPECT_EQ(screen->btnEnter->isUserInteractionEnabled(), !recording);
    };
    shown(false);
    tap(screen->btnRecord);
    shown(true);
    EXPECT_TRUE(screen->isRecording());
    EXPECT_FALSE(screen->mixRecorder->isPaused);
    EXPECT_TRUE(screen->timer.get());
    renderBlocks(4);
    advance(recordAudioVC::kMeterInterval);
    driver->writeSnapshot("recording");
    tap(screen->btnRecord);
    shown(false);
    EXPECT_TRUE(screen->mixRecorder->isPaused);
    EXPECT_FALSE(screen->timer.get());
}

TEST_F(recordAudioVCTest, MeterFollowsTheLevelWithinItsWell) {
    // 0.0001 is not digital silence: its peaks round to 3 of 32767, and that must still lie below
    // the floor.
    for (double amplitude : {1.0, 0.0, 0.0001}) {
        SCOPED_TRACE(amplitude);
        hear(amplitude);
        open();
        tap(screen->btnRecord);
        renderBlocks(1);
        advance(recordAudioVC::kMeterInterval);
        const double level = screen->mixRecorder->displayInputLevelLeft();
        // The bar grows upward from a fixed bottom at 67. With a = 0.75 the height is 49.5 and y
        // is 17.5, which add up to 67.
        const double a = std::clamp(level - recordAudioVC::kLevelFloor, 0.0, 1.0);
        const auto frame = screen->input->frame();
        EXPECT_NEAR(frame.height(), a * 66, 1e-6);
        EXPECT_NEAR(frame.y(), 1 + (1 - a) * 66, 1e-6);
        EXPECT_GE(frame.height(), 0.0);
        if (amplitude == 1.0)
            EXPECT_GT(frame.height(), 50.0) << "a full-scale tone nearly fills the well";
        else
            EXPECT_EQ(frame.height(), 0.0) << "quiet input (below the floor) shows no bar";
        screen->pSelf.reset();
    }
}

TEST_F(recordAudioVCTest, FinishingReportsTheWholeSecondsOfAllSpans) {
    open();
    const std::string file = screen->mixRecorder->outputAudioFile();
    tap(screen->btnRecord);
    // 60 and 95 blocks are recorded and the 20 between them are not: 155 * 1024 / 44100 = 3.6 s.
    // Counting the pause would give about 4.1 s.
    renderBlocks(60);
    tap(screen->btnRecord);
    renderBlocks(20); // paused: not recorded
    tap(screen->btnRecord);
    renderBlocks(95);
    tap(screen->btnRecord);
    // 155 blocks of 1024 frames: 3.6 s.
    EXPECT_NEAR(screen->mixRecorder->timeLenRecord(), 3.6, 0.01);
    std::weak_ptr<recordAudioVC> weak = screen;
    // From here `finishing` is the test's own strong pointer, so once it is dropped `weak` shows
    // whether navigation, a timer or a callback still holds the screen.
    auto finishing = screen;
    screen.reset();
    tap(finishing->btnEnter);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].file, file);
    // 3.6 s is cut to whole seconds, not rounded to 4.
    EXPECT_EQ(told[0].timeLen, 3);
    EXPECT_EQ(toasts, std::vector<std::string>{"录音已保存，3秒"});
    EXPECT_EQ(finishing->outputFileName, file);
    EXPECT_FALSE(finishing->pSelf);
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(top(), home);
    EXPECT_EQ(finishing->view()->superview(), nullptr);
    finishing.reset();
    EXPECT_TRUE(weak.expired()) << "nothing holds the finished screen";
    // Decoded after the screen is gone, so finishing must have completed the file. MP3 stores
    // whole frames of 1152 samples, about 26 ms each here, so the decoded length can differ
    // slightly from the recorded one and gets a wider tolerance.
    const auto take = platform::decodeAudioFile(file);
    ASSERT_TRUE(take.has_value());
    EXPECT_NEAR(take->duration(), 3.6, 0.06);
}

TEST_F(recordAudioVCTest, DeleteStartsAnEmptyTakeAndBackDeletesItSilently) {
    open();
    const std::string file = screen->mixRecorder->outputAudioFile();
    tap(screen->btnRecord);
    renderBlocks(30);
    tap(screen->btnDel);
    EXPECT_EQ(screen->mixRecorder->recordSamples(), 0);
    EXPECT_TRUE(screen->mixRecorder->isPaused);
    EXPECT_TRUE(screen->mixRecorder->isPlaying());
    EXPECT_TRUE(screen->isRecording()) << "the record button stays selected";
    EXPECT_TRUE(screen->timer.get());
    EXPECT_LT(std::filesystem::file_size(file), 1000u) << "a new, empty file";
    tap(screen->btnRecord); // back to not recording
    EXPECT_FALSE(screen->isRecording());
    tap(screen->btnRecord);
    renderBlocks(10);
    tap(screen->btnRecord);
    // Listening plays the take.
    EXPECT_EQ(screen->player->qv_audioFile(), file);
    // The driver is used directly because the tap() helper also moves the clock by the guard
    // interval, and playing is checked before that time passes. The interval is made up after the
    // check, so that the tap on back is accepted.
    ASSERT_TRUE(driver->tap(screen->btnPlay));
    driver->settle();
    EXPECT_TRUE(screen->player->qv_isPlaying());
    advance(QV_ZPImageView::kGuardInterval);

    tap(screen->btnBack);
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(top(), home);
    EXPECT_FALSE(screen->pSelf);
    EXPECT_FALSE(screen->mixRecorder->isPlaying());
    EXPECT_TRUE(told.empty());
}

TEST_F(recordAudioVCTest, EffectTilesAreNamedAndTheChosenOneIsFramed) {
    const auto check = [&](const char* language) {
        SCOPED_TRACE(language);
        open();
        std::set<std::string> names;
        // Counts down so that the last tap lands on tile 0, which the later checks expect to be
        // the chosen one.
        for (int i = recordAudioVC::kEffectButtons - 1; i >= 0; --i) {
            SCOPED_TRACE(i);
            tap(screen->effectTiles[static_cast<size_t>(i)]);
            EXPECT_EQ(screen->selectedEffect(), i);
            // Tile 0 is the original voice and turns the effect off; for the other tiles the index
            // is the effect type itself.
            EXPECT_EQ(screen->mixRecorder->isEffecter, i != 0);
            if (i != 0) {
                EXPECT_EQ(screen->mixRecorder->micFxType, i);
            }
            for (int j = 0; j < recordAudioVC::kEffectButtons; ++j)
                EXPECT_EQ(screen->effectTiles[static_cast<size_t>(j)]->borderWidth(),
                          j == i ? recordAudioVC::kSelectedBorderWidth : 0)
                    << j;
            const auto& name = screen->effectNames[static_cast<size_t>(i)]->text();
            EXPECT_EQ(name, localized(recordAudioVC::kEffectNameKeys[i]));
            names.insert(name);
        }
        EXPECT_EQ(names.size(), 5u) << "every tile has a name of its own";
        // The chosen tile (the original voice) wears its frame.
        const auto tile = screen->effectTiles[0]->frame();
        // The tile's frame is relative to the strip, which starts at h - 200. The probe lies half
        // a point below the tile's top edge, within its border, where strong red with little blue
        // is expected.
        const double stripY = platform::Screen::height() - 200;
        const PixelProbe picture(window->snapshot());
        const auto edge = picture.at({tile.x() + tile.width() / 2, stripY + tile.y() + 0.5});
        EXPECT_GT(edge.red, 0.9) << PixelProbe::describe(edge);
        EXPECT_LT(edge.blue, 0.2) << PixelProbe::describe(edge);

        // The recorded time runs while recording and stays when paused.
        EXPECT_EQ(screen->timeLabel->text(), "00:00");
        tap(screen->btnRecord);
        renderBlocks(95); // 2.2 s
        // Moves the clock on by one meter tick; 95 * 1024 / 44100 = 2.2 s then reads 00:02, in
        // whole seconds.
        advance(recordAudioVC::kMeterInterval);
        EXPECT_EQ(screen->timeLabel->text(), "00:02");
        driver->writeSnapshot(std::string("effects-recording-") + language);
        tap(screen->btnRecord);
        EXPECT_EQ(screen->timeLabel->text(), "00:02");
        // The delete button is hidden while paused, so recording is resumed to reach it.
        tap(screen->btnRecord);
        tap(screen->btnDel);
        EXPECT_EQ(screen->timeLabel->text(), "00:00") << "a deleted take starts again";
        screen->pSelf.reset();
    };
    check("zh");
    platform::DeviceInfo::setPreferredLanguagesForTesting({"en-US"});
    QV_ZPConstant::resetForTesting();
    check("en");
    EXPECT_EQ(screen->effectNames[1]->text(), "High voice");
}

TEST_F(recordAudioVCTest, DoneWithNothingRecordedSaysSo) {
    open();
    tap(screen->btnEnter);
    EXPECT_EQ(toasts, std::vector<std::string>{"没有录到声音"});
}

// A 440 Hz tone for half a second, then half a second of silence, through
// each tile's effect into the MP3: the pitch tile moves the tone (the
// shift factor 0.8 x 1.5 + 0.5), the reverbs keep it and ring on into the
// silence.
TEST_F(recordAudioVCTest, EachEffectChangesTheTone) {
    // The pitch tile is expected at 440 * 1.7 = 748 Hz; `tail` marks the effects that still sound
    // after the tone has stopped.
    const struct {
        int tile;
        int hertz;
        bool tail;
    } cases[] = {{0, 440, false}, {1, 748, false}, {2, 440, true}, {3, 440, true}, {4, 440, true}};
    hear(0.5, 0.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile);
        open();
        tap(screen->effectTiles[static_cast<size_t>(c.tile)]);
        const std::string file = screen->mixRecorder->outputAudioFile();
        tap(screen->btnRecord);
        // 43 * 1024 = 44032 samples, just under one second: the half with the tone and nearly all
        // of the silence, well past the 33075 samples needed below.
        renderBlocks(43);
        tap(screen->btnRecord);
        tap(screen->btnEnter);
        const auto take = platform::decodeAudioFile(file);
        ASSERT_TRUE(take.has_value());
        ASSERT_GT(take->samples.size(), 33075u);
        // Zero crossings over 0.1 s to 0.45 s: two per period.
        int crossings = 0;
        // Counts sign changes. 440 Hz gives about 440 * 2 * 0.35 = 308 of them and 748 Hz about
        // 524; dividing by 0.7 brings back the hertz, accepted within 5 percent.
        for (size_t i = 4410; i < 19845; ++i)
            crossings += (take->samples[i - 1] < 0) != (take->samples[i] < 0);
        EXPECT_NEAR(crossings / (2 * 0.35), c.hertz, c.hertz / 20.0);
        // The level from 0.6 s to 0.75 s, well after the tone ends.
        double energy = 0;
        for (size_t i = 26460; i < 33075; ++i)
            energy += static_cast<double>(take->samples[i]) * take->samples[i];
        // Root mean square in 16-bit units. A steady half-scale tone would come to about 11,600,
        // so both limits below lie far under the tone itself.
        const double rms = std::sqrt(energy / (33075 - 26460));
        if (c.tail) {
            EXPECT_GT(rms, 100.0);
        } else {
            EXPECT_LT(rms, 30.0);
        }
        screen.reset();
    }
}

} // namespace
