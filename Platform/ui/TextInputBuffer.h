#pragma once

#include "AttributedString.h"
#include "Geometry.h"
#include "Utf16.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TextLayout;

// The text being edited in a text field or text view and its selection, in
// UTF-16 units. Edits keep attributed text (when set) in step with the
// plain text. The selection never splits a character: a surrogate pair, a
// base letter with its combining marks, or an emoji sequence joined by
// zero-width joiners, skin tones or flags is one character here.
class TextInputBuffer {
public:
    const std::string& text() const { return text_; }
    // Replaces everything (dropping attributes); the cursor goes to the end.
    void setText(std::string text);
    const std::optional<AttributedString>& attributedText() const { return attributed_; }
    void setAttributedText(AttributedString text);
    size_t length() const { return length_; }
    bool empty() const { return text_.empty(); }

    TextRange selectedRange() const { return selection_; }
    // Clamped to the text and widened to whole characters.
    void setSelectedRange(TextRange range);
    void moveCursorToEnd() { selection_ = {length_, 0}; }

    // What deleteBackward removes: the selection, else the character before
    // the cursor (empty at the start).
    TextRange rangeForDeleteBackward() const;
    // Replaces `range` (clamped) with `replacement`; the cursor ends up
    // after the inserted text. Inserted text takes `typingAttributes` in
    // attributed text.
    void replace(TextRange range, std::string_view replacement, const TextAttributes& typingAttributes = {});

    // The text as shown: itself, or a bullet per character when secure.
    std::string displayText(bool secure) const;
    // A UTF-16 offset of the text as an offset into displayText(secure).
    size_t displayOffset(size_t offset, bool secure) const;
    // And back: a display offset (a bullet index) as an offset of the text.
    size_t textOffsetForDisplay(size_t displayOffset, bool secure) const;

    // ---- character boundaries of any UTF-8 text, in UTF-16 offsets
    // Every offset where a cursor may stand, 0 and the length included.
    static std::vector<size_t> characterBoundaries(std::string_view text);
    static size_t previousCharacterBoundary(std::string_view text, size_t offset);
    static size_t nextCharacterBoundary(std::string_view text, size_t offset);
    // The text split into characters (UTF-8 pieces).
    static std::vector<std::string> characters(std::string_view text);
    static size_t characterCount(std::string_view text);
    // The word at a cursor offset, as the Select command takes it: the run
    // of characters of one kind (word characters, spaces, punctuation)
    // holding the character before the offset (after it at the start).
    static TextRange wordRangeAt(std::string_view text, size_t offset);

    // The caret for `offset` of `text` laid out in `layout` (layout
    // coordinates): a zero-width rect as tall as the line.
    static Rect caretRect(const TextLayout& layout, std::string_view text, size_t offset, double lineHeight);
    // The cursor offset nearest to a point of `layout`.
    static size_t offsetAt(const TextLayout& layout, std::string_view text, Point p);

private:
    std::string text_;
    std::optional<AttributedString> attributed_;
    size_t length_ = 0;
    TextRange selection_;
};

} // namespace platform
