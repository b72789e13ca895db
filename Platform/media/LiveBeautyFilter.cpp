#include "LiveBeautyFilter.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// One line of `count` values `step` apart, replaced by the means of the
// window around each value.
void smoothLine(uint8_t* line, int count, int step, int radius, std::vector<uint8_t>& copy) {
    copy.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) copy[static_cast<size_t>(i)] = line[static_cast<ptrdiff_t>(i) * step];
    auto at = [&](int i) { return static_cast<int>(copy[static_cast<size_t>(std::clamp(i, 0, count - 1))]); };
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += at(i);
    for (int i = 0; i < count; ++i) {
        line[static_cast<ptrdiff_t>(i) * step] = static_cast<uint8_t>((sum + window / 2) / window);
        sum += at(i + radius + 1) - at(i - radius);
    }
}

} // namespace

void smoothLuma(uint8_t* luma, int width, int height, int stride, int radius) {
    if (!luma || width <= 0 || height <= 0 || radius <= 0) return;
    std::vector<uint8_t> copy;
    for (int y = 0; y < height; ++y) smoothLine(luma + static_cast<ptrdiff_t>(y) * stride, width, 1, radius, copy);
    for (int x = 0; x < width; ++x) smoothLine(luma + x, height, stride, radius, copy);
}

} // namespace platform
