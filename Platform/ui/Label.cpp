/*
 * Measures, draws and hit-tests text through a small cache of layouts shared by all these paths. A
 * query takes the insets off the bounds, picks a font size and line count, and asks for a layout
 * by key; a new one is made only when no kept one serves. The const queries fill the cache too, so
 * a reference to a layout lasts only until its entry is pushed out or the content changes. Setters
 * that change something the key lacks empty the cache, while colour and alignment, being in the
 * key, only ask for a redraw.
 */
#include "Label.h"

#include "Button.h"
#include "Canvas.h"
#include "TextLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Layouts are pushed out in the order they were made, however recently they were used.
constexpr size_t kMaxCachedLayouts = 4;

bool isTruncating(LineBreakMode mode) {
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail ||
           mode == LineBreakMode::TruncateMiddle;
}

} // namespace

// Everything a layout is made from besides the text and the font's face.
struct Label::LayoutKey {
    // Every option cachedLayout passes on needs a field here, or its setter must empty the cache;
    // otherwise a layout made with the old value would compare equal and be drawn.
    double width = 0;
    int maxLines = 0;
    LineBreakMode mode = LineBreakMode::WordWrap;
    double fontSize = 0;
    TextAlignment alignment = TextAlignment::Natural;
    Color color;
    bool operator==(const LayoutKey&) const = default;
};

// Held by pointer in the cache, so a layout stays at its address when the vector grows or drops
// another entry.
struct Label::CachedLayout {
    LayoutKey key;
    std::unique_ptr<TextLayout> layout;
};

Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

// Defined here, where CachedLayout and TextLayout are complete types, as destroying the cache
// requires.
Label::~Label() = default;

void Label::contentDidChange() {
    cache_.clear();
    setNeedsDisplay();
    // A label's natural size follows its text; a superview laying out by
    // sizes may want to know.
    if (auto parent = superview()) parent->setNeedsLayout();
}

// The shortcut holds only for plain text: the same string replacing attributed text still has to
// drop the attributes.
void Label::setText(std::string text) {
    if (!attributed_ && text == text_) return;
    text_ = std::move(text);
    attributed_.reset();
    hasParagraphStyle_ = false;
    contentDidChange();
}

AttributedString Label::attributedText() const {
    if (attributed_) return *attributed_;
    TextAttributes attributes;
    attributes.font = font_;
    attributes.foregroundColor = textColor_;
    return AttributedString(text_, attributes);
}

void Label::setAttributedText(AttributedString text) {
    // The same text with the same attributes (attachments being the same
    // objects) draws the same: its layouts stay.
    if (attributed_ && *attributed_ == text) return;
    // The string and runs are read before the text is moved into the member below.
    text_ = text.string();
    const std::vector<AttributedString::Run> runs = text.runs();
    hasParagraphStyle_ = std::any_of(runs.begin(), runs.end(), [](const AttributedString::Run& run) {
        return run.attributes.paragraphStyle.has_value();
    });
    attributed_ = std::move(text);
    contentDidChange();
}

// The key holds the point size but not the face, so two faces of one size would share a layout if
// the cache were kept.
void Label::setFont(Font font) {
    if (font == font_) return;
    font_ = std::move(font);
    contentDidChange();
}

// Layouts in the old colour may stay: they no longer match the key, and switching back finds them
// again. The size is unaffected, so the superview is not told.
void Label::setTextColor(Color color) {
    if (color == textColor_) return;
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(std::optional<Color> color) {
    highlightedTextColor_ = color;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // A negative limit becomes 0, which means no limit.
    lines = std::max(0, lines);
    if (lines == numberOfLines_) return;
    numberOfLines_ = lines;
    contentDidChange();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    if (mode == lineBreakMode_) return;
    lineBreakMode_ = mode;
    contentDidChange();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    if (adjusts == adjustsFontSize_) return;
    adjustsFontSize_ = adjusts;
    contentDidChange();
}

void Label::setMinimumScaleFactor(double factor) {
    minimumScaleFactor_ = std::clamp(factor, 0.0, 1.0);
    contentDidChange();
}

void Label::setTextInsets(EdgeInsets insets) {
    if (insets == textInsets_) return;
    textInsets_ = insets;
    contentDidChange();
}

// Only intrinsicContentSize reads this width, so neither the drawing nor the cached layouts are
// affected.
void Label::setPreferredMaxLayoutWidth(double width) {
    preferredMaxLayoutWidth_ = std::max(0.0, width);
    if (auto parent = superview()) parent->setNeedsLayout();
}

// Highlighting without a highlighted colour keeps the normal one.
Color Label::shownColor() const { return highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_; }

Label::LayoutKey Label::drawingKey(double width, int maxLines, LineBreakMode mode, double fontSize) const {
    return LayoutKey{width, maxLines, mode, fontSize, alignment_, shownColor()};
}

Label::LayoutKey Label::measuringKey(double width, int maxLines) const {
    // Neither the colour nor the alignment changes a size, except justified
    // lines, which fill the width: measured as natural ones. Made with the
    // drawing ones, a measured layout can be the one drawn.
    TextAlignment alignment = alignment_ == TextAlignment::Justified ? TextAlignment::Natural : alignment_;
    return LayoutKey{width, maxLines, LineBreakMode::WordWrap, font_.pointSize(), alignment, shownColor()};
}

// Compares the unwrapped width at the font's own size with the width available, and shrinks only
// when the text is wider.
double Label::drawingFontSize(double width) const {
    double size = font_.pointSize();
    if (!adjustsFontSize_ || numberOfLines_ != 1 || attributed_ || width <= 0 || text_.empty()) return size;
    double natural = cachedLayout(measuringKey(0, 1)).size().width;
    if (natural <= width) return size;
    // A 17-point text 200 wide in a width of 150 gets scale 0.75, so 12.75, rounded down to 12.5.
    // In a width of 100 it would get 8.5 and is held at 11. The scale never goes below 0.1, even
    // with a minimum factor of 0.
    double scale = std::max({minimumScaleFactor_, 0.1, width / natural});
    // Half-point steps keep the measured width inside the available one.
    return std::max(std::min(size, kSmallestTextSize), std::floor(size * scale * 2) / 2);
}

const TextLayout* Label::findLayout(const LayoutKey& key) const {
    for (const auto& c : cache_)
        if (c->key == key) return c->layout.get();
    // Left-aligned lines laid out wider (or not wrapped), each whole and all
    // within the width asked for, break at the same places at any width in
    // between and start at the same x: that layout is the one asked for. A
    // paragraph style may set indents and its own line break mode: not then.
    const bool leftAligned = key.alignment == TextAlignment::Natural || key.alignment == TextAlignment::Left;
    if (!leftAligned || key.width <= 0 || hasParagraphStyle_) return nullptr;
    // A truncating mode without a line limit counts as one line, so a layout of several lines
    // cannot stand in for it.
    const int limit = key.maxLines > 0 ? key.maxLines : isTruncating(key.mode) ? 1 : 0;
    for (const auto& c : cache_) {
        const LayoutKey& k = c->key;
        const TextLayout& l = *c->layout;
        if (k.fontSize != key.fontSize || k.alignment != key.alignment || !(k.color == key.color)) continue;
        // Character wrapping breaks lines at other places than the remaining modes, so it matches
        // only itself. Those others may stand in for one another here because the kept text is
        // whole.
        if ((k.mode == LineBreakMode::CharWrap) != (key.mode == LineBreakMode::CharWrap)) continue;
        // A kept width of 0 means unwrapped and counts as wider than any. Text measured at 300
        // that came out 120 wide therefore serves a request for 120, but not one for 110, where
        // the size test below turns it down.
        if (k.width > 0 && k.width < key.width) continue;
        if (l.isTruncated() || l.lineCount() != l.unlimitedLineCount() || l.size().width > key.width) continue;
        if (limit > 0 && l.lineCount() > limit) continue;
        return &l;
    }
    return nullptr;
}

// The returned reference must not be held across further calls, since a later miss can push its
// entry out.
const TextLayout& Label::cachedLayout(const LayoutKey& key) const {
    if (const TextLayout* kept = findLayout(key)) return *kept;
    TextLayout::Options options;
    options.maxWidth = key.width;
    options.maxLines = key.maxLines;
    options.font = key.fontSize == font_.pointSize() ? font_ : font_.withSize(key.fontSize);
    options.color = key.color;
    options.alignment = key.alignment;
    options.lineBreakMode = key.mode;
    auto entry = std::make_unique<CachedLayout>();
    entry->key = key;
    entry->layout = attributed_ ? std::make_unique<TextLayout>(*attributed_, options)
                                : std::make_unique<TextLayout>(text_, options);
    ++layoutsMade_;
    // Room is made before the new entry goes in, so the layout about to be returned is never the
    // one dropped.
    if (cache_.size() >= kMaxCachedLayouts) cache_.erase(cache_.begin());
    cache_.push_back(std::move(entry));
    return *cache_.back()->layout;
}

// Expects the area with the insets already taken off. A one-line label ignores the height; other
// labels need a first layout of the whole text to learn how many lines there are.
const TextLayout& Label::layoutForBounds(const Rect& bounds) const {
    double width = std::max(0.0, bounds.width());
    double fontSize = drawingFontSize(width);
    if (numberOfLines_ == 1) return cachedLayout(drawingKey(width, 1, lineBreakMode_, fontSize));

    // Lay the whole text out wrapped, then keep the lines that the limit
    // and the bounds' height allow, truncating the last one kept.
    LineBreakMode wrap = lineBreakMode_ == LineBreakMode::CharWrap ? LineBreakMode::CharWrap : LineBreakMode::WordWrap;
    const TextLayout& full = cachedLayout(drawingKey(width, 0, wrap, fontSize));
    int needed = std::max(1, full.lineCount());
    int lines = numberOfLines_ == 0 ? needed : std::min(numberOfLines_, needed);
    double fullHeight = full.size().height;
    if (lines > 1 && bounds.height() > 0 && fullHeight * lines / needed > bounds.height() + 0.5) {
        double lineHeight = fullHeight / needed;
        int fit = std::max(1, static_cast<int>(std::floor((bounds.height() + 0.5) / lineHeight)));
        lines = std::min(lines, fit);
    }
    if (lines >= needed) return full;
    return cachedLayout(drawingKey(width, lines, isTruncating(lineBreakMode_) ? lineBreakMode_ : wrap, fontSize));
}

// The given height is ignored; only the line limit shortens the result. Empty text measures zero,
// without the insets.
Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    const double insetWidth = textInsets_.left + textInsets_.right;
    const double insetHeight = textInsets_.top + textInsets_.bottom;
    // The lower bound of 1 matters because 0 would mean unlimited: with insets of 8 on both sides,
    // a width of 100 leaves 84, while a width of 10 leaves 1.
    double maxWidth = size.width > 0 ? std::max(1.0, size.width - insetWidth) : 0;
    // One line is measured unwrapped and then cut to the width, as it is
    // drawn truncated.
    double wrapWidth = numberOfLines_ == 1 ? 0 : maxWidth;
    Size measured = cachedLayout(measuringKey(wrapWidth, numberOfLines_)).size();
    if (maxWidth > 0) measured.width = std::min(measured.width, maxWidth);
    // Rounded up after the insets are added, so 83.2 and 16 give 100 and the text is not squeezed
    // by a fraction.
    return {std::ceil(measured.width + insetWidth), std::ceil(measured.height + insetHeight)};
}

void Label::sizeToFit() {
    const Size size = sizeThatFits({numberOfLines_ == 1 ? 0.0 : bounds().width(), 0});
    if (transform().isIdentity())
        setFrame(Rect(frame().origin, size));
    else
        setBounds(Rect(bounds().origin, size));
}

Size Label::intrinsicContentSize() const {
    // The preferred width includes the insets: 200 with 10 on either side wraps at 180. One-line
    // labels ignore it.
    if (numberOfLines_ != 1 && preferredMaxLayoutWidth_ > 0) return sizeThatFits({preferredMaxLayoutWidth_, 0});
    return sizeThatFits({0, 0});
}

Rect Label::textRectForBounds(const Rect& bounds) const { return textRectInArea(textArea(bounds)); }

// Takes an area, not bounds: passing bounds would place the text as if there were no insets.
Rect Label::textRectInArea(const Rect& bounds) const {
    if (text_.empty()) return Rect(bounds.x(), bounds.midY(), 0, 0);
    Size size = layoutForBounds(bounds).size();
    double width = bounds.width() > 0 ? std::min(size.width, bounds.width()) : size.width;
    double x = bounds.x();
    switch (alignment_) {
    case TextAlignment::Center: x += (bounds.width() - width) / 2; break;
    case TextAlignment::Right: x += bounds.width() - width; break;
    default: break;
    }
    // Text taller than the area sticks out evenly: 20 high in 10 starts 5 above the top.
    double y = bounds.y() + (bounds.height() - size.height) / 2;
    return Rect(x, y, width, size.height);
}

int Label::lineCount() const {
    if (text_.empty()) return 0;
    return layoutForBounds(textArea(bounds())).lineCount();
}

bool Label::isTruncated() const {
    if (text_.empty()) return false;
    const TextLayout& shown = layoutForBounds(textArea(bounds()));
    if (shown.isTruncated()) return true;
    // Lines dropped by the limit or the height count as cut even when the layout does not call
    // itself truncated.
    return numberOfLines_ != 1 && shown.lineCount() < shown.unlimitedLineCount();
}

// Text left out is judged first; only when all of it is laid out are the drawn glyphs compared
// with what clips them.
TextCut Label::textCutInBounds(const Rect& frameBounds) const {
    const Rect bounds = textArea(frameBounds);
    if (text_.empty() || bounds.width() <= 0 || bounds.height() <= 0) return TextCut::None;
    const TextLayout& shown = layoutForBounds(bounds);
    const bool leftOut =
        shown.isTruncated() || (numberOfLines_ != 1 && shown.lineCount() < shown.unlimitedLineCount());
    if (leftOut) {
        const double size = drawingFontSize(bounds.width());
        // A 17-point font brought down to 11 that still does not fit is Shrunk. A font set to 10
        // was never shrunk, so it goes on to the next line.
        if (size < font_.pointSize() && size <= kSmallestTextSize) return TextCut::Shrunk;
        return shown.isEllipsized() ? TextCut::Ellipsized : TextCut::Clipped;
    }
    const Rect ink = shown.inkRect();
    if (ink.isEmpty()) return TextCut::None;
    const Point origin = layoutOriginForBounds(bounds);
    // The ink is moved from layout to label coordinates. The clip is the full bounds, since insets
    // place the text but do not clip it.
    return isInkCut(*this, ink.offset(origin.x, origin.y),
                    clipsToBounds() ? std::optional<Rect>(frameBounds) : std::nullopt)
               ? TextCut::Clipped
               : TextCut::None;
}

void Label::reportCut(const Rect& bounds) const {
    const TextCut cut = textCutInBounds(bounds);
    if (cut == TextCut::None) return;
    // A button's title is the button's.
    const auto parent = superview();
    // Without a superview the cast gives null, and the label is reported under its own class.
    if (const auto* button = dynamic_cast<const Button*>(parent.get()); button && button->isTitleLabel(this)) {
        TextFitReport::record("button", button->className(), text_, cut);
        return;
    }
    TextFitReport::record("label", className(), text_, cut);
}

// Centred text 60 wide in an area 100 wide at x 10 has its rectangle at 30, yet the layout is
// drawn from 10: its lines already carry the 20, which would otherwise be added twice.
Point Label::layoutOriginForBounds(const Rect& bounds) const {
    Rect rect = textRectInArea(bounds);
    // With a width the layout aligns its lines itself.
    return Point{bounds.width() > 0 ? bounds.x() : rect.x(), rect.y()};
}

std::optional<size_t> Label::characterIndexAtPoint(Point point) const {
    if (text_.empty()) return std::nullopt;
    const Rect shown = textArea(bounds());
    // Uses the same area, layout and origin as draw, so the index belongs to the glyph seen at
    // that point.
    const Point origin = layoutOriginForBounds(shown);
    return layoutForBounds(shown).characterIndexAt(Point{point.x - origin.x, point.y - origin.y});
}

void Label::draw(Canvas& canvas, const Rect& bounds) {
    View::draw(canvas, bounds);
    if (text_.empty()) return;
    const Rect area = textArea(bounds);
    layoutForBounds(area).draw(canvas, layoutOriginForBounds(area));
    // Passes the full bounds, as the insets are taken off again further down; handing over the
    // area would subtract them twice.
    if (TextFitReport::isEnabled()) reportTextCut(bounds);
}

void Label::reportTextCut() const { reportTextCut(bounds()); }

// Attributed text always counts as seen, because its runs can carry colours of their own.
void Label::reportTextCut(const Rect& bounds) const {
    // A text drawn in a clear colour shows nothing that could be cut.
    const bool seen = attributed_ || shownColor().alpha > 0;
    if (text_.empty() || !seen || cutsByDesign_) return;
    reportCut(bounds);
}

} // namespace platform
