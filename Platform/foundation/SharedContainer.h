#pragma once

#include <optional>
#include <string>

namespace platform {

class SecureStore;
class UserDefaults;

// The app group: a container folder shared with the app's extensions (for
// files such as a copy of the user's database), its own defaults suite and
// its own secure store.
class SharedContainer {
public:
    // AppInfo::appGroupIdentifier().
    static std::string identifier();
    // The container's folder, created on first use.
    static std::string folder();
    // The folder of `groupIdentifier`; nullopt (logged) for a group this app
    // does not belong to.
    static std::optional<std::string> folderForGroup(const std::string& groupIdentifier);
    // The group's defaults suite, stored inside the container.
    static UserDefaults& defaults();
    // The same as SecureStore::shared().
    static SecureStore& secureStore();
};

} // namespace platform
