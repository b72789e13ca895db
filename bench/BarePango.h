#pragma once

// The bare baseline of laying text out and drawing it: plain Pango and
// Cairo, with a context set as the graphics layer sets its own (72 dpi so
// that a Pango pixel is a point, no hinting, glyph positions unrounded,
// grey antialiasing, Chinese as the language, left to right) and the app's
// default font family, without the layer's text model, attributes or line
// bookkeeping.

#include "FontConfig.h"

#include <pango/pangocairo.h>

#include <string>

namespace bench {

class BarePango {
public:
    BarePango() {
        context_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context_, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context_, 72.0);
        pango_context_set_round_glyph_positions(context_, FALSE);
        pango_context_set_language(context_, pango_language_from_string("zh-cn"));
        pango_context_set_base_dir(context_, PANGO_DIRECTION_LTR);
    }
    ~BarePango() { g_object_unref(context_); }
    BarePango(const BarePango&) = delete;
    BarePango& operator=(const BarePango&) = delete;

    // A new layout of `text` in the default family at `size` points,
    // wrapped at `width` points (one line ending in "…" when `oneLine`);
    // free it with g_object_unref.
    PangoLayout* layout(const std::string& text, double width, double size, bool oneLine = false) const {
        PangoLayout* layout = pango_layout_new(context_);
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, platform::kDefaultFontFamily);
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (oneLine) {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            pango_layout_set_height(layout, -1);
        }
        return layout;
    }

    // The height in points of `text` laid out at `width`.
    double height(const std::string& text, double width, double size) const {
        PangoLayout* l = layout(text, width, size);
        int w = 0, h = 0;
        pango_layout_get_size(l, &w, &h);
        g_object_unref(l);
        return h / double(PANGO_SCALE);
    }

private:
    PangoContext* context_ = nullptr;
};

} // namespace bench
