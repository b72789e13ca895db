#pragma once

#include <optional>
#include <string>

// Small checks on texts: substrings, web links, characters of the
// three-byte range, and new random identifiers. Class operations; those on
// "the receiving text" take it as their first argument.
class NSString_QV_ContainStr {
public:
    // Whether `text` stands in the receiver, byte for byte (case-sensitive).
    // An empty `text` is not found, as the platform's substring search
    // answers.
    static bool containsMyString(const std::string& receiver, const std::string& text);
    // A new random UUID, upper-case, 36 characters (8-4-4-4-12 hexadecimal
    // digits with hyphens).
    static std::string createUUID();
    // Whether the receiver is a web link (NSStrUtil::isUrl()); no receiver
    // is none.
    static bool isUrl(const std::optional<std::string>& receiver);
    // Whether a character of the text is one of U+0800 to U+FFFF, those
    // whose UTF-8 form has three bytes (the Chinese characters among them,
    // and other scripts and symbols of that range). Characters past U+FFFF
    // (emoji) are two UTF-16 halves that are neither; bytes that are not
    // UTF-8 count as none.
    static bool isHasChineseWithStr(const std::string& text);
};
