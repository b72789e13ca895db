// Build-time generator of the voice bubble's sound-wave icons, drawn with
// Cairo:
//
//   zpchat_pictures chat_voice_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png, 20 x 20 each, on a clear ground:
// - "chat_voice_left_1" to "chat_voice_left_3": a received voice's waves
//   in dark grey (58, 64, 76), opening to the right from a dot near the
//   left edge: frame 1 the dot alone, 2 the dot and the inner arc, 3 the
//   dot and both arcs (also the still icon);
// - "chat_voice_right_1" to "chat_voice_right_3": my voice's, the same
//   mirrored (opening to the left) in blue (71, 118, 198).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <numbers>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace chat_voice_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Size;

constexpr Size kVoiceWaveSize{20, 20};
const Color kVoiceReceivedWave = Color::rgba(58 / 255.0, 64 / 255.0, 76 / 255.0);
const Color kVoiceOwnWave = Color::rgba(71 / 255.0, 118 / 255.0, 198 / 255.0);

// The waves opening to the right: a dot at the centre (4, 10) and `arcs`
// arcs (0 to 2) round it.
void chatVoiceWaves(Canvas& c, int arcs, Color colour) {
    const Point centre{4, 10};
    c.fillEllipse(platform::Rect(centre.x - 2.2, centre.y - 2.2, 4.4, 4.4), colour);
    c.setStrokeColor(colour);
    c.setLineWidth(2);
    const double half = std::numbers::pi / 4;
    for (int i = 1; i <= arcs; ++i) {
        c.beginPath();
        c.arc(centre, 5.5 * i, -half, half, true);
        c.strokePath();
    }
}

void chatVoiceLeft(Canvas& c, int arcs) { chatVoiceWaves(c, arcs, kVoiceReceivedWave); }

void chatVoiceRight(Canvas& c, int arcs) {
    c.save();
    c.translate(kVoiceWaveSize.width, 0);
    c.scaleBy(-1, 1);
    chatVoiceWaves(c, arcs, kVoiceOwnWave);
    c.restore();
}

const pictures::Registration chatVoiceImagesGroup("chat_voice_images", []() -> pictures::Table {
    std::vector<pictures::Picture> table;
    static const char* const kLeft[] = {"chat_voice_left_1", "chat_voice_left_2", "chat_voice_left_3"};
    static const char* const kRight[] = {"chat_voice_right_1", "chat_voice_right_2", "chat_voice_right_3"};
    for (int frame = 0; frame < 3; ++frame) {
        table.push_back({kLeft[frame], [frame](Canvas& c) { chatVoiceLeft(c, frame); }, kVoiceWaveSize});
        table.push_back({kRight[frame], [frame](Canvas& c) { chatVoiceRight(c, frame); }, kVoiceWaveSize});
    }
    return table;
});

} // namespace chat_voice_images
} // namespace
