/*
 * Reports the app's identifiers, versions and resource folder from macros that the build must
 * define; a missing one stops compilation. Tests can replace the two version strings, which are
 * then looked up before the macros. These overrides have no lock, so set them while no other
 * thread asks for a version.
 */
#include "AppInfo.h"

#include <cstdlib>
#include <utility>

#ifndef ZPCHAT_APP_VERSION
#error "ZPCHAT_APP_VERSION must be defined by the build"
#endif
#ifndef ZPCHAT_BUILD_NUMBER
#error "ZPCHAT_BUILD_NUMBER must be defined by the build"
#endif
#ifndef ZPCHAT_BUNDLE_ID
#error "ZPCHAT_BUNDLE_ID must be defined by the build"
#endif
#ifndef ZPCHAT_RESOURCES_DIR
#error "ZPCHAT_RESOURCES_DIR must be defined by the build"
#endif
#ifndef ZPCHAT_APP_GROUP_ID
#error "ZPCHAT_APP_GROUP_ID must be defined by the build"
#endif

namespace platform {

namespace {
// A function-local static is created on first use, so it is ready even for a caller that runs
// during static initialisation.
std::optional<std::string>& shortVersionOverride() {
    static std::optional<std::string> value;
    return value;
}
std::optional<std::string>& buildVersionOverride() {
    static std::optional<std::string> value;
    return value;
}
} // namespace

std::string AppInfo::bundleIdentifier() { return ZPCHAT_BUNDLE_ID; }
std::string AppInfo::appGroupIdentifier() { return ZPCHAT_APP_GROUP_ID; }
// Only nullopt falls back to the build's value; an override set to an empty string is reported as
// empty.
std::string AppInfo::shortVersion() { return shortVersionOverride().value_or(ZPCHAT_APP_VERSION); }
std::string AppInfo::buildVersion() { return buildVersionOverride().value_or(ZPCHAT_BUILD_NUMBER); }

void AppInfo::setVersionsForTesting(std::optional<std::string> shortVersion, std::optional<std::string> buildVersion) {
    shortVersionOverride() = std::move(shortVersion);
    buildVersionOverride() = std::move(buildVersion);
}
std::string AppInfo::displayName() { return "zpchat"; }

std::string AppInfo::resourcesFolder() {
    // Read again on each call, so a change takes effect at once. An empty variable counts as
    // unset.
    const char* env = std::getenv("ZPCHAT_RESOURCES");
    return env && *env ? std::string(env) : std::string(ZPCHAT_RESOURCES_DIR);
}

std::string AppInfo::resourcePath(const std::string& name) {
    return resourcesFolder() + "/" + name;
}

} // namespace platform
