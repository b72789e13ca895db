// Build-time generator of the voice-recording overlay's pictures, drawn
// with Cairo:
//
//   zpchat_pictures chat_voice_overlay_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "pub_recorder", 53 x 96: a white microphone outline on a clear ground,
//   its head round the level well (9, 1, 34, 66) that the overlay lays
//   over it, then the stand's arc, the stem and the foot;
// - "pub_microphone_volumeBg", 34 x 66: the empty well, a faint white;
// - "pub_microphone_volume", 34 x 70: the level that rises in the well,
//   white with thin grey lines across every 6 points.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <vector>

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace chat_voice_overlay_images {

const Color kVoiceOverlayWhite = Color::rgba(1, 1, 1);

void voiceOverlayRecorder(Canvas& c) {
    c.setStrokeColor(kVoiceOverlayWhite);
    c.setLineWidth(2);
    // The head, just round the well.
    c.strokeRoundedRect(Rect(8, 0.5, 36, 68), 18, kVoiceOverlayWhite, 1.6);
    // The stand: an arc under the head, the stem and the foot.
    c.beginPath();
    c.arc(Point{26, 50}, 24, 0.15, M_PI - 0.15, true);
    c.strokePath();
    c.fillRect(Rect(25, 74, 2, 14), kVoiceOverlayWhite);
    c.fillRoundedRect(Rect(13, 88, 26, 3), 1.5, kVoiceOverlayWhite);
}

void voiceOverlayWell(Canvas& c) { c.fillRect(Rect(0, 0, 34, 66), Color::rgba(1, 1, 1, 0.18)); }

void voiceOverlayLevel(Canvas& c) {
    c.fillRect(Rect(0, 0, 34, 70), kVoiceOverlayWhite);
    for (double y = 6; y < 70; y += 6) c.fillRect(Rect(0, y, 34, 1), Color::rgba(0.8, 0.8, 0.8));
}

const pictures::Registration chatVoiceOverlayImagesGroup("chat_voice_overlay_images", []() -> pictures::Table {
    const std::vector<pictures::Picture> table = {
        {"pub_recorder", voiceOverlayRecorder, Size{53, 96}},
        {"pub_microphone_volumeBg", voiceOverlayWell, Size{34, 66}},
        {"pub_microphone_volume", voiceOverlayLevel, Size{34, 70}},
    };
    return table;
});

} // namespace chat_voice_overlay_images
} // namespace
