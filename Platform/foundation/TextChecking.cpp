/*
 * Finds pattern matches in UTF-8 text with ICU, and turns a range that was already found into a
 * link or phone number result. make() compiles a pattern once, and matchesInString() builds a new
 * matcher from it on each call. The detector runs no pattern: it cuts the range out, trims blanks
 * and fills the field for its type. Both report UTF-16 positions, so a range from the first can be
 * handed to the second for the same text.
 */
#include "TextChecking.h"

#include "Log.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cctype>

namespace platform {

struct RegularExpression::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
};

std::optional<RegularExpression> RegularExpression::make(std::string_view pattern, unsigned options) {
    // Options are this class's own bits and are translated one by one into ICU's flags; other bits
    // are dropped.
    uint32_t flags = 0;
    if (options & kCaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & kDotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), int32_t(pattern.size()))), flags, parseError,
        status));
    if (U_FAILURE(status) || !compiled) {
        ZPLOG_ERROR("regex: pattern does not compile ({} at offset {})", u_errorName(status), parseError.offset);
        return std::nullopt;
    }
    auto impl = std::make_unique<Impl>();
    impl->pattern = std::move(compiled);
    return RegularExpression(std::move(impl));
}

RegularExpression::RegularExpression(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RegularExpression::~RegularExpression() = default;
RegularExpression::RegularExpression(RegularExpression&&) noexcept = default;
RegularExpression& RegularExpression::operator=(RegularExpression&&) noexcept = default;

std::vector<TextRange> RegularExpression::matchesInString(std::string_view text,
                                                          std::optional<TextRange> range) const {
    std::vector<TextRange> found;
    // A moved-from expression has no Impl and simply matches nothing.
    if (!impl_) return found;
    // ICU works in UTF-16, so its offsets are already the units we report.
    const icu::UnicodeString subject =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to subject instead of copying it, so subject has to outlive the search
    // loop.
    std::unique_ptr<icu::RegexMatcher> matcher(impl_->pattern->matcher(subject, status));
    if (U_FAILURE(status) || !matcher) {
        ZPLOG_ERROR("regex: no matcher ({})", u_errorName(status));
        return found;
    }
    if (range) {
        // Clamping keeps region() from failing on a range past the text: with 10 units, location 8
        // and length 5 searches 8 to 10.
        const int64_t length = subject.length();
        const int64_t start = std::min<int64_t>(int64_t(range->location), length);
        const int64_t end = std::min<int64_t>(int64_t(range->end()), length);
        matcher->region(start, end, status);
        if (U_FAILURE(status)) return found;
    }
    // find() continues after the previous match and steps on after an empty one, so a pattern such
    // as "a*" still ends. On an error the matches found so far are returned.
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        if (U_FAILURE(status)) break;
        found.push_back(TextRange{size_t(start), size_t(end - start)});
    }
    return found;
}

namespace {

// The cast matters: bytes of multi-byte UTF-8 characters are negative where char is signed, and
// isspace() is undefined for those.
bool textCheckingIsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Whether an address names its scheme ("name:" before any "/").
bool textCheckingHasScheme(const std::string& address) {
    const size_t colon = address.find("://");
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = address[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

} // namespace

std::vector<TextCheckingResult> DataDetector::matchesInString(std::string_view text, TextRange range) const {
    std::string item = utf16Substring(text, range);
    // Leave out surrounding blanks, keeping the range on what is left.
    size_t first = 0;
    while (first < item.size() && textCheckingIsBlank(item[first])) ++first;
    size_t last = item.size();
    while (last > first && textCheckingIsBlank(item[last - 1])) --last;
    if (first == last) return {};
    const std::string leading = item.substr(0, first);
    item = item.substr(first, last - first);

    TextCheckingResult result;
    result.resultType = type_;
    result.range = TextRange{range.location + utf16Length(leading), utf16Length(item)};
    if (type_ == TextCheckingType::Link)
        result.url = textCheckingHasScheme(item) ? item : "http://" + item;
    else
        result.phoneNumber = item;
    return {result};
}

} // namespace platform
