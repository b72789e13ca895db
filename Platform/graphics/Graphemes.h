#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

// Every UTF-16 offset of UTF-8 text where a cursor may stand, 0 and the
// length included: the boundaries of grapheme clusters as Pango finds them
// (Unicode text segmentation), so that a surrogate pair, a base letter with
// its combining marks or an emoji sequence is one character. Text that is
// not valid UTF-8 (or holds NUL) splits at every code point.
std::vector<size_t> graphemeBoundaries(std::string_view text);

} // namespace platform
