#pragma once

#include "CaptureSession.h"
#include "Color.h"
#include "Image.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <memory>
#include <numbers>
#include <vector>

// The camera's test pattern as a picture of w x h pixels (what a remote
// participant's camera would film).
inline platform::ImageRef cameraPatternPicture(int w, int h, int64_t frameNumber = 0) {
    auto image = std::make_shared<platform::Image>(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image->mutableData() + static_cast<size_t>(y) * image->stride());
        for (int x = 0; x < w; ++x) {
            const platform::Color c = platform::cameraTestPatternColor((x + 0.5) / w, (y + 0.5) / h, frameNumber);
            const auto byte = [](double v) { return static_cast<uint32_t>(std::lround(v * 255)); };
            row[x] = 0xff000000u | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
        }
    }
    return image;
}

// A picture of one colour.
inline platform::ImageRef solidPicture(int w, int h, platform::Color c) {
    auto image = std::make_shared<platform::Image>(w, h);
    const auto byte = [](double v) { return static_cast<uint32_t>(std::lround(v * 255)); };
    const uint32_t pixel = 0xff000000u | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image->mutableData() + static_cast<size_t>(y) * image->stride());
        for (int x = 0; x < w; ++x) row[x] = pixel;
    }
    return image;
}

// The strength of `frequency` in every `step`-th sample of `samples` (one
// channel of interleaved ones), relative to the signal's own power
// (Goertzel): near 1 for a pure tone at that frequency, near 0 without it.
inline double toneStrength(const std::vector<int16_t>& samples, size_t step, double sampleRate, double frequency) {
    const double w = 2 * std::numbers::pi * frequency / sampleRate;
    const double coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0, energy = 0;
    size_t n = 0;
    for (size_t i = 0; i < samples.size(); i += step, ++n) {
        const double x = samples[i];
        const double s = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
        energy += x * x;
    }
    if (n == 0 || energy == 0) return 0;
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2 * power / (static_cast<double>(n) * energy);
}

// Every sample SDL's disk driver has written to the file so far.
inline std::vector<int16_t> writtenSamplesIn(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
    return samples;
}
