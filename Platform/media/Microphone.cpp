#include "Microphone.h"

#include "Log.h"

#include <cstdlib>

namespace platform {
namespace {

std::optional<std::string>& microphoneSourceSlot() {
    static auto* slot = new std::optional<std::string>();
    return *slot;
}

} // namespace

std::string Microphone::sourcePath() {
    if (const auto& set = microphoneSourceSlot())
        return *set;
    const char* env = std::getenv("ZPCHAT_MICROPHONE_SOURCE");
    return env ? env : "";
}

void Microphone::setSourcePath(const std::string& path) { microphoneSourceSlot() = path; }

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
