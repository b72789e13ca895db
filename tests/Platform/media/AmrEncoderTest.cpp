// The AMR-NB conversion of voice recordings: whole 20 ms frames only, the
// file read back by opencore-amr's decoder, other sources converted to
// 8 kHz mono first, and no file at all when there is nothing to convert.

#include "AmrEncoder.h"
#include "AmrFiles.h"
#include "MediaAudioTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace amrnb = platform::amrnb;

double amrEncoderTestTone(double) { return 0.5; }

std::string amrEncoderTestBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class AmrEncoderTest : public MediaAudioTest {};

TEST_F(AmrEncoderTest, WholeFramesOnlyAndTheDecoderHearsTheTone) {
    struct Case {
        const char* name;
        size_t samples;
        size_t frames;
    };
    const Case cases[] = {{"one frame", 160, 1}, {"a frame and a bit", 319, 1}, {"2.9 s", 23200, 145}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tone = makeTone(8000, 1, static_cast<double>(c.samples) / 8000, 400, amrEncoderTestTone);
        ASSERT_EQ(tone.samples.size(), c.samples);
        const std::string wav = writeTone("tone.wav", tone);
        const std::string amr = folder.pathOf("tone.amr");
        std::string error;
        ASSERT_TRUE(amrnb::convertWavToAmr(wav, amr, &error)) << error;
        const std::string bytes = amrEncoderTestBytes(amr);
        EXPECT_EQ(bytes.substr(0, 6), "#!AMR\n");
        EXPECT_EQ(bytes.size(), 6 + c.frames * 32);
        auto decoded = decodeAmrFile(amr);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->frames, c.frames);
        if (c.frames > 10) {
            // A tone at half of full scale comes back loud (the codec's first
            // frames settle in), and silence comes back silent.
            EXPECT_GT(amrSamplesRms(decoded->samples, 1600), 5000);
        }
    }
    // Silence stays silence.
    platform::PcmAudio silence{8000, 1, std::vector<int16_t>(8000, 0)};
    const std::string wav = writeTone("silence.wav", silence);
    ASSERT_TRUE(amrnb::convertWavToAmr(wav, folder.pathOf("silence.amr")));
    auto decoded = decodeAmrFile(folder.pathOf("silence.amr"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->frames, 50u);
    EXPECT_LT(amrSamplesRms(decoded->samples), 50);
}

TEST_F(AmrEncoderTest, AnotherFormatIsConvertedTo8kMonoFirst) {
    // One second of 44.1 kHz stereo is 50 frames of 8 kHz mono.
    const std::string wav = writeTone("stereo.wav", makeTone(44100, 2, 1.0, 400, amrEncoderTestTone));
    ASSERT_TRUE(amrnb::convertWavToAmr(wav, folder.pathOf("stereo.amr")));
    auto decoded = decodeAmrFile(folder.pathOf("stereo.amr"));
    ASSERT_TRUE(decoded);
    EXPECT_NEAR(static_cast<double>(decoded->frames), 50, 1);
    // encode() itself takes only 8 kHz mono.
    EXPECT_FALSE(amrnb::encode(makeTone(16000, 1, 0.1, 400, amrEncoderTestTone)));
}

TEST_F(AmrEncoderTest, NothingToConvertLeavesNoFile) {
    const std::string amr = folder.pathOf("out.amr");
    struct Case {
        const char* name;
        std::string source;
    };
    folder.write("garbage.wav", "RIFF....WAVEnot really");
    const Case cases[] = {
        {"no file", folder.pathOf("missing.wav")},
        {"under one frame", writeTone("short.wav", makeTone(8000, 1, 159.0 / 8000, 400, amrEncoderTestTone))},
        {"no samples", writeTone("empty.wav", platform::PcmAudio{8000, 1, {}})},
        {"not a sound file", folder.pathOf("garbage.wav")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(amrnb::convertWavToAmr(c.source, amr, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(std::filesystem::exists(amr));
    }
}

} // namespace
