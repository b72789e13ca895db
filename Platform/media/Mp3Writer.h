#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// An MP3 file of mono 16-bit samples, encoded by LAME as the samples come:
// variable bit rate (LAME's default method), 64 kbit/s, quality 2, at the
// samples' own rate. Close flushes the encoder and writes the VBR header,
// so readers see the real length.
class Mp3Writer {
public:
    // Samples per write() at most (the encoder's buffer is sized for it).
    static constexpr size_t kMaxSamplesPerWrite = 4096;

    Mp3Writer() = default;
    ~Mp3Writer() { close(); }
    Mp3Writer(const Mp3Writer&) = delete;
    Mp3Writer& operator=(const Mp3Writer&) = delete;

    // Creates (or empties) the file; false when it cannot be written or
    // the encoder refuses the rate.
    bool open(const std::string& path, int sampleRate);
    bool isOpen() const { return file_ != nullptr; }
    // Encodes and appends up to kMaxSamplesPerWrite samples (on disk when
    // it returns); false when the encoder or the file fails. No allocation.
    bool write(const int16_t* samples, size_t count);
    // Flushes and closes; false when anything since open failed.
    bool close();

private:
    void* lame_ = nullptr;
    std::FILE* file_ = nullptr;
    std::vector<unsigned char> buffer_;
    bool failed_ = false;
};

} // namespace platform
