#pragma once

#include "AudioDecoder.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// A WAV file of 16-bit little-endian integer samples, written as samples
// come: the header is written at open and its sizes filled in at close.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates (or truncates) the file; false when it cannot be written.
    bool open(const std::string& path, int sampleRate, int channels);
    bool isOpen() const { return file_ != nullptr; }
    // Appends interleaved samples; false once any write has failed.
    bool write(const int16_t* samples, size_t count);
    // Fills in the sizes and closes the file; false when anything written
    // since open failed.
    bool close();

private:
    bool writeHeader(uint32_t dataBytes);

    std::FILE* file_ = nullptr;
    int sampleRate_ = 0;
    int channels_ = 0;
    uint64_t dataBytes_ = 0;
    bool failed_ = false;
};

// Writes the whole of `audio` as a WAV file.
bool writeWavFile(const std::string& path, const PcmAudio& audio);

} // namespace platform
