#pragma once

#include "AudioDecoder.h"
#include "SpscRing.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace platform {

// What one mixer bus takes: 8.24 fixed-point samples in two channel
// buffers or one, or 16-bit mono samples.
enum class AudioBusFormat { Stereo824, Mono824, Int16Mono };

// One bus's buffers for one block, cleared before its source renders:
// `left` and `right` (8.24; right only for a stereo bus) or `mono16`.
struct AudioBusBlock {
    size_t frames = 0;
    int32_t* left = nullptr;
    int32_t* right = nullptr;
    int16_t* mono16 = nullptr;
};

// The sound engine of the voice effects, in place of a phone's audio-unit
// graph: a pull-based render loop that, block by block (at most
// kBlockFrames frames), asks each bus's source for its samples, mixes
// them with each bus's gain and the output gain, measures the output's
// average power and hands the block to the output sink. The sink is a
// lock-free ring read by the one sound output (AudioOutput) on the main
// loop. Sources may pull the microphone's samples (platform::Microphone's
// sound, looped) while they render.
//
// start() runs the loop on a thread of its own paced at the block rate;
// in the stepped mode of tests start() runs no thread and renderBlocks()
// renders on the caller's. Sources run on the render thread: they must not
// lock, allocate or wait on the main loop. Gains and the level are atomics,
// so any thread may set and read them; everything else (buses, the
// microphone, start and stop) is the main thread's, while the loop is
// stopped.
class AudioRenderGraph {
public:
    static constexpr size_t kBlockFrames = 1024;
    static constexpr int kBuses = 4;
    // The output level of a silent block, in decibels.
    static constexpr float kSilentLevel = -120.0f;

    using Source = std::function<void(AudioBusBlock& block)>;

    explicit AudioRenderGraph(int sampleRate = 44100);
    ~AudioRenderGraph();
    AudioRenderGraph(const AudioRenderGraph&) = delete;
    AudioRenderGraph& operator=(const AudioRenderGraph&) = delete;

    int sampleRate() const { return sampleRate_; }
    void setSampleRate(int sampleRate);

    // A source on the bus (0 to kBuses - 1), or none.
    void setBus(int bus, AudioBusFormat format, Source source);
    AudioBusFormat busFormat(int bus) const { return formats_[static_cast<size_t>(bus)]; }
    // A bus's gain (1 unless set) and the output's.
    void setBusGain(int bus, float gain);
    float busGain(int bus) const;
    void setOutputGain(float gain) { outputGain_.store(gain); }
    float outputGain() const { return outputGain_.load(); }
    // The average power of the last block's output, in decibels of full
    // scale (kSilentLevel for silence).
    float outputLevel() const { return outputLevel_.load(); }

    // Takes what the microphone hears now (mono at the graph's rate),
    // from the start; false and silence when it hears nothing.
    bool openMicrophone();
    // For sources: the microphone's next `frames` samples (looped).
    void renderInput(int16_t* out, size_t frames);

    void start();
    // Waits for the render thread to end; the sink leaves the output.
    void stop();
    bool isRunning() const { return running_.load(); }
    // Renders `blocks` blocks now, on the caller's thread (stepped mode or
    // a graph not started).
    void renderBlocks(size_t blocks);
    // Blocks rendered since start().
    int64_t renderedBlocks() const { return renderedBlocks_.load(); }

    // Tests: start() runs no thread (renderBlocks does the work).
    static void setSteppedForTesting(bool stepped);
    static bool isStepped();
    // Tests: a thread that renders as fast as it can (no pacing) until stop.
    void startFreeRunningForTesting();

    // The sink's side, for the output: interleaved 16-bit stereo frames.
    size_t popOutput(int16_t* out, size_t frames);

private:
    class Sink;
    void renderOne();
    void runThread(bool paced);

    int sampleRate_;
    std::array<AudioBusFormat, kBuses> formats_{};
    std::array<Source, kBuses> sources_{};
    std::array<std::atomic<float>, kBuses> gains_;
    std::atomic<float> outputGain_{1.0f};
    std::atomic<float> outputLevel_{kSilentLevel};
    std::atomic<bool> running_{false};
    std::atomic<bool> quit_{false};
    std::atomic<int64_t> renderedBlocks_{0};
    std::thread thread_;
    std::vector<int16_t> microphone_;
    size_t microphoneAt_ = 0;
    std::vector<int32_t> busLeft_;
    std::vector<int32_t> busRight_;
    std::vector<int16_t> bus16_;
    std::vector<float> mixLeft_;
    std::vector<float> mixRight_;
    std::vector<int16_t> block_;
    SpscRing<int16_t> ring_;
    std::unique_ptr<Sink> sink_;
};

} // namespace platform
