/*
 * Streams 16-bit samples to a WAV file whose length is not known until the end. open writes a
 * header with a zero data size, write appends after it and counts the bytes, and close goes back
 * to the start and writes the header again with the real count. A failed write sticks in failed_,
 * which close reports.
 */
#include "WavFile.h"

#include <array>
#include <bit>
#include <limits>

namespace platform {
namespace {

// Stores the low `bytes` bytes of the value, lowest first: 44100 (0xAC44) in four bytes becomes 44
// AC 00 00.
void putWavLe(std::array<unsigned char, 44>& header, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        header[at + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

bool WavWriter::open(const std::string& path, int sampleRate, int channels) {
    close();
    if (sampleRate <= 0 || channels <= 0)
        return false;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_)
        return false;
    sampleRate_ = sampleRate;
    channels_ = channels;
    dataBytes_ = 0;
    failed_ = false;
    if (!writeHeader(0)) {
        close();
        return false;
    }
    return true;
}

bool WavWriter::write(const int16_t* samples, size_t count) {
    if (!file_ || failed_)
        return false;
    // The samples are written as they lie in memory: little-endian here.
    static_assert(std::endian::native == std::endian::little);
    if (count > 0 && std::fwrite(samples, sizeof(int16_t), count, file_) != count)
        failed_ = true;
    dataBytes_ += count * sizeof(int16_t);
    return !failed_;
}

bool WavWriter::close() {
    // A repeated close touches nothing and returns the earlier outcome, so the destructor can
    // follow an explicit close.
    if (!file_)
        return !failed_;
    // The RIFF size field holds 36 plus the data bytes in 32 bits, so the data cannot exceed
    // 4294967259 bytes.
    if (dataBytes_ > std::numeric_limits<uint32_t>::max() - 36)
        failed_ = true;
    if (!failed_ && (std::fseek(file_, 0, SEEK_SET) != 0 || !writeHeader(static_cast<uint32_t>(dataBytes_))))
        failed_ = true;
    if (std::fclose(file_) != 0)
        failed_ = true;
    file_ = nullptr;
    return !failed_;
}

bool WavWriter::writeHeader(uint32_t dataBytes) {
    std::array<unsigned char, 44> header{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                         16,  0,   0,   0,   1, 0, 0, 0, 0,   0,   0,   0,   0,   0,   0,   0,
                                         0,   0,   16,  0,   'd', 'a', 't', 'a'};
    // Bytes per sample frame: stereo gives 4, and at 44100 Hz a byte rate of 176400.
    const auto blockAlign = static_cast<uint32_t>(channels_ * 2);
    putWavLe(header, 4, 36 + dataBytes, 4);
    putWavLe(header, 22, static_cast<uint32_t>(channels_), 2);
    putWavLe(header, 24, static_cast<uint32_t>(sampleRate_), 4);
    putWavLe(header, 28, static_cast<uint32_t>(sampleRate_) * blockAlign, 4);
    putWavLe(header, 32, blockAlign, 2);
    putWavLe(header, 40, dataBytes, 4);
    return std::fwrite(header.data(), 1, header.size(), file_) == header.size() && std::fflush(file_) == 0;
}

bool writeWavFile(const std::string& path, const PcmAudio& audio) {
    WavWriter writer;
    return writer.open(path, audio.sampleRate, audio.channels) && writer.write(audio.samples.data(), audio.samples.size()) &&
           writer.close();
}

} // namespace platform
