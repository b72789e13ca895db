/*
 * Finds where UTF-8 text may be split without breaking a character the reader sees, using Pango's
 * cursor positions. graphemeBoundaries walks the whole text and reports offsets in UTF-16 units,
 * while graphemePrefix works in bytes and looks at a bounded window only. Both validate the text
 * before handing it to Pango and fall back to code point boundaries when that fails.
 */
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
    // Pango fills one entry per position between characters, both ends included, hence one more
    // than the character count.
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
        // Code points from 0x10000 up take a surrogate pair in UTF-16.
        units += c >= 0x10000 ? 2 : 1;
        p = g_utf8_next_char(p);
    }
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string_view graphemePrefix(std::string_view text, size_t maxCodePoints) {
    // The byte offsets where code points maxCodePoints and maxCodePoints + 1
    // start (0-based), found without reading further.
    size_t count = 0;
    size_t cut = text.size();
    size_t windowEnd = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // With a limit of 2 and "abcd", cut becomes 2 (the start of c) and windowEnd 3 (the start
        // of d), so Pango sees "abc".
        if (count == maxCodePoints) cut = i;
        if (count == maxCodePoints + 1) {
            windowEnd = i;
            break;
        }
        ++count;
    }
    if (count <= maxCodePoints) return text;
    const std::string_view window = text.substr(0, windowEnd);
    const gchar* valid = nullptr;
    // On failure `valid` points at the first bad byte; the smaller of it and cut keeps the code
    // point limit as well.
    if (!g_utf8_validate(window.data(), static_cast<gssize>(window.size()), &valid))
        return text.substr(0, std::min(cut, static_cast<size_t>(valid - window.data())));
    // Whether a cluster ends before code point i depends only on the code
    // points before it and at it: the window holds all of them up to the
    // limit.
    const glong chars = g_utf8_strlen(window.data(), static_cast<gssize>(window.size()));
    std::vector<PangoLogAttr> attrs(static_cast<size_t>(chars) + 1);
    pango_get_log_attrs(window.data(), static_cast<int>(window.size()), -1, pango_language_get_default(), attrs.data(),
                        static_cast<int>(attrs.size()));
    size_t best = 0;
    const char* p = window.data();
    for (glong i = 0; i <= chars && static_cast<size_t>(i) <= maxCodePoints; ++i) {
        if (i > 0 && attrs[static_cast<size_t>(i)].is_cursor_position) best = static_cast<size_t>(p - window.data());
        if (i < chars) p = g_utf8_next_char(p);
    }
    // best stays 0 when the first cluster is longer than the limit, and the cut then falls between
    // code points.
    return text.substr(0, best > 0 ? best : cut);
}

} // namespace platform
