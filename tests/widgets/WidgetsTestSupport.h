#pragma once

// Shared by the widgets tests: a temporary app home with a signed-in user,
// pictures with known pixels, and short video clips (tests/support/media).

#include "AppHome.h"
#include "Canvas.h"
#include "DateFormatter.h"
#include "DeviceInfo.h"
#include "FileSystem.h"
#include "Image.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "TimeUtil.h"
#include "VideoClips.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace widgetstest {

inline void resetSharedObjects() {
    ZPServer::resetForTesting();
    QV_ZPUserObject::resetForTesting();
    QV_ZPConstant::resetForTesting();
    QV_SkinManage::resetForTesting();
    TimeUtil::resetForTesting();
}

// Texts come from the built constants database in Simplified Chinese; dates
// are written in China's zone in the en_US locale.
class HomeTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        if (const char* old = std::getenv("ZPCHAT_RESOURCES")) previousResources_ = old;
        ::unsetenv("ZPCHAT_RESOURCES");
        platform::DeviceInfo::setPreferredLanguagesForTesting({"zh-Hans-CN"});
        platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai");
        platform::DateFormatter::setDefaultLocale("en_US");
        resetSharedObjects();
    }
    void TearDown() override {
        resetSharedObjects();
        if (previousResources_)
            ::setenv("ZPCHAT_RESOURCES", previousResources_->c_str(), 1);
        else
            ::unsetenv("ZPCHAT_RESOURCES");
        AppHomeTest::TearDown();
    }

    static void signInAs(const std::string& userId) { ZPServer::sharedServer().myself->userId = userId; }

    // A folder of the test's own inside the home (made).
    std::string folder(const std::string& name) const {
        const std::string path = home() + "/" + name;
        EXPECT_TRUE(platform::FileSystem::createDirectories(path));
        return path;
    }

private:
    std::optional<std::string> previousResources_;
};

// ---- pictures --------------------------------------------------------------------

// w x h points at scale 1, filled by vertical bands of the colours, left to
// right, of equal width.
inline platform::ImageRef bands(int w, int h, const std::vector<platform::Color>& colors, bool vertical = true) {
    return platform::Image::fromDrawing({double(w), double(h)}, 1.0, [&](platform::Canvas& c) {
        const double n = static_cast<double>(colors.size());
        for (size_t i = 0; i < colors.size(); ++i) {
            if (vertical)
                c.fillRect(platform::Rect(w * i / n, 0, w / n, h), colors[i]);
            else
                c.fillRect(platform::Rect(0, h * i / n, w, h / n), colors[i]);
        }
    });
}

inline platform::ImageRef solid(int w, int h, platform::Color color) {
    return platform::Image::solidColor(color, {double(w), double(h)}, 1.0);
}

// The colour a pixel is closest to among red, green, blue, white, black.
inline std::string hue(const platform::Color& c) {
    if (c.alpha < 0.5) return "clear";
    if (c.red > 0.7 && c.green > 0.7 && c.blue > 0.7) return "white";
    if (c.red < 0.3 && c.green < 0.3 && c.blue < 0.3) return "black";
    if (c.red >= c.green && c.red >= c.blue) return "red";
    if (c.green >= c.red && c.green >= c.blue) return "green";
    return "blue";
}

inline std::string hueAt(const platform::ImageRef& image, int x, int y) { return hue(image->pixel(x, y)); }

// ---- video clips -----------------------------------------------------------------

// Sizes, length, rate and rotation as the media test support takes them;
// every frame the same picture.
struct Clip : mediatest::VideoClip {
    // The colour of a pixel of every frame (in place of the base's).
    std::function<platform::Color(int x, int y)> color = [](int, int) { return platform::Color::redColor(); };
};

// Writes the clip as MPEG-4 video in an MP4 file; false on any failure.
inline bool writeClip(const std::string& path, const Clip& clip) {
    mediatest::VideoClip video = clip;
    video.color = [color = clip.color](int, int x, int y) { return color(x, y); };
    return mediatest::writeVideoClip(path, video);
}

} // namespace widgetstest
