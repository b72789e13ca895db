/*
 * Stands in for a microphone with a sound file whose path comes from a process-wide setting or the
 * environment. hear decodes that file into the wanted format, and looped cuts stretches out of
 * such samples as if they repeated without end.
 */
#include "Microphone.h"

#include "Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

std::optional<std::string>& microphoneSourceSlot() {
    // Allocated once and never freed, so it outlives the other statics at exit.
    static auto* slot = new std::optional<std::string>();
    return *slot;
}

} // namespace

std::string Microphone::sourcePath() {
    // A path set by setSourcePath wins; the environment is asked again on each call without one.
    if (const auto& set = microphoneSourceSlot())
        return *set;
    const char* env = std::getenv("ZPCHAT_MICROPHONE_SOURCE");
    return env ? env : "";
}

void Microphone::setSourcePath(const std::string& path) { microphoneSourceSlot() = path; }

std::vector<int16_t> Microphone::looped(const std::vector<int16_t>& heard, int channels, int64_t firstFrame,
                                        int64_t frames) {
    const auto width = static_cast<size_t>(std::max(1, channels));
    std::vector<int16_t> out(static_cast<size_t>(std::max<int64_t>(0, frames)) * width, 0);
    const size_t loopFrames = heard.size() / width;
    if (loopFrames == 0) return out;
    for (int64_t i = 0; i < frames; ++i) {
        // With a loop of 3 frames, firstFrame 5 reads frames 2, 0, 1 and so on. firstFrame must
        // not be negative, as the remainder would be too.
        const size_t from = static_cast<size_t>((firstFrame + i) % static_cast<int64_t>(loopFrames)) * width;
        std::memcpy(&out[static_cast<size_t>(i) * width], &heard[from], width * sizeof(int16_t));
    }
    return out;
}

std::optional<PcmAudio> Microphone::hear(PcmFormat format) {
    std::string path = sourcePath();
    if (path.empty())
        return std::nullopt;
    std::string error;
    auto heard = decodeAudioFile(path, format, &error);
    if (!heard)
        ZPLOG_WARN("microphone: the source does not play, recording silence ({})", error);
    return heard;
}

void Microphone::resetForTesting() { microphoneSourceSlot().reset(); }

} // namespace platform
