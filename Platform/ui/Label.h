#pragma once

#include "AttributedString.h"
#include "Font.h"
#include "TextFitReport.h"
#include "View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TextLayout;

// Read-only text: plain text in one font and colour, or attributed text.
// The text is laid out at the label's width, limited to numberOfLines (0:
// as many as the bounds hold), truncated by the line break mode where it
// does not fit, and drawn centred vertically in the bounds.
//
// A label keeps the few layouts it made last (by width, line limit, line
// break mode, font size, alignment and colour) and measures and draws from
// them until its text, font or one of those changes: a cell measured and
// then drawn, or drawn again, lays its text out once. Left-aligned text
// laid out wider, whose lines all fit a narrower width whole, is reused
// there (a bubble measured at its widest and drawn at its text's width).
// The scale is no part of it: layouts are made in points and draw the
// same at any scale.
//
// Labels ignore touches unless user interaction is turned on.
//
// A label whose text is drawn cut (see textCut()) reports it to
// TextFitReport while the report is on, unless it is marked as cutting
// its text by design (a name or a preview on one line of a row) or draws
// it in a clear colour.
class Label : public View {
public:
    // A font shrunk to fit (adjustsFontSizeToFitWidth) never gets smaller
    // than this, the smallest text the screens show; a text that does not
    // fit even then is truncated. A font set smaller to begin with is not
    // shrunk at all.
    static constexpr double kSmallestTextSize = 11;

    explicit Label(Rect frame = {});
    ~Label() override;
    std::string className() const override { return "Label"; }

    // ---- content
    const std::string& text() const { return text_; }
    // Plain text: replaces any attributed text. Setting the plain text the
    // label holds changes nothing.
    void setText(std::string text);
    // The attributed text when one was set, else the plain text with the
    // label's font and colour.
    AttributedString attributedText() const;
    bool hasAttributedText() const { return attributed_.has_value(); }
    // Attributed text; runs without a font or colour use the label's. The
    // plain text becomes its string. Setting the attributed text the label
    // holds (equal runs, the same attachment objects) changes nothing.
    void setAttributedText(AttributedString text);

    // ---- appearance
    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    // Used instead of the text colour while highlighted (in a selected cell).
    std::optional<Color> highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<Color> color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    // 1 by default; 0 means no limit.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    // Single-line plain text: shrinks the font (down to minimumScaleFactor
    // of its size, never below kSmallestTextSize) rather than truncating.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor);
    // Space kept clear between the bounds and the text (a pill's sides):
    // the text is laid out, drawn and measured inside the bounds less
    // these, and sizeThatFits adds them.
    EdgeInsets textInsets() const { return textInsets_; }
    void setTextInsets(EdgeInsets insets);
    // The width multi-line text wraps at for intrinsicContentSize (0: none).
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double width);

    // ---- geometry
    // The size the text needs within `size` (a width of 0 or less: no
    // limit); the width never exceeds the given one.
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    // As big as the text: one line as wide as the whole line (the current
    // width is no limit, as it is to sizeThatFits), more lines wrapped at the
    // current width.
    void sizeToFit() override;
    // Where the text is drawn in `bounds` (own coordinates): its laid-out
    // size placed by the alignment and centred vertically, inside the text
    // insets.
    Rect textRectForBounds(const Rect& bounds) const;
    // Lines drawn in the current bounds, and whether some text was cut off
    // or truncated there.
    int lineCount() const;
    bool isTruncated() const;
    // How the text is drawn cut in the current bounds (or in `bounds`):
    // lines or characters left out behind an ellipsis (Ellipsized) or
    // without one, or glyphs reaching past what clips them (Clipped: the
    // bounds of a label that clips, of a clipping view around it, the
    // window; see isInkCut), or a font shrunk to kSmallestTextSize without
    // fitting
    // (Shrunk). A label of no width or no height, or wholly out of sight,
    // cuts nothing.
    TextCut textCut() const { return textCutInBounds(bounds()); }
    TextCut textCutInBounds(const Rect& bounds) const;
    // A text this label cuts by design (a user's name or a preview on one
    // line of a row) is not reported.
    bool cutsByDesign() const { return cutsByDesign_; }
    void setCutsByDesign(bool byDesign) { cutsByDesign_ = byDesign; }
    // Tells TextFitReport how the text is cut in the current bounds, as
    // drawing it does (unless it is cut by design or clear).
    void reportTextCut() const;
    // The UTF-16 index of the character drawn at a point (own coordinates)
    // in the current bounds, or nullopt where no character is drawn (beside
    // a line, on a truncation's ellipsis, outside the text).
    std::optional<size_t> characterIndexAtPoint(Point point) const;

    std::string visibleText() const override { return text_; }
    void draw(Canvas& canvas, const Rect& bounds) override;

    // How many text layouts this label has made so far (tests and
    // benchmarks read it to see a layout reused).
    int layoutsMade() const { return layoutsMade_; }

private:
    struct LayoutKey;
    struct CachedLayout;
    // The bounds less the text insets: where the text goes.
    Rect textArea(const Rect& bounds) const { return bounds.inset(textInsets_); }
    // The layout as drawn in a text area.
    const TextLayout& layoutForBounds(const Rect& area) const;
    // Where the text is placed in a text area, and where that layout's
    // top-left corner is drawn.
    Rect textRectInArea(const Rect& area) const;
    Point layoutOriginForBounds(const Rect& area) const;
    // The kept layout that draws as one made with these inputs would, or a
    // new one (which may push out the oldest); findLayout only looks.
    const TextLayout& cachedLayout(const LayoutKey& key) const;
    const TextLayout* findLayout(const LayoutKey& key) const;
    LayoutKey drawingKey(double width, int maxLines, LineBreakMode mode, double fontSize) const;
    // What sizeThatFits lays out: wrapped at `width` (0: not wrapped) in
    // the label's font, limited to `maxLines`.
    LayoutKey measuringKey(double width, int maxLines) const;
    Color shownColor() const;
    double drawingFontSize(double width) const;
    void reportCut(const Rect& bounds) const;
    void reportTextCut(const Rect& bounds) const;
    void contentDidChange();

    std::string text_;
    std::optional<AttributedString> attributed_;
    bool hasParagraphStyle_ = false;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::blackColor();
    std::optional<Color> highlightedTextColor_;
    bool highlighted_ = false;
    TextAlignment alignment_ = TextAlignment::Natural;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    double preferredMaxLayoutWidth_ = 0;
    EdgeInsets textInsets_;
    bool cutsByDesign_ = false;
    mutable std::vector<std::unique_ptr<CachedLayout>> cache_;
    mutable int layoutsMade_ = 0;
};

using LabelRef = std::shared_ptr<Label>;

} // namespace platform
