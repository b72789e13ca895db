#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Random (version 4) UUIDs as text, from the kernel's random source.
class Uuid {
public:
    // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F": upper-case with hyphens, the
    // form phone platforms print.
    static std::string random();
    // The same form in lower case.
    static std::string randomLowercase();
    // 8-4-4-4-12 hex digits with hyphens, either case.
    static bool isValid(std::string_view text);
    // `count` bytes from the kernel's random source.
    static std::vector<unsigned char> randomBytes(size_t count);
};

} // namespace platform
