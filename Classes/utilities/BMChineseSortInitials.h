#pragma once

#include <cstddef>

// The initials table of the name sort: for each character from U+4E00 to
// U+9FA5 in order, the lower-case first letter of its Mandarin reading (the
// letters i, u and v never occur). Generated at build time from ICU's
// Han-Latin transliterator by tools/pinyin_initials, with its overrides;
// the definition is <build>/generated/BMChineseSortInitials.cpp.
inline constexpr char32_t kBMChineseSortFirstHan = 0x4E00;
inline constexpr char32_t kBMChineseSortLastHan = 0x9FA5;
inline constexpr std::size_t kBMChineseSortInitialCount = kBMChineseSortLastHan - kBMChineseSortFirstHan + 1;

// kBMChineseSortInitialCount letters and a terminating NUL.
extern const char kBMChineseSortInitials[kBMChineseSortInitialCount + 1];
