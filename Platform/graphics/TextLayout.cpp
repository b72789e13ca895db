#include "TextLayout.h"

#include "Canvas.h"
#include "Image.h"
#include "PangoShared.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace platform {

namespace {

constexpr double kScale = PANGO_SCALE;

int toPango(double points) {
    if (!std::isfinite(points)) return 0;
    double v = std::round(points * kScale);
    v = std::clamp(v, double(INT_MIN / 2), double(INT_MAX / 2));
    return static_cast<int>(v);
}

double fromPango(int units) { return units / kScale; }

// The text as Pango gets it, with the table that maps its UTF-16 offsets
// (the unit of every range here) to Pango's byte indexes and back. It may
// differ from the caller's text in ways that keep UTF-16 offsets: NUL
// becomes U+200B (Pango stops at NUL), and for a layout limited to a number
// of lines the paragraph breaks become line separators so that the limit
// counts all lines, not lines per paragraph.
class PangoText {
public:
    PangoText() = default;

    // `unitLimit`: only the text before this UTF-16 offset; `appendEllipsis`
    // adds "…" after it.
    PangoText(std::string_view utf8, size_t unitLimit, bool lineSeparators, bool appendEllipsis) {
        bytes_.reserve(utf8.size() + 4);
        units_.reserve(utf8.size() + 2);
        offsets_.reserve(utf8.size() + 2);
        uint32_t unit = 0;
        for (size_t i = 0; i < utf8.size() && unit < unitLimit;) {
            unsigned char c = static_cast<unsigned char>(utf8[i]);
            size_t len = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            if (i + len > utf8.size()) len = 1;
            units_.push_back(unit);
            offsets_.push_back(static_cast<uint32_t>(bytes_.size()));
            std::string_view ch = utf8.substr(i, len);
            if (c == 0) {
                bytes_.append("\xE2\x80\x8B");
            } else if (lineSeparators && (c == '\n' || ch == "\xE2\x80\xA9")) {
                bytes_.append("\xE2\x80\xA8");
            } else if (lineSeparators && c == '\r') {
                // "\r\n" is one break: the "\r" turns invisible.
                bool crlf = i + 1 < utf8.size() && utf8[i + 1] == '\n';
                bytes_.append(crlf ? "\xE2\x80\x8B" : "\xE2\x80\xA8");
            } else {
                bytes_.append(ch);
            }
            unit += len == 4 ? 2 : 1;
            i += len;
        }
        if (appendEllipsis) {
            // The ellipsis stands for the text cut off; offsets at or past
            // the cut map to its end.
            units_.push_back(unit);
            offsets_.push_back(static_cast<uint32_t>(bytes_.size()));
            bytes_.append("\xE2\x80\xA6");
        }
        units_.push_back(unit);
        offsets_.push_back(static_cast<uint32_t>(bytes_.size()));
    }

    const std::string& bytes() const { return bytes_; }
    size_t units() const { return units_.empty() ? 0 : units_.back(); }

    // The byte index of a UTF-16 offset (clamped; inside a character: its
    // start). At the cut of a shortened text that is the start of the
    // ellipsis; past the cut, the end.
    int byteForUnit(size_t unit) const {
        if (units_.empty()) return 0;
        auto it = std::lower_bound(units_.begin(), units_.end(), unit);
        if (it == units_.end()) return static_cast<int>(offsets_.back());
        size_t i = static_cast<size_t>(it - units_.begin());
        if (*it != unit && i > 0) --i;
        return static_cast<int>(offsets_[i]);
    }

    // The UTF-16 offset of a byte index (clamped; inside a character: its
    // start).
    size_t unitForByte(int byte) const {
        if (units_.empty() || byte <= 0) return 0;
        auto it = std::upper_bound(offsets_.begin(), offsets_.end(), static_cast<uint32_t>(byte));
        size_t i = static_cast<size_t>(it - offsets_.begin()) - 1;
        return units_[i];
    }

    // Where a paragraph ends: the first break at or after `byte` (or the end).
    int paragraphEnd(int byte) const {
        for (size_t i = static_cast<size_t>(std::max(byte, 0)); i < bytes_.size(); ++i) {
            char c = bytes_[i];
            if (c == '\n' || c == '\r') return static_cast<int>(i);
            if (bytes_.compare(i, 3, "\xE2\x80\xA9") == 0) return static_cast<int>(i);
        }
        return static_cast<int>(bytes_.size());
    }

private:
    std::string bytes_;
    std::vector<uint32_t> units_;   // per character: its UTF-16 offset, then the end
    std::vector<uint32_t> offsets_; // per character: its byte index, then the end
};

bool isTruncating(LineBreakMode mode) {
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateMiddle ||
           mode == LineBreakMode::TruncateTail;
}

PangoEllipsizeMode ellipsizeMode(LineBreakMode mode) {
    switch (mode) {
    case LineBreakMode::TruncateHead: return PANGO_ELLIPSIZE_START;
    case LineBreakMode::TruncateMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    case LineBreakMode::TruncateTail: return PANGO_ELLIPSIZE_END;
    default: return PANGO_ELLIPSIZE_NONE;
    }
}

guint16 channel(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

void insertAttribute(PangoAttrList* list, PangoAttribute* attr, int start, int end) {
    attr->start_index = static_cast<guint>(start);
    attr->end_index = end < 0 ? PANGO_ATTR_INDEX_TO_TEXT_END : static_cast<guint>(end);
    pango_attr_list_insert(list, attr);
}

// How the whole block is set, from the options and the paragraph style of
// the text (a value the style sets wins over the option's default).
struct Setup {
    ParagraphStyle paragraph;
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode mode = LineBreakMode::WordWrap;
    int limit = 0;        // lines shown at most (0: all)
    int width = -1;       // Pango units, -1: no wrapping
    double xOffset = 0;   // points every line is moved right (head indents)
    int indent = 0;       // Pango's first-line indent, after xOffset
    double lineHeight = 0; // a fixed line height (points), 0: natural
};

Setup makeSetup(const AttributedString& text, const TextLayout::Options& options) {
    Setup s;
    s.alignment = options.alignment;
    s.mode = options.lineBreakMode;
    for (const AttributedString::Run& run : text.runs()) {
        if (!run.attributes.paragraphStyle) continue;
        s.paragraph = *run.attributes.paragraphStyle;
        if (s.paragraph.alignment != TextAlignment::Natural) s.alignment = s.paragraph.alignment;
        if (s.paragraph.lineBreakMode != LineBreakMode::WordWrap) s.mode = s.paragraph.lineBreakMode;
        break;
    }
    s.limit = options.maxLines > 0 ? options.maxLines : (isTruncating(s.mode) ? 1 : 0);

    // Pango indents the first line only (or, negatively, all but the first);
    // the smaller of the two indents moves every line instead.
    auto positive = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    double first = positive(s.paragraph.firstLineHeadIndent);
    double head = positive(s.paragraph.headIndent);
    s.xOffset = std::min(first, head);
    s.indent = toPango(first - head);
    if (options.maxWidth > 0 && std::isfinite(options.maxWidth)) {
        s.width = std::max(1, toPango(options.maxWidth - s.xOffset));
    }

    double minimum = positive(s.paragraph.minimumLineHeight);
    double maximum = positive(s.paragraph.maximumLineHeight);
    if (minimum > 0 || maximum > 0) {
        double natural = pangoMetrics(options.font).lineHeight;
        if (minimum > 0 && natural < minimum) s.lineHeight = minimum;
        if (maximum > 0 && natural > maximum) s.lineHeight = maximum;
    }
    return s;
}

struct Spot {
    int byte;
    std::shared_ptr<TextAttachment> attachment;
};

PangoLayout* makeLayout(const AttributedString& text, const PangoText& ptext, const Setup& setup,
                        const TextLayout::Options& options, bool ellipsize, std::vector<Spot>* spots) {
    PangoLayout* layout = pango_layout_new(sharedPangoContext());
    const std::string& bytes = ptext.bytes();
    pango_layout_set_text(layout, bytes.data(), static_cast<int>(bytes.size()));

    PangoFontDescription* defaultFont = newPangoFontDescription(options.font);
    pango_layout_set_font_description(layout, defaultFont);
    pango_font_description_free(defaultFont);

    PangoAttrList* attrs = pango_attr_list_new();
    // A word broken across lines gets no hyphen, as on the phone.
    insertAttribute(attrs, pango_attr_insert_hyphens_new(FALSE), 0, -1);
    if (setup.lineHeight > 0) {
        insertAttribute(attrs, pango_attr_line_height_new_absolute(toPango(setup.lineHeight)), 0, -1);
    }
    const int textEnd = static_cast<int>(bytes.size());
    const int cutEnd = ptext.byteForUnit(ptext.units());
    for (const AttributedString::Run& run : text.runs()) {
        int start = ptext.byteForUnit(run.range.location);
        int end = ptext.byteForUnit(run.range.end());
        if (start >= end) continue;
        // A run reaching the cut also styles the ellipsis after it.
        if (end >= cutEnd) end = textEnd;
        const TextAttributes& a = run.attributes;
        // Values that repeat the layout's defaults add nothing; leaving them
        // out keeps Pango's items (and shaping calls) fewer.
        if (a.font && !(*a.font == options.font)) {
            PangoFontDescription* desc = newPangoFontDescription(*a.font);
            insertAttribute(attrs, pango_attr_font_desc_new(desc), start, end);
            pango_font_description_free(desc);
        }
        if (a.foregroundColor && !(*a.foregroundColor == options.color)) {
            const Color& c = *a.foregroundColor;
            insertAttribute(attrs, pango_attr_foreground_new(channel(c.red), channel(c.green), channel(c.blue)), start,
                            end);
            // Pango reads an alpha of 0 as "unset".
            guint16 alpha = std::max<guint16>(1, channel(c.alpha));
            insertAttribute(attrs, pango_attr_foreground_alpha_new(alpha), start, end);
        }
        if (a.backgroundColor && !a.backgroundColor->isClear()) {
            const Color& c = *a.backgroundColor;
            insertAttribute(attrs, pango_attr_background_new(channel(c.red), channel(c.green), channel(c.blue)), start,
                            end);
            insertAttribute(attrs, pango_attr_background_alpha_new(channel(c.alpha)), start, end);
        }
        if (a.underline) {
            PangoUnderline u = *a.underline == UnderlineStyle::Single   ? PANGO_UNDERLINE_SINGLE
                               : *a.underline == UnderlineStyle::Double ? PANGO_UNDERLINE_DOUBLE
                                                                        : PANGO_UNDERLINE_NONE;
            insertAttribute(attrs, pango_attr_underline_new(u), start, end);
        }
        if (a.underlineColor) {
            const Color& c = *a.underlineColor;
            insertAttribute(attrs, pango_attr_underline_color_new(channel(c.red), channel(c.green), channel(c.blue)),
                            start, end);
        }
        if (a.kern && std::isfinite(*a.kern)) {
            insertAttribute(attrs, pango_attr_letter_spacing_new(toPango(*a.kern)), start, end);
        }
        if (a.attachment) {
            // Only the object replacement characters of the run stand for
            // the attachment; each becomes a box of its bounds.
            const Rect& b = a.attachment->bounds;
            double w = std::isfinite(b.width()) ? std::max(0.0, b.width()) : 0;
            double h = std::isfinite(b.height()) ? std::max(0.0, b.height()) : 0;
            double lift = std::isfinite(b.y()) ? b.y() : 0;
            PangoRectangle box{0, -toPango(lift + h), toPango(w), toPango(h)};
            for (int i = start; i + 3 <= end && i + 3 <= textEnd; ++i) {
                if (bytes.compare(static_cast<size_t>(i), 3, "\xEF\xBF\xBC") != 0) continue;
                insertAttribute(attrs, pango_attr_shape_new(&box, &box), i, i + 3);
                if (spots) spots->push_back({i, a.attachment});
                i += 2;
            }
        }
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    pango_layout_set_width(layout, setup.width);
    // Every mode breaks lines between words (between characters where the
    // script's rules allow it, as in Chinese) and inside a word only where
    // the word alone is longer than a line.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    switch (setup.alignment) {
    case TextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case TextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    case TextAlignment::Justified:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        pango_layout_set_justify(layout, TRUE);
        break;
    default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    }
    pango_layout_set_auto_dir(layout, FALSE);
    if (setup.paragraph.lineSpacing > 0 && std::isfinite(setup.paragraph.lineSpacing)) {
        pango_layout_set_spacing(layout, toPango(setup.paragraph.lineSpacing));
    }
    if (setup.indent != 0) pango_layout_set_indent(layout, setup.indent);
    if (ellipsize) {
        pango_layout_set_ellipsize(layout, ellipsizeMode(setup.mode));
        pango_layout_set_height(layout, -setup.limit);
    }
    return layout;
}

} // namespace

struct TextLayout::Impl {
    struct Line {
        PangoLayoutLine* line = nullptr;
        int start = 0;
        int length = 0;
        PangoRectangle logical{}; // layout coordinates, Pango units
        PangoRectangle ink{};
        int baseline = 0;
        int originX = 0; // where the line's origin sits, Pango units
        // The text an ellipsis stands for in this line (bytes), if any.
        int gapStart = -1;
        int gapEnd = -1;
    };
    struct Placed {
        Rect rect; // layout coordinates, points
        std::shared_ptr<TextAttachment> attachment;
    };

    PangoLayout* layout = nullptr;
    PangoText text;
    std::vector<Line> lines; // the lines shown
    int layoutLines = 0;     // lines in the Pango layout
    int unlimitedLines = 0;
    bool truncated = false;
    bool ellipsized = false;
    double xOffset = 0;
    Color color;
    Size size;
    Rect ink; // of the lines shown, layout coordinates
    double firstBaseline = 0;
    std::vector<Placed> attachments;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        if (layout) g_object_unref(layout);
    }

    void build(const AttributedString& source, const Options& options);
    void collectLines(int shown);
    // Shows the shown lines at the current point of `cr` (the block's
    // top-left), or adds their glyph outlines to its path.
    void renderShown(cairo_t* cr, bool asPath) const;
    void placeAttachments(const std::vector<Spot>& spots);
};

void TextLayout::Impl::build(const AttributedString& source, const Options& options) {
    color = options.color;
    Setup setup = makeSetup(source, options);
    xOffset = setup.xOffset;

    std::vector<Spot> spots;
    text = PangoText(source.string(), std::numeric_limits<size_t>::max(), false, false);
    layout = makeLayout(source, text, setup, options, false, &spots);
    unlimitedLines = source.length() == 0 ? 0 : pango_layout_get_line_count(layout);

    int shown = unlimitedLines;
    if (setup.limit > 0 && unlimitedLines > setup.limit) {
        truncated = true;
        shown = setup.limit;
        if (isTruncating(setup.mode) && setup.width > 0) {
            // Lay out again up to the end of the paragraph holding the last
            // line shown, as one paragraph, and let Pango put the ellipsis
            // on that line. When that line ends its paragraph, the "…" that
            // marks the rest is added by hand.
            PangoLayoutLine* last = pango_layout_get_line_readonly(layout, setup.limit - 1);
            int lineEnd = last->start_index + last->length;
            int paragraphEnd = text.paragraphEnd(lineEnd);
            size_t cut = text.unitForByte(paragraphEnd);
            bool mark = paragraphEnd <= lineEnd;
            g_object_unref(layout);
            spots.clear();
            text = PangoText(source.string(), cut, true, mark);
            layout = makeLayout(source, text, setup, options, true, &spots);
            shown = std::min(shown, pango_layout_get_line_count(layout));
            ellipsized = mark || pango_layout_is_ellipsized(layout);
        }
    }
    layoutLines = pango_layout_get_line_count(layout);
    collectLines(source.length() == 0 ? 0 : shown);
    firstBaseline = fromPango(pango_layout_get_baseline(layout));
    if (!spots.empty()) placeAttachments(spots);
}

void TextLayout::Impl::collectLines(int shown) {
    lines.clear();
    if (shown <= 0) {
        size = {0, 0};
        return;
    }
    lines.reserve(static_cast<size_t>(shown));
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        if (static_cast<int>(lines.size()) >= shown) break;
        Line l;
        l.line = pango_layout_iter_get_line_readonly(it);
        l.start = l.line->start_index;
        l.length = l.line->length;
        pango_layout_iter_get_line_extents(it, &l.ink, &l.logical);
        l.baseline = pango_layout_iter_get_baseline(it);
        PangoRectangle own;
        pango_layout_line_get_extents(l.line, nullptr, &own);
        l.originX = l.logical.x - own.x;
        for (GSList* r = l.line->runs; r; r = r->next) {
            const PangoItem* item = static_cast<PangoGlyphItem*>(r->data)->item;
            if (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) {
                l.gapStart = item->offset;
                l.gapEnd = item->offset + item->length;
            }
        }
        lines.push_back(l);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);

    int left = INT_MAX, right = INT_MIN;
    int inkLeft = INT_MAX, inkTop = INT_MAX, inkRight = INT_MIN, inkBottom = INT_MIN;
    for (const Line& l : lines) {
        left = std::min(left, l.logical.x);
        right = std::max(right, l.logical.x + l.logical.width);
        if (l.ink.width > 0 && l.ink.height > 0) {
            inkLeft = std::min(inkLeft, l.ink.x);
            inkTop = std::min(inkTop, l.ink.y);
            inkRight = std::max(inkRight, l.ink.x + l.ink.width);
            inkBottom = std::max(inkBottom, l.ink.y + l.ink.height);
        }
    }
    const Line& bottom = lines.back();
    size.width = std::ceil(fromPango(std::max(0, right - left)));
    size.height = std::ceil(fromPango(bottom.logical.y + bottom.logical.height));
    if (inkLeft < inkRight && inkTop < inkBottom) {
        ink = Rect(xOffset + fromPango(inkLeft), fromPango(inkTop), fromPango(inkRight - inkLeft),
                   fromPango(inkBottom - inkTop));
    }
}

void TextLayout::Impl::placeAttachments(const std::vector<Spot>& spots) {
    // Attachments sit where their (empty) glyphs are, in the lines shown;
    // ones cut off by an ellipsis have no glyph and are not drawn.
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    int lineIndex = 0;
    PangoLayoutLine* current = pango_layout_iter_get_line_readonly(it);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        if (line != current) {
            current = line;
            ++lineIndex;
        }
        if (lineIndex >= static_cast<int>(lines.size())) break;
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        if (!run) continue;
        PangoRectangle logical;
        pango_layout_iter_get_run_extents(it, nullptr, &logical);
        int baseline = pango_layout_iter_get_baseline(it);
        int x = logical.x;
        PangoGlyphString* glyphs = run->glyphs;
        for (int g = 0; g < glyphs->num_glyphs; ++g) {
            const PangoGlyphInfo& info = glyphs->glyphs[g];
            if (info.glyph == PANGO_GLYPH_EMPTY) {
                int byte = run->item->offset + glyphs->log_clusters[g];
                auto spot = std::lower_bound(spots.begin(), spots.end(), byte,
                                             [](const Spot& s, int b) { return s.byte < b; });
                if (spot != spots.end() && spot->byte == byte) {
                    const Rect& b = spot->attachment->bounds;
                    double w = std::max(0.0, b.width()), h = std::max(0.0, b.height());
                    double top = fromPango(baseline) - (b.y() + h);
                    attachments.push_back(
                        {Rect(xOffset + fromPango(x + info.geometry.x_offset), top, w, h), spot->attachment});
                }
            }
            x += info.geometry.width;
        }
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
}

TextLayout::TextLayout(const AttributedString& text, const Options& options) : impl_(std::make_unique<Impl>()) {
    impl_->build(text, options);
}

TextLayout::TextLayout(const std::string& text, const Options& options)
    : TextLayout(AttributedString(text), options) {}

TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

Size TextLayout::size() const { return impl_ ? impl_->size : Size{}; }

int TextLayout::lineCount() const { return impl_ ? static_cast<int>(impl_->lines.size()) : 0; }

int TextLayout::unlimitedLineCount() const { return impl_ ? impl_->unlimitedLines : 0; }

bool TextLayout::isTruncated() const { return impl_ && impl_->truncated; }

bool TextLayout::isEllipsized() const { return impl_ && impl_->ellipsized; }

Rect TextLayout::inkRect() const { return impl_ ? impl_->ink : Rect{}; }

std::vector<Rect> TextLayout::rectsForRange(TextRange range) const {
    std::vector<Rect> rects;
    if (!impl_ || range.length == 0) return rects;
    size_t end = range.location + std::min(range.length, std::numeric_limits<size_t>::max() - range.location);
    int first = impl_->text.byteForUnit(range.location);
    int last = impl_->text.byteForUnit(end);
    if (first >= last) return rects;
    for (const Impl::Line& l : impl_->lines) {
        int s = std::max(first, l.start);
        int e = std::min(last, l.start + l.length);
        if (s >= e) continue;
        // Text hidden behind an ellipsis has no place of its own.
        std::pair<int, int> parts[2] = {{s, e}, {0, 0}};
        if (l.gapStart >= 0) {
            parts[0] = {s, std::min(e, l.gapStart)};
            parts[1] = {std::max(s, l.gapEnd), e};
        }
        int x0 = INT_MAX, x1 = INT_MIN;
        for (auto [ps, pe] : parts) {
            if (ps >= pe) continue;
            int* ranges = nullptr;
            int count = 0;
            pango_layout_line_get_x_ranges(l.line, ps, pe, &ranges, &count);
            for (int i = 0; i < count; ++i) {
                x0 = std::min(x0, ranges[2 * i]);
                x1 = std::max(x1, ranges[2 * i + 1]);
            }
            g_free(ranges);
        }
        if (x0 <= x1) {
            rects.emplace_back(impl_->xOffset + fromPango(x0), fromPango(l.logical.y), fromPango(x1 - x0),
                               fromPango(l.logical.height));
        }
    }
    return rects;
}

std::optional<size_t> TextLayout::characterIndexAt(Point p) const {
    if (!impl_ || !std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    double x = p.x - impl_->xOffset;
    for (const Impl::Line& l : impl_->lines) {
        double top = fromPango(l.logical.y), bottom = fromPango(l.logical.y + l.logical.height);
        double left = fromPango(l.logical.x), right = fromPango(l.logical.x + l.logical.width);
        if (p.y < top || p.y >= bottom) continue;
        if (x < left || x >= right) return std::nullopt;
        int index = 0, trailing = 0;
        pango_layout_xy_to_index(impl_->layout, toPango(x), toPango(p.y), &index, &trailing);
        index = std::clamp(index, l.start, std::max(l.start, l.start + l.length - 1));
        if (index >= l.gapStart && index < l.gapEnd) return std::nullopt; // on the ellipsis
        return impl_->text.unitForByte(index);
    }
    return std::nullopt;
}

double TextLayout::firstBaseline() const { return impl_ ? impl_->firstBaseline : 0; }

int TextLayout::unknownGlyphCount() const {
    return impl_ && impl_->layout ? pango_layout_get_unknown_glyphs_count(impl_->layout) : 0;
}

void TextLayout::Impl::renderShown(cairo_t* cr, bool asPath) const {
    if (static_cast<int>(lines.size()) == layoutLines) {
        cairo_move_to(cr, 0, 0);
        if (asPath) pango_cairo_layout_path(cr, layout);
        else pango_cairo_show_layout(cr, layout);
        return;
    }
    for (const Line& l : lines) {
        cairo_move_to(cr, fromPango(l.originX), fromPango(l.baseline));
        if (asPath) pango_cairo_layout_line_path(cr, l.line);
        else pango_cairo_show_layout_line(cr, l.line);
    }
}

void TextLayout::draw(Canvas& canvas, Point origin) const {
    if (!impl_ || impl_->lines.empty()) return;
    cairo_t* cr = canvas.cairo();
    if (!cr) return;
    cairo_save(cr);
    cairo_translate(cr, origin.x + impl_->xOffset, origin.y);
    const Color& c = impl_->color;
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    impl_->renderShown(cr, false);
    cairo_restore(cr);
    for (const Impl::Placed& placed : impl_->attachments) {
        if (placed.attachment->image) {
            canvas.drawImage(*placed.attachment->image, placed.rect.offset(origin.x, origin.y));
        }
    }
}

void TextLayout::drawOutline(Canvas& canvas, Point origin, Color color, double lineWidth) const {
    if (!impl_ || impl_->lines.empty()) return;
    cairo_t* cr = canvas.cairo();
    if (!cr) return;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, origin.x + impl_->xOffset, origin.y);
    impl_->renderShown(cr, true);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_set_line_width(cr, std::max(0.0, lineWidth));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

Size TextLayout::measure(const std::string& text, const Font& font, double maxWidth, int maxLines) {
    Options options;
    options.font = font;
    options.maxWidth = maxWidth;
    options.maxLines = maxLines;
    return TextLayout(text, options).size();
}

Size TextLayout::measure(const AttributedString& text, double maxWidth, int maxLines, const Font& defaultFont) {
    Options options;
    options.font = defaultFont;
    options.maxWidth = maxWidth;
    options.maxLines = maxLines;
    return TextLayout(text, options).size();
}

} // namespace platform
