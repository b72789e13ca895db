/*
 * Converts text to and from percent-encoded form, byte by byte, for URL parts and form bodies. One
 * encoder takes a test for the bytes to keep, and one decoder takes a flag for "+"; the public
 * methods choose between these settings. Form and query builders encode names and values
 * separately and add the separators themselves, so a separator inside a value cannot split a
 * field.
 */
#include "PercentEncoding.h"

namespace platform {

namespace {

const char kHex[] = "0123456789ABCDEF";

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool isSegmentChar(unsigned char c) {
    if (isUnreserved(c)) return true;
    switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+':
    case ',': case ';': case '=': case ':': case '@':
        return true;
    default:
        return false;
    }
}

// What a URL's query may hold unencoded: a segment's characters, "/" and "?".
bool isQueryChar(unsigned char c) { return isSegmentChar(c) || c == '/' || c == '?'; }

template <class Keep>
std::string encodeWith(std::string_view text, Keep keep, bool spaceAsPlus) {
    std::string out;
    out.reserve(text.size() * 3 / 2);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        // The test comes first, then the space rule. Any other byte becomes two hex digits: "/" is
        // 0x2F, giving "%2F", and a multi-byte UTF-8 character yields one escape per byte.
        if (keep(c)) {
            out.push_back(ch);
        } else if (c == ' ' && spaceAsPlus) {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // A negative result marks a non-digit, as 0 is a valid value.
    return -1;
}

std::optional<std::string> decodeWith(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must be present: in "%2" the index i + 2 equals the size, so the text is
            // refused.
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // The result may be any byte, NUL included; callers must check what they accept.
            out.push_back(static_cast<char>(hi * 16 + lo));
            // Skipping the digits means that decoded output is not decoded again: "%2541" gives
            // "%41".
            i += 2;
        } else if (c == '+' && plusAsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

std::string PercentEncoding::encode(std::string_view text) {
    return encodeWith(text, isUnreserved, false);
}

std::string PercentEncoding::encodeFormComponent(std::string_view text) {
    return encodeWith(text, isUnreserved, true);
}

std::string PercentEncoding::encodePathComponent(std::string_view text) {
    return encodeWith(text, isSegmentChar, false);
}

std::string PercentEncoding::encodeQueryAllowed(std::string_view text) {
    return encodeWith(text, isQueryChar, false);
}

std::string PercentEncoding::encodeForm(const Pairs& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // After one field the output holds at least "=", so this test works even for an empty name
        // and value.
        if (!out.empty()) out.push_back('&');
        out += encodeFormComponent(name);
        out.push_back('=');
        out += encodeFormComponent(value);
    }
    return out;
}

std::optional<std::string> PercentEncoding::decode(std::string_view text) {
    return decodeWith(text, false);
}

std::optional<std::string> PercentEncoding::decodeFormComponent(std::string_view text) {
    return decodeWith(text, true);
}

std::optional<PercentEncoding::Pairs> PercentEncoding::decodeForm(std::string_view body) {
    Pairs out;
    size_t i = 0;
    // Splitting comes before decoding, so "%26" in a value remains data. "a=1&&b" gives a with "1"
    // and b with an empty value.
    while (i <= body.size()) {
        size_t end = body.find('&', i);
        if (end == std::string_view::npos) end = body.size();
        std::string_view field = body.substr(i, end - i);
        i = end + 1;
        if (field.empty()) continue;
        size_t eq = field.find('=');
        // Only the first "=" divides, so "a=b=c" has the value "b=c". Without one, substr() takes
        // the whole field as the name.
        auto name = decodeFormComponent(field.substr(0, eq));
        auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                                  : decodeFormComponent(field.substr(eq + 1));
        // One malformed field rejects the whole body, not just that pair.
        if (!name || !value) return std::nullopt;
        out.emplace_back(std::move(*name), std::move(*value));
    }
    return out;
}

std::string PercentEncoding::appendQuery(const std::string& url, const Pairs& fields) {
    if (fields.empty()) return url;
    std::string out = url;
    std::string fragment;
    // The fragment must stay last, so it is set aside and put back at the end: "/p?a=1#top" with
    // b=2 becomes "/p?a=1&b=2#top".
    if (size_t hash = out.find('#'); hash != std::string::npos) {
        fragment = out.substr(hash);
        out.erase(hash);
    }
    if (out.find('?') == std::string::npos) {
        out.push_back('?');
    } else if (out.back() != '?' && out.back() != '&') {
        out.push_back('&');
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out.push_back('&');
        // Uses the plain encoder, so a space becomes "%20" here, unlike the "+" of encodeForm().
        out += encode(fields[i].first);
        out.push_back('=');
        out += encode(fields[i].second);
    }
    return out + fragment;
}

} // namespace platform
