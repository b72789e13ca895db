#pragma once

#include "Utf16.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Regular expressions and a detector of links and phone numbers over text.
// Text is UTF-8; every range is in UTF-16 units of the whole text searched.

// What a detection result found.
enum class TextCheckingType { Link, PhoneNumber };

struct TextCheckingResult {
    TextCheckingType resultType = TextCheckingType::Link;
    TextRange range;
    // For a link: the address (a bare domain gets "http://" in front).
    std::string url;
    // For a phone number: the number as it stands in the text.
    std::string phoneNumber;
    bool operator==(const TextCheckingResult&) const = default;
};

// An ICU regular expression. A pattern that does not compile gives nullopt
// from make() (and a log line), never a throw.
class RegularExpression {
public:
    enum Options : unsigned {
        kNone = 0,
        kCaseInsensitive = 1u << 0,
        // "." also matches line breaks.
        kDotMatchesLineSeparators = 1u << 1,
    };

    static std::optional<RegularExpression> make(std::string_view pattern, unsigned options = kNone);
    ~RegularExpression();
    RegularExpression(RegularExpression&&) noexcept;
    RegularExpression& operator=(RegularExpression&&) noexcept;

    // Every match of the pattern in `text`, in order, restricted to `range`
    // when one is given (matches start and end inside it).
    std::vector<TextRange> matchesInString(std::string_view text,
                                           std::optional<TextRange> range = std::nullopt) const;

private:
    struct Impl;
    explicit RegularExpression(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Detects links or phone numbers in a range of a text. A detector of one
// kind reports only that kind, so a range never comes back as both. The
// detector takes the range as one item (the caller found it with its own
// pattern): empty or blank ranges give nothing, surrounding spaces are left
// out of the result.
class DataDetector {
public:
    explicit DataDetector(TextCheckingType type) : type_(type) {}
    TextCheckingType type() const { return type_; }

    std::vector<TextCheckingResult> matchesInString(std::string_view text, TextRange range) const;

private:
    TextCheckingType type_;
};

} // namespace platform
