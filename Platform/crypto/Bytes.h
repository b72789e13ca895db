#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Binary results of this layer (digests, cipher text, decoded data) are
// Bytes; every input is a std::string_view over the raw bytes, so UTF-8 text
// and Bytes (through asStringView) go in alike.
using Bytes = std::vector<std::uint8_t>;

inline std::string_view asStringView(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline std::string toString(const Bytes& bytes) { return std::string(asStringView(bytes)); }

inline Bytes toBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

} // namespace platform
