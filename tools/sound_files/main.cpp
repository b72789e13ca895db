// Build-time converter of the app's sounds:
//
//   zpchat_wav_sound <input sound file> <output .wav>
//
// decodes the input (any format the media layer reads: the Ogg Vorbis files
// of Debian's sound-theme-freedesktop) and writes it as 16-bit PCM WAV at
// the sound output's own rate and channel count, so it plays sample for
// sample. Exits non-zero, with the reason, when the input does not decode
// or the output cannot be written.
#include "AudioDecoder.h"
#include "AudioOutput.h"
#include "WavFile.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <input sound> <output.wav>\n", argv[0]);
        return 2;
    }
    std::string error;
    const auto audio = platform::decodeAudioFile(
        argv[1], platform::PcmFormat{platform::AudioOutput::kSampleRate, platform::AudioOutput::kChannels}, &error);
    if (!audio) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!platform::writeWavFile(argv[2], *audio)) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
