#pragma once

// Short video clips with known pixels, written for a test.

#include "Color.h"

#include <functional>
#include <optional>
#include <string>

namespace mediatest {

struct VideoClip {
    int width = 64;
    int height = 64;
    int frames = 3;
    int fps = 10;
    // The display rotation as av_display_rotation_get() reports it: degrees
    // counter-clockwise (-90 is a phone held upright: shown turned a quarter
    // clockwise, as such files report it).
    std::optional<double> rotation;
    // A sine of this many Hz, half of full scale, on both channels at
    // 44.1 kHz for the clip's length, as 16-bit PCM (in containers that
    // carry it: ".mkv", ".mov").
    std::optional<double> toneHz;
    // The colour of pixel (x, y) of frame `frame`.
    std::function<platform::Color(int frame, int x, int y)> color = [](int, int, int) {
        return platform::Color::redColor();
    };
};

// Writes the clip as MPEG-4 video into a file whose container the name's
// extension chooses (".mp4", ".mov", ".avi"); false on any failure.
bool writeVideoClip(const std::string& path, const VideoClip& clip);

} // namespace mediatest
