/*
 * Reads what another app shares in and decides which locations may be used. shareDictionary()
 * turns a link into a JSON object, contentText() takes the text out of it, and
 * acceptedSharedLocation() judges such text as a web address or a local path, the latter only
 * through sharedPathIsAllowed().
 */
#include "ZPSharedInContent.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "Log.h"
#include "PercentEncoding.h"
#include "SharedContainer.h"
#include "Url.h"
#include "ZPJsonRead.h"

namespace zpsharein {

std::optional<nlohmann::json> shareDictionary(const std::string& url) {
    const auto plain = platform::PercentEncoding::decode(url);
    if (!plain) return std::nullopt;
    const std::string marker = std::string(kMarker) + "/";
    const size_t at = plain->find(marker);
    if (at == std::string::npos) return std::nullopt;
    // Unescaped a second time, so a percent sign inside the JSON has to arrive as %2525: the first
    // pass leaves %25, this one %.
    const auto body = platform::PercentEncoding::decode(plain->substr(at + marker.size()));
    if (!body) return std::nullopt;
    // With exceptions off, a parse failure gives a discarded value, which is not an object either.
    nlohmann::json dict = nlohmann::json::parse(*body, nullptr, false);
    if (!dict.is_object()) return std::nullopt;
    return dict;
}

std::string contentText(const nlohmann::json& dict) { return ZPTextOrJson(ZPValueIn(dict, "content")); }

bool sharedPathIsAllowed(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    for (const std::string& folder : {platform::AppPaths::home(), platform::SharedContainer::folder()})
        if (platform::FileSystem::isPathInside(folder, path)) return true;
    return false;
}

std::optional<std::string> acceptedSharedLocation(const std::string& content) {
    if (const auto parsed = platform::Url::parse(content)) {
        const std::string scheme = parsed->scheme();
        if (scheme == "http" || scheme == "https") return content;
        if (scheme != "file") {
            ZPLOG_WARN("share-in: content of scheme {} refused", scheme);
            return std::nullopt;
        }
        // The decoded path is both checked and returned, so the caller gets exactly the text that
        // passed.
        const auto path = parsed->decodedPath();
        if (path && sharedPathIsAllowed(*path)) return *path;
    } else if (sharedPathIsAllowed(content)) {
        return content;
    }
    ZPLOG_WARN("share-in: a file outside the app's folders refused");
    return std::nullopt;
}

} // namespace zpsharein
