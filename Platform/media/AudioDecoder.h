#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Interleaved 16-bit samples with their rate and channel count.
struct PcmAudio {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double duration() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

// A sample rate and channel count to convert to.
struct PcmFormat {
    int sampleRate = 0;
    int channels = 0;
};

// Decodes the whole first audio stream of a local file (never a URL of
// another protocol) in any container and codec the ffmpeg libraries read
// (WAV, CAF, M4A, MP3, Ogg, ...) into interleaved 16-bit samples: in
// `format` when one is given (converted by libswresample), else at the
// file's own rate and channel count. Nothing (and the reason in `error`)
// for a missing or unreadable file, one with no audio stream, and one
// whose audio decodes to no samples at all.
std::optional<PcmAudio> decodeAudioFile(const std::string& path, std::optional<PcmFormat> format = std::nullopt,
                                        std::string* error = nullptr);

} // namespace platform
