#include "ZPMediaCache.h"

#include "FileInfo.h"

#include "Md5.h"

#include <algorithm>
#include <cctype>

namespace zpmediacache {

namespace {

// The extension of the address's path as written (without query and
// fragment), with its dot; empty when there is none or it is no short word
// of letters and digits.
std::string zpMediaCacheExtension(std::string_view address) {
    std::string_view path = address.substr(0, address.find_first_of("?#"));
    if (const auto scheme = path.find("://"); scheme != std::string_view::npos) {
        path.remove_prefix(scheme + 3);
        const auto slash = path.find('/');
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    }
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = last.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view extension = last.substr(dot + 1);
    const bool plain = !extension.empty() && extension.size() <= 8 &&
                       std::all_of(extension.begin(), extension.end(),
                                   [](unsigned char c) { return std::isalnum(c) != 0; });
    return plain ? "." + std::string(extension) : std::string();
}

} // namespace

std::string cacheFileName(std::string_view address) {
    return platform::md5Hex(address) + zpMediaCacheExtension(address);
}

std::string cachedPathFor(std::string_view address) {
    std::string folder = FileInfo::temporaryMediaFolder();
    if (folder.empty()) return {};
    if (folder.back() != '/') folder += '/';
    return folder + cacheFileName(address);
}

} // namespace zpmediacache
