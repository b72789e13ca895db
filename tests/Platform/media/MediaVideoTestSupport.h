#pragma once

// Shared by the video tests of the media layer: a manual clock, a folder of
// the test's own, and clips whose frames are each one colour all over.

#include "ManualClockTest.h"
#include "PixelProbe.h"
#include "TestPaths.h"
#include "TestPatience.h"
#include "VideoClips.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace mediatest {

// The colour of every pixel of frame `frame` of a solid clip.
inline platform::Color solidFrameColor(int frame) {
    static const platform::Color colors[] = {platform::Color::redColor(), platform::Color::greenColor(),
                                             platform::Color::blueColor(), platform::Color::whiteColor(),
                                             platform::Color::blackColor()};
    return colors[frame % 5];
}

// Compression leaves a few levels off.
inline ::testing::AssertionResult looksLike(const platform::Color& seen, const platform::Color& expected) {
    if (PixelProbe::near(seen, expected, 0.08)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << PixelProbe::describe(seen) << " where "
                                         << PixelProbe::describe(expected) << " was expected";
}

class VideoTest : public ManualClockTest {
protected:
    // A clip of `frames` solid frames (solidFrameColor) at 10 frames a
    // second, 64 x 48 pixels.
    std::string solidClip(const std::string& name, int frames, std::optional<double> rotation = std::nullopt) {
        VideoClip clip;
        clip.width = 64;
        clip.height = 48;
        clip.frames = frames;
        clip.rotation = rotation;
        clip.color = [](int frame, int, int) { return solidFrameColor(frame); };
        const std::string path = folder.pathOf(name);
        EXPECT_TRUE(writeVideoClip(path, clip)) << path;
        return path;
    }

    bool waitFor(const std::function<bool()>& condition) { return loop().runUntil(condition, kPatienceSeconds); }

    zpchat::testing::ScratchFolder folder{"media-video"};
};

} // namespace mediatest
