#pragma once

namespace platform {

// The fonts the app draws with, named once. Both come from Debian packages
// (fonts-noto-cjk, fonts-noto-color-emoji) installed by scripts/install-deps.
inline constexpr const char* kDefaultFontFamily = "Noto Sans CJK SC";
inline constexpr const char* kEmojiFontFamily = "Noto Color Emoji";

} // namespace platform
