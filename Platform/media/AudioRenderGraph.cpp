/*
 * Mixes up to four sources into 16-bit stereo, one block at a time, and passes it through a ring
 * to the sound output. renderOne() does the mixing, called either by the thread that start()
 * launches or by renderBlocks() on the caller's thread. The sink registered with AudioOutput
 * empties the ring from the other side. Buses, sample rate and microphone sound are read without a
 * lock, so their setters refuse while the graph runs; gains and the level are atomics and may
 * change at any time.
 */
#include "AudioRenderGraph.h"

#include "AudioOutput.h"
#include "Log.h"
#include "Microphone.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform {
namespace {

// Blocks of output the ring holds ahead of the sound output.
constexpr size_t kAudioRenderGraphRingBlocks = 16;
// One over 2 to the 24th: the 8.24 value 16777216 becomes 1.0.
constexpr float kAudioRenderGraph824Scale = 1.0f / 16777216.0f;

// One flag for all graphs. start() reads it once, so changing it later does not affect a graph
// already running.
std::atomic<bool>& audioRenderGraphStepped() {
    static std::atomic<bool> stepped{false};
    return stepped;
}

// 0.5 becomes 16384 and -1.0 becomes -32768, but 1.0 would be 32768, one more than 16 bits hold,
// and is cut to 32767.
int16_t audioRenderGraphClamp(float value) {
    const float scaled = std::round(value * 32768.0f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

} // namespace

// The output sink as the sound output sees it: whatever the ring holds for
// the stretch asked for, silence where it ran dry.
class AudioRenderGraph::Sink : public AudioOutputSource {
public:
    explicit Sink(AudioRenderGraph& graph) : graph_(graph) {}
    void mixInto(int32_t* mix, int64_t, size_t count) override {
        scratch_.resize(count * AudioOutput::kChannels);
        // Only the samples got are added to the mix; the rest of it stays as other sources left
        // it.
        const size_t got = graph_.ring_.pop(scratch_.data(), scratch_.size());
        for (size_t i = 0; i < got; ++i)
            mix[i] += scratch_[i];
    }

private:
    AudioRenderGraph& graph_;
    std::vector<int16_t> scratch_;
};

// The buffers get their full size here so that renderOne() need not allocate. The ring is asked to
// hold 1024 * 2 * 16 = 32768 samples, about 0.37 s at 44100 Hz. A rate of zero or less becomes
// 44100.
AudioRenderGraph::AudioRenderGraph(int sampleRate)
    : sampleRate_(sampleRate > 0 ? sampleRate : 44100), busLeft_(kBlockFrames), busRight_(kBlockFrames),
      bus16_(kBlockFrames), mixLeft_(kBlockFrames), mixRight_(kBlockFrames), block_(kBlockFrames * 2),
      ring_(kBlockFrames * 2 * kAudioRenderGraphRingBlocks), sink_(std::make_unique<Sink>(*this)) {
    for (auto& gain : gains_)
        gain.store(1.0f);
}

// The thread uses the members and must be joined before they go; destroying a joinable std::thread
// would end the program.
AudioRenderGraph::~AudioRenderGraph() { stop(); }

// Samples already taken by openMicrophone() are not converted, so the rate has to be set before
// it.
void AudioRenderGraph::setSampleRate(int sampleRate) {
    if (sampleRate > 0 && !isRunning())
        sampleRate_ = sampleRate;
}

void AudioRenderGraph::setBus(int bus, AudioBusFormat format, Source source) {
    if (bus < 0 || bus >= kBuses || isRunning())
        return;
    formats_[static_cast<size_t>(bus)] = format;
    sources_[static_cast<size_t>(bus)] = std::move(source);
}

void AudioRenderGraph::setBusGain(int bus, float gain) {
    if (bus >= 0 && bus < kBuses)
        gains_[static_cast<size_t>(bus)].store(gain);
}

float AudioRenderGraph::busGain(int bus) const {
    return bus >= 0 && bus < kBuses ? gains_[static_cast<size_t>(bus)].load() : 0.0f;
}

bool AudioRenderGraph::openMicrophone() {
    if (isRunning())
        return false;
    // Dropped before asking again, so after a failure renderInput() gives silence and not the
    // earlier sound.
    microphone_.clear();
    microphoneAt_ = 0;
    auto heard = Microphone::hear({sampleRate_, 1});
    if (!heard || heard->samples.empty())
        return false;
    microphone_ = std::move(heard->samples);
    return true;
}

void AudioRenderGraph::renderInput(int16_t* out, size_t frames) {
    if (microphone_.empty()) {
        std::fill(out, out + frames, int16_t{0});
        return;
    }
    for (size_t i = 0; i < frames; ++i) {
        // The position is kept between calls: with 3 samples held, asking for 5 gives 0 1 2 0 1
        // and the next call starts at 2.
        out[i] = microphone_[microphoneAt_];
        if (++microphoneAt_ == microphone_.size())
            microphoneAt_ = 0;
    }
}

void AudioRenderGraph::setSteppedForTesting(bool stepped) { audioRenderGraphStepped().store(stepped); }

bool AudioRenderGraph::isStepped() { return audioRenderGraphStepped().load(); }

void AudioRenderGraph::start() {
    if (isRunning())
        return;
    renderedBlocks_.store(0);
    running_.store(true);
    AudioOutput::shared().add(sink_.get());
    if (!isStepped()) {
        // Cleared before the thread exists; left true by an earlier stop(), it would end the new
        // loop at once.
        quit_.store(false);
        thread_ = std::thread([this] { runThread(true); });
    }
}

// The sink is not added to the output here, which leaves popOutput() as the ring's reader. Once
// the ring is full, further blocks are dropped.
void AudioRenderGraph::startFreeRunningForTesting() {
    if (isRunning())
        return;
    renderedBlocks_.store(0);
    running_.store(true);
    quit_.store(false);
    thread_ = std::thread([this] { runThread(false); });
}

void AudioRenderGraph::stop() {
    if (!isRunning())
        return;
    quit_.store(true);
    // running_ stays true until the join is done, so the setters keep refusing while the thread
    // may still read the buses. A paced thread may first sleep out its block, about 23 ms at 44100
    // Hz.
    if (thread_.joinable())
        thread_.join();
    running_.store(false);
    AudioOutput::shared().remove(sink_.get());
}

void AudioRenderGraph::renderBlocks(size_t blocks) {
    // A second renderer would share the mix buffers and the writing end of a ring made for one
    // writer.
    if (thread_.joinable())
        return;
    for (size_t i = 0; i < blocks; ++i)
        renderOne();
}

// The ring counts single samples, two to a frame. It takes one reader at a time, so this must not
// run alongside the sink.
size_t AudioRenderGraph::popOutput(int16_t* out, size_t frames) { return ring_.pop(out, frames * 2) / 2; }

void AudioRenderGraph::runThread(bool paced) {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(kBlockFrames) / sampleRate_));
    auto next = Clock::now();
    while (!quit_.load()) {
        renderOne();
        if (paced) {
            // Each deadline follows from the last one, not from the time now, so delays do not add
            // up: after a late block the next ones run without sleeping until the schedule is met.
            next += period;
            std::this_thread::sleep_until(next);
        }
    }
}

void AudioRenderGraph::renderOne() {
    const size_t n = kBlockFrames;
    std::fill(mixLeft_.begin(), mixLeft_.end(), 0.0f);
    std::fill(mixRight_.begin(), mixRight_.end(), 0.0f);
    for (size_t bus = 0; bus < kBuses; ++bus) {
        if (!sources_[bus])
            continue;
        AudioBusBlock block;
        block.frames = n;
        const auto format = formats_[bus];
        if (format == AudioBusFormat::Int16Mono) {
            // Buses share these buffers. Without clearing, a source that fills only part of its
            // block would repeat an earlier bus's samples.
            std::fill(bus16_.begin(), bus16_.end(), int16_t{0});
            block.mono16 = bus16_.data();
        } else {
            std::fill(busLeft_.begin(), busLeft_.end(), 0);
            block.left = busLeft_.data();
            if (format == AudioBusFormat::Stereo824) {
                std::fill(busRight_.begin(), busRight_.end(), 0);
                block.right = busRight_.data();
            }
        }
        sources_[bus](block);
        // Read once per block, so a new gain takes effect at a block boundary. Relaxed order is
        // enough because no other data depends on it.
        const float gain = gains_[bus].load(std::memory_order_relaxed);
        for (size_t i = 0; i < n; ++i) {
            float left = 0.0f;
            float right = 0.0f;
            if (format == AudioBusFormat::Int16Mono) {
                left = right = static_cast<float>(bus16_[i]) / 32768.0f;
            } else {
                left = static_cast<float>(busLeft_[i]) * kAudioRenderGraph824Scale;
                right = format == AudioBusFormat::Stereo824 ? static_cast<float>(busRight_[i]) * kAudioRenderGraph824Scale
                                                            : left;
            }
            mixLeft_[i] += left * gain;
            mixRight_[i] += right * gain;
        }
    }
    const float outGain = outputGain_.load(std::memory_order_relaxed);
    double power = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const float left = mixLeft_[i] * outGain;
        const float right = mixRight_[i] * outGain;
        // Summed before clamping, so an overdriven mix can measure above 0 dB.
        power += static_cast<double>(left) * left + static_cast<double>(right) * right;
        block_[2 * i] = audioRenderGraphClamp(left);
        block_[2 * i + 1] = audioRenderGraphClamp(right);
    }
    power /= static_cast<double>(2 * n);
    // Power is already squared, hence 10 and not 20: a steady 0.5 on both sides gives 0.25, about
    // -6 dB. Zero power skips the logarithm.
    const float level = power > 0.0 ? static_cast<float>(10.0 * std::log10(power)) : kSilentLevel;
    outputLevel_.store(std::max(level, kSilentLevel));
    // A ring without room for the block (the output not reading) drops it.
    if (ring_.capacity() - ring_.size() >= block_.size())
        ring_.push(block_.data(), block_.size());
    // Dropped blocks count too: this tells how many were rendered, not how many were heard.
    renderedBlocks_.fetch_add(1);
}

} // namespace platform
