#include "PangoShared.h"

#include "FontConfig.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include "TextUtf8.h"

namespace platform {

namespace {

struct ThreadContext {
    PangoContext* context = nullptr;

    ThreadContext() {
        // The default font map is per thread as well.
        PangoFontMap* fontMap = pango_cairo_font_map_get_default();
        context = pango_font_map_create_context(fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context, 72.0);
        pango_context_set_round_glyph_positions(context, FALSE);
        // The app's text is mostly Chinese; a fixed language keeps the
        // choice of fallback fonts independent of the process locale.
        pango_context_set_language(context, pango_language_from_string("zh-cn"));
        pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
    }
    ~ThreadContext() {
        if (context) g_object_unref(context);
    }
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;
};

PangoWeight pangoWeight(FontWeight weight) {
    switch (weight) {
    case FontWeight::Light: return PANGO_WEIGHT_LIGHT;
    case FontWeight::Regular: return PANGO_WEIGHT_NORMAL;
    case FontWeight::Medium: return PANGO_WEIGHT_MEDIUM;
    case FontWeight::Semibold: return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::Bold: return PANGO_WEIGHT_BOLD;
    }
    return PANGO_WEIGHT_NORMAL;
}

std::string withoutBlanks(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c != ' ') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

} // namespace

PangoContext* sharedPangoContext() {
    thread_local ThreadContext shared;
    return shared.context;
}

PangoFontDescription* newPangoFontDescription(const Font& font) {
    PangoFontDescription* desc = pango_font_description_new();
    const std::string& family = font.family().empty() ? std::string(kDefaultFontFamily) : font.family();
    pango_font_description_set_family(desc, family.c_str());
    pango_font_description_set_weight(desc, pangoWeight(font.weight()));
    pango_font_description_set_style(desc, font.italic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    double size = font.pointSize();
    if (!std::isfinite(size) || size <= 0) size = 17;
    size = std::min(size, 4096.0);
    int units = std::max(1, static_cast<int>(std::lround(size * PANGO_SCALE)));
    pango_font_description_set_absolute_size(desc, units);
    return desc;
}

std::optional<std::string> installedFontFamily(std::string_view family) {
    if (family.empty()) return std::nullopt;
    static std::mutex mutex;
    static std::map<std::string, std::optional<std::string>> known;
    std::string key = platform::asciiLowercase(family);
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = known.find(key);
        if (it != known.end()) return it->second;
    }
    // fontconfig compares family names ignoring case and blanks; the
    // answer is the name as the font spells it.
    std::string name(family);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::optional<std::string> found;
    for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
        FcChar8* value = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &value) == FcResultMatch; ++n) {
            if (withoutBlanks(reinterpret_cast<const char*>(value)) == withoutBlanks(name)) {
                found = reinterpret_cast<const char*>(value);
                break;
            }
        }
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::lock_guard<std::mutex> lock(mutex);
    known[key] = found;
    return found;
}

PangoFontMetricsInPoints pangoMetrics(const Font& font) {
    static std::mutex mutex;
    static std::map<std::string, PangoFontMetricsInPoints> cache;
    PangoFontDescription* desc = newPangoFontDescription(font);
    char* text = pango_font_description_to_string(desc);
    std::string key(text);
    g_free(text);
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = cache.find(key);
        if (it != cache.end()) {
            pango_font_description_free(desc);
            return it->second;
        }
    }
    // The metrics of the face the family resolves to (not of the fallbacks
    // a fontset would add for other scripts).
    PangoContext* context = sharedPangoContext();
    PangoFont* loaded = pango_context_load_font(context, desc);
    PangoFontMetrics* metrics = loaded ? pango_font_get_metrics(loaded, pango_context_get_language(context)) : nullptr;
    if (loaded) g_object_unref(loaded);
    PangoFontMetricsInPoints m;
    if (metrics) {
        m.ascender = pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE);
        m.descender = pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE);
        int height = pango_font_metrics_get_height(metrics);
        m.lineHeight = height > 0 ? height / double(PANGO_SCALE) : m.ascender + m.descender;
        pango_font_metrics_unref(metrics);
    }
    pango_font_description_free(desc);
    std::lock_guard<std::mutex> lock(mutex);
    cache.emplace(key, m);
    return m;
}

} // namespace platform

// GCC says that AddressSanitizer is on with __SANITIZE_ADDRESS__, clang
// with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZPCHAT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZPCHAT_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(ZPCHAT_ADDRESS_SANITIZER)
// fontconfig keeps the patterns it matches for Pango's font sets (some of
// them made on Pango's own threads) until exit and never frees them, and
// WebKit (the services layer's web engine) keeps a few blocks of each page
// it made, allocated by its own allocator in JavaScriptCore's library;
// libdbus keeps a read buffer of the session-bus connection SDL's events
// open (the desktop window) until exit. The leak checker is told so, and
// still reports whatever our code leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n"
           "leak:libdbus-1.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
