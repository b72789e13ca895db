/*
 * Forwards app group questions to AppInfo, AppPaths, UserDefaults and SecureStore, and holds no
 * state of its own.
 */
#include "SharedContainer.h"

#include "AppInfo.h"
#include "AppPaths.h"
#include "Log.h"
#include "SecureStore.h"
#include "UserDefaults.h"

namespace platform {

std::string SharedContainer::identifier() { return AppInfo::appGroupIdentifier(); }

std::string SharedContainer::folder() { return AppPaths::sharedContainer(); }

std::optional<std::string> SharedContainer::folderForGroup(const std::string& groupIdentifier) {
    // The comparison is exact, case included. The name comes from the caller, so the log line
    // takes at most 200 bytes of it.
    if (groupIdentifier != identifier()) {
        ZPLOG_WARN("shared container: the app is not a member of group \"{}\"",
                   groupIdentifier.substr(0, 200));
        return std::nullopt;
    }
    return folder();
}

UserDefaults& SharedContainer::defaults() { return UserDefaults::suite(identifier()); }

SecureStore& SharedContainer::secureStore() { return SecureStore::shared(); }

} // namespace platform
