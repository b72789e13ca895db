/*
 * Turns text into its URL-safe form and back, with no state kept between calls. One pair of
 * functions works on a single string, byte by byte; the form functions split or join the pairs and
 * leave each name and value to that pair. Adding a query to a URL goes through the form encoder,
 * so a space there becomes %20 and not '+'.
 */
#include "UrlEncoding.h"

namespace platform {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string UrlEncoding::percentEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // A plain char may be signed, and byte 0xC3 would then be negative and index outside kHex.
        // As unsigned it splits into 12 and 3, giving "%C3".
        auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string UrlEncoding::percentDecode(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Both digits must lie inside the text, so an escape cut short at the end, as in "50%2",
        // is copied as it stands. Output is not scanned again: "%2541" gives "%41".
        if (c == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>((hi << 4) | lo));
                i += 2;
                // Skips the '+' rule below, so an escaped plus (%2B) stays a plus even when
                // plusAsSpace is set.
                continue;
            }
        }
        out.push_back(plusAsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

std::string UrlEncoding::encodeForm(const HttpFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out.push_back('&');
        out += percentEncode(name);
        out.push_back('=');
        out += percentEncode(value);
    }
    return out;
}

HttpFields UrlEncoding::decodeForm(std::string_view body) {
    HttpFields fields;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        // The split comes before any decoding, so an escaped '&' or '=' (%26, %3D) stays part of
        // its name or value.
        std::string_view segment = body.substr(start, end - start);
        if (!segment.empty()) {
            size_t eq = segment.find('=');
            // Only the first '=' separates: "a=b=c" gives "a" and "b=c". Without one, eq is npos
            // and the whole segment is the name, with an empty value.
            std::string_view name = segment.substr(0, eq);
            std::string_view value =
                eq == std::string_view::npos ? std::string_view() : segment.substr(eq + 1);
            fields.emplace_back(percentDecode(name, true), percentDecode(value, true));
        }
        start = end + 1;
    }
    return fields;
}

std::string UrlEncoding::appendQuery(const std::string& url, const HttpFields& fields) {
    if (fields.empty()) return url;
    std::string out = url;
    size_t hash = out.find('#');
    std::string fragment;
    // The query has to stand before the fragment, so that is cut off and put back last:
    // "/p?x=1#top" with b=2 becomes "/p?x=1&b=2#top".
    if (hash != std::string::npos) {
        fragment = out.substr(hash);
        out.erase(hash);
    }
    if (out.find('?') == std::string::npos) {
        out.push_back('?');
    } else if (out.back() != '?' && out.back() != '&') {
        out.push_back('&');
    }
    out += encodeForm(fields);
    out += fragment;
    return out;
}

} // namespace platform
