/*
 * Finds the app's data folder and hands out the paths of the standard folders below it, asking for
 * each to be created on the way. home() works out the location once and caches it; the other
 * accessors build on it, directly or through sharedContainer(), and finish in ensureFolder. The
 * mutex covers the cached path and the creation of the home itself, and is released before a
 * subfolder is handled.
 */
#include "AppPaths.h"

#include "AppInfo.h"
#include "FileSystem.h"
#include "Log.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

namespace platform {

namespace {

// Not recursive: home() takes it, so code that holds it must not call any of the folder accessors.
std::mutex& pathsMutex() {
    static std::mutex m;
    return m;
}

std::optional<std::string>& cachedHome() {
    static std::optional<std::string> home;
    return home;
}

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// An unset or empty HOME falls back to the user's entry in the password database, then to /tmp.
std::string userHomeFolder() {
    std::string home = envValue("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::string locateHome() {
    std::string home = envValue("ZPCHAT_HOME");
    if (home.empty()) {
        std::string xdg = envValue("XDG_DATA_HOME");
        // The XDG rules say a relative value is to be ignored.
        if (!xdg.empty() && xdg[0] == '/')
            home = xdg + "/zpchat";
        else
            home = userHomeFolder() + "/.local/share/zpchat";
    }
    std::error_code ec;
    // A relative ZPCHAT_HOME is resolved against the current directory now, so a later change of
    // directory does not move the cached home. Normalising works on the text alone and does not
    // follow symbolic links: "data/../zp/" in /srv becomes "/srv/zp/", and the loop below drops
    // the final slash.
    std::filesystem::path p = std::filesystem::absolute(home, ec);
    if (!ec) home = p.lexically_normal().string();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}

// Creates the folder when missing; owner-only folders are tightened when
// they exist with wider permissions.
std::string ensureFolder(const std::string& path, bool ownerOnly = false) {
    FileSystem::createDirectories(path, ownerOnly ? 0700 : 0755);
    if (ownerOnly) {
        struct stat st;
        // The mask 077 picks the group and other bits: 0750 is changed to 0700, while 0500 is
        // already narrow enough and stays.
        if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
            if (::chmod(path.c_str(), 0700) != 0)
                ZPLOG_ERROR("cannot restrict {} to its owner", path);
        }
    }
    return path;
}

} // namespace

std::string AppPaths::home() {
    std::lock_guard<std::mutex> lock(pathsMutex());
    auto& home = cachedHome();
    if (!home) {
        home = locateHome();
        // Checked before the folder is created, so that the log line appears only for a new home.
        bool existed = FileSystem::isDirectory(*home);
        // A new home is private to the user, as a desktop data folder is.
        FileSystem::createDirectories(*home, 0700);
        if (!existed) ZPLOG_INFO("app home created at {}", *home);
    } else if (!FileSystem::isDirectory(*home)) {
        // The home was removed after it was cached; it is made again at the same path, without
        // reading the environment.
        FileSystem::createDirectories(*home, 0700);
    }
    return *home;
}

std::string AppPaths::documents() { return ensureFolder(home() + "/Documents"); }
std::string AppPaths::library() { return ensureFolder(home() + "/Library"); }
std::string AppPaths::caches() { return ensureFolder(home() + "/Library/Caches"); }
std::string AppPaths::preferences() { return ensureFolder(home() + "/Library/Preferences"); }
std::string AppPaths::tmp() { return ensureFolder(home() + "/tmp"); }
std::string AppPaths::privateFolder() { return ensureFolder(home() + "/Private", true); }

std::string AppPaths::sharedContainer() {
    return ensureFolder(home() + "/AppGroup/" + AppInfo::appGroupIdentifier());
}

std::string AppPaths::sharedPreferences() {
    return ensureFolder(sharedContainer() + "/Library/Preferences");
}

std::string AppPaths::sharedPrivateFolder() {
    // sharedContainer() asks for the container first with the ordinary mode, so the owner-only
    // request here concerns Private.
    return ensureFolder(sharedContainer() + "/Private", true);
}

void AppPaths::resetForTesting() {
    std::lock_guard<std::mutex> lock(pathsMutex());
    // Forgets just the cached path; folders on disk stay.
    cachedHome().reset();
}

} // namespace platform
