// Build-time generator of the registration pictures, drawn with Cairo:
//
//   zpchat_pictures register_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the built-in avatars a new
// account may start with or choose ("headimage_1" to "headimage_16", 80 x 80
// points: a head and shoulders in a light tone on a colour of its own, with
// a small mark of the number's shape so that neighbours differ) and the
// row arrow of the profile form ("emarrow", 7 x 12).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cstdint>
#include <string>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace register_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

constexpr double kRegisterAvatarSide = 80;
constexpr int kRegisterAvatarCount = 16;

// Background colours of the built-in avatars, one per number.
constexpr uint32_t kRegisterAvatarColours[kRegisterAvatarCount] = {
    0xE57373, 0xF06292, 0xBA68C8, 0x9575CD, 0x7986CB, 0x64B5F6, 0x4FC3F7, 0x4DD0E1,
    0x4DB6AC, 0x81C784, 0xAED581, 0xDCE775, 0xFFD54F, 0xFFB74D, 0xFF8A65, 0xA1887F};

void registerAvatar(Canvas& c, int number) {
    const double s = kRegisterAvatarSide;
    c.fillRect(Rect(0, 0, s, s), Color::fromRgb(kRegisterAvatarColours[(number - 1) % kRegisterAvatarCount]));
    const Color light = Color::fromRgb(0xFFFFFF, 0.92);
    c.fillEllipse(Rect(0.32 * s, 0.2 * s, 0.36 * s, 0.36 * s), light);
    c.fillEllipse(Rect(0.17 * s, 0.62 * s, 0.66 * s, 0.6 * s), light);
    // Dots along the top edge: the number in binary, low bit on the left.
    for (int bit = 0; bit < 5; ++bit)
        if (number & (1 << bit)) c.fillEllipse(Rect(6 + bit * 8, 6, 5, 5), Color::fromRgb(0xFFFFFF, 0.8));
}

std::vector<pictures::Picture> registerPictureTable() {
    std::vector<pictures::Picture> table;
    static std::vector<std::string> names;
    names.reserve(kRegisterAvatarCount);
    for (int n = 1; n <= kRegisterAvatarCount; ++n) names.push_back("headimage_" + std::to_string(n));
    for (int n = 1; n <= kRegisterAvatarCount; ++n)
        table.push_back({names[n - 1].c_str(), [n](Canvas& c) { registerAvatar(c, n); },
                         {kRegisterAvatarSide, kRegisterAvatarSide}});
    table.push_back({"emarrow",
                     [](Canvas& c) {
                         c.beginPath();
                         c.moveTo({1, 1});
                         c.lineTo({6, 6});
                         c.lineTo({1, 11});
                         c.setStrokeColor(Color::fromRgb(0xB4B9C3));
                         c.setLineWidth(1.5);
                         c.strokePath();
                     },
                     {7, 12}});
    return table;
}

const pictures::Registration registerImagesGroup("register_images", [] { return registerPictureTable(); });

} // namespace register_images
} // namespace
