#pragma once

#include "AudioDecoder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The microphone of this desktop build: a sound file stands for what it
// hears, played round and round. The file is $ZPCHAT_MICROPHONE_SOURCE
// unless set here (tests set their own); without one, or when it does not
// decode, the microphone hears silence. Main thread only.
class Microphone {
public:
    static std::string sourcePath();
    static void setSourcePath(const std::string& path);
    // What it hears, in `format`; nothing for silence.
    static std::optional<PcmAudio> hear(PcmFormat format);
    // `frames` sample frames from frame `firstFrame` on of what it heard
    // (interleaved `channels`), played round and round; silence when
    // `heard` is empty.
    static std::vector<int16_t> looped(const std::vector<int16_t>& heard, int channels, int64_t firstFrame,
                                       int64_t frames);
    // Back to $ZPCHAT_MICROPHONE_SOURCE.
    static void resetForTesting();
};

} // namespace platform
