/*
 * Reads a whole AMR-NB file into memory, checks its header and size, and decodes it frame by frame
 * into one sample vector sized beforehand. A frame of another kind anywhere discards the whole
 * result. The RMS helper then lets a test judge how loud the decoded samples are, from a chosen
 * index on.
 */
#include "AmrFiles.h"

#include <opencore-amrnb/interf_dec.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

struct AmrFilesDecoderFree {
    void operator()(void* state) const { Decoder_Interface_exit(state); }
};

constexpr char kAmrFilesHeader[] = "#!AMR\n";
// Without the literal's terminating zero: 6 bytes.
constexpr size_t kAmrFilesHeaderBytes = sizeof(kAmrFilesHeader) - 1;
constexpr size_t kAmrFilesFrameBytes = 32;
constexpr size_t kAmrFilesFrameSamples = 160;
// The table-of-contents byte of a 12.2 kbit/s speech frame (mode 7, good).
constexpr unsigned char kAmrFilesMr122Toc = 0x3C;

} // namespace

std::optional<DecodedAmr> decodeAmrFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.compare(0, kAmrFilesHeaderBytes, kAmrFilesHeader) != 0) return std::nullopt;
    // Cannot wrap: a file shorter than the header has already failed the comparison.
    const size_t body = bytes.size() - kAmrFilesHeaderBytes;
    if (body % kAmrFilesFrameBytes != 0) return std::nullopt;
    std::unique_ptr<void, AmrFilesDecoderFree> state(Decoder_Interface_init());
    if (!state) return std::nullopt;
    DecodedAmr decoded;
    // A 70-byte file has a 64-byte body, so 2 frames and 320 samples. A file of just the header
    // gives 0 frames, which is still a result.
    decoded.frames = body / kAmrFilesFrameBytes;
    decoded.samples.resize(decoded.frames * kAmrFilesFrameSamples);
    for (size_t i = 0; i < decoded.frames; ++i) {
        const auto* frame =
            reinterpret_cast<const unsigned char*>(bytes.data() + kAmrFilesHeaderBytes + i * kAmrFilesFrameBytes);
        if (frame[0] != kAmrFilesMr122Toc) return std::nullopt;
        Decoder_Interface_Decode(state.get(), frame, decoded.samples.data() + i * kAmrFilesFrameSamples, 0);
    }
    return decoded;
}

double amrSamplesRms(const std::vector<int16_t>& samples, size_t from) {
    // Also keeps the division below from dividing by zero.
    if (from >= samples.size()) return 0;
    double squares = 0;
    for (size_t i = from; i < samples.size(); ++i) squares += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(squares / static_cast<double>(samples.size() - from));
}
