#include "Graphemes.h"

#include "Utf16.h"

#include <pango/pango.h>

#include <algorithm>

namespace platform {

std::vector<size_t> graphemeBoundaries(std::string_view text) {
    std::vector<size_t> out{0};
    if (text.empty()) return out;
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        // Every code point on its own.
        for (size_t i = 1; i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) out.push_back(utf16OffsetForUtf8(text, i));
        out.push_back(utf16Length(text));
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    glong chars = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
    std::vector<PangoLogAttr> attrs(static_cast<size_t>(chars) + 1);
    pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_get_default(), attrs.data(),
                        static_cast<int>(attrs.size()));
    const char* p = text.data();
    size_t units = 0;
    out.clear();
    for (glong i = 0; i <= chars; ++i) {
        if (attrs[static_cast<size_t>(i)].is_cursor_position || i == 0 || i == chars) out.push_back(units);
        if (i == chars) break;
        gunichar c = g_utf8_get_char(p);
        units += c >= 0x10000 ? 2 : 1;
        p = g_utf8_next_char(p);
    }
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace platform
