// A 60-s voice (AMR-NB, as the phone records it) loaded and started by the
// app's voice player, beside the bare decode of the same file into the
// sound output's format. Timed per iteration: a plain player made, given
// the file, loaded and started (the file decoded once, the pause notices
// posted, the progress timer started), then stopped; the reference decodes
// the file with the media layer and drops the samples. The sound goes to
// SDL's dummy driver.

#include "AmrEncoder.h"
#include "AudioDecoder.h"
#include "AudioOutput.h"
#include "BenchRatios.h"
#include "FileSystem.h"
#include "QV_AudioPlayerTool.h"
#include "RunLoop.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <unistd.h>

namespace {

constexpr double kVoiceSeconds = 60;

// A spoken-like signal: a 180 Hz voice whose loudness rises and falls
// four times a second, at 8 kHz mono.
platform::PcmAudio voicePlayerBenchSignal() {
    platform::PcmAudio audio;
    audio.sampleRate = platform::amrnb::kSampleRate;
    audio.channels = 1;
    const auto frames = static_cast<size_t>(kVoiceSeconds * audio.sampleRate);
    audio.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / audio.sampleRate;
        const double envelope = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 4 * t);
        audio.samples[i] = static_cast<int16_t>(12000 * envelope * std::sin(2 * std::numbers::pi * 180 * t));
    }
    return audio;
}

const std::string& voicePlayerBenchFile() {
    static const std::string path = [] {
        const std::string file = "/tmp/zpchat-bench-voice-" + std::to_string(::getpid()) + ".amr";
        const auto bytes = platform::amrnb::encode(voicePlayerBenchSignal());
        if (!bytes || !platform::FileSystem::writeAtomically(file, *bytes)) std::abort();
        return file;
    }();
    return path;
}

void Player(benchmark::State& state) {
    const std::string& file = voicePlayerBenchFile();
    for (auto _ : state) {
        auto player = QV_AudioPlayerTool::init();
        player->setQv_audioFile(file);
        player->qv_switch();
        if (!player->qv_isPlaying()) state.SkipWithError("the voice did not start");
        player->qv_stop();
        benchmark::DoNotOptimize(player);
    }
    platform::RunLoop::main().resetForTesting();
}

void Decode(benchmark::State& state) {
    const std::string& file = voicePlayerBenchFile();
    const platform::PcmFormat format{platform::AudioOutput::kSampleRate, platform::AudioOutput::kChannels};
    for (auto _ : state) {
        auto audio = platform::decodeAudioFile(file, format);
        if (!audio) state.SkipWithError("the voice did not decode");
        benchmark::DoNotOptimize(audio);
    }
}

} // namespace

BENCHMARK(Player)->Name("Voice/player")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", bench::minimum);
BENCHMARK(Decode)->Name("Voice/raw")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", bench::minimum);

int main(int argc, char** argv) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int result = [&] {
        bench::RatioReporter reporter("voice player / bare decode", "raw");
        return bench::runRepeated(argc, argv, reporter);
    }();
    platform::FileSystem::removeItem(voicePlayerBenchFile());
    return result;
}
