#include "PushService.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "Log.h"
#include "Uuid.h"

#include <algorithm>
#include <optional>

namespace platform {

namespace {

constexpr const char* kChannelIdFile = "pushChannelId";

std::optional<std::string>& heldId() {
    static std::optional<std::string> id;
    return id;
}

bool isHexId(const std::string& text) {
    return !text.empty() && text.size() <= 64 &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace

std::string PushService::channelId() {
    auto& held = heldId();
    if (held) return *held;
    const std::string folder = AppPaths::privateFolder();
    const std::string path = folder + "/" + kChannelIdFile;
    if (auto kept = FileSystem::readFile(path); kept && isHexId(*kept)) {
        held = *kept;
        return *held;
    }
    std::string id = Uuid::randomLowercase();
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    if (!FileSystem::createDirectories(folder, 0700) || !FileSystem::writeAtomically(path, id))
        ZPLOG_WARN("push: the channel id could not be kept; it holds for this launch only");
    held = id;
    return *held;
}

void PushService::resetForTesting() { heldId().reset(); }

} // namespace platform
