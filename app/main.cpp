#include "AppDelegateHooks.h"
#include "DesktopWindow.h"
#include "Gallery.h"
#include "Image.h"
#include "RunLoop.h"
#include "Screen.h"
#include "Window.h"
#include "ZPImageLoader.h"
#include "ZPSensitiveLogFields.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr double kScale = 2;

void usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--snapshot FILE]\n", program);
}

// Runs what start-up posted to the main loop (without waiting).
void settle(platform::RunLoop& loop) {
    for (int i = 0; i < 100 && loop.runOnce(0); ++i) {
    }
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    std::string snapshotPath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--snapshot") == 0 && i + 1 < argc) {
            snapshotPath = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage(argv[0]);
            return 0;
        } else {
            usage(argv[0]);
            return 2;
        }
    }

    registerSensitiveLogFields();
    auto& loop = platform::RunLoop::main();
    installDesktopAppDelegateHooks();
    installDesktopImageLoader();
    Gallery gallery(platform::Screen::bounds());
    const auto& window = gallery.window();

    if (!snapshotPath.empty()) {
        // The same path as on screen, without showing anything: a hidden
        // window on the offscreen driver gets the first frame, then the
        // tree is written as it draws itself.
        platform::DesktopWindow::Options options;
        options.scale = kScale;
        options.headless = true;
        platform::DesktopWindow desktop(window, options);
        if (desktop.open()) {
            desktop.processEvents();
            desktop.redraw();
        }
        settle(loop);
        platform::ImageRef image = window->snapshot(kScale);
        if (!image || !writeFile(snapshotPath, image->pngData())) {
            std::fprintf(stderr, "zpchat: could not write %s\n", snapshotPath.c_str());
            return 1;
        }
        return 0;
    }

    platform::DesktopWindow desktop(window);
    if (!desktop.open()) {
        std::fprintf(stderr, "zpchat: no desktop window could be opened\n");
        return 1;
    }
    if (desktop.isHeadless()) std::fprintf(stderr, "zpchat: no display, running headless\n");
    desktop.onQuit = [&loop] { loop.stop(); };
    desktop.start();
    loop.run();
    desktop.stop();
    return 0;
}
