// <nlohmann/json.hpp> with the classes every user of nlohmann::json
// instantiates declared as compiled once (TemplateInstances.cpp, the
// library zpchat_template_instances): the value type itself, its
// serializer, and the parser and lexer of text held in a std::string.
// First on our targets' include path (zpchat_own_flags,
// cmake/Zpchat.cmake), so every translation unit that uses JSON emits
// calls to those members instead of its own copy of them.
#pragma once

#include_next <nlohmann/json.hpp>

#define ZPCHAT_JSON_STRING_INPUT                                                                   \
    ::nlohmann::detail::iterator_input_adapter<::std::string::const_iterator>

extern template class nlohmann::basic_json<>;
extern template class nlohmann::detail::serializer<nlohmann::json>;
extern template class nlohmann::detail::lexer<nlohmann::json, ZPCHAT_JSON_STRING_INPUT>;
extern template class nlohmann::detail::parser<nlohmann::json, ZPCHAT_JSON_STRING_INPUT>;
