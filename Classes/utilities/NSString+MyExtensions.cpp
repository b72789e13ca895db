/*
 * Hashes a text like a C string, up to its first zero byte, or whole when it has none.
 */
#include "NSString+MyExtensions.h"

#include "NSStrUtil.h"

std::string NSString_MyExtensions::md5(const std::string& receiver) {
    return NSStrUtil::md5String(receiver.substr(0, receiver.find('\0')));
}
