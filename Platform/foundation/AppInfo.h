#pragma once

#include <optional>
#include <string>

namespace platform {

// What the app bundle says about itself. The values are fixed at build time
// (the project version and the identifiers set in the build).
class AppInfo {
public:
    // "com.zpchat.app": names the standard defaults suite, among others.
    static std::string bundleIdentifier();
    // "group.com.zpchat.app": the app group shared with the app's extensions.
    static std::string appGroupIdentifier();
    // The marketing version, "1.0.0".
    static std::string shortVersion();
    // The build number, "1".
    static std::string buildVersion();
    static std::string displayName();
    // Tests: the versions the two above report instead of the build's
    // (nullopt: the build's again).
    static void setVersionsForTesting(std::optional<std::string> shortVersion, std::optional<std::string> buildVersion);
    // The folder of the files that ship with the app (the constants
    // database, the settings source, images): $ZPCHAT_RESOURCES when set,
    // else the build's own Resources folder.
    static std::string resourcesFolder();
    // resourcesFolder() + "/" + name.
    static std::string resourcePath(const std::string& name);
};

} // namespace platform
