#include "DesktopGeoLinks.h"

#include "AppDelegateHooks.h"
#include "Application.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"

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
    // Reaped whenever it ends; nothing waits on it. An opener that found
    // nothing to show the place with says so on the main loop.
    std::thread([child] {
        int status = 0;
        pid_t reaped = 0;
        while ((reaped = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        if (reaped == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        platform::RunLoop::main().post([status] {
            ZPLOG_INFO("desktop maps: xdg-open showed nothing (status {})", status);
            AppDelegateHooks::shared().showAlert(localized("ZP_MapOpenFailed"));
        });
    }).detach();
    return true;
}

void installDesktopGeoLinks() {
    platform::Application::shared().registerUrlHandler(kDesktopGeoScheme, desktopOpenGeoLink);
}
