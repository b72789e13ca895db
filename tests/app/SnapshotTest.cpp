// Runs the zpchat executable the way CI does (no display, SDL's offscreen
// driver) and reads back the PNG it writes.
#include "TestRun.h"
#include "Color.h"
#include "Image.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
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

// A loopback port of the test's own that refuses every connection: bound,
// never listening, for the life of the object.
class SnapshotRefusingPort {
public:
    SnapshotRefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SnapshotRefusingPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    SnapshotRefusingPort(const SnapshotRefusingPort&) = delete;
    SnapshotRefusingPort& operator=(const SnapshotRefusingPort&) = delete;
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

// Runs the executable without any display; returns its exit status. Its
// error output goes to `stderrPath` when one is given.
int runZpchat(const std::string& arguments, const std::string& environment = {}, const std::string& stderrPath = {}) {
    // The app keeps its files under a home of the test's own.
    const fs::path home = fs::temp_directory_path() / ("zpchat-snapshot-home-" + std::to_string(::getpid()));
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u ZPCHAT_HOME SDL_VIDEODRIVER=offscreen ZPCHAT_SCREEN=phone58 HOME=" +
                          shellQuoted(home.string()) + " XDG_DATA_HOME= XDG_CACHE_HOME= XDG_CONFIG_HOME= " +
                          environment + " " +
                          shellQuoted((zpchat::testing::buildDir() / "app/zpchat").string()) + " " + arguments + " >/dev/null " +
                          (stderrPath.empty() ? std::string("2>&1") : "2>" + shellQuoted(stderrPath));
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DesktopExecutable : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("zpchat-snapshot-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ASSERT_NE(refusing.port(), 0);
        writeSettings(nlohmann::json::object());
    }
    void TearDown() override {
        fs::remove_all(folder);
        fs::remove_all(fs::temp_directory_path() / ("zpchat-snapshot-home-" + std::to_string(::getpid())));
    }
    // The built-in settings with every loopback server address moved to
    // the test's own refusing port (a local stack on the built-in ports
    // must not answer the app), and `extra` over them.
    void writeSettings(const nlohmann::json& extra) {
        std::ifstream in(zpchat::testing::sourceDir() / "Resources/settings.json");
        const auto builtIn = nlohmann::json::parse(in);
        const std::regex loopback(R"(^(https?://127\.0\.0\.1):[0-9]+)");
        nlohmann::json settings = nlohmann::json::object();
        for (const auto& [key, value] : builtIn.items())
            if (value.is_string() && std::regex_search(value.get<std::string>(), loopback))
                settings[key] = std::regex_replace(value.get<std::string>(), loopback,
                                                   "$1:" + std::to_string(refusing.port()));
        settings.update(extra);
        std::ofstream(settingsPath()) << settings.dump();
    }
    fs::path settingsPath() const { return folder / "settings.json"; }
    // The app with this test's settings.
    int run(const std::string& arguments, const std::string& stderrPath = {}) {
        return runZpchat(arguments, "ZPCHAT_SETTINGS=" + shellQuoted(settingsPath().string()), stderrPath);
    }

    SnapshotRefusingPort refusing;
    fs::path folder;
};

bool near(platform::Color a, platform::Color b) {
    auto close = [](double x, double y) { return std::abs(x - y) < 0.03; };
    return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue) && close(a.alpha, b.alpha);
}

} // namespace

TEST_F(DesktopExecutable, SnapshotDrawsTheSignInScreenAtScaleTwo) {
    std::string path = (folder / "login.png").string();
    ASSERT_EQ(run("--snapshot " + shellQuoted(path)), 0);
    auto image = platform::Image::fromFile(path, 2);
    ASSERT_TRUE(image);
    // The phone58 screen in points, drawn at two pixels a point.
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1624);

    // The log-in button: red, 10 points in from the sides, below the
    // 88-point header and the card of the two fields (220 to 264 points);
    // the page around it is not red.
    const platform::Color red = platform::Color::fromRgb(0xEF3C34);
    auto at = [&](double x, double y) { return image->pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
    EXPECT_TRUE(near(at(40, 250), red));
    EXPECT_TRUE(near(at(335, 235), red));
    EXPECT_FALSE(near(at(4, 242), red));
    EXPECT_FALSE(near(at(187, 300), red));
}

TEST_F(DesktopExecutable, ScaleOptionSetsTheSnapshotScale) {
    std::string path = (folder / "login3.png").string();
    ASSERT_EQ(run("--scale 3 --snapshot " + shellQuoted(path)), 0);
    auto image = platform::Image::fromFile(path, 3);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 1125);
    EXPECT_EQ(run("--scale 0 --snapshot " + shellQuoted(path)), 2);

    // Without the option, the "windowScale" setting.
    writeSettings({{"windowScale", 1}});
    const std::string byScale1 = (folder / "login1.png").string();
    ASSERT_EQ(run("--snapshot " + shellQuoted(byScale1)), 0);
    auto small = platform::Image::fromFile(byScale1, 1);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelWidth(), 375);
}

TEST_F(DesktopExecutable, BadArgumentsFailWithoutWritingAnything) {
    EXPECT_EQ(run("--no-such-option"), 2);
    std::string path = (folder / "missing" / "deeper" / "out.png").string();
    EXPECT_EQ(run("--snapshot " + shellQuoted(path)), 1);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(DesktopExecutable, OpenScreenTakesOnlyAKnownName) {
    const std::string errors = (folder / "errors.txt").string();
    EXPECT_EQ(run("--open-screen no-such-screen", errors), 2);
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("no-such-screen"), std::string::npos) << text;
    EXPECT_NE(text.find("balance, pay-centre, coin-purchase, coin-orders, coin-withdrawal, short-video-grid, my-videos, "
                        "voice-effects-recorder, older-video-recorder, country-picker, callout-map, department-chooser, organisation-tree, alternative-profile, "
                        "my-promotion, about, complaint"),
              std::string::npos)
        << text;
    // A known one starts the app as usual.
    const std::string path = (folder / "armed.png").string();
    EXPECT_EQ(run("--open-screen balance --snapshot " + shellQuoted(path)), 0);
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(DesktopExecutable, ASecondZpchatOnTheSameHomeRefusesToStart) {
    // The first one's lock, held here as a running zpchat holds it.
    const fs::path appHome = fs::temp_directory_path() / ("zpchat-snapshot-home-" + std::to_string(::getpid())) /
                             ".local/share/zpchat";
    fs::create_directories(appHome);
    const int held = ::open((appHome / "zpchat.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const std::string path = (folder / "second.png").string();
    EXPECT_EQ(run("--snapshot " + shellQuoted(path)), 3);
    EXPECT_FALSE(fs::exists(path));
    // Once the first one has quit, the home is free again.
    ::close(held);
    EXPECT_EQ(run("--snapshot " + shellQuoted(path)), 0);
    EXPECT_TRUE(fs::exists(path));
}
