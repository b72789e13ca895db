#include "ReverbUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace {

struct ReverbUnitTestFree {
    void operator()(ReverbUnit* unit) const { reverbUnitFree(unit); }
};
using ReverbUnitTestPtr = std::unique_ptr<ReverbUnit, ReverbUnitTestFree>;

ReverbUnitTestPtr reverbUnitTestMake() {
    ReverbUnitTestPtr unit(reverbUnitCreate());
    EXPECT_NE(unit, nullptr);
    return unit;
}

// A steady, repeatable stand-in for a voice: a small linear congruential
// noise scaled to `amplitude`.
std::vector<std::int16_t> reverbUnitTestNoise(std::size_t count, int amplitude) {
    std::vector<std::int16_t> out(count);
    std::uint32_t state = 12345;
    for (auto& sample : out) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<std::int16_t>(static_cast<int>(state >> 16) % (2 * amplitude + 1) - amplitude);
    }
    return out;
}

int reverbUnitTestRun(ReverbUnit& unit, std::vector<std::int16_t>& block, int channels, int rate = 44100) {
    return reverbUnitProcess(&unit, block.data(), static_cast<int>(block.size()), rate, channels);
}

} // namespace

TEST(ReverbUnitTest, StartsWithTheDefaultsAndNoModels) {
    auto unit = reverbUnitTestMake();
    EXPECT_FLOAT_EQ(unit->dry, 0.43f);
    EXPECT_FLOAT_EQ(unit->wet, 0.57f);
    EXPECT_FLOAT_EQ(unit->damping, 0.45f);
    EXPECT_FLOAT_EQ(unit->width, 0.56f);
    EXPECT_FLOAT_EQ(unit->roomSize, 0.56f);
    EXPECT_EQ(unit->sampleRate, 0);
    EXPECT_EQ(unit->channelCount, 0);
    EXPECT_TRUE(unit->models.empty());
    EXPECT_EQ(reverbUnitFree(nullptr), 0);
}

// Settings are checked before anything is stored; accepted ones reach the
// model that already runs, refused ones leave unit and model as they were.
TEST(ReverbUnitTest, SettingsAreTakenOrRefusedWhole) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float dry, wet, damping, width, roomSize;
        bool accepted;
    };
    const Case cases[] = {
        {"room size -1", 0.5f, 0.4f, 0.45f, 0.5f, -1.0f, true},
        {"every value at 1", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, true},
        {"every value at 0", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true},
        {"width 1.2", 0.5f, 0.4f, 0.45f, 1.2f, 0.5f, false},
        {"room size above 1", 0.5f, 0.4f, 0.45f, 0.5f, 1.01f, false},
        {"dry below 0", -0.1f, 0.4f, 0.45f, 0.5f, 0.5f, false},
        {"wet above 1", 0.5f, 1.5f, 0.45f, 0.5f, 0.5f, false},
        {"damping above 1", 0.5f, 0.4f, 2.0f, 0.5f, 0.5f, false},
        {"dry not a number", nan, 0.4f, 0.45f, 0.5f, 0.5f, false},
        {"room size not a number", 0.5f, 0.4f, 0.45f, 0.5f, nan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto unit = reverbUnitTestMake();
        std::vector<std::int16_t> block(64, 0);
        reverbUnitTestRun(*unit, block, 1);
        ASSERT_EQ(unit->models.size(), 1u);
        const ReverbModel before = unit->models[0];

        const int rc = reverbUnitSetParams(unit.get(), c.dry, c.wet, c.damping, c.width, c.roomSize);
        const ReverbModel& model = unit->models[0];
        if (c.accepted) {
            EXPECT_EQ(rc, 0);
            EXPECT_FLOAT_EQ(unit->dry, c.dry);
            EXPECT_FLOAT_EQ(unit->width, c.width);
            EXPECT_FLOAT_EQ(unit->roomSize, c.roomSize);
            EXPECT_FLOAT_EQ(model.dry, c.dry * 2.0f);
            EXPECT_FLOAT_EQ(model.wetInUse, c.wet * 3.0f * (c.width / 2.0f + 0.5f));
            for (const ReverbComb& comb : model.combs) {
                EXPECT_FLOAT_EQ(comb.feedback, c.roomSize * 0.28f + 0.7f);
                EXPECT_FLOAT_EQ(comb.damp1, c.damping * 0.4f);
                EXPECT_FLOAT_EQ(comb.damp2, 1.0f - c.damping * 0.4f);
            }
        } else {
            EXPECT_EQ(rc, -1);
            EXPECT_FLOAT_EQ(unit->dry, 0.43f);
            EXPECT_FLOAT_EQ(unit->wet, 0.57f);
            EXPECT_FLOAT_EQ(unit->damping, 0.45f);
            EXPECT_FLOAT_EQ(unit->width, 0.56f);
            EXPECT_FLOAT_EQ(unit->roomSize, 0.56f);
            EXPECT_EQ(model.dry, before.dry);
            EXPECT_EQ(model.wetInUse, before.wetInUse);
            EXPECT_EQ(model.combs[0].feedback, before.combs[0].feedback);
            EXPECT_EQ(model.combs[0].damp1, before.combs[0].damp1);
        }
    }
    // The room size -1 of the first case gives combs a feedback of 0.42.
    auto unit = reverbUnitTestMake();
    std::vector<std::int16_t> block(8, 0);
    reverbUnitTestRun(*unit, block, 1);
    ASSERT_EQ(reverbUnitSetParams(unit.get(), 0.5f, 0.4f, 0.45f, 0.5f, -1.0f), 0);
    EXPECT_NEAR(unit->models[0].combs[7].feedback, 0.42f, 1e-6f);
}

// An impulse passes dry at once; the reverb's first echo comes out of the
// shortest comb (1116 samples) and each of the next two combs adds one of
// the same height before any all-pass returns: 10000 x 0.015 x wet 0.57 x 3
// x (width 0.56 / 2 + 0.5) = 200.07 at the defaults.
TEST(ReverbUnitTest, AnImpulseEchoesAfterTheShortestComb) {
    auto unit = reverbUnitTestMake();
    std::vector<std::int16_t> block(1300, 0);
    block[0] = 10000;
    reverbUnitTestRun(*unit, block, 1);
    EXPECT_EQ(block[0], 8600); // dry 0.43 x 2
    EXPECT_TRUE(std::all_of(block.begin() + 1, block.begin() + 1116, [](std::int16_t s) { return s == 0; }));
    EXPECT_EQ(block[1116], 200);
    EXPECT_EQ(block[1188], 200);
    EXPECT_EQ(block[1277], 200);
    EXPECT_EQ(block[1117], 0);
}

// Before the limit the reverb is linear, and scaling by a power of two is
// exact in floats: full-scale output is four times the quarter-scale output,
// limited to the 16-bit range (never wrapped round), within truncation.
TEST(ReverbUnitTest, FullScaleInputStaysInTheSixteenBitRange) {
    std::vector<std::int16_t> full(8192);
    for (std::size_t i = 0; i < full.size(); ++i) full[i] = (i / 300) % 2 == 0 ? 32764 : -32768;
    std::vector<std::int16_t> quarter(full.size());
    std::transform(full.begin(), full.end(), quarter.begin(), [](std::int16_t s) { return s / 4; });

    auto fullUnit = reverbUnitTestMake();
    auto quarterUnit = reverbUnitTestMake();
    for (ReverbUnit* unit : {fullUnit.get(), quarterUnit.get()})
        ASSERT_EQ(reverbUnitSetParams(unit, 0.5f, 0.4f, 0.45f, 0.5f, 0.5f), 0);
    reverbUnitTestRun(*fullUnit, full, 1);
    reverbUnitTestRun(*quarterUnit, quarter, 1);

    int atLimit = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        const int expected = std::clamp(4 * quarter[i], -32768, 32767);
        ASSERT_LE(std::abs(full[i] - expected), 4) << "sample " << i;
        if (full[i] == 32767 || full[i] == -32768) ++atLimit;
    }
    EXPECT_GT(atLimit, 0); // the wet sound did push past full scale
}

// 1023 interleaved samples in two channels: 511 frames are processed, the
// odd last sample is left alone, and the silent right channel stays silent
// while the left one is processed.
TEST(ReverbUnitTest, AnOddBlockProcessesWholeFramesAndLeavesTheLastSample) {
    std::vector<std::int16_t> input = reverbUnitTestNoise(1023, 8000);
    for (std::size_t i = 1; i < input.size(); i += 2) input[i] = 0;
    input[1022] = 5000;

    auto oddUnit = reverbUnitTestMake();
    std::vector<std::int16_t> odd = input;
    EXPECT_EQ(reverbUnitTestRun(*oddUnit, odd, 2), 0);
    EXPECT_EQ(oddUnit->channelCount, 2);
    EXPECT_EQ(oddUnit->sampleRate, 44100);
    EXPECT_EQ(oddUnit->models.size(), 2u);

    auto evenUnit = reverbUnitTestMake();
    std::vector<std::int16_t> even(input.begin(), input.end() - 1);
    reverbUnitTestRun(*evenUnit, even, 2);

    EXPECT_TRUE(std::equal(even.begin(), even.end(), odd.begin()));
    EXPECT_EQ(odd[1022], 5000);
    EXPECT_NE(odd[0], input[0]);
    for (std::size_t i = 1; i < 1022; i += 2) ASSERT_EQ(odd[i], 0) << "sample " << i;
}

// The tail of a block rings on into the next one of the same format; a new
// channel count or sample rate starts new models, so silence stays silence.
TEST(ReverbUnitTest, AFormatChangeRestartsTheTailFromSilence) {
    struct Case {
        const char* name;
        int rate, channels;
        bool rings;
    };
    const Case cases[] = {
        {"same format", 44100, 1, true},
        {"two channels", 44100, 2, false},
        {"another rate", 48000, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto unit = reverbUnitTestMake();
        std::vector<std::int16_t> first = reverbUnitTestNoise(2048, 10000);
        reverbUnitTestRun(*unit, first, 1, 44100);

        std::vector<std::int16_t> silence(2048, 0);
        reverbUnitTestRun(*unit, silence, c.channels, c.rate);
        const bool rang = std::any_of(silence.begin(), silence.end(), [](std::int16_t s) { return s != 0; });
        EXPECT_EQ(rang, c.rings);
        EXPECT_EQ(unit->models.size(), static_cast<std::size_t>(c.channels));
        EXPECT_EQ(unit->sampleRate, c.rate);
    }
}

TEST(ReverbUnitTest, ABlockWithoutSamplesOrChannelsIsLeftAlone) {
    struct Case {
        const char* name;
        int total, channels;
        bool nullSamples;
    };
    const Case cases[] = {
        {"no channels", 16, 0, false},
        {"negative channel count", 16, -2, false},
        {"no samples", 0, 1, false},
        {"negative sample count", -16, 1, false},
        {"null block", 16, 1, true},
        {"fewer samples than channels", 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto unit = reverbUnitTestMake();
        std::vector<std::int16_t> block(16, 3000);
        EXPECT_EQ(reverbUnitProcess(unit.get(), c.nullSamples ? nullptr : block.data(), c.total, 44100, c.channels),
                  0);
        EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](std::int16_t s) { return s == 3000; }));
    }
}
