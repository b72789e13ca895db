#pragma once

#include <string>

namespace platform {

// The app's home on this machine and the standard folders in it, laid out as
// a phone app's sandbox:
//
//   <home>/Documents
//   <home>/Library, Library/Caches, Library/Preferences (user defaults)
//   <home>/tmp
//   <home>/Private                     secure store (0700)
//   <home>/AppGroup/<group id>/...     container shared with the extensions,
//                                      with its own Library/Preferences and
//                                      Private folders
//
// The home is $ZPCHAT_HOME when set, else $XDG_DATA_HOME/zpchat, else
// ~/.local/share/zpchat. It is read once and cached; every accessor creates
// its folder when it is missing, so a folder removed meanwhile comes back.
// All accessors are thread-safe.
class AppPaths {
public:
    static std::string home();
    static std::string documents();
    static std::string library();
    static std::string caches();
    static std::string preferences();
    static std::string tmp();
    // Readable by the owner only; holds the app's secure store.
    static std::string privateFolder();

    // The app group's container (AppInfo::appGroupIdentifier()).
    static std::string sharedContainer();
    static std::string sharedPreferences();
    static std::string sharedPrivateFolder();

    // Reads the environment again on next use.
    static void resetForTesting();
};

} // namespace platform
