#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Percent-encoding of URL parts (RFC 3986). Encoders work on the UTF-8 bytes
// of the text and write upper-case hex; the unreserved characters
// (A-Z a-z 0-9 - . _ ~) are never encoded.
class PercentEncoding {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // Everything but the unreserved characters is encoded; a space is "%20".
    // Safe for any URL part, including a query value.
    static std::string encode(std::string_view text);

    // application/x-www-form-urlencoded style for a form field name or value:
    // as encode(), but a space becomes "+".
    static std::string encodeFormComponent(std::string_view text);

    // One path segment: keeps what a segment may hold unencoded (unreserved,
    // "!$&'()*+,;=:@") and encodes "/", "?", "#", "%", spaces and every
    // non-ASCII byte.
    static std::string encodePathComponent(std::string_view text);

    // A whole address to hand to the system: keeps what a URL's query may
    // hold unencoded (a segment's characters, "/" and "?"), so "://" and
    // "=" stay; encodes "%", spaces, quotes, brackets, braces and every
    // non-ASCII byte.
    static std::string encodeQueryAllowed(std::string_view text);

    // "name=value&name=value" with both sides form-encoded, in the given order.
    static std::string encodeForm(const Pairs& fields);

    // Strict decoding: every "%" must be followed by two hex digits, else
    // nullopt. "+" stays "+". The result is raw bytes (it may hold a NUL).
    static std::optional<std::string> decode(std::string_view text);

    // As decode(), but "+" means a space (form bodies and query strings).
    static std::optional<std::string> decodeFormComponent(std::string_view text);

    // Splits "a=1&b=2" into its decoded pairs in order. A field without "="
    // has an empty value; empty fields are skipped. Nullopt when any part
    // holds a malformed escape.
    static std::optional<Pairs> decodeForm(std::string_view body);

    // `url` with the fields appended as its query ("?" or "&"), each side
    // encoded as by encode(); a fragment stays at the end.
    static std::string appendQuery(const std::string& url, const Pairs& fields);
};

} // namespace platform
