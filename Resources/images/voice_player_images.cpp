// Build-time generator of the voice player's and the voice recorder
// sheet's pictures, drawn with Cairo:
//
//   zpchat_pictures voice_player_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png on a clear ground:
// - "QV_Collect_Audio", 45 x 45: a corner ribbon at the top left, an orange
//   (255, 153, 0) right triangle with a white note in it;
// - the recorder sheet's record button, 98 x 98 grounds and 60 x 60 marks:
//   "audio_record_normal" a white ring, "complete_selected" a white ring
//   round a red (239, 60, 52) disc; "tapToStartRecorderAudio" a red dot,
//   "stopPlayAudio" two white pause bars, "playAudio" a white play triangle;
// - "timeBG", 200 x 2: the time bar, white at half strength;
// - "goback" and "deleteAudio", 32 x 32: a white back chevron and a white
//   bin.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

// Named as well: the pictures program compiles the generators together.
namespace {
namespace voice_player_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kVoicePlayerBadgeSize{45, 45};

void voicePlayerBadge(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{0, 0});
    c.lineTo(Point{kVoicePlayerBadgeSize.width, 0});
    c.lineTo(Point{0, kVoicePlayerBadgeSize.height});
    c.closePath();
    c.setFillColor(Color::fromRgb(0xFF9900));
    c.fillPath();
    // A quaver: its head and its stem.
    c.fillEllipse(Rect(7, 15, 6, 5), Color::white(1.0));
    c.fillRect(Rect(11.5, 6, 1.5, 12), Color::white(1.0));
    c.fillRect(Rect(11.5, 6, 5, 1.5), Color::white(1.0));
}

constexpr Size kVoiceRecorderGroundSize{98, 98};
constexpr Size kVoiceRecorderMarkSize{60, 60};
constexpr Size kVoiceRecorderCornerSize{32, 32};
const Color kVoiceRecorderRed = Color::fromRgb(0xEF3C34);

void voiceRecorderRing(Canvas& c) {
    c.fillEllipse(Rect(1, 1, 96, 96), Color::white(1.0));
    c.fillEllipse(Rect(5, 5, 88, 88), Color::fromRgb(0x757575));
}

void voiceRecorderPlay(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{20, 14});
    c.lineTo(Point{46, 30});
    c.lineTo(Point{20, 46});
    c.closePath();
    c.setFillColor(Color::white(1.0));
    c.fillPath();
}

void voiceRecorderBack(Canvas& c) {
    pictures::roundPen(c, Color::white(1.0), 3);
    c.beginPath();
    c.moveTo(Point{20, 6});
    c.lineTo(Point{10, 16});
    c.lineTo(Point{20, 26});
    c.strokePath();
}

void voiceRecorderBin(Canvas& c) {
    c.fillRect(Rect(7, 7, 18, 2.5), Color::white(1.0));
    c.fillRect(Rect(13, 4, 6, 3), Color::white(1.0));
    c.fillRoundedRect(Rect(9, 11, 14, 17), 2, Color::white(1.0));
}

const pictures::Registration voicePlayerImagesGroup("voice_player_images", []() -> pictures::Table {
    return {{"QV_Collect_Audio", voicePlayerBadge, kVoicePlayerBadgeSize},
            {"audio_record_normal", voiceRecorderRing, kVoiceRecorderGroundSize},
            {"complete_selected",
             [](Canvas& c) {
                 voiceRecorderRing(c);
                 c.fillEllipse(Rect(9, 9, 80, 80), kVoiceRecorderRed);
             },
             kVoiceRecorderGroundSize},
            {"tapToStartRecorderAudio", [](Canvas& c) { c.fillEllipse(Rect(6, 6, 48, 48), kVoiceRecorderRed); },
             kVoiceRecorderMarkSize},
            {"stopPlayAudio",
             [](Canvas& c) {
                 c.fillRect(Rect(18, 15, 8, 30), Color::white(1.0));
                 c.fillRect(Rect(34, 15, 8, 30), Color::white(1.0));
             },
             kVoiceRecorderMarkSize},
            {"playAudio", voiceRecorderPlay, kVoiceRecorderMarkSize},
            {"timeBG", [](Canvas& c) { c.fillRect(Rect(0, 0, 200, 2), Color::white(1.0, 0.5)); }, Size{200, 2}},
            {"goback", voiceRecorderBack, kVoiceRecorderCornerSize},
            {"deleteAudio", voiceRecorderBin, kVoiceRecorderCornerSize}};
});

} // namespace voice_player_images
} // namespace
