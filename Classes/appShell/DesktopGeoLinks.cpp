#include "DesktopGeoLinks.h"

#include "Application.h"
#include "Log.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kDesktopGeoScheme = "geo";
constexpr const char* kDesktopGeoPrefix = "geo:";
constexpr const char* kDesktopGeoOpener = "xdg-open";

} // namespace

bool desktopOpenGeoLink(const std::string& url) {
    if (url.rfind(kDesktopGeoPrefix, 0) != 0 || url.find('\0') != std::string::npos) {
        ZPLOG_WARN("desktop maps: not a geo address; not opened");
        return false;
    }
    std::string program = kDesktopGeoOpener;
    std::string argument = url;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawnp(&child, kDesktopGeoOpener, nullptr, nullptr, argv.data(), environ);
    if (failed != 0) {
        ZPLOG_WARN("desktop maps: xdg-open could not be started ({})", std::strerror(failed));
        return false;
    }
    // Reaped whenever it ends; nothing waits on it.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void installDesktopGeoLinks() {
    platform::Application::shared().registerUrlHandler(kDesktopGeoScheme, desktopOpenGeoLink);
}
