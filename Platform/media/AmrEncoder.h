#pragma once

#include "AudioDecoder.h"

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// AMR-NB speech (opencore-amr) in the single-channel storage format a
// phone's voice notes use: the 6-byte header "#!AMR\n", then one 12.2
// kbit/s frame of 32 bytes for every 160 samples (20 ms) of 8 kHz mono
// 16-bit speech. Samples that do not fill a last frame are left out.
namespace amrnb {

inline constexpr const char kFileHeader[] = "#!AMR\n";
inline constexpr size_t kFileHeaderBytes = sizeof(kFileHeader) - 1;
inline constexpr int kSampleRate = 8000;
inline constexpr size_t kSamplesPerFrame = 160;
// A 12.2 kbit/s frame with its table-of-contents byte.
inline constexpr size_t kFrameBytes = 32;

// The file's bytes for `audio`, 8 kHz mono; nothing for another format or
// fewer samples than one whole frame.
std::optional<std::string> encode(const PcmAudio& audio);

// Converts the sound file at `wavPath` (a WAV recording, or anything the
// decoder reads) into an AMR file at `amrPath`, written whole or not at
// all. False, and no file, when the source cannot be read or gives not one
// whole frame (the reason in `error`).
bool convertWavToAmr(const std::string& wavPath, const std::string& amrPath, std::string* error = nullptr);

} // namespace amrnb
} // namespace platform
