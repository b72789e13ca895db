#include "LiveBeautyFilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// One smoothing in fixed point (256 = 1): the weights by place (2 radius +
// 1 of them), and the colour weight of a summed channel difference d,
// max(0, 256 - d x slope / 256).
struct LiveBeautyWeights {
    std::vector<int32_t> place;
    int32_t slope = 0;
};

LiveBeautyWeights liveBeautyWeights(const Smoothing& smoothing, int channels) {
    LiveBeautyWeights weights;
    const int r = smoothing.radius;
    const double sigma = std::max(0.5, r / 2.0);
    for (int k = -r; k <= r; ++k) {
        const double w = smoothing.gaussian ? std::exp(-(k * k) / (2 * sigma * sigma)) : 1.0;
        weights.place.push_back(std::max(1, static_cast<int>(std::lround(w * 256))));
    }
    // Past 2^20 a difference of one level already weighs nothing.
    const double factor = std::max(0.0, smoothing.distanceNormalizationFactor);
    weights.slope = static_cast<int32_t>(std::min(double(1 << 20), std::round(factor * 65536 / (255.0 * channels))));
    return weights;
}

// The running sums of one line of output pixels.
struct LiveBeautySums {
    std::vector<int32_t> channel[3];
    std::vector<int32_t> total;

    void reset(int count, int channels) {
        for (int c = 0; c < channels; ++c) channel[c].assign(static_cast<size_t>(count), 0);
        total.assign(static_cast<size_t>(count), 0);
    }
};

// Adds one tap to the sums of `count` pixels: pixel x of the tap's planes
// weighed against pixel x of the centre's. Plain loops over x that the
// compiler vectorises.
template <int Channels>
inline void liveBeautyAddTap(const uint8_t* const* tap, const uint8_t* const* centre, int count, int32_t place,
                             int32_t slope, LiveBeautySums& sums, std::vector<int32_t>& weight) {
    int32_t* w = weight.data();
    {
        const uint8_t* p = tap[0];
        const uint8_t* c = centre[0];
        for (int x = 0; x < count; ++x) w[x] = std::abs(p[x] - c[x]);
    }
    for (int ch = 1; ch < Channels; ++ch) {
        const uint8_t* p = tap[ch];
        const uint8_t* c = centre[ch];
        for (int x = 0; x < count; ++x) w[x] += std::abs(p[x] - c[x]);
    }
    int32_t* total = sums.total.data();
    for (int x = 0; x < count; ++x) {
        w[x] = place * std::max(0, 256 - ((w[x] * slope) >> 8));
        total[x] += w[x];
    }
    for (int ch = 0; ch < Channels; ++ch) {
        const uint8_t* p = tap[ch];
        int32_t* sum = sums.channel[ch].data();
        for (int x = 0; x < count; ++x) sum[x] += w[x] * p[x];
    }
}

template <int Channels>
inline void liveBeautyStore(const LiveBeautySums& sums, int count, uint8_t* const* out) {
    for (int ch = 0; ch < Channels; ++ch) {
        const int32_t* sum = sums.channel[ch].data();
        const int32_t* total = sums.total.data();
        uint8_t* to = out[ch];
        // The pixel itself always weighs: the total is never 0.
        for (int x = 0; x < count; ++x)
            to[x] = static_cast<uint8_t>((static_cast<float>(sum[x]) / static_cast<float>(total[x])) + 0.5f);
    }
}

// Planes of `Channels` bytes a pixel, `stride` bytes a row: along the rows
// (each row copied with its edge pixels repeated), then down the columns
// (each output row from a copy of the rows around it), so that memory is
// read row by row.
template <int Channels>
void liveBeautySmoothPlanes(uint8_t* const* planes, int width, int height, int stride,
                            const LiveBeautyWeights& weights) {
    const int r = static_cast<int>(weights.place.size() / 2);
    const int count = 2 * r + 1;
    LiveBeautySums sums;
    std::vector<int32_t> weight(static_cast<size_t>(width));
    const uint8_t* tap[Channels];
    const uint8_t* centre[Channels];
    uint8_t* out[Channels];

    std::vector<uint8_t> lines[Channels];
    for (auto& line : lines) line.resize(static_cast<size_t>(width + 2 * r));
    for (int y = 0; y < height; ++y) {
        for (int ch = 0; ch < Channels; ++ch) {
            const uint8_t* row = planes[ch] + static_cast<ptrdiff_t>(y) * stride;
            uint8_t* line = lines[ch].data();
            std::memcpy(line + r, row, static_cast<size_t>(width));
            for (int i = 0; i < r; ++i) {
                line[i] = row[0];
                line[r + width + i] = row[width - 1];
            }
            centre[ch] = line + r;
            out[ch] = planes[ch] + static_cast<ptrdiff_t>(y) * stride;
        }
        sums.reset(width, Channels);
        for (int k = 0; k < count; ++k) {
            for (int ch = 0; ch < Channels; ++ch) tap[ch] = lines[ch].data() + k;
            liveBeautyAddTap<Channels>(tap, centre, width, weights.place[static_cast<size_t>(k)], weights.slope, sums,
                                       weight);
        }
        liveBeautyStore<Channels>(sums, width, out);
    }

    std::vector<uint8_t> copies[Channels];
    for (int ch = 0; ch < Channels; ++ch)
        copies[ch].assign(planes[ch], planes[ch] + static_cast<ptrdiff_t>(height - 1) * stride + width);
    for (int y = 0; y < height; ++y) {
        for (int ch = 0; ch < Channels; ++ch) {
            centre[ch] = copies[ch].data() + static_cast<ptrdiff_t>(y) * stride;
            out[ch] = planes[ch] + static_cast<ptrdiff_t>(y) * stride;
        }
        sums.reset(width, Channels);
        for (int k = 0; k < count; ++k) {
            const ptrdiff_t from = static_cast<ptrdiff_t>(std::clamp(y - r + k, 0, height - 1)) * stride;
            for (int ch = 0; ch < Channels; ++ch) tap[ch] = copies[ch].data() + from;
            liveBeautyAddTap<Channels>(tap, centre, width, weights.place[static_cast<size_t>(k)], weights.slope, sums,
                                       weight);
        }
        liveBeautyStore<Channels>(sums, width, out);
    }
}

} // namespace

void smoothPixels(uint8_t* pixels, int width, int height, int stride, SmoothedPixels kind,
                  const Smoothing& smoothing) {
    if (!pixels || width <= 0 || height <= 0 || smoothing.radius <= 0) return;
    if (kind == SmoothedPixels::Luma) {
        uint8_t* plane[1] = {pixels};
        liveBeautySmoothPlanes<1>(plane, width, height, stride, liveBeautyWeights(smoothing, 1));
        return;
    }
    // Blue, green and red lead each 4-byte pixel on this little-endian
    // layout (alpha, the fourth byte, is left alone): smoothed as three
    // planes of their own.
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> split(size * 3);
    uint8_t* planes[3] = {split.data(), split.data() + size, split.data() + 2 * size};
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
        const ptrdiff_t at = static_cast<ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            for (int ch = 0; ch < 3; ++ch) planes[ch][at + x] = row[4 * x + ch];
    }
    liveBeautySmoothPlanes<3>(planes, width, height, width, liveBeautyWeights(smoothing, 3));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
        const ptrdiff_t at = static_cast<ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            for (int ch = 0; ch < 3; ++ch) row[4 * x + ch] = planes[ch][at + x];
    }
}

void smoothLuma(uint8_t* luma, int width, int height, int stride, int radius) {
    smoothPixels(luma, width, height, stride, SmoothedPixels::Luma, Smoothing{radius, 0, false});
}

} // namespace platform
