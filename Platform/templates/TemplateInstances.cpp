// The one copy of the template instances that include/ declares extern.
//
// fmt's engine is instantiated here too although libfmt exports it: GCC
// and clang mangle its signature differently, so a clang build cannot link
// against the library's copy.

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#if !defined(FMT_HEADER_ONLY) && FMT_VERSION >= 90000 && FMT_VERSION < 100000
FMT_BEGIN_NAMESPACE
namespace detail {
template FMT_API void vformat_to<char>(buffer<char>&, basic_string_view<char>,
                                       basic_format_args<FMT_BUFFER_CONTEXT(char)>, locale_ref);
} // namespace detail
FMT_END_NAMESPACE
#endif

template class nlohmann::basic_json<>;
template class nlohmann::detail::serializer<nlohmann::json>;
template class nlohmann::detail::lexer<nlohmann::json, ZPCHAT_JSON_STRING_INPUT>;
template class nlohmann::detail::parser<nlohmann::json, ZPCHAT_JSON_STRING_INPUT>;
