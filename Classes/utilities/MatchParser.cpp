#include "MatchParser.h"

#include "AppInfo.h"
#include "Log.h"
#include "NSStrUtil.h"
#include "PropertyList.h"
#include "TextUtf8.h"

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

using platform::AttributedString;
using platform::Rect;
using platform::TextAttributes;
using platform::TextLayout;
using platform::TextRange;

namespace {

// ---- the face map ----------------------------------------------------------------

struct FaceMap {
    nlohmann::json keys = nlohmann::json::object(); // key -> code
    std::unordered_map<std::string, std::string> keyForCode;
};

struct FaceMapState {
    std::mutex mutex;
    std::shared_ptr<const FaceMap> map;
};

FaceMapState& faceMapState() {
    static FaceMapState state;
    return state;
}

std::shared_ptr<const FaceMap> loadFaceMap() {
    auto map = std::make_shared<FaceMap>();
    const std::string path = platform::AppInfo::resourcePath("faceMap_ch.plist");
    std::string error;
    std::optional<nlohmann::json> read = platform::PropertyList::readFile(path, &error);
    if (!read || !read->is_object()) {
        ZPLOG_WARN("face map {} not loaded: {}", path, read ? "not a dictionary" : error);
        return map;
    }
    for (auto it = read->begin(); it != read->end(); ++it) {
        if (!it.value().is_string()) continue;
        map->keys[it.key()] = it.value();
        // Keys come in sorted order; of two keys with one code the first is
        // kept.
        map->keyForCode.emplace(it.value().get<std::string>(), it.key());
    }
    return map;
}

std::shared_ptr<const FaceMap> faceMap() {
    FaceMapState& state = faceMapState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.map) state.map = loadFaceMap();
    return state.map;
}

// ---- characters ----------------------------------------------------------------------
// The matchers walk UTF-8 bytes: every character their patterns name is
// ASCII except white space, and no byte of a multi-byte character is ASCII.

bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiAlnum(unsigned char c) { return isAsciiDigit(c) || isAsciiLetter(c); }

unsigned char byteAt(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

// The byte length of the character at `i` (1 for a byte that starts none).
size_t characterLength(std::string_view s, size_t i) {
    int32_t next = static_cast<int32_t>(i);
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), next, static_cast<int32_t>(s.size()), c);
    (void)c;
    return std::max<size_t>(1, static_cast<size_t>(next) - i);
}

// The byte length of the white space or line break at `i` (Unicode's
// separators, tab to carriage return, NEL), 0 when there is none.
size_t whiteSpaceAt(std::string_view s, size_t i) {
    const unsigned char b = byteAt(s, i);
    if (b < 0x80) return b == ' ' || (b >= 0x09 && b <= 0x0D) ? 1 : 0;
    // Only these lead bytes start a non-ASCII separator.
    if (b != 0xC2 && b != 0xE1 && b != 0xE2 && b != 0xE3) return 0;
    int32_t next = static_cast<int32_t>(i);
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), next, static_cast<int32_t>(s.size()), c);
    if (c < 0) return 0;
    const int8_t type = u_charType(c);
    const bool space = c == 0x85 || type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR ||
                       type == U_PARAGRAPH_SEPARATOR;
    return space ? static_cast<size_t>(next) - i : 0;
}

bool startsWithNoCase(std::string_view s, size_t i, std::string_view literal) {
    if (i > s.size() || s.size() - i < literal.size()) return false;
    for (size_t k = 0; k < literal.size(); ++k) {
        unsigned char c = byteAt(s, i + k);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        if (c != static_cast<unsigned char>(literal[k])) return false;
    }
    return true;
}

bool startsWith(std::string_view s, size_t i, std::string_view literal) {
    return i <= s.size() && s.substr(i, literal.size()) == literal;
}

// Byte ranges of matches, in text order.
using Matches = std::vector<std::pair<size_t, size_t>>;

// "\[[^\[\]\s]+\]": a bracketed run without brackets or white space.
Matches findFaceCodes(std::string_view s) {
    Matches out;
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        if (s[i] != '[') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < n && s[j] != '[' && s[j] != ']' && whiteSpaceAt(s, j) == 0) ++j;
        if (j > i + 1 && j < n && s[j] == ']') {
            out.emplace_back(i, j + 1);
            i = j + 1;
        } else {
            // Nothing between i and j can start a match.
            i = j;
        }
    }
    return out;
}

// "@[^@\s]+".
Matches findMentions(std::string_view s) {
    Matches out;
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        if (s[i] != '@') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < n && s[j] != '@' && whiteSpaceAt(s, j) == 0) ++j;
        if (j > i + 1) {
            out.emplace_back(i, j);
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

// The web-link pattern, matched case-insensitively with a dot that also
// matches line breaks:
//   ((http[s]{0,1}|ftp)://HOST)|(www.HOST)
//   HOST = [a-zA-Z0-9\.\-]+\.([a-zA-Z]{2,4})(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?
// The greedy host run gives back characters until a dot followed by two
// letters is left after it, so the host ends at the last such dot of the
// run. Each run is scanned once (the result is kept for later starts inside
// it), which keeps the matcher linear on runs like "wwwwww...".
class UrlMatcher {
public:
    explicit UrlMatcher(std::string_view s) : s_(s) {}

    Matches findAll() {
        Matches out;
        const size_t n = s_.size();
        for (size_t i = 0; i < n;) {
            const std::optional<size_t> end = matchAt(i);
            if (end && *end > i) {
                out.emplace_back(i, *end);
                i = *end;
            } else {
                ++i;
            }
        }
        return out;
    }

private:
    static bool isHostChar(unsigned char c) { return isAsciiAlnum(c) || c == '.' || c == '-'; }
    static bool isPathChar(unsigned char c) {
        return isAsciiAlnum(c) || (c != 0 && std::strchr(".-~!@#$%^&*+?:_/=<>", c) != nullptr);
    }

    std::optional<size_t> matchAt(size_t i) {
        const unsigned char c = byteAt(s_, i) | 0x20;
        if (c == 'h' && startsWithNoCase(s_, i, "http")) {
            size_t k = i + 4;
            if (k < s_.size() && (byteAt(s_, k) | 0x20) == 's') ++k;
            if (startsWith(s_, k, "://")) return hostFrom(k + 3);
            return std::nullopt;
        }
        if (c == 'f' && startsWithNoCase(s_, i, "ftp")) {
            if (startsWith(s_, i + 3, "://")) return hostFrom(i + 6);
            return std::nullopt;
        }
        if (c == 'w' && startsWithNoCase(s_, i, "www") && i + 3 < s_.size()) {
            return hostFrom(i + 3 + characterLength(s_, i + 3));
        }
        return std::nullopt;
    }

    // HOST from `start`; the end of the match.
    std::optional<size_t> hostFrom(size_t start) {
        const size_t n = s_.size();
        if (start >= n || !isHostChar(byteAt(s_, start))) return std::nullopt;
        if (start < runFrom_ || start >= runEnd_) scanRun(start);
        // The dot needs one host character before it.
        if (lastGoodDot_ == std::string_view::npos || lastGoodDot_ < start + 1) return std::nullopt;
        size_t pos = lastGoodDot_ + 1;
        for (int t = 0; t < 4 && pos < n && isAsciiLetter(byteAt(s_, pos)); ++t) ++pos;
        if (pos + 1 < n && s_[pos] == ':' && isAsciiDigit(byteAt(s_, pos + 1))) {
            ++pos;
            while (pos < n && isAsciiDigit(byteAt(s_, pos))) ++pos;
        }
        if (pos < n && s_[pos] == '/') {
            ++pos;
            while (pos < n && isPathChar(byteAt(s_, pos))) ++pos;
        }
        return pos;
    }

    void scanRun(size_t start) {
        const size_t n = s_.size();
        size_t e = start;
        lastGoodDot_ = std::string_view::npos;
        while (e < n && isHostChar(byteAt(s_, e))) {
            if (s_[e] == '.' && e + 2 < n && isAsciiLetter(byteAt(s_, e + 1)) && isAsciiLetter(byteAt(s_, e + 2))) {
                lastGoodDot_ = e;
            }
            ++e;
        }
        runFrom_ = start;
        runEnd_ = e;
    }

    std::string_view s_;
    size_t runFrom_ = 0;
    size_t runEnd_ = 0;
    size_t lastGoodDot_ = std::string_view::npos;
};

bool allDigits(std::string_view s, size_t from, size_t count) {
    if (from > s.size() || s.size() - from < count) return false;
    for (size_t k = 0; k < count; ++k) {
        if (!isAsciiDigit(byteAt(s, from + k))) return false;
    }
    return true;
}

// "(13[0-9]|15[0-35-9]|18[0125-9])\d{8}" at `p`.
bool mobileNumberAt(std::string_view s, size_t p) {
    if (!allDigits(s, p, 11) || s[p] != '1') return false;
    const char second = s[p + 1], third = s[p + 2];
    const bool prefix = second == '3' || (second == '5' && third != '4') ||
                        (second == '8' && std::strchr("01256789", third) != nullptr);
    return prefix;
}

// "(\(86\))?(13[0-9]|15[0-35-9]|18[0125-9])\d{8}".
Matches findMobileNumbers(std::string_view s) {
    Matches out;
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        if (startsWith(s, i, "(86)") && mobileNumberAt(s, i + 4)) {
            out.emplace_back(i, i + 15);
            i += 15;
        } else if (mobileNumberAt(s, i)) {
            out.emplace_back(i, i + 11);
            i += 11;
        } else {
            ++i;
        }
    }
    return out;
}

size_t digitRun(std::string_view s, size_t i) {
    size_t j = i;
    while (j < s.size() && isAsciiDigit(byteAt(s, j))) ++j;
    return j - i;
}

// "(\d{11,12})|(\d{7,8})|((\d{4}|\d{3})-(\d{7,8}))|..."; the later
// alternatives never win (the second takes every run of seven digits and
// the third is the start of the fourth), so three are left.
Matches findPhoneNumbers(std::string_view s) {
    Matches out;
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const size_t digits = digitRun(s, i);
        size_t end = 0;
        if (digits >= 11) {
            end = i + std::min<size_t>(digits, 12);
        } else if (digits >= 7) {
            end = i + std::min<size_t>(digits, 8);
        } else if ((digits == 3 || digits == 4) && i + digits < n && s[i + digits] == '-') {
            const size_t after = digitRun(s, i + digits + 1);
            if (after >= 7) end = i + digits + 1 + std::min<size_t>(after, 8);
        }
        if (end > i) {
            out.emplace_back(i, end);
            i = end;
        } else {
            ++i;
        }
    }
    return out;
}

// "^(\(86\))?(13[0-9]|15[7-9]|152|153|156|18[7-9])\d{8}" at the start.
bool startsWithMobileNumber(std::string_view s) {
    size_t p = startsWith(s, 0, "(86)") ? 4 : 0;
    if (!allDigits(s, p, 11) || s[p] != '1') return false;
    const char second = s[p + 1], third = s[p + 2];
    return second == '3' || (second == '5' && std::strchr("236789", third) != nullptr) ||
           (second == '8' && std::strchr("789", third) != nullptr);
}

// UTF-16 positions of increasing byte offsets of one text.
class UnitCursor {
public:
    explicit UnitCursor(std::string_view s) : s_(s) {}
    size_t unitAt(size_t byte) {
        if (byte < byte_) {
            byte_ = 0;
            unit_ = 0;
        }
        unit_ += platform::utf16Length(s_.substr(byte_, byte - byte_));
        byte_ = byte;
        return unit_;
    }

private:
    std::string_view s_;
    size_t byte_ = 0;
    size_t unit_ = 0;
};

// ---- building attributed strings -------------------------------------------------------
// Every edit of an AttributedString costs time in the length of the whole
// text, so the parse never edits once per match: it cuts the text into
// segments, gives each its attributes, and joins them pairwise
// (AttributedString::concatenate).


void overlay(TextAttributes& into, const TextAttributes& from) {
    // mergeMissingFrom fills what is unset; here what `from` sets wins.
    TextAttributes merged = from;
    merged.mergeMissingFrom(into);
    into = std::move(merged);
}

struct Edit {
    TextRange range;
    TextAttributes attributes;
};

void sortEdits(std::vector<Edit>& edits) {
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.range.location < b.range.location; });
}

// Sets each edit's fields over its range. Edits must not overlap unless they
// set the same values; where they do, the one that starts first wins.
void applyEdits(AttributedString& s, std::vector<Edit> edits) {
    if (edits.empty()) return;
    if (edits.size() <= 4) {
        for (const Edit& e : edits) s.addAttributes(e.attributes, e.range);
        return;
    }
    sortEdits(edits);
    const std::vector<AttributedString::Run> runs = s.runs();
    const std::string_view text = s.string();
    std::vector<AttributedString> segments;
    segments.reserve(runs.size() + 2 * edits.size());
    size_t unit = 0, byte = 0, e = 0;
    auto emit = [&](size_t endUnit, const TextAttributes& attributes) {
        const size_t bytes = platform::utf8OffsetForUtf16(text.substr(byte), endUnit - unit);
        segments.emplace_back(std::string(text.substr(byte, bytes)), attributes);
        byte += bytes;
        unit = endUnit;
    };
    for (const AttributedString::Run& run : runs) {
        const size_t runEnd = run.range.end();
        while (unit < runEnd) {
            while (e < edits.size() && edits[e].range.end() <= unit) ++e;
            if (e < edits.size() && edits[e].range.location <= unit) {
                TextAttributes attributes = run.attributes;
                overlay(attributes, edits[e].attributes);
                emit(std::min(runEnd, edits[e].range.end()), attributes);
            } else {
                emit(e < edits.size() ? std::min(runEnd, edits[e].range.location) : runEnd, run.attributes);
            }
        }
    }
    s = AttributedString::concatenate(std::move(segments));
}

std::vector<MatchParserLink> linksOf(const std::string& plain, const Matches& matches, int32_t offset,
                                     const char* type) {
    std::vector<MatchParserLink> out;
    out.reserve(matches.size());
    UnitCursor cursor(plain);
    for (const auto& [start, end] : matches) {
        const size_t location = cursor.unitAt(start);
        const size_t length = cursor.unitAt(end) - location;
        const int64_t shifted = std::max<int64_t>(0, static_cast<int64_t>(location) + offset);
        out.push_back({plain.substr(start, end - start), TextRange{static_cast<size_t>(shifted), length}, {}, type});
    }
    return out;
}

// The colour of links without a link block.
std::vector<Edit> linkColours(const std::vector<MatchParserLink>& found, const platform::Font& font,
                              const platform::Color& colour) {
    std::vector<Edit> edits;
    edits.reserve(found.size());
    for (const MatchParserLink& l : found) {
        TextAttributes a;
        a.font = font;
        a.foregroundColor = colour;
        edits.push_back({l.range, std::move(a)});
    }
    return edits;
}

// Whether an edit of one list (sorted by location) overlaps one of the other.
bool overlap(const std::vector<Edit>& a, const std::vector<Edit>& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].range.end() <= b[j].range.location) {
            ++i;
        } else if (b[j].range.end() <= a[i].range.location) {
            ++j;
        } else {
            return true;
        }
    }
    return false;
}

// ---- layout ---------------------------------------------------------------------------------

// Text is laid out in growing prefixes until the box is full.
constexpr size_t kFirstLayoutUnits = 4096;
// Title and text together.
constexpr size_t kMaxLayoutUnits = 2 * MatchParser::kMaxTextUnits;

constexpr const char* kZeroWidthSpace = "\xE2\x80\x8B";

// The text as it is laid out: an empty line has no character, and so no box
// the layout could report; each gets a zero-width space, which gives it the
// box an empty line has. `inserted` holds the offsets (in the original text)
// of the characters each one went in front of.
struct LayoutText {
    AttributedString text;
    std::vector<size_t> inserted;

    size_t map(size_t location) const {
        return location + static_cast<size_t>(std::upper_bound(inserted.begin(), inserted.end(), location) -
                                              inserted.begin());
    }
    TextRange map(TextRange range) const {
        if (range.length == 0) return {map(range.location), 0};
        const size_t start = map(range.location);
        return {start, map(range.end() - 1) + 1 - start};
    }
};

LayoutText makeLayoutText(const AttributedString& source, size_t units) {
    LayoutText out;
    const std::string_view all = source.string();
    // A cut inside a surrogate pair moves to the pair's start.
    const std::string_view s = all.substr(0, platform::utf8OffsetForUtf16(all, units));
    units = platform::utf16Length(s);
    // Paragraph breaks ("\n", "\r", "\r\n", U+2029) end lines; the line
    // after one is empty when another break or the end follows at once.
    UnitCursor cursor(s);
    bool lineStart = true;
    for (size_t b = 0; b < s.size();) {
        size_t length = 1;
        bool breaks = false;
        if (s[b] == '\n' || s[b] == '\r') {
            breaks = true;
        } else if (startsWith(s, b, "\xE2\x80\xA9")) {
            breaks = true;
            length = 3;
        }
        if (breaks && lineStart) out.inserted.push_back(cursor.unitAt(b));
        if (breaks) {
            // "\r\n" is one break.
            lineStart = !(s[b] == '\r' && b + 1 < s.size() && s[b + 1] == '\n');
        } else {
            lineStart = false;
            length = characterLength(s, b);
        }
        b += length;
    }
    const size_t total = std::min(units, source.length());
    if (lineStart) out.inserted.push_back(total);

    if (out.inserted.empty()) {
        out.text = total == source.length() ? source : source.substring({0, total});
        return out;
    }
    const std::vector<AttributedString::Run> runs = source.substring({0, total}).runs();
    std::vector<AttributedString> segments;
    segments.reserve(runs.size() + 2 * out.inserted.size());
    size_t unit = 0, byte = 0, k = 0;
    TextAttributes last;
    for (const AttributedString::Run& run : runs) {
        const size_t runEnd = run.range.end();
        while (unit < runEnd) {
            if (k < out.inserted.size() && out.inserted[k] == unit) {
                segments.emplace_back(kZeroWidthSpace, run.attributes);
                ++k;
                continue;
            }
            const size_t end = k < out.inserted.size() ? std::min(runEnd, out.inserted[k]) : runEnd;
            const size_t bytes = platform::utf8OffsetForUtf16(s.substr(byte), end - unit);
            segments.emplace_back(std::string(s.substr(byte, bytes)), run.attributes);
            byte += bytes;
            unit = end;
        }
        last = run.attributes;
    }
    for (; k < out.inserted.size(); ++k) segments.emplace_back(kZeroWidthSpace, last);
    out.text = AttributedString::concatenate(std::move(segments));
    return out;
}

} // namespace

// ---- MatchParser ------------------------------------------------------------------------------

MatchParser::MatchParser() = default;

const nlohmann::json& MatchParser::getFaceMap() { return faceMap()->keys; }

std::optional<std::string> MatchParser::faceKeyForValue(const std::string& value, const nlohmann::json& map) {
    if (!map.is_object()) return std::nullopt;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.value().is_string() && it.value().get_ref<const std::string&>() == value) return it.key();
    }
    return std::nullopt;
}

void MatchParser::resetForTesting() {
    FaceMapState& state = faceMapState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.map.reset();
}

void MatchParser::match(const std::string& text) { parse(text, nullptr, nullptr, {}, false); }

void MatchParser::matchAtCallBack(const std::string& text, const AtCallBack& atCallBack) {
    parse(text, &atCallBack, nullptr, {}, true);
}

void MatchParser::matchAtCallBackTitle(const std::string& text, const AtCallBack& atCallBack,
                                       const std::optional<AttributedString>& title) {
    parse(text, &atCallBack, &title, {}, true);
}

void MatchParser::matchAtCallBackTitleLink(const std::string& text, const AtCallBack& atCallBack,
                                           const std::optional<AttributedString>& title, const LinkCallBack& link) {
    parse(text, &atCallBack, &title, link, true);
}

void MatchParser::parse(const std::string& text, const AtCallBack* atCallBack,
                        const std::optional<AttributedString>* title, const LinkCallBack& link, bool full) {
    if (NSStrUtil::isEmptyOrNull(text)) return;
    source_ = text;
    std::string trimmed = NSStrUtil::trimString(text);
    if (full && trimmed.find('\r') != std::string::npos) std::erase(trimmed, '\r');
    if (platform::utf16Length(trimmed) > kMaxTextUnits) {
        trimmed.resize(platform::utf8OffsetForUtf16(trimmed, kMaxTextUnits));
    }
    const bool hasTitle = title && title->has_value();
    const size_t offset = hasTitle ? (*title)->length() : 0;

    // Faces: each known code becomes one slot character (a space in the plain
    // text the matchers read; the attachment character in the attributed
    // string).
    const std::shared_ptr<const FaceMap> faces = faceMap();
    std::vector<MatchParserImage> slots;
    std::vector<std::pair<size_t, std::string>> slotCodes; // plain unit, code
    std::string plain;
    std::string shown;
    plain.reserve(trimmed.size());
    shown.reserve(trimmed.size());
    size_t plainUnits = 0;
    size_t copied = 0;
    const std::string_view input(trimmed);
    for (const auto& [start, end] : findFaceCodes(input)) {
        const std::string_view between = input.substr(copied, start - copied);
        plain.append(between);
        shown.append(between);
        plainUnits += platform::utf16Length(between);
        std::string code(input.substr(start, end - start));
        auto key = faces->keyForCode.find(code);
        if (key != faces->keyForCode.end()) {
            slots.push_back({key->second + ".png", plainUnits + offset, std::nullopt, -1});
            slotCodes.emplace_back(plainUnits, std::move(code));
            plain.push_back(' ');
            shown.append("\xEF\xBF\xBC");
            plainUnits += 1;
        } else {
            plain.append(code);
            shown.append(code);
            plainUnits += platform::utf16Length(code);
        }
        copied = end;
    }
    plain.append(input.substr(copied));
    shown.append(input.substr(copied));

    platform::ParagraphStyle style;
    style.lineBreakMode = platform::LineBreakMode::CharWrap;
    style.lineSpacing = line;
    style.paragraphSpacing = paragraph;
    TextAttributes paragraphStyle;
    paragraphStyle.paragraphStyle = style;
    // The paragraph style goes on last, after a link block; without one it
    // can come with the base attributes.
    TextAttributes base;
    base.font = font;
    base.foregroundColor = textColor;
    if (!link) base.paragraphStyle = style;
    AttributedString string;
    if (hasTitle) {
        string = **title;
        if (!link) string.addAttributes(paragraphStyle, TextRange{0, string.length()});
        string.append(AttributedString(std::move(shown), base));
    } else {
        string = AttributedString(std::move(shown), base);
    }

    // Slots and mentions, at their places in the whole string.
    std::vector<Edit> edits;
    edits.reserve(slotCodes.size());
    const double slotWidth = std::isfinite(iconSize) ? std::max(0.0, double(iconSize) + 2) : 0;
    for (auto& [unit, code] : slotCodes) {
        auto attachment = std::make_shared<platform::TextAttachment>();
        // No ascent, no descent: the slot only takes room along the line.
        attachment->bounds = Rect(0, 0, slotWidth, 0);
        attachment->name = std::move(code);
        TextAttributes a;
        a.attachment = std::move(attachment);
        edits.push_back({TextRange{unit + offset, 1}, std::move(a)});
    }
    if (full) {
        // A turned-down mention keeps the base colour, which it has.
        UnitCursor cursor(plain);
        for (const auto& [start, end] : findMentions(plain)) {
            const std::string name = plain.substr(start + 1, end - start - 1);
            const bool accepted = atCallBack && *atCallBack && (*atCallBack)(name);
            if (!accepted) continue;
            const size_t location = cursor.unitAt(start);
            TextAttributes a;
            a.font = font;
            a.foregroundColor = keyWorkColor;
            edits.push_back({TextRange{location + offset, cursor.unitAt(end) - location}, std::move(a)});
        }
    }

    // The link pass. Without a link block its colours join the edits above
    // (one rebuild of the string) unless a link and a mention overlap, where
    // the link's colour has to win.
    std::vector<MatchParserLink> found =
        findLinks(plain, static_cast<int32_t>(std::min<size_t>(offset, std::numeric_limits<int32_t>::max())));
    if (link) {
        applyEdits(string, std::move(edits));
        for (const MatchParserLink& l : found) link(string, l.range);
        string.addAttributes(paragraphStyle, TextRange{0, string.length()});
    } else {
        std::vector<Edit> colours = linkColours(found, font, keyWorkColor);
        sortEdits(edits);
        sortEdits(colours);
        if (overlap(edits, colours)) {
            applyEdits(string, std::move(edits));
            applyEdits(string, std::move(colours));
        } else {
            edits.insert(edits.end(), std::make_move_iterator(colours.begin()), std::make_move_iterator(colours.end()));
            applyEdits(string, std::move(edits));
        }
    }
    links_ = std::move(found);
    sortLinks();

    attrString = std::move(string);
    images = std::move(slots);
    buildFrames();
}

void MatchParser::sortLinks() {
    std::stable_sort(links_.begin(), links_.end(), [](const MatchParserLink& a, const MatchParserLink& b) {
        return a.range.location < b.range.location;
    });
}

std::vector<MatchParserLink> MatchParser::findLinks(const std::string& plain, int32_t offset) const {
    std::vector<MatchParserLink> found;
    if (urlLink) found = linksOf(plain, UrlMatcher(plain).findAll(), offset, MatchParserLinkTypeUrl);
    if (mobieLink) {
        std::vector<MatchParserLink> mobile = linksOf(plain, findMobileNumbers(plain), offset, MatchParserLinkTypeMobie);
        found.insert(found.end(), std::make_move_iterator(mobile.begin()), std::make_move_iterator(mobile.end()));
    }
    return found;
}

void MatchParser::matchLink(const std::string& plain, AttributedString& attrString, int32_t offset,
                            const LinkCallBack& link) {
    links_.clear();
    std::vector<MatchParserLink> found = findLinks(plain, offset);
    if (link) {
        for (const MatchParserLink& l : found) link(attrString, l.range);
    } else {
        applyEdits(attrString, linkColours(found, font, keyWorkColor));
    }
    links_ = std::move(found);
    sortLinks();
}

void MatchParser::addLinks(std::vector<MatchParserLink> found, AttributedString& attrString,
                           const LinkCallBack& link) {
    if (link) {
        for (const MatchParserLink& l : found) link(attrString, l.range);
    } else {
        applyEdits(attrString, linkColours(found, font, keyWorkColor));
    }
    links_.insert(links_.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

void MatchParser::matchUrlLink(const std::string& plain, AttributedString& attrString, int32_t offset,
                               const LinkCallBack& link) {
    addLinks(linksOf(plain, UrlMatcher(plain).findAll(), offset, MatchParserLinkTypeUrl), attrString, link);
}

void MatchParser::matchMobieLink(const std::string& plain, AttributedString& attrString, int32_t offset,
                                 const LinkCallBack& link) {
    addLinks(linksOf(plain, findMobileNumbers(plain), offset, MatchParserLinkTypeMobie), attrString, link);
}

void MatchParser::matchPhoneLink(const std::string& plain, AttributedString& attrString, int32_t offset,
                                 const LinkCallBack& link) {
    Matches matches = findPhoneNumbers(plain);
    // The matcher stops at the first mobile number.
    auto mobile = std::find_if(matches.begin(), matches.end(), [&plain](const std::pair<size_t, size_t>& m) {
        return startsWithMobileNumber(std::string_view(plain).substr(m.first, m.second - m.first));
    });
    matches.erase(mobile, matches.end());
    addLinks(linksOf(plain, matches, offset, MatchParserLinkTypePhone), attrString, link);
}

void MatchParser::resetLayoutResults() {
    ctFrame_.reset();
    height = 0;
    heightOflimit_ = 0;
    miniWidth_ = 0;
    numberOfTotalLines_ = 0;
    for (MatchParserLink& l : links_) l.rects.clear();
    for (MatchParserImage& i : images) {
        i.rect.reset();
        i.line = -1;
    }
}

const std::shared_ptr<const TextLayout>& MatchParser::ctFrame() const {
    if (ctFrame_ && frameText_ && frameThread_ != std::this_thread::get_id()) {
        // Laid out on another thread: the same text and options again here.
        ctFrame_ = std::make_shared<const TextLayout>(*frameText_, frameOptions_);
        frameThread_ = std::this_thread::get_id();
    }
    return ctFrame_;
}

void MatchParser::buildFrames() {
    resetLayoutResults();
    TextLayout::Options options;
    options.font = font;
    options.color = textColor;
    options.lineBreakMode = platform::LineBreakMode::CharWrap;
    options.maxWidth = width;
    const size_t total = attrString.length();
    frameThread_ = std::this_thread::get_id();
    frameOptions_ = options;
    frameText_ = std::make_shared<const AttributedString>();
    if (total == 0 || !std::isfinite(width) || width <= 0) {
        // Nothing fits into a box without width.
        ctFrame_ = std::make_shared<const TextLayout>(*frameText_, options);
        return;
    }

    // Lay out growing prefixes until the lines that fit into the box are
    // known: every line but the last of a prefix is the line the whole text
    // has (lines break from the start on).
    const size_t limit = std::min(total, kMaxLayoutUnits);
    size_t prefix = std::min(limit, kFirstLayoutUnits);
    LayoutText text;
    std::shared_ptr<const TextLayout> layout;
    std::vector<Rect> lines;
    size_t fit = 0;
    for (;;) {
        text = makeLayoutText(attrString, prefix);
        layout = std::make_shared<const TextLayout>(text.text, options);
        // One rectangle per line: every line holds a character.
        lines = layout->rectsForRange(TextRange{0, text.text.length()});
        fit = 0;
        while (fit < lines.size() && lines[fit].maxY() <= kLayoutBoxHeight) ++fit;
        if (prefix >= limit || fit + 1 < lines.size()) break;
        prefix = std::min(limit, prefix * 2);
    }

    numberOfTotalLines_ = static_cast<int32_t>(fit);
    if (fit > 0) height = static_cast<float>(lines[fit - 1].maxY() + 3);
    miniWidth_ = fit >= 2 ? width : fit == 1 ? static_cast<float>(lines[0].maxX()) : 0;
    const size_t limitLines = static_cast<size_t>(numberOfLimitLines_);
    heightOflimit_ = limitLines != 0 && fit > limitLines ? static_cast<float>(lines[limitLines - 1].maxY() + 3) : height;

    if (fit > 0) frameText_ = std::make_shared<const AttributedString>(text.text);
    if (static_cast<size_t>(layout->lineCount()) != fit) {
        frameOptions_.maxLines = static_cast<int>(fit);
        layout = std::make_shared<const TextLayout>(*frameText_, fit == 0 ? options : frameOptions_);
        if (fit == 0) frameOptions_ = options;
    }
    ctFrame_ = layout;

    // Each link's rectangles come from its own range.
    const size_t laidOut = text.text.length();
    for (MatchParserLink& l : links_) {
        const TextRange range = text.map(l.range);
        if (range.location >= laidOut) continue;
        l.rects = ctFrame_->rectsForRange(range);
    }
    // Each face's square, centred in its slot, and the line it is on.
    const double side = std::isfinite(iconSize) ? std::max(0.0, double(iconSize)) : 0;
    for (MatchParserImage& i : images) {
        const TextRange range = text.map(TextRange{i.location, 1});
        if (range.location >= laidOut) continue;
        const std::vector<Rect> slot = ctFrame_->rectsForRange(range);
        if (slot.empty()) continue;
        const Rect& r = slot.front();
        const double midY = r.y() + r.height() / 2;
        // Lines run down the box: the first whose foot is not above the
        // slot's middle holds it.
        const auto end = lines.begin() + static_cast<std::ptrdiff_t>(fit);
        auto on = std::lower_bound(lines.begin(), end, midY, [](const Rect& l, double y) { return l.maxY() < y; });
        if (on == end || midY < on->y()) continue;
        i.line = static_cast<int32_t>(on - lines.begin());
        i.rect = Rect(r.x() + (r.width() - side) / 2, r.y() + (r.height() - side) / 2, side, side);
    }
}
