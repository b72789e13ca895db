#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Text handed to the text system must be valid UTF-8 (Pango rejects anything
// else, and so do JSON writers). These repair it without moving UTF-16
// offsets: every byte or sequence that is not valid UTF-8 becomes as many
// U+FFFD characters as utf16Length() counts units for it, so a range
// computed on the original text still covers the same characters.
bool isValidUtf8(std::string_view text);
std::string sanitizedUtf8(std::string_view text);
// Text in GBK (read as GB18030, its superset) as UTF-8; nullopt when the
// bytes are no such text.
std::optional<std::string> utf8FromGbk(std::string_view text);

// ASCII letters lower-cased; every other byte kept (identifiers, column
// names, JIDs compared without case).
std::string asciiLowercase(std::string_view text);
// Whether two texts are equal when ASCII letters are compared without case
// (user ids, JIDs, field names); every other byte must match.
bool equalIgnoringCase(std::string_view a, std::string_view b);
// The text with & < > " and ' written as entities, for XML and HTML
// content and attribute values.
std::string xmlEscaped(std::string_view text);

} // namespace platform
