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

// The beginning of a text that a bounded layout shows: the whole text when
// it has at most `maxCodePoints` code points, else the longest beginning of
// at most that many that ends at a grapheme cluster boundary (an emoji
// sequence, a flag, a surrogate pair or a letter with its marks stays whole
// or is left out whole; a cluster longer than the limit is cut between code
// points). A cut text is valid UTF-8: it ends before the first byte that is
// not. Reads only the first maxCodePoints + 1 code points of a long text.
std::string_view graphemePrefix(std::string_view text, size_t maxCodePoints);

} // namespace platform
