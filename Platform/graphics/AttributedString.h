#pragma once

#include "Color.h"
#include "Font.h"
#include "Geometry.h"
#include "Utf16.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Image;

enum class TextAlignment { Left, Center, Right, Justified, Natural };

enum class LineBreakMode {
    WordWrap,        // wrap at word boundaries (default)
    CharWrap,        // wraps as WordWrap does: a word is broken only where it alone outgrows a line
    Clip,            // no wrapping past the last line; cut off
    TruncateHead,    // "...tail"
    TruncateTail,    // "head..."
    TruncateMiddle,  // "he...il"
};

enum class UnderlineStyle { None, Single, Double };

struct ParagraphStyle {
    double lineSpacing = 0;        // extra points between lines
    double paragraphSpacing = 0;
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    double minimumLineHeight = 0;  // 0: natural
    double maximumLineHeight = 0;  // 0: natural
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    bool operator==(const ParagraphStyle&) const = default;
};

// An inline image in text (an emoticon), standing in the text as U+FFFC. It
// is drawn bounds.size large and takes bounds.width of advance;
// bounds.origin.y is the height of the image's bottom edge above the
// baseline (0 sits it on the baseline, negative drops it below).
// Apps may derive their own kinds of attachment from it.
struct TextAttachment {
    virtual ~TextAttachment() = default;
    std::shared_ptr<const Image> image;
    Rect bounds;
    std::string name; // e.g. the emoticon code it replaces, for copying out
};

// The attributes of a run of text. Unset ones fall back to the defaults of
// whoever lays the text out (a label's font and colour).
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    std::optional<UnderlineStyle> underline;
    std::optional<Color> underlineColor;
    std::optional<std::string> link; // the value a tap on this run reports
    std::optional<ParagraphStyle> paragraphStyle;
    std::optional<double> kern;
    std::shared_ptr<TextAttachment> attachment;

    // Fills the unset fields of this from `other`.
    void mergeMissingFrom(const TextAttributes& other);
    bool operator==(const TextAttributes&) const;
};

// Text with attributes over UTF-16 ranges. Text is UTF-8; every location and
// length here is in UTF-16 units. Bytes that are not valid UTF-8 are kept as
// U+FFFD, one for each unit utf16Length() counts for them, so offsets
// computed on the original text still apply. Ranges are clamped to the text,
// and a range edge inside a surrogate pair takes in the whole character.
class AttributedString {
public:
    struct Run {
        TextRange range;
        TextAttributes attributes;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {});
    // A string holding one attachment character.
    static AttributedString withAttachment(std::shared_ptr<TextAttachment> attachment,
                                           TextAttributes attributes = {});

    const std::string& string() const { return text_; }
    size_t length() const; // UTF-16 units

    // The pieces in order as one string. Every edit costs time in the
    // length of the whole string, so this joins them pairwise: each level
    // of joins is one pass over the text.
    static AttributedString concatenate(std::vector<AttributedString> pieces);

    void append(const AttributedString& other);
    void append(std::string_view text, const TextAttributes& attributes = {});
    void insert(size_t location, const AttributedString& other);
    void replaceCharacters(TextRange range, const AttributedString& with);
    void deleteCharacters(TextRange range);

    // Sets (replaces) the given fields over the range; fields unset in
    // `attributes` are left as they were.
    void addAttributes(const TextAttributes& attributes, TextRange range);
    // Replaces all attributes over the range.
    void setAttributes(const TextAttributes& attributes, TextRange range);

    // The attributes at a location and the longest range around it with the
    // same attributes.
    TextAttributes attributesAt(size_t location, TextRange* effectiveRange = nullptr) const;
    // Maximal runs of equal attributes, covering the whole string in order.
    std::vector<Run> runs() const;
    AttributedString substring(TextRange range) const;

    bool operator==(const AttributedString&) const;

private:
    std::string text_;
    std::vector<Run> runs_; // sorted, contiguous, covering [0, length)
    void normalize();
};

} // namespace platform
