#pragma once

// What a conference participant sends, for the tests and the benchmark of
// the stack's conference service: a JPEG-framed picture of ~10 KB and
// 100 ms of 16 kHz mono 16-bit audio, different per seed and holding every
// byte value (the service relays bytes; it decodes neither).

#include <string>

inline std::string conferencePictureBytes(int seed) {
    std::string bytes = "\xff\xd8\xff\xe0";
    for (int i = 0; i < 10 * 1024; ++i) bytes += static_cast<char>((i * 7 + seed * 31) & 0xff);
    return bytes + "\xff\xd9";
}

inline std::string conferenceAudioBytes(int seed) {
    std::string bytes;
    for (int i = 0; i < 1600 * 2; ++i) bytes += static_cast<char>((i * 13 + seed) & 0xff);
    return bytes;
}
