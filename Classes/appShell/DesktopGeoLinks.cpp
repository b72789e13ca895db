/*
 * Links of the geo and file schemes are passed on to xdg-open. The install functions register the
 * two open functions as URL handlers; each checks its address, and both end in
 * desktopLinksSpawnOpener, which starts the child and a detached thread to wait for it. True
 * therefore means only that the opener started; a later failure appears as a toast.
 */
#include "DesktopGeoLinks.h"

#include "AppDelegateHooks.h"
#include "Application.h"
#include "FileSystem.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kDesktopGeoScheme = "geo";
constexpr const char* kDesktopGeoPrefix = "geo:";
constexpr const char* kDesktopGeoOpener = "xdg-open";
constexpr const char* kDesktopFileScheme = "file";
constexpr const char* kDesktopFilePrefix = "file://";

} // namespace

namespace {

// Hands `argument` to xdg-open, no shell in between; false (logged) when it
// could not be started. An opener that ends having shown nothing has the
// toast `failedKey` said on the main loop.
bool desktopLinksSpawnOpener(const std::string& argument, const char* what, const char* failedKey) {
    // argv wants writable characters, hence the local copies, which must last until the spawn call
    // returns.
    std::string program = kDesktopGeoOpener;
    std::string copy = argument;
    std::vector<char*> argv{program.data(), copy.data(), nullptr};
    pid_t child = 0;
    // The error number is the return value, not errno.
    const int failed = posix_spawnp(&child, kDesktopGeoOpener, nullptr, nullptr, argv.data(), environ);
    if (failed != 0) {
        ZPLOG_WARN("desktop {}: xdg-open could not be started ({})", what, std::strerror(failed));
        return false;
    }
    // Reaped whenever it ends; nothing waits on it.
    std::thread([child, what, failedKey] {
        int status = 0;
        pid_t reaped = 0;
        // A signal can interrupt the wait; stopping then would leave the child unreaped.
        while ((reaped = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        if (reaped == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        // Runs long after the caller has returned, so what and failedKey must point to text that
        // lasts, such as string literals.
        platform::RunLoop::main().post([status, what, failedKey] {
            ZPLOG_INFO("desktop {}: xdg-open showed nothing (status {})", what, status);
            AppDelegateHooks::shared().showAlert(localized(failedKey));
        });
    }).detach();
    return true;
}

} // namespace

bool desktopOpenGeoLink(const std::string& url) {
    // A zero byte would cut the argument short, as the opener receives a C string.
    if (url.rfind(kDesktopGeoPrefix, 0) != 0 || url.find('\0') != std::string::npos) {
        ZPLOG_WARN("desktop maps: not a geo address; not opened");
        return false;
    }
    return desktopLinksSpawnOpener(url, "maps", "ZP_MapOpenFailed");
}

bool desktopOpenFileLink(const std::string& url) {
    // "file://" and an absolute path: the opener gets the plain path.
    if (url.rfind(kDesktopFilePrefix, 0) != 0 || url.find('\0') != std::string::npos ||
        url.size() <= std::char_traits<char>::length(kDesktopFilePrefix) ||
        url[std::char_traits<char>::length(kDesktopFilePrefix)] != '/') {
        ZPLOG_WARN("desktop files: not a file address; not opened");
        return false;
    }
    const std::string path = url.substr(std::char_traits<char>::length(kDesktopFilePrefix));
    if (!platform::FileSystem::exists(path)) {
        ZPLOG_WARN("desktop files: the file is not there; not opened");
        return false;
    }
    return desktopLinksSpawnOpener(path, "files", "ZPFile_cannotOpenHere");
}

void installDesktopGeoLinks() {
    platform::Application::shared().registerUrlHandler(kDesktopGeoScheme, desktopOpenGeoLink);
}

void installDesktopFileLinks() {
    platform::Application::shared().registerUrlHandler(kDesktopFileScheme, desktopOpenFileLink);
}
