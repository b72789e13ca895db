#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Ordered name/value pairs: form fields, query parameters.
using HttpFields = std::vector<std::pair<std::string, std::string>>;

// Percent-encoding for URLs and form bodies. Text is UTF-8 and is encoded
// byte by byte, so non-ASCII text travels as its UTF-8 bytes.
class UrlEncoding {
public:
    // Keeps the unreserved characters (letters, digits, "-._~") and encodes
    // every other byte as %XX; a space becomes %20.
    static std::string percentEncode(std::string_view text);

    // Decodes %XX escapes (and '+' as a space when asked). A '%' that is not
    // followed by two hex digits is kept as it is.
    static std::string percentDecode(std::string_view text, bool plusAsSpace);

    // "a=1&b=x%20y": the fields in their order, names and values encoded.
    static std::string encodeForm(const HttpFields& fields);

    // The reverse of encodeForm; accepts '+' for spaces and skips empty
    // segments ("a=1&&b=2").
    static HttpFields decodeForm(std::string_view body);

    // Appends the fields as a query to `url` (with '?' or '&').
    static std::string appendQuery(const std::string& url, const HttpFields& fields);
};

} // namespace platform
