#pragma once

// Private to the graphics layer: the Pango objects that fonts and text
// layouts share. Not to be included from public headers.

#include "Font.h"

#include <pango/pango.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The Pango context every layout and measurement uses, one per thread (Pango
// objects are not thread-safe). It measures without hinting and without
// rounding glyph positions, at 72 dpi with sizes in absolute units, so one
// Pango pixel is one point and a text measured once lays out the same when
// it is drawn at scale 1, 2 or 3.
PangoContext* sharedPangoContext();

// A new description for the font (family, weight, style, absolute size);
// free it with pango_font_description_free.
PangoFontDescription* newPangoFontDescription(const Font& font);

// The installed family of this name, spelt as the font has it (fontconfig
// ignores case and blanks: "notosansthai" is "Noto Sans Thai"); nullopt when
// there is none. Aliases and substitutes do not count. Answers are cached.
std::optional<std::string> installedFontFamily(std::string_view family);

struct PangoFontMetricsInPoints {
    double ascender = 0;
    double descender = 0; // positive, below the baseline
    double lineHeight = 0;
};

// Metrics of the font, cached per description.
PangoFontMetricsInPoints pangoMetrics(const Font& font);

} // namespace platform
