/*
 * Fills the message record from a JSON body, a history entry or a database row, and writes it back
 * out as a JSON body. Body fields and the row's number columns pass through the same readers,
 * which check kind and range; a value that fails is logged by its key and left unset or given a
 * default, so one bad field does not lose the message. History entries are unwrapped to their body
 * first, and the stanza around it supplies user ids only where none are known. Encrypted content
 * is tied to the send time and message id through the content key, so both must be settled before
 * content is enciphered or deciphered.
 */
#include "QV_ZPMessageObject.h"

#include "ZPJsonRead.h"
#include "Base64.h"
#include "Clock.h"
#include "Log.h"
#include "QV_DESUtil.h"
#include "ResultSet.h"
#include "TextUtf8.h"
#include "ZPServer.h"
#include "QV_ZPMessageObject+Shared.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

using nlohmann::json;

namespace {

// Integers beyond this are not exact in a double (nor in JavaScript peers).
constexpr std::int64_t kMaxExactInteger = std::int64_t(1) << 53;
// Longer than any call or recording.
constexpr double kMaxTimeLen = 1e9;

// Where a value came from, for log lines (which name the key, never the value).
enum class Source { Body, Row };

const char* sourceName(Source s) { return s == Source::Body ? "message body" : "message row"; }

void logUnusable(Source source, std::string_view key) {
    ZPLOG_WARN("{}: \"{}\" holds a value of the wrong kind or range; left unset", sourceName(source), key);
}

// The pointer leads into the object itself and holds only while that object lives unchanged. A
// missing key gives nullptr, which the readers treat the same as a JSON null.
const json* member(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool isNullValue(const json* v) { return v == nullptr || v->is_null(); }

// A whole text that is a decimal number ("12", "-3.5", "1e3"); nothing else.
std::optional<double> parseNumberText(std::string_view s) {
    if (s.empty()) return std::nullopt;
    double d = 0;
    // from_chars ignores the locale and skips no leading space or plus sign, so " 12" and "+5" are
    // refused. "12px" fails the end test, and "inf" or "nan", which do parse, fail the isfinite
    // test.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// A JSON number (or, where allowed, a boolean), or a text that is a number.
std::optional<double> numberOf(const json& v, bool allowBool) {
    if (v.is_number_integer()) {
        // Signed and unsigned values are fetched separately, because a large unsigned value read
        // as int64 would come out negative.
        return v.is_number_unsigned() ? static_cast<double>(v.get<std::uint64_t>())
                                      : static_cast<double>(v.get<std::int64_t>());
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.is_boolean() && allowBool) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_string()) return parseNumberText(v.get_ref<const std::string&>());
    return std::nullopt;
}

// An integral number within [lo, hi] (both within ±2^53, so the double
// comparisons are exact).
std::optional<std::int64_t> integerOf(const json& v, std::int64_t lo, std::int64_t hi, bool allowBool) {
    // is_number_integer() is true for unsigned values as well, so they are excluded here and
    // handled by the next branch.
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        const auto i = v.get<std::int64_t>();
        if (i < lo || i > hi) return std::nullopt;
        return i;
    }
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        // The signs of hi and lo are tested before the casts: a negative bound cast to uint64
        // would become a huge number and let wrong values through or shut good ones out.
        if (hi < 0 || u > static_cast<std::uint64_t>(hi) || (lo > 0 && u < static_cast<std::uint64_t>(lo)))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    const auto d = numberOf(v, allowBool);
    // Fractions fail the trunc test, so 2.5 is refused, while 2.0 and the text "1e3" pass as 2 and
    // 1000.
    if (!d || std::trunc(*d) != *d || *d < static_cast<double>(lo) || *d > static_cast<double>(hi))
        return std::nullopt;
    return static_cast<std::int64_t>(*d);
}

// Reads an optional number field: null/absent gives unset silently; a value
// that cannot be used gives unset and a log line.
template <class T>
std::optional<T> readInteger(const json* v, Source source, const char* key, std::int64_t lo, std::int64_t hi,
                             bool allowBool = false) {
    if (isNullValue(v)) return std::nullopt;
    const auto i = integerOf(*v, lo, hi, allowBool);
    if (!i) {
        logUnusable(source, key);
        return std::nullopt;
    }
    // The range is the only guard for this narrowing, so lo and hi must fit in T; the int fields
    // pass kIntMin and kIntMax.
    return static_cast<T>(*i);
}

std::optional<double> readDouble(const json* v, Source source, const char* key, double lo, double hi) {
    if (isNullValue(v)) return std::nullopt;
    const auto d = numberOf(*v, false);
    // Both limits are allowed values. A text such as "3.5" counts as a number here, a boolean does
    // not.
    if (!d || *d < lo || *d > hi) {
        logUnusable(source, key);
        return std::nullopt;
    }
    return d;
}

// A time in seconds; absent or unusable gives 0. `whole` truncates to
// whole seconds (the integer times of the body).
double readSeconds(const json* v, Source source, const char* key, bool whole) {
    const auto d = readDouble(v, source, key, -msgshared::kMaxAbsTime, msgshared::kMaxAbsTime);
    if (!d) return 0;
    // Truncation goes toward zero: 12.9 gives 12 and -12.9 gives -12.
    return whole ? std::trunc(*d) : *d;
}

// How far a send time may lie ahead of the corrected clock (the device's
// clock with the server's offset, ZPServer::timeDifference): clocks differ,
// but not by a day.
constexpr double kMaxSendTimeAhead = 24 * 3600.0;

// The send time of a body as kept, and the stamp as the sender wrote it
// (the content key is made of the sender's stamp).
struct BodySendTime {
    double kept = 0;
    double stamp = 0;
};

// The send time of a body, in seconds. One that cannot be a send time (not
// a finite number or before 1970) reads as a missing one does: 0 (1 January
// 1970), logged. One more than a day past the corrected clock is a clock
// gone wrong or a stamp made up: the receive time on the corrected clock is
// kept instead, logged, so that the message is listed among the others.
BodySendTime readSendTime(const json* v, Source source, const char* key) {
    const auto stamp = readDouble(v, source, key, 0, msgshared::kMaxAbsTime);
    // Both members are then 0, so the content key is made from time 0 as well, just as
    // contentKeyFor treats an unset time.
    if (!stamp) return {};
    const double offsetMs = ZPServer::sharedServer().timeDifference;
    // timeDifference is in milliseconds and the clock in seconds: an offset of 1500 moves the
    // clock by 1.5 s. An offset that is not finite counts as none, otherwise the comparison below
    // would fail for every stamp.
    const double correctedNow = platform::wallNow() + (std::isfinite(offsetMs) ? offsetMs / 1000 : 0);
    if (*stamp <= correctedNow + kMaxSendTimeAhead) return {*stamp, *stamp};
    ZPLOG_WARN("{}: \"{}\" lies more than a day past the corrected clock; the receive time is kept",
               sourceName(source), key);
    // Only the kept time is replaced. With the clock at 1000000, a stamp of 1090000 lies 90000 s
    // ahead, over the 86400 allowed, so 1000000 is kept while 1090000 still goes into the key.
    return {correctedNow, *stamp};
}

// Walks the value with its own stack instead of recursion, so a deep value cannot exhaust the call
// stack. The root is level 1 and plain values count as a level too: [[1]] has three levels and
// fails a limit of 2.
bool withinNesting(const json& v, std::size_t max) {
    std::vector<std::pair<const json*, std::size_t>> stack{{&v, 1}};
    while (!stack.empty()) {
        const auto [p, depth] = stack.back();
        stack.pop_back();
        if (depth > max) return false;
        if (p->is_structured())
            for (const auto& child : *p) stack.emplace_back(&child, depth + 1);
    }
    return true;
}

// The library's default is to throw on invalid UTF-8 when dumping. With the replace handler the
// bad bytes become replacement characters and the dump goes through.
std::string dumpSafely(const json& v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); }

// A text field. Integral numbers give their decimal digits; with
// `structuresAsText` an object or array gives its JSON text. Booleans,
// fractional numbers and (otherwise) structures are unusable.
std::optional<std::string> readText(const json* v, Source source, const char* key,
                                    bool structuresAsText = false) {
    if (isNullValue(v)) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number()) {
        // Whole floats come out as plain digits, so 5.0 gives "5" and not "5.000000".
        if (const auto i = integerOf(*v, -kMaxExactInteger, kMaxExactInteger, false)) return std::to_string(*i);
        // Integers beyond 2^53 are refused by integerOf but are still exact as JSON integers, so
        // their digits are written directly: 9007199254740993 keeps its last digit. Fractional
        // numbers match neither line and end as unusable.
        if (v->is_number_unsigned()) return std::to_string(v->get<std::uint64_t>());
        if (v->is_number_integer()) return std::to_string(v->get<std::int64_t>());
    }
    // The depth is checked first because dumping is recursive. A structure that is too deep is
    // logged and left unset, like one where structures are not accepted.
    if (v->is_structured() && structuresAsText && withinNesting(*v, msgshared::kMaxNesting)) return dumpSafely(*v);
    logUnusable(source, key);
    return std::nullopt;
}

// Base64 as peers write it (standard alphabet; line breaks as some
// platforms insert them are skipped).
std::optional<std::vector<std::uint8_t>> readBase64(const json* v, Source source, const char* key) {
    if (isNullValue(v)) return std::nullopt;
    if (!v->is_string()) {
        logUnusable(source, key);
        return std::nullopt;
    }
    std::string compact;
    for (const char c : v->get_ref<const std::string&>())
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t') compact.push_back(c);
    auto bytes = platform::base64DecodeStrict(compact);
    if (!bytes) {
        logUnusable(source, key);
        return std::nullopt;
    }
    return std::move(*bytes);
}

bool readFlag(const json* v, Source source, const char* key) {
    if (isNullValue(v)) return false;
    if (v->is_boolean()) return v->get<bool>();
    // Any number other than zero is true, including -1 and 0.5.
    if (v->is_number()) return numberOf(*v, false).value_or(0) != 0;
    if (v->is_string()) {
        const auto& s = v->get_ref<const std::string&>();
        // Only these spellings are understood. Something like "TRUE" or "yes" is logged and reads
        // as false.
        if (s == "true" || s == "1") return true;
        if (s == "false" || s == "0" || s.empty()) return false;
    }
    logUnusable(source, key);
    return false;
}

// Seconds as a 64-bit integer, truncated toward zero; 0 for values that do
// not fit.
std::int64_t wholeSeconds(const std::optional<double>& t) {
    // Converting a double that does not fit in int64 is undefined behaviour. The bound of 9.0e18
    // lies a little below 2^63, about 9.22e18, so the cast that follows is always in range.
    if (!t || !std::isfinite(*t) || std::fabs(*t) >= 9.0e18) return 0;
    return static_cast<std::int64_t>(std::trunc(*t));
}

// A number as a body carries it: integral values as JSON integers (as other
// clients write and expect them), others with their fraction.
json bodyNumber(double d) {
    // 120.0 is written as 120 and 3.5 stays 3.5. JSON has no form for infinity or NaN, so those
    // become 0.
    if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= static_cast<double>(kMaxExactInteger))
        return static_cast<std::int64_t>(d);
    return std::isfinite(d) ? json(d) : json(0);
}

// Text for the body: invalid UTF-8 is repaired so the body can be written.
std::string bodyText(const std::string& s) {
    if (platform::isValidUtf8(s)) return s;
    ZPLOG_WARN("message body: a text field is not valid UTF-8; repaired");
    return platform::sanitizedUtf8(s);
}

std::optional<json> parseBodyObject(std::string_view text, const char* what) {
    // The depth is measured on the raw text, before the parser builds any value from it.
    if (!ZPTextWithinNesting(text, msgshared::kMaxNesting)) {
        ZPLOG_WARN("{}: nested too deeply; refused", what);
        return std::nullopt;
    }
    // With exceptions turned off, malformed text gives a discarded value, and is_object() is false
    // for that too. Bad syntax and a valid array or number are therefore refused by the same test.
    json parsed = json::parse(text, nullptr, false);
    if (!parsed.is_object()) {
        ZPLOG_WARN("{}: not a JSON object; refused", what);
        return std::nullopt;
    }
    return parsed;
}

// Turns {&quot;a&quot;:1} into {"a":1} in a single pass. Other entities stay as they are, and text
// already written is not scanned again, so a replacement cannot form a new entity with what
// follows it.
std::string replaceQuotEntities(std::string_view text) {
    static constexpr std::string_view kQuot = "&quot;";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto at = text.find(kQuot, i);
        if (at == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, at - i));
        out.push_back('"');
        i = at + kQuot.size();
    }
    return out;
}

// ---- the stanza of a history entry ---------------------------------------------------
// Only the root element's attributes are needed: its start tag is read
// strictly (names, quoted values, entity references) and the text must end
// with the matching end tag (or the start tag closes itself).

bool isNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; }
bool isNameChar(unsigned char c) { return isNameStart(c) || std::isdigit(c) || c == '-' || c == '.'; }
bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Expects a code point of at most 0x10FFFF that is not a surrogate; decodeAttributeValue checks
// this before calling. Example: 0xE9 takes two bytes, 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// One fault refuses the whole value: a raw '<', an '&' with no ';' after it, or an entity that is
// not known. Nothing half decoded is returned.
std::optional<std::string> decodeAttributeValue(std::string_view raw) {
    std::string out;
    std::size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '<') return std::nullopt;
        if (c != '&') {
            out.push_back(c);
            ++i;
            continue;
        }
        const auto semi = raw.find(';', i);
        if (semi == std::string_view::npos) return std::nullopt;
        const auto name = raw.substr(i + 1, semi - i - 1);
        if (name == "quot") out.push_back('"');
        else if (name == "amp") out.push_back('&');
        else if (name == "lt") out.push_back('<');
        else if (name == "gt") out.push_back('>');
        else if (name == "apos") out.push_back('\'');
        else if (name.size() > 1 && name[0] == '#') {
            // Only a lower-case x marks a hexadecimal reference: "#x41" is read as 41 in base 16
            // and gives 'A', the same as "#65".
            const bool hex = name[1] == 'x';
            const auto digits = name.substr(hex ? 2 : 1);
            std::uint32_t cp = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // A number too large for 32 bits shows up in ec, and trailing characters in end. Zero,
            // surrogates and values above 0x10FFFF are refused because they stand for no XML
            // character.
            if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || cp == 0 ||
                cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return std::nullopt;
            appendUtf8(out, cp);
        } else {
            return std::nullopt;
        }
        i = semi + 1;
    }
    return out;
}

// Reads with one cursor, i, which only moves forward and is shared by the two lambdas. The content
// between the start tag and the end tag is not examined, so a result says nothing about whether
// the children are well formed.
std::optional<std::map<std::string, std::string>> rootAttributes(std::string_view xml) {
    if (xml.find('\0') != std::string_view::npos) return std::nullopt;
    std::size_t i = 0;
    const auto skipSpace = [&] {
        while (i < xml.size() && isXmlSpace(xml[i])) ++i;
    };
    const auto readName = [&]() -> std::string_view {
        const std::size_t start = i;
        if (i >= xml.size() || !isNameStart(static_cast<unsigned char>(xml[i]))) return {};
        while (i < xml.size() && isNameChar(static_cast<unsigned char>(xml[i]))) ++i;
        return xml.substr(start, i - start);
    };
    skipSpace();
    // An XML declaration is skipped without being read. Any other markup before the root, such as
    // a comment, fails at readName because '!' cannot start a name.
    if (xml.substr(i, 5) == "<?xml") {
        const auto end = xml.find("?>", i);
        if (end == std::string_view::npos) return std::nullopt;
        i = end + 2;
        skipSpace();
    }
    if (i >= xml.size() || xml[i] != '<') return std::nullopt;
    ++i;
    const auto name = readName();
    if (name.empty()) return std::nullopt;
    std::map<std::string, std::string> attributes;
    bool selfClosed = false;
    for (;;) {
        // Remembers where the previous item ended, to tell whether any space was skipped. The two
        // tag endings are tested first since they need no space before them; b="1"c="2" is
        // refused.
        const std::size_t before = i;
        skipSpace();
        if (i >= xml.size()) return std::nullopt;
        if (xml[i] == '>') {
            ++i;
            break;
        }
        if (xml.substr(i, 2) == "/>") {
            i += 2;
            selfClosed = true;
            break;
        }
        if (i == before) return std::nullopt; // attributes need a space before them
        const auto attrName = readName();
        if (attrName.empty()) return std::nullopt;
        skipSpace();
        if (i >= xml.size() || xml[i] != '=') return std::nullopt;
        ++i;
        skipSpace();
        if (i >= xml.size() || (xml[i] != '"' && xml[i] != '\'')) return std::nullopt;
        // The value runs to the next quote of the same kind, so the other kind may appear inside
        // it, as in "it's".
        const char quote = xml[i++];
        const auto close = xml.find(quote, i);
        if (close == std::string_view::npos) return std::nullopt;
        auto value = decodeAttributeValue(xml.substr(i, close - i));
        if (!value) return std::nullopt;
        i = close + 1;
        // emplace reports false when the name is already there. A repeated attribute refuses the
        // whole tag instead of letting the first or last one win.
        if (!attributes.emplace(std::string(attrName), std::move(*value)).second) return std::nullopt;
    }
    auto rest = xml.substr(i);
    while (!rest.empty() && isXmlSpace(rest.back())) rest.remove_suffix(1);
    if (selfClosed) {
        // A root that closes itself may be followed by white space only.
        for (const char c : rest)
            if (!isXmlSpace(c)) return std::nullopt;
        return attributes;
    }
    // The matching end tag: "</name" optional spaces ">".
    if (rest.empty() || rest.back() != '>') return std::nullopt;
    rest.remove_suffix(1);
    while (!rest.empty() && isXmlSpace(rest.back())) rest.remove_suffix(1);
    // The end is checked backwards: for "<a>hi</a >" the '>' and the space are removed first, and
    // what remains must end in "</a".
    const std::string endTag = "</" + std::string(name);
    if (rest.size() < endTag.size() || rest.substr(rest.size() - endTag.size()) != endTag) return std::nullopt;
    return attributes;
}

// The localpart of a JID attribute: the text before the first "@".
std::string jidLocalName(const std::string& jid) { return jid.substr(0, jid.find('@')); }

// The leading integer of a text, as a user id: optional spaces and sign,
// then digits; saturates at the 64-bit limits. nullopt without digits.
std::optional<std::string> idFromLocalName(std::string_view s) {
    // Text after the digits is ignored and leading zeros are lost: "100012abc" gives "100012" and
    // "007" gives "7".
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
    std::int64_t value = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        const int digit = s[i] - '0';
        // Tested before multiplying, since signed overflow is undefined. With value
        // 922337203685477580, a digit of 7 still fits and gives exactly the int64 maximum, while 8
        // makes the right side one smaller and saturates.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
            value = negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
            return std::to_string(value);
        }
        value = value * 10 + digit;
    }
    return std::to_string(negative ? -value : value);
}

// A column as a JSON value, so rows and bodies share one set of readers.
// (Each column read once, its type and value together; a missing one reads
// as NULL.)
json columnValue(const platform::ResultSet& rs, const char* column) {
    const auto v = rs.column(rs.columnIndexForName(column));
    switch (v.type()) {
    case platform::ColumnType::Integer: return v.int64();
    case platform::ColumnType::Real: return v.real();
    case platform::ColumnType::Text: return std::string(v.text());
    // Blobs are treated like NULL, so a column holding one reads as unset without a log line.
    case platform::ColumnType::Blob:
    case platform::ColumnType::Null: break;
    }
    return nullptr;
}

// Takes whatever text the column gives, with no check of its kind. Only NULL gives unset, so an
// empty text stays distinct from a missing one.
std::optional<std::string> columnText(const platform::ResultSet& rs, const char* column) {
    const auto v = rs.column(rs.columnIndexForName(column));
    if (v.isNull()) return std::nullopt;
    return std::string(v.text());
}

// A NULL time stays unset here, whereas readSeconds turns a missing body time into 0.
std::optional<double> columnDate(const platform::ResultSet& rs, const char* column) {
    const json v = columnValue(rs, column);
    if (v.is_null()) return std::nullopt;
    return readDouble(&v, Source::Row, column, -msgshared::kMaxAbsTime, msgshared::kMaxAbsTime);
}

template <class T>
std::optional<T> columnInteger(const platform::ResultSet& rs, const char* column, std::int64_t lo,
                               std::int64_t hi) {
    const json v = columnValue(rs, column);
    return readInteger<T>(&v, Source::Row, column, lo, hi);
}

std::optional<double> columnDouble(const platform::ResultSet& rs, const char* column, double lo, double hi) {
    const json v = columnValue(rs, column);
    return readDouble(&v, Source::Row, column, lo, hi);
}

constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

} // namespace

// ---- life ------------------------------------------------------------------------------

QV_ZPMessageObject::QV_ZPMessageObject() = default;
QV_ZPMessageObject::~QV_ZPMessageObject() = default;

// Creation on first use is thread-safe because the static is local, but access to the record's
// fields is not locked here.
std::shared_ptr<QV_ZPMessageObject> QV_ZPMessageObject::sharedInstance() {
    static const auto instance = std::make_shared<QV_ZPMessageObject>();
    return instance;
}

// Assigns over the existing object instead of replacing it, so pointers handed out earlier see the
// reset record too.
void QV_ZPMessageObject::resetForTesting() { *sharedInstance() = QV_ZPMessageObject(); }

// Copies field by field into a new record. A field that is not assigned here has its default in
// the copy, so a field added to the class needs a line of its own.
std::shared_ptr<QV_ZPMessageObject> QV_ZPMessageObject::copyWithZone() const {
    auto c = std::make_shared<QV_ZPMessageObject>();
    c->messageId = messageId;
    c->fromId = fromId;
    c->toId = toId;
    c->verifiedSender = verifiedSender;
    c->type = type;
    c->fromUserId = fromUserId;
    c->fromUserName = fromUserName;
    c->toUserId = toUserId;
    c->toUserName = toUserName;
    c->content = content;
    // Written directly, because setFileName may look the file up on disk and work out fileSize
    // anew.
    c->fileName_ = fileName_;
    c->objectId = objectId;
    c->fileSize = fileSize;
    c->timeLen = timeLen;
    c->location_x = location_x;
    c->location_y = location_y;
    c->isReadDel = isReadDel;
    c->isEncrypt = isEncrypt;
    c->timeSend = timeSend;
    c->deleteTime = deleteTime;
    c->messageNo = messageNo;
    c->isSend = isSend;
    c->isRead = isRead;
    c->isReceive = isReceive;
    c->isUpload = isUpload;
    c->timeReceive = timeReceive;
    c->fileData = fileData;
    c->readPersons = readPersons;
    c->readTime = readTime;
    c->isGroup = isGroup;
    c->isShowTime = isShowTime;
    c->isDelay = isDelay;
    c->imageWidth = imageWidth;
    c->imageHeight = imageHeight;
    c->progress = progress;
    c->index = index;
    c->sendCount = sendCount;
    c->updateLastContent = updateLastContent;
    c->showRead = showRead;
    c->chatMsgHeight = chatMsgHeight;
    c->callerId = callerId;
    c->dictionary = dictionary;
    c->isTimeSendCorrected = isTimeSendCorrected;
    return c;
}

// ---- send time -----------------------------------------------------------------------------

void QV_ZPMessageObject::setTimeSend(std::optional<double> value) {
    // A new time counts as uncorrected, so that applyServerTimeDifference can be applied to it
    // once.
    timeSend = value;
    isTimeSendCorrected = false;
}

// Returns true only when the time was changed. The flag makes a second call do nothing, so the
// offset cannot be added twice.
bool QV_ZPMessageObject::applyServerTimeDifference() {
    if (!timeSend || isTimeSendCorrected) return false;
    const double offsetMs = ZPServer::sharedServer().timeDifference;
    if (!std::isfinite(offsetMs)) return false;
    // The offset is in milliseconds: a time of 100 s with an offset of 2500 becomes (100000 +
    // 2500) / 1000 = 102.5 s.
    timeSend = (*timeSend * 1000 + offsetMs) / 1000;
    isTimeSendCorrected = true;
    return true;
}

// ---- the content key -----------------------------------------------------------------------

std::string QV_ZPMessageObject::contentKeyFor(const std::optional<double>& timeSend,
                                              const std::optional<std::string>& messageId) {
    // Only whole seconds enter the key, so a fraction lost on the way does no harm: time 1234.75
    // with id "ab" hashes "1234ab". An unset time counts as 0 and an unset id as empty. Sender and
    // receiver must build this text alike, or content cannot be deciphered.
    const std::string text = std::to_string(wholeSeconds(timeSend)) + messageId.value_or(std::string());
    return ZPServer::QV_getMD5StringWithStr(text).value_or(std::string());
}

// Worked out anew on each call, so a change to timeSend or messageId, including
// applyServerTimeDifference, gives a different key.
std::string QV_ZPMessageObject::contentKey() const { return contentKeyFor(timeSend, messageId); }

// ---- the body ------------------------------------------------------------------------------

const json& QV_ZPMessageObject::toDictionary() {
    json d = json::object();
    if (messageId && !messageId->empty()) d["messageId"] = bodyText(*messageId);
    if (fromUserName) d["fromUserName"] = bodyText(*fromUserName);
    if (toUserName) d["toUserName"] = bodyText(*toUserName);
    const double sent = timeSend.value_or(0);
    // This is the same time that contentKey uses below, so a reader can derive the key from the
    // body alone. It must not be adjusted between the two steps.
    d["timeSend"] = std::isfinite(sent) ? sent : 0.0;
    d["deleteTime"] = wholeSeconds(deleteTime);
    if (type) d["type"] = *type;
    if (fromUserId) d["fromUserId"] = bodyText(*fromUserId);
    if (toUserId) d["toUserId"] = bodyText(*toUserId);
    if (fileData) d["fileData"] = platform::base64Encode(std::string_view(
                      reinterpret_cast<const char*>(fileData->data()), fileData->size()));
    if (objectId) d["objectId"] = bodyText(*objectId);
    if (fileName_) d["fileName"] = bodyText(*fileName_);
    if (fileSize) d["fileSize"] = *fileSize;
    if (location_x) d["location_x"] = bodyNumber(*location_x);
    if (location_y) d["location_y"] = bodyNumber(*location_y);
    if (timeLen) d["timeLen"] = bodyNumber(*timeLen);
    // Zero is left out, and fromDictionary reads a missing flag as 0, so nothing is lost.
    if (isReadDel && *isReadDel != 0) d["isReadDel"] = *isReadDel;
    if (isShowTime) d["isShowTime"] = true;
    if (isEncrypt && *isEncrypt != 0) {
        d["isEncrypt"] = *isEncrypt;
        d["content"] = QV_DESUtil::encryptDESStr(content, contentKey());
    } else if (content) {
        d["content"] = bodyText(*content);
    }
    dictionary = std::move(d);
    return dictionary;
}

std::string QV_ZPMessageObject::toBodyText() { return dumpSafely(toDictionary()); }

// Passes the member by reference, which works because the overload below does not assign
// dictionary while it reads.
bool QV_ZPMessageObject::fromDictionary() { return fromDictionary(dictionary); }

// Returns false only when the body is not an object, and then the record is untouched. Bad single
// fields do not fail the call. The id and send time are read before the content because the key
// needs them.
bool QV_ZPMessageObject::fromDictionary(const json& b) {
    if (!b.is_object()) {
        ZPLOG_WARN("message body: not a JSON object; ignored");
        return false;
    }
    constexpr auto src = Source::Body;

    // 1-3: people and the id. Ids are kept when the body has none.
    if (const auto* v = member(b, "fromUserId"); !isNullValue(v) && !ZPIsMissing(*v)) {
        // An id that readText refuses also leaves the earlier one in place.
        if (auto t = readText(v, src, "fromUserId")) fromUserId = std::move(t);
    }
    if (const auto* v = member(b, "toUserId"); !isNullValue(v) && !ZPIsMissing(*v)) {
        if (auto t = readText(v, src, "toUserId")) toUserId = std::move(t);
    }
    // Unlike the ids, the names are overwritten even when the body has none, so an earlier name is
    // cleared.
    fromUserName = readText(member(b, "fromUserName"), src, "fromUserName");
    toUserName = readText(member(b, "toUserName"), src, "toUserName");
    if (const auto* v = member(b, "messageId"); !isNullValue(v) && !ZPIsMissing(*v)) {
        if (auto t = readText(v, src, "messageId")) messageId = std::move(t);
    }

    // 4-6: flags and times.
    isReadDel = readInteger<int>(member(b, "isReadDel"), src, "isReadDel", kIntMin, kIntMax, true).value_or(0);
    const BodySendTime sent = readSendTime(member(b, "timeSend"), src, "timeSend");
    timeSend = sent.kept;
    isTimeSendCorrected = true; // the sender's time, already corrected there
    deleteTime = readSeconds(member(b, "deleteTime"), src, "deleteTime", false);
    // A boolean true counts as 1. Since value_or always sets the field, it can be dereferenced
    // below without a test.
    isEncrypt = readInteger<int>(member(b, "isEncrypt"), src, "isEncrypt", kIntMin, kIntMax, true).value_or(0);

    // 7: content, deciphered with the key of the time and id just read.
    const json* bodyContent = member(b, "content");
    // Some bodies may carry content as an object or array; it is kept as its JSON text.
    auto sentContent = readText(bodyContent, src, "content", true);
    if (*isEncrypt != 0) {
        // Only a JSON text can be cipher text. Content that was a number or a structure is not
        // offered for deciphering, although readText made text of it.
        const std::optional<std::string> cipher =
            bodyContent && bodyContent->is_string() ? sentContent : std::nullopt;
        // Uses the sender's stamp and not timeSend, which may have been replaced by the receive
        // time and would give another key.
        auto plain = QV_DESUtil::decryptDESStr(cipher, contentKeyFor(sent.stamp, messageId));
        // When deciphering yields nothing usable, the content is kept as it was sent, so the
        // message is not left empty.
        content = ZPIsMissing(plain) ? std::move(sentContent) : std::move(plain);
    } else {
        content = std::move(sentContent);
    }

    // 8: the rest as sent.
    timeReceive = readSeconds(member(b, "timeReceive"), src, "timeReceive", true);
    type = readInteger<int>(member(b, "type"), src, "type", kIntMin, kIntMax);
    messageNo = readInteger<std::int64_t>(member(b, "messageNo"), src, "messageNo", 0, kMaxExactInteger);
    // Set directly, since setFileName could replace the size by that of a local file; the size
    // comes from the body a few lines below.
    fileName_ = readText(member(b, "fileName"), src, "fileName");
    fileData = readBase64(member(b, "fileData"), src, "fileData");
    location_x = readDouble(member(b, "location_x"), src, "location_x", -msgshared::kMaxAbsTime, msgshared::kMaxAbsTime);
    location_y = readDouble(member(b, "location_y"), src, "location_y", -msgshared::kMaxAbsTime, msgshared::kMaxAbsTime);
    timeLen = readDouble(member(b, "timeLen"), src, "timeLen", 0, kMaxTimeLen);
    fileSize = readInteger<std::int64_t>(member(b, "fileSize"), src, "fileSize", 0, kMaxExactInteger);
    objectId = readText(member(b, "objectId"), src, "objectId", true);

    // 9: a received body is delivered, downloaded and uploaded.
    isReceive = 1;
    isSend = 1;
    isRead = readInteger<int>(member(b, "isRead"), src, "isRead", kIntMin, kIntMax, true).value_or(0);
    isUpload = 1;

    // 10.
    readPersons = readInteger<std::int64_t>(member(b, "readPersons"), src, "readPersons", 0, kIntMax);
    readTime = readSeconds(member(b, "readTime"), src, "readTime", true);
    chatMsgHeight = readText(member(b, "chatMsgHeight"), src, "chatMsgHeight");
    isShowTime = readFlag(member(b, "isShowTime"), src, "isShowTime");
    other = readText(member(b, "other"), src, "other");
    return true;
}

// Text that cannot be parsed leaves the record unchanged.
bool QV_ZPMessageObject::fromBodyText(std::string_view text) {
    const auto body = parseBodyObject(text, "message body");
    return body && fromDictionary(*body);
}

// ---- history entries -----------------------------------------------------------------------

namespace {

std::optional<json> historyBody(const json& entry) {
    if (!entry.is_object()) {
        ZPLOG_WARN("history entry: not a JSON object; ignored");
        return std::nullopt;
    }
    const json* body = member(entry, "body");
    // A body that is already an object is copied as it is. Only a text body goes through entity
    // replacement, the depth check and the parser.
    if (body && body->is_object()) return *body;
    if (!body || !body->is_string()) {
        ZPLOG_WARN("history entry: no \"body\" text; ignored");
        return std::nullopt;
    }
    // The entities must be replaced first, because they stand for the quotes that delimit the JSON
    // names and values.
    return parseBodyObject(replaceQuotEntities(body->get_ref<const std::string&>()), "history entry body");
}

// The local parts of the "from" and "to" of a history entry's stanza (each
// absent when its attribute is); nullopt when the entry has no stanza or
// it does not parse (logged).
struct StanzaParties {
    std::optional<std::string> from;
    std::optional<std::string> to;
};
std::optional<StanzaParties> stanzaPartiesOf(const json& entry) {
    const json* message = member(entry, "message");
    // An entry without a stanza is accepted silently; only one that fails to parse is logged.
    if (!message || !message->is_string()) return std::nullopt;
    const auto attrs = rootAttributes(replaceQuotEntities(message->get_ref<const std::string&>()));
    if (!attrs) {
        ZPLOG_WARN("history entry: the stanza does not parse; ids as the body gives them");
        return std::nullopt;
    }
    StanzaParties parties;
    // Without an "@" the whole attribute value is taken.
    if (const auto it = attrs->find("from"); it != attrs->end()) parties.from = jidLocalName(it->second);
    if (const auto it = attrs->find("to"); it != attrs->end()) parties.to = jidLocalName(it->second);
    return parties;
}

} // namespace

// Collects the parts of an entry without filling a record or parsing a text body. Parts that are
// absent stay at their defaults or become empty. The names in from and to are raw local parts, not
// yet reduced to a number as fromXmlDict does through idFromLocalName.
QV_ZPMessageObject::HistoryEnvelope QV_ZPMessageObject::historyEnvelope(const json& entry) {
    HistoryEnvelope envelope;
    if (!entry.is_object()) return envelope;
    if (const json* body = member(entry, "body"); body && body->is_object()) {
        envelope.bodyText = dumpSafely(*body);
    } else if (body && body->is_string()) {
        envelope.bodyText = replaceQuotEntities(body->get_ref<const std::string&>());
    }
    if (const json* id = member(entry, "messageId"); id && id->is_string()) envelope.serverId = id->get<std::string>();
    if (const auto parties = stanzaPartiesOf(entry)) {
        envelope.from = parties->from.value_or(std::string());
        envelope.to = parties->to.value_or(std::string());
    }
    return envelope;
}

// Uses the body alone: neither the stanza nor the entry's own messageId is looked at.
bool QV_ZPMessageObject::fromGroupXmlDict(const json& entry) {
    const auto body = historyBody(entry);
    return body && fromDictionary(*body);
}

bool QV_ZPMessageObject::fromXmlDict(const json& entry) {
    const auto body = historyBody(entry);
    if (!body) return false;

    const auto parties = stanzaPartiesOf(entry);
    const std::optional<std::string> from = parties ? parties->from : std::nullopt;
    const std::optional<std::string> to = parties ? parties->to : std::nullopt;
    // Set before the body is read, for two reasons: an id in the body then replaces it, and when
    // the body has none, this id is already in place for the content key.
    if (const json* id = member(entry, "messageId"); !isNullValue(id) && !ZPIsMissing(*id)) {
        if (auto t = readText(id, Source::Body, "messageId")) messageId = std::move(t);
    }
    if (!fromDictionary(*body)) return false;
    // The stanza is a fallback only. An id from the body, or one the record already had, is kept,
    // and a local part without leading digits changes nothing.
    if (from && (!fromUserId || fromUserId->empty())) {
        if (auto id = idFromLocalName(*from)) fromUserId = std::move(id);
    }
    if (to && (!toUserId || toUserId->empty())) {
        if (auto id = idFromLocalName(*to)) toUserId = std::move(id);
    }
    return true;
}

// ---- the table row --------------------------------------------------------------------------

void QV_ZPMessageObject::fromRs(const platform::ResultSet& rs) {
    // Each column read here overwrites its field, so NULL clears even the ids that fromDictionary
    // would keep. Fields not read here keep their old values, which matters when a record is
    // reused.
    fromUserId = columnText(rs, "fromUserId");
    fromUserName = columnText(rs, "fromUserName");
    toUserId = columnText(rs, "toUserId");
    content = columnText(rs, "content");
    messageId = columnText(rs, "messageId");
    // Bypasses setFileName, so reading a row does not touch the file system and the stored
    // fileSize is used.
    fileName_ = columnText(rs, "fileName");
    objectId = columnText(rs, "objectId");
    fromId = columnText(rs, "fromId");
    toId = columnText(rs, "toId");
    chatMsgHeight = columnText(rs, "chatMsgHeight");
    callerId = columnText(rs, "callerId");

    timeSend = columnDate(rs, "timeSend");
    isTimeSendCorrected = true; // stored rows were corrected when inserted
    deleteTime = columnDate(rs, "deleteTime");
    timeReceive = columnDate(rs, "timeReceive");
    readTime = columnDate(rs, "readTime");

    type = columnInteger<int>(rs, "type", kIntMin, kIntMax);
    messageNo = columnInteger<std::int64_t>(rs, "messageNo", 0, kMaxExactInteger);
    location_x = columnDouble(rs, "location_x", -msgshared::kMaxAbsTime, msgshared::kMaxAbsTime);
    location_y = columnDouble(rs, "location_y", -msgshared::kMaxAbsTime, msgshared::kMaxAbsTime);
    isSend = columnInteger<int>(rs, "isSend", kIntMin, kIntMax);
    isRead = columnInteger<int>(rs, "isRead", kIntMin, kIntMax);
    timeLen = columnDouble(rs, "timeLen", 0, kMaxTimeLen);
    fileSize = columnInteger<std::int64_t>(rs, "fileSize", 0, kMaxExactInteger);
    isReceive = columnInteger<int>(rs, "isReceive", kIntMin, kIntMax);
    isUpload = columnInteger<int>(rs, "isUpload", kIntMin, kIntMax);
    isReadDel = columnInteger<int>(rs, "isReadDel", kIntMin, kIntMax);
    readPersons = columnInteger<std::int64_t>(rs, "readPersons", 0, kIntMax);

    {
        // The column holds base64 text like the body field, so the same reader serves both. It
        // takes a pointer, hence the named value.
        const json v = columnValue(rs, "fileData");
        fileData = readBase64(&v, Source::Row, "fileData");
    }
    isShowTime = rs.boolForColumn("isShowTime");
    // A stored 0 becomes -2, so no record read from a row has isReceive 0. An unset value stays
    // unset.
    if (isReceive && *isReceive == 0) isReceive = -2;
}
