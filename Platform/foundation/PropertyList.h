#pragma once

#include "FileSystem.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Property lists (XML or binary, through libplist) held as JSON values:
//
//   <dict>      object (keys sorted, as JSON keeps them)
//   <array>     array
//   <string>    string
//   <integer>   integer (64-bit signed)
//   <real>      floating-point number
//   <true/>     true / false
//   <data>      binary (nlohmann::json::binary_t, no subtype)
//   <date>      floating-point number: seconds since 1970 (reading only;
//               a date is never written back, it stays a number)
//
// Writing: null values inside objects and arrays are left out (a property
// list has no null); an unsigned integer above the signed 64-bit range is
// written as a real. A top-level null cannot be written.
class PropertyList {
public:
    enum class Format { Xml, Binary };

    // Parses XML or binary (told apart by the content). Nullopt, with a log
    // line and `error` set, for empty, truncated or garbage input.
    static std::optional<nlohmann::json> parse(std::string_view bytes,
                                               std::string* error = nullptr);

    // The property-list bytes of `value`; nullopt when it cannot be written.
    static std::optional<std::string> serialize(const nlohmann::json& value,
                                                Format format = Format::Xml);

    // parse() of a whole file; a missing file is an error too.
    static std::optional<nlohmann::json> readFile(const std::string& path,
                                                  std::string* error = nullptr);

    // serialize() and FileSystem::writeAtomically().
    static bool writeFile(const std::string& path, const nlohmann::json& value,
                          Format format = Format::Xml, FileAccess access = FileAccess::Default);

    // `value` as it reads back after writing: nulls left out of containers,
    // oversized unsigned integers turned into reals.
    static nlohmann::json normalized(const nlohmann::json& value);
};

} // namespace platform
