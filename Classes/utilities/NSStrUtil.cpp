/*
 * Checks, measures and converts texts through a few file-local helpers, and keeps no state between
 * calls. The pattern validators go through matchesWhole(), the two check-digit validators through
 * digitAt(), and the size operations through measure(), which lays the text out afresh on each
 * call. Time texts pass through whole seconds as decimal text: one operation reads a date into
 * that form in China's zone, another writes it out in the device's zone, and the remaining
 * conversions chain the two. Unreadable input mostly ends in a plain value such as false or "0".
 */
#include "NSStrUtil.h"

#include "Clock.h"
#include "DateFormatter.h"
#include "DeviceInfo.h"
#include "Log.h"
#include "Md5.h"
#include "QV_ZPConstant.h"
#include "TextLayout.h"
#include "TextUtf8.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>

namespace {

using platform::DateFormatter;
using platform::Size;
using platform::TextRange;

// Unicode white space and line breaks: the separators (Zs, Zl, Zp), tab to
// carriage return, and NEL.
bool isWhitespaceOrNewline(UChar32 c) {
    // These are control characters to ICU, not separators, so the category test below would miss
    // them; without this line a trailing line feed would survive trimming.
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
    const int8_t type = u_charType(c);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Whether the whole text matches the ICU pattern.
bool matchesWhole(const char* pattern, const std::string& text) {
    // ICU calls do nothing when handed a status that already holds a failure, so it has to start
    // at zero.
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const bool matched = icu::RegexPattern::matches(icu::UnicodeString::fromUTF8(pattern),
                                                    icu::UnicodeString::fromUTF8(text), parseError, status);
    // A pattern that does not compile counts as no match, so a validator then rejects the text.
    if (U_FAILURE(status)) {
        ZPLOG_ERROR("text check: pattern {} failed: {}", pattern, u_errorName(status));
        return false;
    }
    return matched;
}

// The UTF-16 unit at `index` as a digit value, or 0 when it is not a digit
// (a unit inside a surrogate pair is not one).
int digitAt(const std::string& text, size_t index) {
    // A unit outside ASCII comes back as more than one byte of UTF-8, or as none, and so fails the
    // size test below.
    const std::string unit = platform::utf16Substring(text, TextRange{index, 1});
    return unit.size() == 1 && unit[0] >= '0' && unit[0] <= '9' ? unit[0] - '0' : 0;
}

// Text laid out for measuring: the layout and the bounding rectangle of its
// laid-out characters from the origin (not rounded).
struct Measured {
    platform::TextLayout layout;
    Size size;
};

// The same sanitized copy is laid out and counted, so that the range covers exactly the units the
// layout knows. The size is the furthest right and bottom edge over all rectangles, so space left
// of or above the text counts towards it.
Measured measure(const std::string& text, double maxWidth, const platform::Font& font, int maxLines = 0,
                 platform::LineBreakMode mode = platform::LineBreakMode::WordWrap) {
    platform::TextLayout::Options options;
    options.maxWidth = maxWidth;
    options.font = font;
    options.maxLines = maxLines;
    options.lineBreakMode = mode;
    const std::string valid = platform::sanitizedUtf8(text);
    Measured m{platform::TextLayout(valid, options), Size{}};
    for (const platform::Rect& r : m.layout.rectsForRange(TextRange{0, platform::utf16Length(valid)})) {
        m.size.width = std::max(m.size.width, r.maxX());
        m.size.height = std::max(m.size.height, r.maxY());
    }
    return m;
}

// Reads the leading integer and ignores what follows, so "12abc" gives 12. Text without a number,
// or with one beyond 64 bits, gives 0, because from_chars() then leaves the value untouched.
int64_t parseSeconds(std::string_view text) {
    int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    // from_chars() accepts a minus sign but no plus sign and no leading blanks, so these are
    // skipped by hand.
    if (begin < end && *begin == '+') ++begin;
    std::from_chars(begin, end, value);
    return value;
}

} // namespace

// ---- null and blank ------------------------------------------------------------

bool NSStrUtil::notEmptyOrNull(const nlohmann::json& object) {
    if (object.is_null()) return false;
    // This has to come before get_ref(), which throws when the value is not a string.
    if (!object.is_string()) return true;
    // Trimming comes first, so " null " counts as empty too. "<null>" counts as content here,
    // unlike in isNull().
    const std::string trimmed = trimString(object.get_ref<const std::string&>());
    return !(trimmed.empty() || trimmed == "null" || trimmed == "(null)");
}

bool NSStrUtil::isEmptyOrNull(const nlohmann::json& object) { return !notEmptyOrNull(object); }

// Walks inwards from both ends by whole code points, since Unicode spaces can take several bytes.
// The result is cut from the sanitized copy, so for malformed input its bytes can differ from the
// original even when nothing is trimmed.
std::string NSStrUtil::trimString(const std::string& text) {
    const std::string valid = platform::sanitizedUtf8(text);
    const auto* s = reinterpret_cast<const uint8_t*>(valid.data());
    const int32_t length = static_cast<int32_t>(valid.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (!isWhitespaceOrNewline(c)) break;
        start = next;
    }
    int32_t end = length;
    // If the whole text is white space, start has already reached length and this loop does not
    // run, which leaves an empty result.
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // The limit may be 0 instead of start: the character at start is known not to be white
        // space, so the loop stops there at the latest.
        U8_PREV(s, 0, previous, c);
        if (!isWhitespaceOrNewline(c)) break;
        end = previous;
    }
    return valid.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

bool NSStrUtil::isNull(const std::string& text) {
    return text.empty() || text == "(null)" || text == "null" || text == "<null>";
}

bool NSStrUtil::isBlankString(const nlohmann::json& object) {
    if (object.is_null()) return true;
    return object.is_string() && isNull(object.get_ref<const std::string&>());
}

// ---- validators ------------------------------------------------------------------

bool NSStrUtil::validatePhone(const std::string& text) { return matchesWhole("1[3456789]([0-9]){9}", text); }

// Multiplies the first 17 digits by their weights and looks the sum's remainder by 11 up in the
// table of check characters. For a 1 followed by sixteen zeros the sum is 7, and kCheck[7] asks
// for a final 5.
bool NSStrUtil::IsIdentityCard(const std::string& text) {
    static const int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char kCheck[11] = {'1', '0', 'X', '9', '8', '7', '6', '5', '4', '3', '2'};
    const size_t length = platform::utf16Length(text);
    if (length < 18) return false;
    int sum = 0;
    for (size_t i = 0; i < 17; ++i) sum += digitAt(text, i) * kWeights[i];
    // Takes everything from the 18th unit on, so a longer text leaves more than one byte here and
    // fails the size test below; no separate upper limit is needed.
    const std::string rest = platform::utf16Substring(text, TextRange{17, length - 17});
    // The remainder is 0 to 10, which matches the table's eleven entries; remainder 2 is the one
    // that asks for X.
    const char expected = kCheck[sum % 11];
    return rest.size() == 1 && std::toupper(static_cast<unsigned char>(rest[0])) == expected;
}

// Adds the digits from right to left, doubling every second one, starting with the neighbour of
// the last. For "18" that is 8 + 2 = 10, which divides by ten and passes.
bool NSStrUtil::checkCardNo(const std::string& text) {
    const size_t length = platform::utf16Length(text);
    if (length == 0) return false;
    int sum = digitAt(text, length - 1);
    bool doubled = true;
    // The index is unsigned, so it is tested before it is decremented: the body sees length - 2
    // down to 0, and does not run for a single character.
    for (size_t i = length - 1; i-- > 0;) {
        int value = digitAt(text, i);
        if (doubled) {
            value *= 2;
            // Taking off 9 equals adding the two digits of the doubled value: 7 becomes 14, then
            // 5, which is 1 + 4.
            if (value > 9) value -= 9;
        }
        sum += value;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

// Comparing bytes is enough, since the bytes of a multi-byte UTF-8 character are all above the
// ASCII range. Only the character set is checked, not the shape of the number, so "1.2.3" passes
// like "12.50".
bool NSStrUtil::validatePriceNum(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '\n'; });
}

bool NSStrUtil::inputShouldChinese(const std::string& text) {
    return !text.empty() && matchesWhole("[\u4e00-\u9fa5]+", text);
}

// The last group is matched separately because padding may stand only there: "QUJD", "QUI=" and
// "QQ==" pass, while "QQ" fails for want of its padding.
bool NSStrUtil::inputBase64Coding(const std::string& text) {
    return !text.empty() &&
           matchesWhole("^([A-Za-z0-9+/]{4})*([A-Za-z0-9+/]{4}|[A-Za-z0-9+/]{3}=|[A-Za-z0-9+/]{2}==)$", text);
}

// The two lookaheads reject a text that is digits only or letters only up to its end, before the
// last part checks characters and length: "abc123" passes, "123456" and "abcdef" do not.
bool NSStrUtil::isPasswordStrNumberAndCharacter(const std::string& text) {
    return matchesWhole("^(?![0-9]+$)(?![a-zA-Z]+$)[0-9A-Za-z]{6,20}$", text);
}

bool NSStrUtil::isUrl(const std::string& text) {
    static constexpr const char* kPattern =
        R"(\bhttps?://[a-zA-Z0-9\-.]+(?::(\d+))?(?:(?:/[a-zA-Z0-9\-._?,'+\&%$=~*!():@\\]*)+)?)";
    const bool prefixed = text.starts_with("www.") && platform::utf16Length(text) >= 5;
    return matchesWhole(kPattern, prefixed ? "http://" + text : text);
}

// Narrower than validatePhone(): eleven digits starting with 170 pass there but fit none of these
// ranges.
bool NSStrUtil::isMobileNumber(const std::string& text) {
    static constexpr const char* kPatterns[] = {
        R"(^1(3[0-9]|5[0-35-9]|8[0125-9])\d{8}$)",
        R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)",
        R"(^1(3[0-2]|5[256]|8[56])\d{8}$)",
        R"(^1((33|53|8[09])[0-9]|349)\d{7}$)",
    };
    return std::any_of(std::begin(kPatterns), std::end(kPatterns),
                       [&](const char* pattern) { return matchesWhole(pattern, text); });
}

// ---- markup ----------------------------------------------------------------------

std::string NSStrUtil::makeNode(const std::optional<std::string>& text) {
    return "<node>" + text.value_or("(null)") + "</node>";
}

// ---- measuring -------------------------------------------------------------------

Size NSStrUtil::sizeOfTextWithMaxSize(const std::string& text, Size maxSize, const platform::Font& font) {
    return measure(text, maxSize.width, font).size;
}

Size NSStrUtil::sizeWithText(const std::string& text, Size maxSize, const platform::Font& font) {
    return sizeOfTextWithMaxSize(text, maxSize, font);
}

// Rounding comes before the cap, so a width of 80.2 becomes 81, but stays at 80 when the given
// size is 80 wide.
Size NSStrUtil::getSizeWithFont(const std::string& text, const platform::Font& font, Size size) {
    if (text.empty()) return {};
    const Size measured = sizeOfTextWithMaxSize(text, size, font);
    return {std::min(std::ceil(measured.width), size.width), std::min(std::ceil(measured.height), size.height)};
}

double NSStrUtil::heightwoForWordContent(const std::string& text, int32_t fontSize, double contentWidth) {
    return measure(text, contentWidth, platform::Font::boldSystemFont(fontSize)).size.height;
}

double NSStrUtil::widthwoForWordContent(const std::string& text, int32_t fontSize) {
    // Within 100,000 x 15 points with the last visible line truncated: the
    // first line, unwrapped.
    return measure(text, 100000, platform::Font::boldSystemFont(fontSize), 1,
                   platform::LineBreakMode::TruncateTail)
        .size.width;
}

// Works the line count back out of the measured height, then adds the spacing, which the measuring
// itself does not know. With a line height of 20, a measured height of 60 and a spacing of 5, that
// is 3 lines and 3 * 20 + 2 * 5 = 70.
double NSStrUtil::getHeightOfStringWithspace(const std::string& text, float lineSpacing, Size maxSize,
                                             double fontSize) {
    const platform::Font font = platform::Font::systemFont(fontSize);
    const double lineHeight = font.lineHeight();
    // The line height is the divisor below, so a font without one ends here.
    if (text.empty() || lineHeight <= 0) return 0;
    const double measured = sizeOfTextWithMaxSize(text, maxSize, font).height;
    // A hair of tolerance: the measured block and the font's line height
    // come from the same metrics but through different sums.
    const auto lines = static_cast<int64_t>(measured / lineHeight + 1e-6);
    if (lines == 0) return 0;
    const double height =
        lines == 1 ? lineHeight : lines * lineHeight + static_cast<double>(lines - 1) * lineSpacing;
    // Narrowing to float first drops tiny excesses from the double sums, so that 70.0000000001
    // stays 70 and is not rounded up to 71.
    return std::ceil(static_cast<float>(height));
}

// Rebuilds the lines from the position of each character: the text is walked once, and characters
// are grouped by the top edge of their rectangle. This relies on the characters of one line
// reporting exactly the same top.
std::vector<std::string> NSStrUtil::getLinesArrayOfStringWithMaxSize(const std::string& text, Size maxSize,
                                                                     const platform::Font& font) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    const std::string valid = platform::sanitizedUtf8(text);
    const Measured m = measure(valid, maxSize.width, font);
    // Each character goes to the line its rectangle sits on; characters
    // without a place of their own (line breaks) stay with the line before,
    // or open the first line. Lines below the height are left out.
    std::map<double, std::string> byTop;
    // Holds characters met before the first rectangle. They go in front of the first line if it
    // fits the height; otherwise they are dropped.
    std::string leading;
    std::string* current = nullptr;
    bool placed = false;
    const auto* s = reinterpret_cast<const uint8_t*>(valid.data());
    const int32_t length = static_cast<int32_t>(valid.size());
    // Counts UTF-16 units, which the layout is asked in, while i counts bytes, which the text is
    // cut by. Both have to advance by the same character each round; an emoji moves them by 2 and
    // 4.
    size_t unit = 0;
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        const size_t units = U16_LENGTH(c);
        const auto rects = m.layout.rectsForRange(TextRange{unit, units});
        unit += units;
        if (!rects.empty()) {
            const platform::Rect& r = rects.front();
            // The pointer can be kept across rounds because inserting into a std::map does not
            // move its existing entries. Null marks a line beyond the height, so that a line break
            // following it is left out as well.
            current = r.maxY() <= maxSize.height + 1e-6 ? &byTop[r.y()] : nullptr;
            if (current && !placed) current->append(leading);
            placed = true;
        }
        const std::string_view character(valid.data() + start, static_cast<size_t>(i - start));
        if (current) current->append(character);
        else if (!placed) leading.append(character);
    }
    // The map is ordered by top edge, so the lines come out from top to bottom.
    for (auto& [top, line] : byTop) {
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

// Font and colour are applied in separate passes, each with only its own attribute set, so the two
// ranges may differ or overlap.
platform::AttributedString NSStrUtil::attrStrWith(const std::string& text, double fontSize, TextRange fontRange,
                                                  platform::Color color, TextRange colorRange) {
    platform::AttributedString out(text);
    if (fontRange.length > 0) {
        platform::TextAttributes a;
        a.font = platform::Font::systemFont(fontSize);
        out.addAttributes(a, fontRange);
    }
    if (colorRange.length > 0) {
        platform::TextAttributes a;
        a.foregroundColor = color;
        out.addAttributes(a, colorRange);
    }
    return out;
}

// ---- time texts ------------------------------------------------------------------

std::string NSStrUtil::getNowTimeTimestamp() {
    return std::to_string(static_cast<int64_t>(std::trunc(platform::wallNow())));
}

// Seconds text that holds no number is read as 0 and written as the start of 1970.
std::string NSStrUtil::timeStampToStringWithFormaterStr(const std::string& seconds, const std::string& format) {
    return DateFormatter::formatted(static_cast<double>(parseSeconds(seconds)), format);
}

std::string NSStrUtil::formatTimeToTimestampWithFormaterStr(const std::string& dateText, const std::string& format) {
    const auto parsed = DateFormatter::parsed(dateText, format, kChinaTimeZone);
    if (!parsed) return "0";
    return std::to_string(static_cast<int64_t>(std::trunc(*parsed)));
}

// Reading uses China's zone and writing the device's, so the clock time can shift as well as the
// format: "08:00" comes out as "00:00" on a device set to UTC. A date that does not parse travels
// on as "0" and is written as the start of 1970.
std::string NSStrUtil::timeStrToNewTimeStrWithOldFormaterStr(const std::string& dateText,
                                                            const std::string& oldFormat,
                                                            const std::string& newFormat) {
    return timeStampToStringWithFormaterStr(formatTimeToTimestampWithFormaterStr(dateText, oldFormat), newFormat);
}

// Compares the date's age with the time passed since midnight. At 10:00:00 midnight is 36000
// seconds back, so a date two hours old (7200) shows its time, and one eleven hours old (39600)
// shows its date.
std::string NSStrUtil::toCustomTimeStrFormaterStr(const std::string& dateText, const std::string& format) {
    const double then = static_cast<double>(parseSeconds(formatTimeToTimestampWithFormaterStr(dateText, format)));
    const double now = platform::wallNow();
    // Truncated, so 59 minutes and 59 seconds still read as 59 minutes.
    const auto minutes = static_cast<int64_t>(std::trunc((now - then) / 60));
    if (minutes < 60) {
        std::string text = localized("ZP_MinutesAgo");
        // Only the first placeholder is filled in; a text without one is returned as it stands.
        if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, std::to_string(minutes));
        return text;
    }
    const auto seconds = static_cast<int64_t>(std::trunc(now - then));
    const std::string clock = DateFormatter::formatted(now, "HH:mm:ss");
    // The size checks keep substr() from throwing when the clock text is shorter than expected;
    // the missing part then counts as 0.
    const int64_t sinceMidnight = parseSeconds(clock.substr(0, 2)) * 3600 +
                                  parseSeconds(clock.size() >= 5 ? clock.substr(3, 2) : "0") * 60 +
                                  parseSeconds(clock.size() >= 8 ? clock.substr(6, 2) : "0");
    // The comparison is strict, so a date at exactly midnight still counts as today.
    if (sinceMidnight < seconds) return DateFormatter::formatted(then, "yyyy-MM-dd");
    return timeStrToNewTimeStrWithOldFormaterStr(dateText, format, "HH:mm:ss");
}

// ---- digests and identifiers -----------------------------------------------------

std::string NSStrUtil::md5String(const std::string& text) { return platform::md5Hex(text); }

std::string NSStrUtil::stringFromBytes(const uint8_t* bytes, int32_t length) {
    std::string out;
    // Has to come before the cast below, which would turn a negative count into a huge size.
    if (!bytes || length < 1) return out;
    out.reserve(static_cast<size_t>(length) * 2);
    for (int32_t i = 0; i < length; ++i) out += fmt::format("{:02x}", bytes[i]);
    return out;
}

std::string NSStrUtil::getUUID() {
    std::string id = platform::DeviceInfo::installIdentifier();
    // The lambda takes unsigned char because toupper() is undefined for negative values; digits
    // and hyphens pass unchanged.
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::toupper(c); });
    return id;
}
