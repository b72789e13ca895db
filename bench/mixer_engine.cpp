// The voice-effects engine's render loop, one 1,024-frame block at a time
// (stepped, as the tests run it), recording the microphone (a voice-like
// tone) with each of its effects and with MP3 output:
//
// - Render/off: no effect, written as WAVE (the reference);
// - Render/pitch, Render/reverb2 to Render/reverb4: the pitch shift and the
//   three reverb presets, written as WAVE;
// - Render/mp3: no effect, encoded to MP3 by LAME.
//
// The printed ratio is each over Render/off; the counter "of_period" is a
// block's time over its real-time period (1,024 / 44,100 s, 23.2 ms): the
// share of the render thread's budget, in the library's SI form.

#include "AudioDecoder.h"
#include "AudioRenderGraph.h"
#include "BenchRatios.h"
#include "Microphone.h"
#include "MixerHostAudio.h"
#include "WavFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr double kMixerBenchPeriod = 1024.0 / 44100.0;

std::string mixerBenchFolder() {
    static const std::string folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("zpchat-bench-mixer-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

void mixerBenchRender(benchmark::State& state, int effect, bool mp3) {
    auto engine = std::make_unique<MixerHostAudio>();
    engine->isRecorder = true;
    engine->isOutputer = true;
    engine->setup();
    engine->setOutputAudioFile(mixerBenchFolder() + (mp3 ? "/take.mp3" : "/take.wav"));
    engine->isEffecter = effect != 0;
    engine->micFxType = effect;
    engine->micFxControl = 0.8f;
    engine->start();
    engine->play();
    for (auto _ : state)
        engine->graph().renderBlocks(1);
    engine->stop();
    state.counters["of_period"] = benchmark::Counter(
        kMixerBenchPeriod, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::AudioRenderGraph::setSteppedForTesting(true);
    platform::PcmAudio voice;
    voice.sampleRate = 44100;
    voice.channels = 1;
    for (int i = 0; i < 44100; ++i) {
        double v = 0.0;
        for (int h = 1; h <= 6; ++h) v += std::sin(2.0 * M_PI * 180.0 * h * i / 44100.0) / h;
        voice.samples.push_back(static_cast<int16_t>(9000.0 * v));
    }
    const std::string heard = mixerBenchFolder() + "/voice.wav";
    if (!platform::writeWavFile(heard, voice)) return 1;
    platform::Microphone::setSourcePath(heard);
    const struct {
        const char* name;
        int effect;
        bool mp3;
    } cases[] = {{"Render/off", 0, false},     {"Render/pitch", 1, false},   {"Render/reverb2", 2, false},
                 {"Render/reverb3", 3, false}, {"Render/reverb4", 4, false}, {"Render/mp3", 0, true}};
    for (const auto& c : cases)
        benchmark::RegisterBenchmark(c.name, [c](benchmark::State& s) { mixerBenchRender(s, c.effect, c.mp3); })
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMicrosecond);
    bench::RatioReporter reporter("engine render loop per 1,024-frame block, with / effects off", "off");
    const int status = bench::runRepeated(argc, argv, reporter);
    std::filesystem::remove_all(mixerBenchFolder());
    return status;
}
