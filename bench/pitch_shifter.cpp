// The voice effects' pitch shifter on one 1,024-sample block of a voice-like
// tone at 44.1 kHz (N 1024, oversampling 4, shift 1.25: four frames per
// block), with the app's real FFT (kissfft) and with FFTW3 in the same
// packed layout and scaling.
//
// - Pitch/kissfft: the shifter as the engine runs it.
// - Pitch/fftw: the same shifter over FFTW3's real transforms.
//
// Before measuring, both shift the same two seconds and their outputs must
// agree within 1e-4 of full scale (16-bit samples as floats, as the engine
// passes them). The printed ratio is kissfft over FFTW3; the counter
// "of_period" is a block's time over its real-time period (1,024 / 44,100 s,
// 23.2 ms): the share of the render thread's budget the effect takes, in the
// library's SI form ("8m" is 0.008, under 1 %).

#include "BenchRatios.h"
#include "PitchShifter.h"
#include "RealFft.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr long kPitchBenchBlock = 1024;
constexpr long kPitchBenchOversampling = 4;
constexpr float kPitchBenchRate = 44100.0f;
constexpr float kPitchBenchShift = 1.25f;
constexpr double kPitchBenchPeriod = kPitchBenchBlock / static_cast<double>(kPitchBenchRate);

// FFTW3's single-precision real transforms, packed and scaled as RealFft.
class PitchBenchFftw final : public platform::PackedRealFft {
public:
    explicit PitchBenchFftw(int n)
        : n_(n), samples_(static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n)))),
          bins_(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * static_cast<size_t>(n / 2 + 1)))) {
        forward_ = fftwf_plan_dft_r2c_1d(n, samples_, bins_, FFTW_MEASURE);
        inverse_ = fftwf_plan_dft_c2r_1d(n, bins_, samples_, FFTW_MEASURE);
    }
    ~PitchBenchFftw() override {
        fftwf_destroy_plan(forward_);
        fftwf_destroy_plan(inverse_);
        fftwf_free(samples_);
        fftwf_free(bins_);
    }
    PitchBenchFftw(const PitchBenchFftw&) = delete;
    PitchBenchFftw& operator=(const PitchBenchFftw&) = delete;

    bool valid() const override { return forward_ && inverse_; }
    int size() const override { return n_; }
    void forward(float* data) const override {
        std::copy(data, data + n_, samples_);
        fftwf_execute(forward_);
        const int half = n_ / 2;
        data[0] = 2.0f * bins_[0][0];
        data[1] = 2.0f * bins_[half][0];
        for (int k = 1; k < half; ++k) {
            data[2 * k] = 2.0f * bins_[k][0];
            data[2 * k + 1] = 2.0f * bins_[k][1];
        }
    }
    void inverse(float* data) const override {
        const int half = n_ / 2;
        bins_[0][0] = data[0];
        bins_[0][1] = 0.0f;
        bins_[half][0] = data[1];
        bins_[half][1] = 0.0f;
        for (int k = 1; k < half; ++k) {
            bins_[k][0] = data[2 * k];
            bins_[k][1] = data[2 * k + 1];
        }
        fftwf_execute(inverse_);
        std::copy(samples_, samples_ + n_, data);
    }

private:
    int n_;
    float* samples_;
    fftwf_complex* bins_;
    fftwf_plan forward_ = nullptr;
    fftwf_plan inverse_ = nullptr;
};

// A voice-like tone in 16-bit range: 180 Hz with its harmonics.
std::vector<float> pitchBenchVoice(size_t count) {
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        double v = 0.0;
        for (int h = 1; h <= 6; ++h) v += std::sin(2.0 * M_PI * 180.0 * h * i / kPitchBenchRate) / h;
        samples[i] = static_cast<float>(9000.0 * v);
    }
    return samples;
}

// Two seconds through each transform: the largest difference of the outputs
// over full scale.
double pitchBenchDifference(const platform::PackedRealFft& a, const platform::PackedRealFft& b) {
    const auto input = pitchBenchVoice(86 * kPitchBenchBlock);
    PitchShifter first, second;
    std::vector<float> outA(input.size()), outB(input.size());
    float dominant = 0.0f;
    double worst = 0.0;
    for (size_t at = 0; at < input.size(); at += kPitchBenchBlock) {
        first.process(kPitchBenchBlock, kPitchBenchBlock, kPitchBenchOversampling, input.data() + at, outA.data() + at,
                      a, &dominant, kPitchBenchShift, kPitchBenchRate);
        second.process(kPitchBenchBlock, kPitchBenchBlock, kPitchBenchOversampling, input.data() + at,
                       outB.data() + at, b, &dominant, kPitchBenchShift, kPitchBenchRate);
    }
    for (size_t i = 0; i < input.size(); ++i) worst = std::max(worst, std::fabs(double(outA[i]) - outB[i]) / 32768.0);
    return worst;
}

void pitchBenchBlocks(benchmark::State& state, const platform::PackedRealFft& fft) {
    const auto input = pitchBenchVoice(64 * kPitchBenchBlock);
    std::vector<float> output(kPitchBenchBlock);
    PitchShifter shifter;
    float dominant = 0.0f;
    size_t at = 0;
    for (auto _ : state) {
        shifter.process(kPitchBenchBlock, kPitchBenchBlock, kPitchBenchOversampling, input.data() + at, output.data(),
                        fft, &dominant, kPitchBenchShift, kPitchBenchRate);
        benchmark::DoNotOptimize(output.data());
        at = (at + kPitchBenchBlock) % input.size();
    }
    state.counters["of_period"] = benchmark::Counter(
        kPitchBenchPeriod, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    const platform::RealFft kiss(10);
    const PitchBenchFftw fftw(static_cast<int>(kPitchBenchBlock));
    const double difference = pitchBenchDifference(kiss, fftw);
    std::printf("kissfft and FFTW3 outputs differ by at most %.2g of full scale\n", difference);
    if (!(difference <= 1e-4)) {
        std::fprintf(stderr, "the two transforms' outputs differ by more than 1e-4 of full scale\n");
        return 1;
    }
    benchmark::RegisterBenchmark("Pitch/kissfft", [&](benchmark::State& s) { pitchBenchBlocks(s, kiss); })
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Pitch/fftw", [&](benchmark::State& s) { pitchBenchBlocks(s, fftw); })
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMicrosecond);
    bench::RatioReporter reporter("pitch shifter per 1,024-sample block, kissfft / FFTW3", "fftw");
    return bench::runRepeated(argc, argv, reporter);
}
