// The voice effects' pitch shifter on real tones: the packed real FFT's
// scaling (twice the plain transform forward, unnormalised back), the
// dominant frequency of a 440 Hz tone, the shifted tone measured by an FFT
// of the output, the lag of one frame and the level at a shift of 1.0, silence before the first frame, bins
// shifted past the Nyquist frequency dropped, and blocks that do not fit
// refused with silence.

#include "PitchShifter.h"
#include "RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

constexpr double kPitchTestPi = 3.14159265358979323846;
constexpr float kPitchTestRate = 44100.0f;
constexpr long kPitchTestFrame = 1024;
constexpr long kPitchTestOversampling = 4;
// The end-to-end lag: the FIFO's 768 samples of latency plus the step of
// 256 before a frame's first samples are complete (a sample is final only
// once every frame over it is in).
constexpr size_t kPitchTestLag = 1024;

// Sum of tones (frequency, amplitude) at the test's rate.
std::vector<float> pitchTestTones(std::initializer_list<std::pair<double, double>> tones, size_t count) {
    std::vector<float> samples(count, 0.0f);
    for (size_t i = 0; i < count; ++i)
        for (const auto& [frequency, amplitude] : tones)
            samples[i] += static_cast<float>(amplitude * std::sin(2.0 * kPitchTestPi * frequency * i / kPitchTestRate));
    return samples;
}

// Runs `input` through `shifter` in 1024-sample blocks, as the engine does;
// the dominant frequency of each block goes to `dominants`.
std::vector<float> pitchTestShift(PitchShifter& shifter, const platform::RealFft& fft, const std::vector<float>& input,
                                  float shift, std::vector<float>* dominants = nullptr) {
    std::vector<float> output(input.size());
    for (size_t at = 0; at < input.size(); at += kPitchTestFrame) {
        const long count = static_cast<long>(std::min<size_t>(kPitchTestFrame, input.size() - at));
        float dominant = -1.0f;
        EXPECT_TRUE(shifter.process(count, kPitchTestFrame, kPitchTestOversampling, input.data() + at,
                                    output.data() + at, fft, &dominant, shift, kPitchTestRate));
        if (dominants) dominants->push_back(dominant);
    }
    return output;
}

// The strongest frequency of 8192 samples from `from`, by a Hann-windowed FFT
// and a parabola through the peak's log magnitudes.
double pitchTestPeakFrequency(const std::vector<float>& samples, size_t from) {
    constexpr int log2n = 13;
    const int n = 1 << log2n;
    platform::RealFft fft(log2n);
    std::vector<float> data(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        data[static_cast<size_t>(j)] =
            samples[from + static_cast<size_t>(j)] * static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPitchTestPi * j / n));
    fft.forward(data.data());
    auto level = [&](int k) { return std::log(std::hypot(data[2 * k], data[2 * k + 1]) + 1e-12); };
    int peak = 1;
    for (int k = 2; k < n / 2; ++k)
        if (level(k) > level(peak)) peak = k;
    const double a = level(peak - 1), b = level(peak), c = level(peak + 1);
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (peak + offset) * kPitchTestRate / n;
}

double pitchTestEnergy(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return sum;
}

TEST(RealFftTest, ForwardIsTwiceThePlainTransformAndInverseIsUnnormalised) {
    for (int log2n : {3, 10}) {
        SCOPED_TRACE(log2n);
        const int n = 1 << log2n;
        platform::RealFft fft(log2n);
        ASSERT_TRUE(fft.valid());
        std::vector<float> signal(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) signal[static_cast<size_t>(j)] = static_cast<float>(std::sin(0.7 * j * j) + 0.3);
        std::vector<float> data = signal;
        fft.forward(data.data());
        for (int k = 0; k <= n / 2; ++k) {
            std::complex<double> plain;
            for (int j = 0; j < n; ++j) plain += double(signal[size_t(j)]) * std::polar(1.0, -2.0 * kPitchTestPi * k * j / n);
            const std::complex<double> got = k == 0         ? std::complex<double>(data[0], 0.0)
                                             : k == n / 2 ? std::complex<double>(data[1], 0.0)
                                                          : std::complex<double>(data[2 * k], data[2 * k + 1]);
            EXPECT_NEAR(std::abs(got - 2.0 * plain), 0.0, 1e-3 * n) << "bin " << k;
        }
        fft.inverse(data.data());
        for (int j = 0; j < n; ++j) EXPECT_NEAR(data[size_t(j)], 2.0 * n * signal[size_t(j)], 1e-3 * n) << j;
    }
    EXPECT_FALSE(platform::RealFft(0).valid());
}

TEST(PitchShifterTest, SteadyToneReportsItsFrequencyAndKeepsItWithTheLag) {
    // A 440 Hz tone with a weaker 1201 Hz one, so that the lag is not
    // ambiguous by a period.
    const auto input = pitchTestTones({{440.0, 8000.0}, {1201.0, 4000.0}}, 44 * 1024);
    platform::RealFft fft(10);
    PitchShifter shifter;
    std::vector<float> dominants;
    const auto output = pitchTestShift(shifter, fft, input, 1.0f, &dominants);
    for (size_t b = 1; b < dominants.size(); ++b) EXPECT_NEAR(dominants[b], 440.0, 3.0) << "block " << b;
    EXPECT_NEAR(pitchTestPeakFrequency(output, 16384), 440.0, 2.0);

    // The lag that best matches the output to the input.
    const size_t from = 8192, to = 20480;
    long bestLag = -1;
    double bestScore = -1.0;
    for (long lag = 0; lag < 2000; ++lag) {
        double dot = 0.0;
        for (size_t i = from; i < to; ++i) dot += double(output[i]) * input[i - size_t(lag)];
        if (dot > bestScore) bestScore = dot, bestLag = lag;
    }
    EXPECT_EQ(bestLag, long(kPitchTestLag));
    // And the output is the delayed input at the level of the transform's
    // scaling: 1.5 from the four overlapping Hann windows.
    double cross = 0.0;
    for (size_t i = from; i < to; ++i) cross += double(output[i]) * input[i - kPitchTestLag];
    const double gain = cross / pitchTestEnergy(input, from - kPitchTestLag, to - kPitchTestLag);
    double residual = 0.0;
    for (size_t i = from; i < to; ++i) residual += std::pow(output[i] - gain * input[i - kPitchTestLag], 2.0);
    EXPECT_NEAR(gain, 1.5, 0.01);
    EXPECT_LT(residual, 1e-4 * pitchTestEnergy(output, from, to));
}

TEST(PitchShifterTest, ShiftFactorsMoveTheTone) {
    struct Case {
        float shift;
        double expected;
    };
    for (const Case c : {Case{2.0f, 880.0}, Case{0.5f, 220.0}, Case{1.5f, 660.0}}) {
        SCOPED_TRACE(c.shift);
        platform::RealFft fft(10);
        PitchShifter shifter;
        std::vector<float> dominants;
        const auto output = pitchTestShift(shifter, fft, pitchTestTones({{440.0, 8000.0}}, 20 * 1024), c.shift, &dominants);
        EXPECT_NEAR(pitchTestPeakFrequency(output, 8192), c.expected, c.expected * 0.01);
        // The readout is the input's frequency, whatever the shift.
        EXPECT_NEAR(dominants.back(), 440.0, 3.0);
    }
}

TEST(PitchShifterTest, SilentUntilTheFirstFrameCompletes) {
    const auto input = pitchTestTones({{440.0, 8000.0}}, 1024);
    platform::RealFft fft(10);
    PitchShifter shifter;
    std::vector<float> output(input.size(), 1.0f);
    float dominant = -1.0f;
    // 255 samples: the first frame is one sample short.
    ASSERT_TRUE(shifter.process(255, kPitchTestFrame, kPitchTestOversampling, input.data(), output.data(), fft,
                                &dominant, 1.0f, kPitchTestRate));
    EXPECT_EQ(dominant, 0.0f);
    for (size_t i = 0; i < 255; ++i) ASSERT_EQ(output[i], 0.0f) << i;
    // The next sample completes it; its output comes from the next sample on.
    ASSERT_TRUE(shifter.process(769, kPitchTestFrame, kPitchTestOversampling, input.data() + 255, output.data() + 255,
                                fft, &dominant, 1.0f, kPitchTestRate));
    EXPECT_GT(dominant, 0.0f);
    EXPECT_EQ(output[255], 0.0f);
    EXPECT_GT(pitchTestEnergy(output, 256, 1024), 0.0);
}

TEST(PitchShifterTest, BinsShiftedPastNyquistAreDropped) {
    // 15 kHz doubled is above the 22.05 kHz Nyquist frequency: nothing is left.
    const auto input = pitchTestTones({{15000.0, 8000.0}}, 12 * 1024);
    platform::RealFft fft(10);
    PitchShifter shifter;
    const auto output = pitchTestShift(shifter, fft, input, 2.0f);
    EXPECT_LT(pitchTestEnergy(output, 4096, input.size()), 1e-6 * pitchTestEnergy(input, 4096, input.size()));
}

TEST(PitchShifterTest, ReadoutStaysOnTheToneAfterTheShiftChanges) {
    // A doubling fills the top bin; a shift of 1.0 afterwards keeps it
    // from its own past.
    const auto input = pitchTestTones({{440.0, 8000.0}}, 40 * 1024);
    platform::RealFft fft(10);
    PitchShifter shifter;
    const std::vector<float> first(input.begin(), input.begin() + 4 * 1024);
    const std::vector<float> rest(input.begin() + 4 * 1024, input.end());
    pitchTestShift(shifter, fft, first, 2.0f);
    std::vector<float> dominants;
    pitchTestShift(shifter, fft, rest, 1.0f, &dominants);
    for (size_t b = 0; b < dominants.size(); ++b) EXPECT_NEAR(dominants[b], 440.0, 3.0) << "block " << b;
}

TEST(PitchShifterTest, BlocksThatDoNotFitAreRefusedWithSilence) {
    platform::RealFft fft(10), otherFft(11);
    struct Case {
        const char* what;
        long frame, oversampling;
        const platform::RealFft* fft;
        float shift, rate;
    };
    const float nan = std::nanf("");
    for (const Case c : {Case{"frame not a power of two", 1000, 4, &fft, 1.0f, kPitchTestRate},
                         Case{"frame above 4096", 8192, 4, &fft, 1.0f, kPitchTestRate},
                         Case{"FFT of another size", 1024, 4, &otherFft, 1.0f, kPitchTestRate},
                         Case{"oversampling not a divisor", 1024, 3, &fft, 1.0f, kPitchTestRate},
                         Case{"oversampling 0", 1024, 0, &fft, 1.0f, kPitchTestRate},
                         Case{"negative shift", 1024, 4, &fft, -1.0f, kPitchTestRate},
                         Case{"shift not a number", 1024, 4, &fft, nan, kPitchTestRate},
                         Case{"sample rate 0", 1024, 4, &fft, 1.0f, 0.0f}}) {
        SCOPED_TRACE(c.what);
        PitchShifter shifter;
        const auto input = pitchTestTones({{440.0, 8000.0}}, 2048);
        std::vector<float> output(input.size(), 1.0f);
        float dominant = -1.0f;
        EXPECT_FALSE(shifter.process(2048, c.frame, c.oversampling, input.data(), output.data(), *c.fft, &dominant,
                                     c.shift, c.rate));
        EXPECT_EQ(dominant, 0.0f);
        EXPECT_EQ(pitchTestEnergy(output, 0, output.size()), 0.0);
    }
}

TEST(PitchShifterTest, TheAppsShifterWorksInPlace) {
    // The engine's call: one process-wide shifter, output over input.
    platform::RealFft fft(10);
    auto samples = pitchTestTones({{440.0, 8000.0}}, 12 * 1024);
    float dominant = 0.0f;
    for (size_t at = 0; at < samples.size(); at += 1024)
        ASSERT_TRUE(pitchShiftBlock(1024, kPitchTestFrame, kPitchTestOversampling, samples.data() + at,
                                    samples.data() + at, fft, &dominant, 2.0f, kPitchTestRate));
    EXPECT_NEAR(dominant, 440.0, 3.0);
    EXPECT_NEAR(pitchTestPeakFrequency(samples, 2048), 880.0, 9.0);
}

}  // namespace
