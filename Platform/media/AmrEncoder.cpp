/*
 * Turns a sound file into AMR-NB storage bytes and writes them to disk. convertWavToAmr() has the
 * decoder convert the source to the one format encode() accepts, encodes it whole in memory, and
 * touches the target path only when all the bytes exist. Each failing step ends the chain with its
 * own message.
 */
#include "AmrEncoder.h"

#include "FileSystem.h"

#include <opencore-amrnb/interf_enc.h>

#include <memory>

namespace platform::amrnb {
namespace {

struct AmrEncoderStateFree {
    void operator()(void* state) const { Encoder_Interface_exit(state); }
};

// Larger than any frame the encoder writes (32 bytes at 12.2 kbit/s).
constexpr size_t kAmrEncoderOutputCapacity = 64;

} // namespace

std::optional<std::string> encode(const PcmAudio& audio) {
    if (audio.sampleRate != kSampleRate || audio.channels != 1) return std::nullopt;
    // Integer division drops the unfinished tail: 8100 samples give 50 frames (8000 samples), and
    // the last 100 are not encoded.
    const size_t frames = audio.samples.size() / kSamplesPerFrame;
    if (frames == 0) return std::nullopt;
    // The 0 turns discontinuous transmission off, so pauses in the speech are coded as full speech
    // frames too.
    std::unique_ptr<void, AmrEncoderStateFree> state(Encoder_Interface_init(0));
    if (!state) return std::nullopt;
    std::string out(kFileHeader, kFileHeaderBytes);
    out.reserve(kFileHeaderBytes + frames * kFrameBytes);
    unsigned char frame[kAmrEncoderOutputCapacity];
    for (size_t i = 0; i < frames; ++i) {
        const int n = Encoder_Interface_Encode(state.get(), MR122, audio.samples.data() + i * kSamplesPerFrame, frame,
                                               0);
        if (n <= 0 || static_cast<size_t>(n) > sizeof(frame)) return std::nullopt;
        out.append(reinterpret_cast<const char*>(frame), static_cast<size_t>(n));
    }
    return out;
}

bool convertWavToAmr(const std::string& wavPath, const std::string& amrPath, std::string* error) {
    std::string why;
    auto audio = decodeAudioFile(wavPath, PcmFormat{kSampleRate, 1}, &why);
    if (!audio) {
        if (error) *error = "the recording cannot be read: " + why;
        return false;
    }
    auto bytes = encode(*audio);
    if (!bytes) {
        if (error) *error = "the recording is shorter than one frame";
        return false;
    }
    if (!FileSystem::writeAtomically(amrPath, *bytes)) {
        if (error) *error = "the AMR file cannot be written";
        return false;
    }
    return true;
}

} // namespace platform::amrnb
