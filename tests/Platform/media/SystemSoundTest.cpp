/*
 * Plays system sounds and vibrations on the test's clock and counts their completions, which must
 * come when the sound or vibration ends. Paths in the system sounds folder are mapped to shipped
 * files.
 */
#include "AudioPlayer.h"
#include "MediaAudioTestSupport.h"
#include "NotificationCenter.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::AudioPlayer;
using platform::SystemSound;

using SystemSoundTest = MediaAudioTest;

TEST_F(SystemSoundTest, TheNewMessageSoundIsAShippedSoundThatCompletesAtItsEnd) {
    const std::string systemPath = std::string(platform::kSystemSoundsFolder) + "sms-received1.caf";
    std::string shipped = SystemSound::fileFor(systemPath);
    ASSERT_TRUE(std::filesystem::is_regular_file(shipped)) << shipped;
    // This player is never played; it supplies the length that the completion is timed against,
    // first 0.01 s short of the end and then at it.
    auto length = AudioPlayer::create(shipped);
    ASSERT_TRUE(length);

    auto sound = SystemSound::create(systemPath);
    ASSERT_TRUE(sound);
    int completions = 0;
    SystemSound::setCompletion(*sound, [&] { ++completions; });
    SystemSound::play(*sound);
    advance(length->duration() - 0.01);
    EXPECT_EQ(completions, 0);
    advance(0.01);
    EXPECT_EQ(completions, 1);

    std::string error;
    EXPECT_FALSE(SystemSound::create(std::string(platform::kSystemSoundsFolder) + "no-such-sound.caf", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(SystemSound::create(folder.write("noise.caf", "not a sound")));
}

TEST_F(SystemSoundTest, AVibrationRepeatedByItsCompletionStopsWhenTheCompletionGoes) {
    int announced = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(platform::kDeviceDidVibrateNotification,
                                                                           [&](const auto&) { ++announced; });
    double start = platform::monotonicNow();
    // The completion starts the next vibration, so they follow one another until it is removed.
    // The one then running still ends but starts no other. Three starts, at 0, 1 and 2 lengths,
    // fit into the first second.
    SystemSound::setCompletion(platform::kSystemSoundVibrate, [] { SystemSound::play(platform::kSystemSoundVibrate); });
    SystemSound::play(platform::kSystemSoundVibrate);
    advance(1.0);
    SystemSound::removeCompletion(platform::kSystemSoundVibrate);
    advance(2.0);
    const auto& vibrations = SystemSound::vibrations();
    ASSERT_EQ(vibrations.size(), 3u);
    for (size_t i = 0; i < vibrations.size(); ++i)
        EXPECT_NEAR(vibrations[i] - start, static_cast<double>(i) * SystemSound::kVibrationSeconds, 1e-9);
    EXPECT_EQ(announced, 3);
}
