#include "LiveBeautyFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// The weights of one smoothing: by place (2 radius + 1) and by colour
// difference (0 ... 255 per channel, summed).
struct LiveBeautyWeights {
    std::vector<float> place;
    std::vector<float> difference;
};

LiveBeautyWeights liveBeautyWeights(const Smoothing& smoothing, int channels) {
    LiveBeautyWeights weights;
    const int r = smoothing.radius;
    const double sigma = std::max(0.5, r / 2.0);
    for (int k = -r; k <= r; ++k)
        weights.place.push_back(smoothing.gaussian ? static_cast<float>(std::exp(-(k * k) / (2 * sigma * sigma))) : 1.0f);
    const double factor = std::max(0.0, smoothing.distanceNormalizationFactor);
    for (int d = 0; d <= 255 * channels; ++d) {
        const double falloff = d == 0 ? 0.0 : std::min(1.0, d / (255.0 * channels) * factor);
        weights.difference.push_back(static_cast<float>(1.0 - falloff));
    }
    return weights;
}

// One line of `count` pixels `step` bytes apart, smoothed in place.
// `line` holds a copy padded by the radius on both sides.
template <int Channels>
void liveBeautySmoothLine(uint8_t* pixels, int count, ptrdiff_t step, const LiveBeautyWeights& weights,
                          std::vector<uint8_t>& line) {
    const int r = static_cast<int>(weights.place.size() / 2);
    const size_t padded = static_cast<size_t>(count + 2 * r);
    line.resize(padded * Channels);
    for (int i = -r; i < count + r; ++i) {
        const uint8_t* from = pixels + std::clamp(i, 0, count - 1) * step;
        std::memcpy(&line[static_cast<size_t>(i + r) * Channels], from, Channels);
    }
    const float* place = weights.place.data();
    const float* difference = weights.difference.data();
    const int taps = 2 * r + 1;
    for (int i = 0; i < count; ++i) {
        const uint8_t* window = &line[static_cast<size_t>(i) * Channels];
        const uint8_t* centre = window + static_cast<ptrdiff_t>(r) * Channels;
        float sum[Channels] = {};
        float total = 0;
        for (int k = 0; k < taps; ++k) {
            const uint8_t* p = window + static_cast<ptrdiff_t>(k) * Channels;
            int d = 0;
            for (int c = 0; c < Channels; ++c) d += std::abs(p[c] - centre[c]);
            const float w = place[k] * difference[d];
            total += w;
            for (int c = 0; c < Channels; ++c) sum[c] += w * p[c];
        }
        uint8_t* out = pixels + i * step;
        for (int c = 0; c < Channels; ++c) out[c] = static_cast<uint8_t>(sum[c] / total + 0.5f);
    }
}

template <int Channels>
void liveBeautySmooth(uint8_t* pixels, int width, int height, int stride, ptrdiff_t pixelBytes,
                      const LiveBeautyWeights& weights) {
    std::vector<uint8_t> line;
    for (int y = 0; y < height; ++y)
        liveBeautySmoothLine<Channels>(pixels + static_cast<ptrdiff_t>(y) * stride, width, pixelBytes, weights, line);
    for (int x = 0; x < width; ++x)
        liveBeautySmoothLine<Channels>(pixels + x * pixelBytes, height, stride, weights, line);
}

} // namespace

void smoothPixels(uint8_t* pixels, int width, int height, int stride, SmoothedPixels kind,
                  const Smoothing& smoothing) {
    if (!pixels || width <= 0 || height <= 0 || smoothing.radius <= 0) return;
    if (kind == SmoothedPixels::Luma) {
        liveBeautySmooth<1>(pixels, width, height, stride, 1, liveBeautyWeights(smoothing, 1));
    } else {
        // Blue, green and red lead each 4-byte pixel on this little-endian
        // layout; alpha, the fourth byte, is left alone.
        liveBeautySmooth<3>(pixels, width, height, stride, 4, liveBeautyWeights(smoothing, 3));
    }
}

void smoothLuma(uint8_t* luma, int width, int height, int stride, int radius) {
    smoothPixels(luma, width, height, stride, SmoothedPixels::Luma, Smoothing{radius, 0, false});
}

} // namespace platform
