#pragma once

#include <string>
#include <string_view>

// The MD5 digest of bytes. Class operations on the receiving bytes.
class NSData_MyExtensions {
public:
    // The digest of all the bytes (zero bytes too), as 32 lower-case
    // hexadecimal digits.
    static std::string md5(std::string_view receiver);
};
