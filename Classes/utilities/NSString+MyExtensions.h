#pragma once

#include <string>

// The MD5 digest of a text. Class operations on the receiving text.
class NSString_MyExtensions {
public:
    // The digest of the text's UTF-8 bytes up to its first zero byte, as 32
    // lower-case hexadecimal digits (NSStrUtil::md5String()).
    static std::string md5(const std::string& receiver);
};
