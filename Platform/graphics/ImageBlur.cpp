// The box blur behind shadows and backdrop blurs. It is the hot loop of
// every frame that blurs, so this file is compiled optimised even in Debug
// builds (Platform/graphics/CMakeLists.txt): unoptimised, with the
// sanitizers, one blurred window took seconds.

#include "ImageCairo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::imagecairo {

namespace {

// One box pass over a line of `count` pixels of C bytes, `step` bytes apart.
template <int C>
void boxLine(uint8_t* line, ptrdiff_t step, int count, int half, std::vector<uint32_t>& tmp) {
    tmp.resize(static_cast<size_t>(count) * C);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < C; ++c) tmp[static_cast<size_t>(i) * C + c] = line[i * step + c];
    auto at = [&](int i, int c) { return tmp[static_cast<size_t>(std::clamp(i, 0, count - 1)) * C + c]; };
    const uint32_t window = 2 * half + 1;
    uint32_t sum[C];
    for (int c = 0; c < C; ++c) {
        sum[c] = 0;
        for (int j = -half; j <= half; ++j) sum[c] += at(j, c);
    }
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < C; ++c) {
            line[i * step + c] = static_cast<uint8_t>((sum[c] + window / 2) / window);
            sum[c] += at(i + half + 1, c);
            sum[c] -= at(i - half, c);
        }
    }
}

// Half-width of each of the three boxes: three boxes of half-width b
// spread like a Gaussian of sigma ~b and reach 3b.
int boxHalfWidth(double radius) {
    if (!(radius >= 0.5)) return 0;
    return std::max(1, static_cast<int>(std::lround(std::min(radius, 8192.0) / 2.0)));
}

template <int C>
void blur(uint8_t* data, int stride, int x, int y, int w, int h, double radius) {
    const int half = boxHalfWidth(radius);
    if (!data || w <= 0 || h <= 0 || half == 0) return;
    std::vector<uint32_t> tmp;
    uint8_t* origin = data + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x) * C;
    for (int pass = 0; pass < 3; ++pass) {
        for (int row = 0; row < h; ++row) boxLine<C>(origin + static_cast<ptrdiff_t>(row) * stride, C, w, half, tmp);
        for (int col = 0; col < w; ++col) boxLine<C>(origin + static_cast<ptrdiff_t>(col) * C, stride, h, half, tmp);
    }
}

} // namespace

int blurReach(double radius) { return 3 * boxHalfWidth(radius); }

void blurArgb(uint8_t* data, int stride, int x, int y, int w, int h, double radius) {
    blur<4>(data, stride, x, y, w, h, radius);
}

void blurAlpha(uint8_t* data, int stride, int x, int y, int w, int h, double radius) {
    blur<1>(data, stride, x, y, w, h, radius);
}

} // namespace platform::imagecairo
