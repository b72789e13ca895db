/*
 * Keeps edited text as UTF-8 while offsets, lengths and the selection count UTF-16 units.
 * Character work starts from a sorted list of boundaries that is computed afresh on each call and
 * searched by bisection: lower_bound to look back or round up, upper_bound to look forward or
 * round down. Setters and replace() must refresh the cached length together with the text, because
 * clamping relies on it. The caret and hit-test functions are static and take the text beside its
 * layout, so both must describe the same string.
 */
#include "TextInputBuffer.h"

#include "Graphemes.h"
#include "TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

constexpr const char* kBullet = "\u2022";

bool isLineBreak(std::string_view ch) { return ch == "\n" || ch == "\r\n" || ch == "\r"; }

// The first code point of a UTF-8 character (U+FFFD when malformed).
char32_t firstCodePoint(std::string_view ch) {
    // An empty piece yields 0, which kindOf() then counts as a word character.
    if (ch.empty()) return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(ch[i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80) return lead;
    // The lead byte tells how many continuation bytes follow. A stray continuation byte (0x80 to
    // 0xBF) gives 0 and is treated as malformed, as is a sequence cut short.
    size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0 || ch.size() <= extra) return 0xFFFD;
    // The mask keeps the payload bits of the lead byte. For E2 80 A2, extra is 2 and the mask
    // 0x0F, so cp goes 0x2, 0x80, 0x2022.
    char32_t cp = lead & (0x3F >> extra);
    for (size_t i = 1; i <= extra; ++i) cp = (cp << 6) | (byte(i) & 0x3F);
    return cp;
}

enum class CharacterKind { Word, Space, Punctuation };

// Only the first code point decides, so a letter with combining marks counts as its letter and
// "\r\n" as a space.
CharacterKind kindOf(std::string_view ch) {
    char32_t c = firstCodePoint(ch);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || c == 0x3000) return CharacterKind::Space;
    bool asciiPunctuation = (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
                            (c >= 0x7B && c <= 0x7E);
    // General punctuation, CJK punctuation and the full-width forms of
    // ASCII punctuation.
    bool otherPunctuation = (c >= 0x2010 && c <= 0x2027) || (c >= 0x3001 && c <= 0x303F) ||
                            (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
                            (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65);
    // Whatever is not listed is a word character: letters, digits, ideographs, emoji and U+FFFD.
    // The underscore lies in 0x5B to 0x60, so "foo_bar" makes three runs.
    return asciiPunctuation || otherPunctuation ? CharacterKind::Punctuation : CharacterKind::Word;
}

} // namespace

// ---- character boundaries

std::vector<size_t> TextInputBuffer::characterBoundaries(std::string_view text) { return graphemeBoundaries(text); }

// Gives the last boundary strictly below the offset. With boundaries 0, 1, 3, 4 (a letter, a
// surrogate pair, a letter), offset 3 gives 1, and so does offset 2 inside the pair.
size_t TextInputBuffer::previousCharacterBoundary(std::string_view text, size_t offset) {
    if (offset == 0) return 0;
    auto bounds = characterBoundaries(text);
    auto it = std::lower_bound(bounds.begin(), bounds.end(), offset);
    if (it == bounds.begin()) return 0;
    return *std::prev(it);
}

// Gives the first boundary strictly above the offset, or the text's end when there is none. It
// needs a boundary list that is not empty, even for empty text.
size_t TextInputBuffer::nextCharacterBoundary(std::string_view text, size_t offset) {
    auto bounds = characterBoundaries(text);
    auto it = std::upper_bound(bounds.begin(), bounds.end(), offset);
    return it == bounds.end() ? bounds.back() : *it;
}

std::vector<std::string> TextInputBuffer::characters(std::string_view text) {
    std::vector<std::string> out;
    auto bounds = characterBoundaries(text);
    for (size_t i = 1; i < bounds.size(); ++i)
        out.push_back(utf16Substring(text, {bounds[i - 1], bounds[i] - bounds[i - 1]}));
    return out;
}

size_t TextInputBuffer::characterCount(std::string_view text) {
    return text.empty() ? 0 : characterBoundaries(text).size() - 1;
}

// In "ab, cd" offset 2 picks "b" and returns {0, 2}, while offset 3 picks the comma and returns
// {2, 1}. An offset past the end picks the last character.
TextRange TextInputBuffer::wordRangeAt(std::string_view text, size_t offset) {
    auto bounds = characterBoundaries(text);
    size_t count = bounds.size() - 1;
    if (count == 0) return {0, 0};
    std::vector<CharacterKind> kinds;
    for (const std::string& ch : characters(text)) kinds.push_back(kindOf(ch));
    auto kindAt = [&](size_t i) { return kinds[i]; };
    // The character before the offset, or the first one.
    size_t index = static_cast<size_t>(std::lower_bound(bounds.begin(), bounds.end(), offset) - bounds.begin());
    // Boundary i ends character i - 1, hence the step back. The min covers offsets past the end,
    // where lower_bound returns the end of the list.
    index = index == 0 ? 0 : std::min(index - 1, count - 1);
    CharacterKind kind = kindAt(index);
    size_t first = index, last = index;
    while (first > 0 && kindAt(first - 1) == kind) --first;
    while (last + 1 < count && kindAt(last + 1) == kind) ++last;
    // There is one more boundary than there are characters, so last + 1 is a valid index even for
    // the last character.
    return {bounds[first], bounds[last + 1] - bounds[first]};
}

// ---- editing

void TextInputBuffer::setText(std::string text) {
    text_ = std::move(text);
    attributed_.reset();
    length_ = utf16Length(text_);
    moveCursorToEnd();
}

// The plain copy is taken before the attributed text is moved from. The cursor moves last because
// it reads the new length.
void TextInputBuffer::setAttributedText(AttributedString text) {
    text_ = text.string();
    attributed_ = std::move(text);
    length_ = utf16Length(text_);
    moveCursorToEnd();
}

void TextInputBuffer::setSelectedRange(TextRange range) {
    size_t start = std::min(range.location, length_);
    // Cutting the length first lets a caller pass a huge length to mean "to the end" without the
    // sum wrapping around.
    size_t end = std::min(range.location + std::min(range.length, length_), length_);
    // A huge location can still wrap the sum to a small number; this turns that case into an empty
    // range at the end.
    end = std::max(end, start);
    auto bounds = characterBoundaries(text_);
    // Widen to whole characters.
    auto s = std::upper_bound(bounds.begin(), bounds.end(), start);
    // Boundary 0 is never above start, so there is always an element to step back to. Start rounds
    // down and end rounds up: with boundaries 0, 1, 3, 4, even the empty range {2, 0} becomes {1,
    // 2}, the whole character.
    start = *std::prev(s);
    auto e = std::lower_bound(bounds.begin(), bounds.end(), end);
    end = e == bounds.end() ? length_ : *e;
    selection_ = {start, end - start};
}

TextRange TextInputBuffer::rangeForDeleteBackward() const {
    if (selection_.length > 0) return selection_;
    if (selection_.location == 0) return {0, 0};
    // Steps over a whole character, so one delete removes a complete emoji sequence or a letter
    // together with its marks.
    size_t prev = previousCharacterBoundary(text_, selection_.location);
    return {prev, selection_.location - prev};
}

void TextInputBuffer::replace(TextRange range, std::string_view replacement, const TextAttributes& typingAttributes) {
    size_t start = std::min(range.location, length_);
    size_t end = std::min(start + range.length, length_);
    // Both byte offsets must be found in the old text, before the edit shifts it. Replacing {1, 2}
    // in "a😀b" by "xy" covers bytes 1 to 5, gives "axyb" and leaves the cursor at 3.
    size_t byteStart = utf8OffsetForUtf16(text_, start);
    size_t byteEnd = utf8OffsetForUtf16(text_, end);
    text_.replace(byteStart, byteEnd - byteStart, replacement);
    // Uses the clamped range in UTF-16 units, the same stretch that was replaced in the plain
    // text, so the two strings stay equal.
    if (attributed_) attributed_->replaceCharacters({start, end - start}, AttributedString(std::string(replacement), typingAttributes));
    length_ = utf16Length(text_);
    selection_ = {start + utf16Length(replacement), 0};
}

// ---- display

std::string TextInputBuffer::displayText(bool secure) const {
    if (!secure) return text_;
    std::string out;
    size_t n = characterCount(text_);
    // A bullet takes three bytes in UTF-8 but one UTF-16 unit.
    out.reserve(n * 3);
    for (size_t i = 0; i < n; ++i) out += kBullet;
    return out;
}

// With boundaries 0, 1, 3, 4, offset 3 has three boundaries at or below it and maps to bullet
// offset 2. An offset inside a character maps to the front of its bullet.
size_t TextInputBuffer::displayOffset(size_t offset, bool secure) const {
    if (!secure) return offset;
    auto bounds = characterBoundaries(text_);
    // One bullet (one UTF-16 unit) per character before the offset.
    return static_cast<size_t>(std::upper_bound(bounds.begin(), bounds.end(), offset) - bounds.begin()) - 1;
}

size_t TextInputBuffer::textOffsetForDisplay(size_t displayOffset, bool secure) const {
    if (!secure) return std::min(displayOffset, length_);
    auto bounds = characterBoundaries(text_);
    // Boundary number n is the text offset before bullet n, the inverse of displayOffset(). Larger
    // values land on the text's end.
    return bounds[std::min(displayOffset, bounds.size() - 1)];
}

// ---- geometry

Rect TextInputBuffer::caretRect(const TextLayout& layout, std::string_view text, size_t offset, double lineHeight) {
    size_t length = utf16Length(text);
    offset = std::min(offset, length);
    // The left edge of the following character is preferred, so at a soft wrap the caret stands at
    // the start of the new line. Before a line break or at the end, the right edge of the previous
    // character is used instead.
    if (offset < length) {
        size_t next = nextCharacterBoundary(text, offset);
        if (!isLineBreak(utf16Substring(text, {offset, next - offset}))) {
            auto rects = layout.rectsForRange({offset, next - offset});
            if (!rects.empty()) return Rect(rects.front().minX(), rects.front().minY(), 0, rects.front().height());
        }
    }
    if (offset > 0) {
        size_t prev = previousCharacterBoundary(text, offset);
        auto rects = layout.rectsForRange({prev, offset - prev});
        if (!rects.empty()) {
            const Rect& r = rects.back();
            // After a line break the caret starts the next line.
            if (isLineBreak(utf16Substring(text, {prev, offset - prev}))) return Rect(0, r.maxY(), 0, r.height());
            return Rect(r.maxX(), r.minY(), 0, r.height());
        }
    }
    // Reached for empty text, for offset 0 before a leading line break, or when the layout returns
    // no rects.
    return Rect(0, 0, 0, lineHeight);
}

size_t TextInputBuffer::offsetAt(const TextLayout& layout, std::string_view text, Point p) {
    auto bounds = characterBoundaries(text);
    // The index found may lie inside a character, so it is widened to the whole one. The half that
    // was hit then decides between the caret before and after it; a line break always gives the
    // caret before it.
    if (auto index = layout.characterIndexAt(p)) {
        auto it = std::upper_bound(bounds.begin(), bounds.end(), *index);
        size_t start = *std::prev(it);
        size_t end = it == bounds.end() ? start : *it;
        if (end > start) {
            auto rects = layout.rectsForRange({start, end - start});
            if (!rects.empty() && !isLineBreak(utf16Substring(text, {start, end - start})))
                return p.x > rects.front().midX() ? end : start;
            return start;
        }
    }
    // Off the text: the nearest caret, by line first.
    size_t best = bounds.back();
    double bestDy = std::numeric_limits<double>::max(), bestDx = bestDy;
    for (size_t b : bounds) {
        Rect caret = caretRect(layout, text, b, 0);
        // Zero while the point is level with the caret's line, otherwise the gap to the line's
        // nearer edge.
        double dy = p.y < caret.minY() ? caret.minY() - p.y : (p.y > caret.maxY() ? p.y - caret.maxY() : 0);
        double dx = std::fabs(p.x - caret.minX());
        // Vertical distance decides first, and the 0.01 tolerance treats carets of one line as
        // equally far, so the horizontal distance picks among them. On a full tie the earlier
        // offset stays.
        if (dy < bestDy - 0.01 || (std::fabs(dy - bestDy) <= 0.01 && dx < bestDx)) {
            best = b;
            bestDy = dy;
            bestDx = dx;
        }
    }
    return best;
}

} // namespace platform
