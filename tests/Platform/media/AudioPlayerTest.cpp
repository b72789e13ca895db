/*
 * Plays short tones through AudioPlayer while the test moves the clock with advance(), so loop
 * ends, pauses and seeks can be checked to a fraction of a millisecond. A delegate records when
 * each end is reported, and those times are compared with the clock reading at the start or
 * resume. One test also waits in real time for the samples that reached the device, and the last
 * feeds the player files it has to refuse.
 */
#include "AudioPlayer.h"
#include "MediaAudioTestSupport.h"
#include "TestPatience.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using platform::AudioPlayer;
using platform::AudioPlayerDelegate;

namespace {

// Notes the clock time of each end.
class PlayerEnds final : public AudioPlayerDelegate {
public:
    void audioPlayerDidFinishPlaying(AudioPlayer&, bool successfully) override {
        EXPECT_TRUE(successfully);
        at.push_back(platform::monotonicNow());
    }
    // The size tells how many ends were reported, and the values tell when.
    std::vector<double> at;
};

} // namespace

using AudioPlayerTest = MediaAudioTest;

TEST_F(AudioPlayerTest, PlaysEveryLoopOfAToneToTheDevice) {
    // 441 Hz at 44.1 kHz: 100 samples a period, none of them zero.
    auto tone = makeTone(44100, 2, 0.2, 441.0, [](double) { return 0.5; });
    auto player = AudioPlayer::create(writeTone("tone.wav", tone));
    ASSERT_TRUE(player);
    EXPECT_DOUBLE_EQ(player->duration(), 0.2);
    auto ends = std::make_shared<PlayerEnds>();
    player->setDelegate(ends);
    // Two loops are repeats after the first pass, so the sound lasts 3 * 0.2 = 0.6 s.
    player->setNumberOfLoops(2);
    double start = platform::monotonicNow();
    ASSERT_TRUE(player->play());

    advance(0.25);
    EXPECT_TRUE(player->isPlaying());
    // 0.25 s is one whole pass of 0.2 s plus 0.05 s of the second.
    EXPECT_NEAR(player->currentTime(), 0.05, 1e-9);
    // This stops at 0.599 s, one millisecond before the end, so an early report would show.
    advance(0.349);
    EXPECT_TRUE(ends->at.empty());
    advance(0.001);
    ASSERT_EQ(ends->at.size(), 1u);
    EXPECT_NEAR(ends->at[0] - start, 0.6, 1e-9);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->currentTime(), 0.0);

    // The device writes at its own real-time pace; silence around the
    // sound is left out.
    std::vector<int16_t> expected;
    for (int pass = 0; pass < 3; ++pass)
        expected.insert(expected.end(), tone.samples.begin(), tone.samples.end());
    std::vector<int16_t> sounded;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatienceSeconds);
    // Polls until enough samples arrive or patience runs out; the size check afterwards catches
    // both a shortfall and a surplus.
    while ((sounded = soundedSamples()).size() < expected.size() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(sounded.size(), expected.size());
    EXPECT_TRUE(sounded == expected);
}

TEST_F(AudioPlayerTest, PauseSeekAndResumeKeepTheEndOnTheClock) {
    auto player = AudioPlayer::create(writeTone("tone.wav", makeTone(8000, 1, 1.0, 400.0, [](double) { return 0.3; })));
    ASSERT_TRUE(player);
    auto ends = std::make_shared<PlayerEnds>();
    player->setDelegate(ends);
    player->play();
    advance(0.3);
    player->pause();
    advance(5.0);
    EXPECT_NEAR(player->currentTime(), 0.3, 1e-9);
    EXPECT_TRUE(ends->at.empty());

    player->play();
    player->setCurrentTime(0.75);
    double resumed = platform::monotonicNow();
    advance(0.1);
    EXPECT_NEAR(player->currentTime(), 0.85, 1e-9);
    // Goes 0.05 s past the end. The recorded time must still be 0.25 s after the seek, the moment
    // the end was due, not the 0.3 s where this step stops.
    advance(0.2);
    ASSERT_EQ(ends->at.size(), 1u);
    EXPECT_NEAR(ends->at[0] - resumed, 0.25, 1e-9);

    // A player that loops for ever until told otherwise: ends after the
    // pass under way.
    player->setNumberOfLoops(-1);
    player->play();
    advance(10.4);
    EXPECT_TRUE(player->isPlaying());
    // At 10.4 s the eleventh pass is 0.4 s in, so 0.6 s of it remain before the second end.
    player->setNumberOfLoops(0);
    advance(0.599);
    EXPECT_EQ(ends->at.size(), 1u);
    advance(0.001);
    EXPECT_EQ(ends->at.size(), 2u);
}

TEST_F(AudioPlayerTest, FilesThatDoNotDecodeMakeNoPlayer) {
    const std::string wav = writeTone("tone.wav", makeTone(8000, 1, 0.1, 400.0, [](double) { return 0.3; }));
    std::ifstream in(wav, std::ios::binary);
    std::string header(44, '\0');
    // Keeps just the first 44 bytes, the length of a plain PCM WAV header, so no samples follow
    // it.
    in.read(header.data(), 44);
    struct Case {
        const char* name;
        std::string bytes;
    };
    for (const Case& c : std::vector<Case>{{"text.wav", "not a sound at all"},
                                           {"empty.wav", ""},
                                           {"header-only.wav", header},
                                           {"garbage.mp3", std::string(4096, '\x5a')}}) {
        // Declared inside the loop so that a message left by one case can't satisfy the check of
        // the next.
        std::string error;
        EXPECT_FALSE(AudioPlayer::create(folder.write(c.name, c.bytes), &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::string error;
    EXPECT_FALSE(AudioPlayer::create(folder.pathOf("missing.m4a"), &error));
    EXPECT_NE(error.find("missing.m4a"), std::string::npos) << error;
}
