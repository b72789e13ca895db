// <fmt/format.h> with its formatting engine declared as compiled elsewhere.
//
// Every format call (every log line) ends in fmt::detail::vformat_to<char>,
// and fmt 9's header does not declare that instance extern, so every
// translation unit that logs would compile the whole engine again (about a
// quarter of an instrumented object's code). This header, first on our
// targets' include path (zpchat_own_flags, cmake/Zpchat.cmake), adds the
// declaration; the calls link against the one copy in
// zpchat_template_instances (TemplateInstances.cpp).
#pragma once

#include_next <fmt/format.h>

#if !defined(FMT_HEADER_ONLY) && FMT_VERSION >= 90000 && FMT_VERSION < 100000
FMT_BEGIN_NAMESPACE
namespace detail {
extern template FMT_API void vformat_to<char>(buffer<char>&, basic_string_view<char>,
                                              basic_format_args<FMT_BUFFER_CONTEXT(char)>, locale_ref);
} // namespace detail
FMT_END_NAMESPACE
#endif
