#pragma once

// How deep JSON from outside (server replies, message bodies, pushes, what
// a peer or a request sends) may nest objects and arrays. The parser and,
// above all, the code that walks, copies or writes a parsed value recurse
// once per level, so text nested deeper than this is refused before it is
// parsed. The client and the development server use the same limit.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string_view>

namespace platform {

// The deepest nesting taken from outside JSON text (64 levels: far above
// any message, reply or request the system makes).
inline constexpr std::size_t kMaxJsonNesting = 64;

// Whether JSON text nests objects and arrays no deeper than `max`; brackets
// inside strings do not count.
bool jsonTextWithinNesting(std::string_view text, std::size_t max = kMaxJsonNesting);

// `text` parsed, or a discarded value (is_discarded()) when it is no JSON or
// nests deeper than `max`; never throws.
nlohmann::json parseJsonWithinNesting(std::string_view text, std::size_t max = kMaxJsonNesting);

} // namespace platform
