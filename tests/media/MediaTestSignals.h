#pragma once

// Sounds with known content for the media tests, and measures of what comes
// back: the amplitude of one frequency, the best match of two stretches.

#include "AudioDecoder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mediatestsignals {

constexpr int kRate = 44100;
constexpr double kAmplitude = 16000;

// The background's frequency in second `k`: a new one every second.
inline double stepHz(int second) { return 400.0 + 100.0 * second; }

// `seconds` of mono 44.1 kHz sound at kAmplitude whose frequency steps every
// second (stepHz).
inline platform::PcmAudio steppedTone(int seconds) {
    platform::PcmAudio audio;
    audio.sampleRate = kRate;
    audio.channels = 1;
    double phase = 0;
    for (int i = 0; i < seconds * kRate; ++i) {
        audio.samples.push_back(static_cast<int16_t>(kAmplitude * std::sin(phase)));
        phase += 2 * M_PI * stepHz(i / kRate) / kRate;
    }
    return audio;
}

// Channel 0 of interleaved samples.
inline std::vector<double> firstChannel(const platform::PcmAudio& audio) {
    std::vector<double> out;
    for (size_t i = 0; i < audio.frames(); ++i) out.push_back(audio.samples[i * static_cast<size_t>(audio.channels)]);
    return out;
}

// The amplitude of `hz` over [from, from + seconds) (a whole number of its
// cycles fits there for the frequencies used).
inline double amplitudeAt(const std::vector<double>& x, double hz, double from, double seconds = 0.2) {
    const size_t start = static_cast<size_t>(from * kRate);
    const size_t n = static_cast<size_t>(seconds * kRate);
    if (start + n > x.size()) return -1;
    double re = 0, im = 0;
    for (size_t i = 0; i < n; ++i) {
        const double angle = 2 * M_PI * hz * static_cast<double>(i) / kRate;
        re += x[start + i] * std::cos(angle);
        im -= x[start + i] * std::sin(angle);
    }
    return 2 * std::hypot(re, im) / static_cast<double>(n);
}

// The best normalised correlation of x's [from, from + seconds) with the
// reference at the same place, shifted by up to `maxLag` samples.
inline double bestCorrelation(const std::vector<double>& x, const std::vector<double>& reference, double from,
                              double seconds, int maxLag = 1100) {
    const long start = static_cast<long>(from * kRate);
    const long n = static_cast<long>(seconds * kRate);
    double best = -1;
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        if (start + lag < 0 || start + lag + n > static_cast<long>(reference.size()) ||
            start + n > static_cast<long>(x.size()))
            continue;
        double xy = 0, xx = 0, yy = 0;
        for (long i = 0; i < n; ++i) {
            const double a = x[static_cast<size_t>(start + i)];
            const double b = reference[static_cast<size_t>(start + lag + i)];
            xy += a * b;
            xx += a * a;
            yy += b * b;
        }
        if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
}

} // namespace mediatestsignals
