/*
 * Turns font requests into a family, size, weight and slant, and asks Pango for metrics. A
 * requested name is first looked up whole among the installed families; only when that fails is it
 * split into a family and a style suffix, and a family that is still unknown becomes the default
 * one. The Font holds just these plain values, so each metric call goes to pangoMetrics with the
 * font itself.
 */
#include "Font.h"

#include "FontConfig.h"
#include "PangoShared.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include "TextUtf8.h"

namespace platform {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// A style suffix as font names carry it ("Regular", "Semibold", "BoldMT",
// "LightItalic", "BoldOblique").
struct Style {
    FontWeight weight = FontWeight::Regular;
    bool italic = false;
    bool recognised = false;
};

// Works by substring on the lowercased suffix, so "BoldMT" and "LightItalic" need no table of
// exact names. Slant and weight are found independently of each other.
Style parseStyle(std::string_view suffix) {
    std::string s = platform::asciiLowercase(suffix);
    Style style;
    style.italic = contains(s, "italic") || contains(s, "oblique");
    // Must come before the bold test: "semibold" also contains "bold" and would otherwise end as
    // Bold.
    if (contains(s, "semibold") || contains(s, "demibold") || s == "demi") {
        style.weight = FontWeight::Semibold;
    } else if (contains(s, "bold") || contains(s, "heavy") || contains(s, "black")) {
        style.weight = FontWeight::Bold;
    } else if (contains(s, "medium")) {
        style.weight = FontWeight::Medium;
    } else if (contains(s, "light") || contains(s, "thin") || contains(s, "hairline")) {
        style.weight = FontWeight::Light;
    }
    // Regular is also the weight of a suffix that matched nothing, so the words for a plain style
    // are checked by name to tell the two apart.
    style.recognised = style.italic || style.weight != FontWeight::Regular || contains(s, "regular") ||
                       contains(s, "roman") || contains(s, "book") || contains(s, "normal") ||
                       contains(s, "plain");
    return style;
}

// The installed family a name stands for, or the default family.
std::string resolveFamily(std::string_view family) {
    if (auto installed = installedFontFamily(family)) return *installed;
    return kDefaultFontFamily;
}

} // namespace

Font::Font(std::string family, double pointSize, FontWeight weight, bool italic)
    : family_(std::move(family)), size_(pointSize), weight_(weight), italic_(italic) {}

Font Font::systemFont(double size) { return Font(kDefaultFontFamily, size, FontWeight::Regular); }
Font Font::boldSystemFont(double size) { return Font(kDefaultFontFamily, size, FontWeight::Bold); }
Font Font::mediumSystemFont(double size) { return Font(kDefaultFontFamily, size, FontWeight::Medium); }
Font Font::systemFont(double size, FontWeight weight) { return Font(kDefaultFontFamily, size, weight); }

Font Font::named(std::string_view rawName, double size) {
    std::string_view name = trimmed(rawName);
    if (name.empty()) return systemFont(size);
    // A family installed under the whole name ("Noto Sans CJK SC").
    if (auto installed = installedFontFamily(name)) return Font(*installed, size);

    std::string_view family = name;
    Style style;
    // The last dash splits the name, and what follows is dropped from the family even if it is no
    // known style: "Helvetica-Bold" gives "Helvetica" and Bold, "Helvetica-Foo" gives "Helvetica"
    // and Regular.
    if (size_t dash = name.rfind('-'); dash != std::string_view::npos) {
        // PostScript style: "Family-Style".
        family = trimmed(name.substr(0, dash));
        style = parseStyle(name.substr(dash + 1));
    } else if (size_t space = name.rfind(' '); space != std::string_view::npos) {
        // "Family Bold".
        Style trailing = parseStyle(name.substr(space + 1));
        // A space is often part of the family itself, so the last word is cut off only when it
        // names a style; otherwise the whole name stays the family.
        if (trailing.recognised) {
            family = trimmed(name.substr(0, space));
            style = trailing;
        }
    }
    return Font(resolveFamily(family), size, style.weight, style.italic);
}

Font Font::withSize(double size) const {
    Font f = *this;
    f.size_ = size;
    return f;
}

double Font::ascender() const { return pangoMetrics(*this).ascender; }
double Font::descender() const { return pangoMetrics(*this).descender; }
double Font::lineHeight() const { return pangoMetrics(*this).lineHeight; }

std::string Font::pangoDescription() const {
    PangoFontDescription* desc = newPangoFontDescription(*this);
    char* text = pango_font_description_to_string(desc);
    std::string out(text ? text : "");
    // Pango hands over ownership of the text, so it is copied into a std::string before being
    // freed.
    g_free(text);
    pango_font_description_free(desc);
    return out;
}

} // namespace platform
