#pragma once

// Shared by the video player's tests: the widget screens' fixture with a
// signed-in user, the message overlays recorded, a loopback server, and a
// 3-second clip whose colour tells its second (red, green, blue).

#include "AppDelegateHooks.h"
#include "AppPaths.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "QV_ZPUserObject.h"
#include "VideoClips.h"
#include "WidgetScreensTest.h"
#include "ZPServer.h"

#include <functional>
#include <string>
#include <vector>

class MediaVideoTest : public WidgetScreensTest {
protected:
    void SetUp() override {
        WidgetScreensTest::SetUp();
        ZPServer::resetForTesting();
        ZPServer::sharedServer().myself->userId = "10001";
        AppDelegateHooks::shared().showMessageOverlay = [this](const std::string& text, double) {
            messages.push_back(text);
        };
    }
    void TearDown() override {
        platform::HttpClient::shared().resetForTesting();
        ZPServer::resetForTesting();
        WidgetScreensTest::TearDown();
    }

    // The colour of second s of the clip.
    static platform::Color secondColor(int second) {
        static const platform::Color colors[] = {platform::Color::redColor(), platform::Color::greenColor(),
                                                 platform::Color::blueColor()};
        return colors[second < 0 ? 0 : second > 2 ? 2 : second];
    }
    // A 3-second clip (10 pictures a second) at `path`, folders made.
    static std::string writeClip(const std::string& path, int seconds = 3,
                                 std::function<platform::Color(int)> color = secondColor) {
        const auto slash = path.find_last_of('/');
        EXPECT_TRUE(platform::FileSystem::createDirectories(path.substr(0, slash)));
        mediatest::VideoClip clip;
        clip.frames = seconds * 10;
        clip.fps = 10;
        clip.color = [color](int frame, int, int) { return color(frame / 10); };
        EXPECT_TRUE(mediatest::writeVideoClip(path, clip)) << path;
        return path;
    }
    std::string clipFile(const std::string& name) { return writeClip(platform::AppPaths::home() + "/videos/" + name); }
    static std::string readAll(const std::string& path) {
        auto bytes = platform::FileSystem::readFile(path);
        return bytes ? *bytes : std::string();
    }

    // Runs the loop, moving the clock on in small steps, until `done`.
    bool playUntil(const std::function<bool()>& done, double maxSeconds = 10) {
        for (double t = 0; t <= maxSeconds; t += kStep) {
            if (loop().runUntil(done, 0.02)) return true;
            advance(kStep);
        }
        return done();
    }
    // Runs the loop (real time for the workers) without moving the clock.
    bool waitFor(const std::function<bool()>& done) { return loop().runUntil(done, 10); }

    static constexpr double kStep = 0.05;
    std::vector<std::string> messages;
};
