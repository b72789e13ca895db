#pragma once

#include "AttributedString.h"
#include "Color.h"
#include "Font.h"
#include "Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Canvas;

// One laid-out block of text (Pango underneath). Lay out once, then ask for
// its size, lines, character rectangles, or draw it. A layout is used on the
// thread that made it (each thread has its own Pango context).
//
// Line limits count every line of the text, across paragraphs. A truncating
// line break mode with maxLines 0 shows one line. A paragraph style in the
// text (the first run that has one) sets the line spacing, indents and line
// heights; its alignment and line break mode win over the options' when they
// are not the defaults (Natural, WordWrap). Paragraph spacing is not applied.
//
// Wrapped lines break between words in every mode (CharWrap included), and
// where a script's rules allow it between characters (Chinese, Japanese);
// a word is broken inside only where it alone is longer than a line, and
// gets no hyphen.
class TextLayout {
public:
    struct Options {
        double maxWidth = 0;      // 0 or less: no wrapping
        int maxLines = 0;         // 0: unlimited
        // Defaults for runs that do not set them.
        Font font = Font::systemFont(17);
        Color color = Color::blackColor();
        TextAlignment alignment = TextAlignment::Natural;
        LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    };

    TextLayout(const AttributedString& text, const Options& options);
    TextLayout(const std::string& text, const Options& options);
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;

    // The size the text needs (widths and heights rounded up to whole
    // points), limited to maxLines when set.
    Size size() const;
    // Lines shown (after the maxLines limit) and lines the text would need.
    int lineCount() const;
    int unlimitedLineCount() const;
    // Lines were left out (the line limit), with or without an ellipsis.
    bool isTruncated() const;
    // An ellipsis stands for text left out (Pango's own, or the one added
    // after a last line shown that ends its paragraph).
    bool isEllipsized() const;
    // What the glyphs of the lines shown cover, in layout coordinates (empty
    // for no text or only blanks); it may reach outside size() (accents,
    // descenders of a tight line height).
    Rect inkRect() const;

    // Rectangles (one per line touched) covering a UTF-16 range, in layout
    // coordinates (top-left of the block at 0,0).
    std::vector<Rect> rectsForRange(TextRange range) const;
    // The UTF-16 index of the character at a point, or nullopt outside the
    // text.
    std::optional<size_t> characterIndexAt(Point p) const;
    // Baseline of the first line, from the top.
    double firstBaseline() const;

    // Glyphs that no installed font could draw (0 when every character has a
    // glyph).
    int unknownGlyphCount() const;

    // Draws with the top-left of the block at `origin`.
    void draw(Canvas& canvas, Point origin) const;
    // Strokes only the outlines of the glyphs, placed as draw() places
    // them, `lineWidth` wide in `color` with round joins (an outlined
    // label's border, drawn before its fill); attachments are left out.
    void drawOutline(Canvas& canvas, Point origin, Color color, double lineWidth) const;

    // Convenience: the size a text needs at a width, in a font.
    static Size measure(const std::string& text, const Font& font, double maxWidth, int maxLines = 0);
    static Size measure(const AttributedString& text, double maxWidth, int maxLines = 0,
                        const Font& defaultFont = Font::systemFont(17));

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
