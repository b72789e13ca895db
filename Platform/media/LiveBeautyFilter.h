#pragma once

#include <cstdint>

namespace platform {

// The live publisher's beauty filter: smooths the brightness plane of a
// picture (its luma, 8 bits a pixel, `stride` bytes a row) in place, each
// pixel the mean of the (2 radius + 1)^2 pixels around it, the picture's
// edge pixels repeated outwards. Blemishes and fine grain soften; flat
// areas stay as they are. Two passes of running sums, so the cost does
// not grow with the radius.
void smoothLuma(uint8_t* luma, int width, int height, int stride, int radius);

} // namespace platform
