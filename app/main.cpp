#include "AppDelegate.h"
#include "AppPaths.h"
#include "Application.h"
#include "BuildSettings.h"
#include "CodeScanner.h"
#include "Database.h"
#include "DesktopGeoLinks.h"
#include "DesktopPermissionPrompts.h"
#include "DesktopWindow.h"
#include "ZPDesktopMessageComposer.h"
#include "ZPDesktopPhotoPicker.h"
#include "ZPDesktopVendorConsent.h"
#include "Image.h"
#include "Log.h"
#include "PhotoLibrary.h"
#include "QuitSignals.h"
#include "RunLoop.h"
#include "Screen.h"
#include "Window.h"
#include "ZPImageLoader.h"
#include "ZPOpenScreenSwitch.h"
#include "ZPSensitiveLogFields.h"
#include "ZPServer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// A snapshot is drawn at two pixels a point unless --scale says otherwise.
constexpr double kSnapshotScale = 2;

void usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--scale X] [--snapshot FILE] [--open-screen NAME] [--open-url LINK]\n", program);
    std::fprintf(stderr, "  --open-url LINK     after start-up, open LINK as another app would (an order's \"qxPay\"\n"
                         "                      link, a meeting link, an authorisation request; \"app-settings:\",\n"
                         "                      the app's page of the system settings: what it may use)\n");
    std::fprintf(stderr, "  --open-screen NAME  after each sign-in, open a screen no other screen opens: %s\n",
                 ZPOpenScreenSwitch::namesText().c_str());
}

// Runs what start-up posted to the main loop (without waiting).
void settle(platform::RunLoop& loop) {
    for (int i = 0; i < 100 && loop.runOnce(0); ++i) {
    }
}

// The longest a snapshot waits for the API client's replies.
constexpr double kSnapshotReplySeconds = 10;

// What is ready, then the replies the screens asked for at once (the
// sign-in screen's configuration: its answer or failure uncovers the form),
// then what those set off.
void settleForSnapshot(platform::RunLoop& loop) {
    settle(loop);
    loop.runUntil([] { return ZPServer::sharedServer().arrayConnections.empty(); }, kSnapshotReplySeconds);
    settle(loop);
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// One zpchat at a time keeps a home: a second one would sign in with the
// same store and session and sign the first one out. The lock is held by an
// open file until the process ends (the system lets it go on a crash too).
// False when another process holds it.
bool holdHomeLock(const std::string& home) {
    const std::string path = home + "/zpchat.lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A home that cannot take the file cannot take the store either:
        // the app says so itself when it starts.
        ZPLOG_WARN("launch: no lock file at {} ({})", path, std::strerror(errno));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    ::close(fd);
    return false;
}

// A positive scale, or nothing for text that is none.
bool parseScale(const char* text, double& scale) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value > 0) || value > 8) return false;
    scale = value;
    return true;
}

// The window scale: --scale, else the "windowScale" setting, else 0 (the
// window follows the display).
double configuredScale(double option) {
    if (option > 0) return option;
    const nlohmann::json setting = BuildSettings::shared().value("windowScale");
    if (setting.is_number() && setting.get<double>() > 0) return setting.get<double>();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string snapshotPath;
    double scaleOption = 0;
    std::string openUrl;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--snapshot") == 0 && i + 1 < argc) {
            snapshotPath = argv[++i];
        } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            if (!parseScale(argv[++i], scaleOption)) {
                std::fprintf(stderr, "zpchat: --scale takes a number above 0 and up to 8\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--open-screen") == 0 && i + 1 < argc) {
            // Development tooling: armed before the launch, whose automatic
            // sign-in may bring the main tabs up at once.
            const std::string name = argv[++i];
            if (!ZPOpenScreenSwitch::arm(name)) {
                std::fprintf(stderr, "zpchat: --open-screen knows no screen \"%s\"; the names are: %s\n", name.c_str(),
                             ZPOpenScreenSwitch::namesText().c_str());
                return 2;
            }
        } else if (std::strcmp(argv[i], "--open-url") == 0 && i + 1 < argc) {
            openUrl = argv[++i];
            // The app's page of the system settings has no "//".
            if (openUrl.empty() ||
                (openUrl.find("://") == std::string::npos && openUrl != platform::Application::kOpenSettingsURL)) {
                std::fprintf(stderr, "zpchat: --open-url takes a link with its scheme (scheme://...)\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage(argv[0]);
            return 0;
        } else {
            usage(argv[0]);
            return 2;
        }
    }

    const std::string home = platform::AppPaths::home();
    if (!holdHomeLock(home)) {
        std::fprintf(stderr,
                     "zpchat: another zpchat is already running with the home %s; quit it first, or give this one "
                     "a home of its own with ZPCHAT_HOME\n",
                     home.c_str());
        return 3;
    }
    registerSensitiveLogFields();
    // The desktop types on a hardware keyboard: no system keyboard comes up
    // over the window (the app's own input panels still do).
    platform::ScreenProfile profile = platform::Screen::current();
    profile.keyboardHeight = 0;
    // Pictures are made and kept at the scale the window draws at, so a
    // frame copies them instead of resampling each one. A window that
    // follows its display starts at 2 and may settle on 1 once it has read
    // the display (below).
    const double scale = configuredScale(scaleOption);
    profile.scale = !snapshotPath.empty() ? (scale > 0 ? scale : kSnapshotScale) : (scale > 0 ? scale : 2);
    platform::Screen::setProfile(profile);
    auto& loop = platform::RunLoop::main();
#ifndef NDEBUG
    // A debug build logs a store transaction left open past its callback.
    platform::Database::guardRunLoop(loop);
#endif
    // SIGTERM and SIGINT stop the loop, or the process a second later when
    // the loop does not come back (set before SDL, which keeps them).
    const platform::FdWatchToken quitSignals = platform::QuitSignals::install(loop);
    installDesktopImageLoader();
    AppDelegate& app = AppDelegate::shared();
    app.didFinishLaunchingWithOptions(nlohmann::json::object());
    // The microphone's and the camera's questions are asked in the window.
    installDesktopPermissionPrompts();
    // So is the photo library's picker.
    ZPDesktopPhotoPicker::install();
    // And the text-message composer.
    ZPDesktopMessageComposer::install();
    // And the vendor apps' consents (sign-ins, payments).
    ZPDesktopVendorConsent::install();
    // Places handed to "the platform's maps" open in the desktop's own
    // handler of "geo:" addresses.
    installDesktopGeoLinks();
    // Downloads the app does not show open in the desktop's handler of files.
    installDesktopFileLinks();
    // QR codes in pictures (the picture browser's long press) are read
    // with zbar.
    platform::CodeScanner::installAsQrCodeReaderDetector();
    const std::shared_ptr<platform::Window> window = app.window;

    if (!snapshotPath.empty()) {
        // The same path as on screen, without showing anything: a hidden
        // window on the offscreen driver gets the first frame, then the
        // tree is written as it draws itself.
        const double snapshotScale = profile.scale;
        platform::DesktopWindow::Options options;
        options.scale = snapshotScale;
        options.headless = true;
        platform::DesktopWindow desktop(window, options);
        if (desktop.open()) {
            desktop.processEvents();
            desktop.redraw();
        }
        settleForSnapshot(loop);
        platform::ImageRef image = window->snapshot(snapshotScale);
        if (!image || !writeFile(snapshotPath, image->pngData())) {
            std::fprintf(stderr, "zpchat: could not write %s\n", snapshotPath.c_str());
            return 1;
        }
        return 0;
    }

    platform::DesktopWindow::Options options;
    options.scale = scale;
    platform::DesktopWindow desktop(window, options);
    if (!desktop.open()) {
        std::fprintf(stderr, "zpchat: no desktop window could be opened\n");
        return 1;
    }
    if (desktop.isHeadless()) std::fprintf(stderr, "zpchat: no display, running headless\n");
    if (desktop.scale() != profile.scale) {
        profile.scale = desktop.scale();
        platform::Screen::setProfile(profile);
    }
    desktop.onQuit = [&loop] { loop.stop(); };
    // The capture key: the app's windows as on screen go into the photo
    // library, as a phone keeps its screenshots.
    desktop.onCapture = [&app] {
        platform::PhotoLibrary::saveImageData(app.imageDataScreenShot(), [](const platform::PhotoLibrary::SaveResult& r) {
            if (r.error != platform::PhotoLibrary::SaveError::None) ZPLOG_INFO("capture: the screenshot was not kept");
        });
    };
    desktop.start();
    // The link goes the way another app's would: to the handler of its
    // scheme (the app delegate's for the app's own schemes).
    if (!openUrl.empty())
        loop.post([url = openUrl] {
            auto& application = platform::Application::shared();
            if (!application.canOpenURL(url))
                std::fprintf(stderr, "zpchat: --open-url: the app takes no links of that scheme\n");
            application.openURL(url);
        });
    loop.run();
    app.applicationWillTerminate();
    desktop.stop();
    return 0;
}
