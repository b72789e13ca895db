/*
 * Mixes the playing sources and queues the result to an SDL device at the pace of the main run
 * loop's clock. At the centre is catchUp(), which compares the frame the clock has reached with
 * rendered_ and has render() produce the difference; the timer, add(), remove() and currentFrame()
 * all go through it. epoch_ and rendered_ together tie frame numbers to clock time, so a change to
 * one must keep the other in step.
 */
#include "AudioOutput.h"

#include "Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr double kOutputTickSeconds = 0.02;
// Silence queued ahead when sound starts from quiet, so that the device
// does not run dry between two ticks of the clock.
constexpr double kOutputLeadSeconds = 0.1;
// At 44.1 kHz this is 441000 frames; a longer gap is skipped rather than rendered.
constexpr int64_t kOutputMaxCatchUpSeconds = 10;

double outputNow() { return RunLoop::main().clock().monotonicNow(); }

} // namespace

AudioOutput& AudioOutput::shared() {
    // Never deleted, so no destructor runs at exit after other statics it relies on.
    static auto* output = new AudioOutput();
    return *output;
}

void AudioOutput::catchUp() {
    double now = outputNow();
    if (sources_.empty()) {
        // Nothing plays: the timeline stands still at the clock's now.
        epoch_ = now - static_cast<double>(rendered_) / kSampleRate;
        return;
    }
    // With epoch_ at 5.0 and now at 5.02, due is 882; if rendered_ is 441, the next 441 frames are
    // rendered.
    auto due = static_cast<int64_t>(std::llround((now - epoch_) * kSampleRate));
    if (due < rendered_) {
        // The clock was replaced: the timeline goes on from its now.
        epoch_ = now - static_cast<double>(rendered_) / kSampleRate;
    } else if (due - rendered_ > kOutputMaxCatchUpSeconds * kSampleRate) {
        // The loop stood still for long: what was due then is not heard.
        rendered_ = due;
    } else if (due > rendered_) {
        render(static_cast<size_t>(due - rendered_));
    }
}

int64_t AudioOutput::currentFrame() {
    catchUp();
    return rendered_;
}

void AudioOutput::add(AudioOutputSource* source) {
    // Comes before the source joins, so frames already due are rendered without it. With no
    // sources it moves epoch_ instead, and the timeline resumes from now.
    catchUp();
    if (std::find(sources_.begin(), sources_.end(), source) != sources_.end())
        return;
    // A failed open is not tried again for later sources.
    if (!triedDevice_)
        openDevice();
    if (sources_.empty()) {
        // The lead is 4410 frames (8820 values) and is not counted in rendered_, so it shifts no
        // source's timing.
        if (device_ && SDL_GetQueuedAudioSize(device_) == 0) {
            out_.assign(static_cast<size_t>(kOutputLeadSeconds * kSampleRate) * kChannels, 0);
            SDL_QueueAudio(device_, out_.data(), static_cast<uint32_t>(out_.size() * sizeof(int16_t)));
        }
        tick_ = RunLoop::main().scheduleTimer(kOutputTickSeconds, true, [this] {
            catchUp();
            if (sources_.empty())
                tick_.reset();
        });
    }
    sources_.push_back(source);
}

void AudioOutput::remove(AudioOutputSource* source) {
    auto it = std::find(sources_.begin(), sources_.end(), source);
    if (it == sources_.end())
        return;
    catchUp();
    sources_.erase(it);
    if (sources_.empty())
        tick_.reset();
}

void AudioOutput::render(size_t frames) {
    int64_t first = rendered_;
    // Advances even with no device, in which case mixInto() is not called at all.
    rendered_ += static_cast<int64_t>(frames);
    if (!device_)
        return;
    // Sums are kept in 32 bits and clamped once at the end: 30000 + 10000 makes 40000, queued as
    // 32767.
    mix_.assign(frames * kChannels, 0);
    for (AudioOutputSource* source : sources_)
        source->mixInto(mix_.data(), first, frames);
    out_.resize(mix_.size());
    std::transform(mix_.begin(), mix_.end(), out_.begin(),
                   [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); });
    if (SDL_QueueAudio(device_, out_.data(), static_cast<uint32_t>(out_.size() * sizeof(int16_t))) != 0)
        ZPLOG_WARN("audio: samples not queued ({})", SDL_GetError());
}

void AudioOutput::openDevice() {
    triedDevice_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ZPLOG_WARN("audio: no sound output ({}); sounds keep their timing, silently", SDL_GetError());
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kChannels;
    wanted.samples = 1024;
    SDL_AudioSpec obtained{};
    // The final 0 allows no format changes, so SDL converts to the wanted format itself and
    // obtained need not be checked.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!device_) {
        ZPLOG_WARN("audio: no sound output ({}); sounds keep their timing, silently", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens devices paused.
    SDL_PauseAudioDevice(device_, 0);
}

void AudioOutput::resetForTesting() {
    tick_.reset();
    sources_.clear();
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    device_ = 0;
    triedDevice_ = false;
    rendered_ = 0;
    epoch_ = 0.0;
}

} // namespace platform
