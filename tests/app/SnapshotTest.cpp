// Runs the zpchat executable the way CI does (no display, SDL's offscreen
// driver) and reads back the PNG it writes.
#include "TestRun.h"
#include "Color.h"
#include "Gallery.h"
#include "Image.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Starts the desktop program for each case.
ZPCHAT_TEST_TIME_LIMIT("DesktopExecutable", 120);

namespace {

namespace fs = std::filesystem;

std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// Runs the executable without any display; returns its exit status.
int runZpchat(const std::string& arguments) {
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ZPCHAT_SCREEN=phone58 " +
                          shellQuoted((zpchat::testing::buildDir() / "app/zpchat").string()) + " " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DesktopExecutable : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("zpchat-snapshot-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

bool near(platform::Color a, platform::Color b) {
    auto close = [](double x, double y) { return std::abs(x - y) < 0.03; };
    return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue) && close(a.alpha, b.alpha);
}

} // namespace

TEST_F(DesktopExecutable, SnapshotDrawsTheGalleryAtScaleTwo) {
    std::string path = (folder / "gallery.png").string();
    ASSERT_EQ(runZpchat("--snapshot " + shellQuoted(path)), 0);
    auto image = platform::Image::fromFile(path, 2);
    ASSERT_TRUE(image);
    // The phone58 screen in points, drawn at two pixels a point.
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1624);

    platform::Rect button = Gallery::primaryButtonFrame();
    platform::Color blue = platform::Color::fromRgb(Gallery::kPrimaryButtonRgb);
    platform::Color background = platform::Color::fromRgb(Gallery::kBackgroundRgb);
    // Inside the button near its left edge (clear of its title and its
    // rounded corners), and just outside it.
    auto at = [&](double x, double y) { return image->pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
    EXPECT_TRUE(near(at(button.minX() + 6, button.midY()), blue));
    EXPECT_TRUE(near(at(button.maxX() - 6, button.minY() + 10), blue));
    EXPECT_TRUE(near(at(button.minX() - 4, button.midY()), background));
    EXPECT_TRUE(near(at(button.midX(), button.maxY() + 2), background));
}

TEST_F(DesktopExecutable, BadArgumentsFailWithoutWritingAnything) {
    EXPECT_EQ(runZpchat("--no-such-option"), 2);
    std::string path = (folder / "missing" / "deeper" / "out.png").string();
    EXPECT_EQ(runZpchat("--snapshot " + shellQuoted(path)), 1);
    EXPECT_FALSE(fs::exists(path));
}
