/*
 * Answers small questions about texts and hands out random identifiers, leaving link checks to
 * NSStrUtil.
 */
#include "NSString+QV_ContainStr.h"

#include "NSStrUtil.h"
#include "Uuid.h"

#include <unicode/utf8.h>

bool NSString_QV_ContainStr::containsMyString(const std::string& receiver, const std::string& text) {
    // find() reports an empty text at position 0, so that case is excluded first.
    return !text.empty() && receiver.find(text) != std::string::npos;
}

std::string NSString_QV_ContainStr::createUUID() { return platform::Uuid::random(); }

bool NSString_QV_ContainStr::isUrl(const std::optional<std::string>& receiver) {
    return receiver && NSStrUtil::isUrl(*receiver);
}

bool NSString_QV_ContainStr::isHasChineseWithStr(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // Moves i past the character, malformed bytes included, so the loop needs no step of its
        // own.
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative value for bytes that are not UTF-8
        // (surrogate code points among them).
        if (c >= 0x800 && c <= 0xFFFF) return true;
    }
    return false;
}
