// The pictures the message cells and the emoticon panel name, as the build
// draws them into <build>/Resources/images: every name at 2x and 3x with
// its size, the bubbles stretched with the cells' cap insets (fills, tails
// and corners where they belong) and a few icons.

#include "Canvas.h"
#include "Color.h"
#include "Geometry.h"
#include "Image.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Color;
using platform::ImageRef;
using platform::Rect;
using platform::Size;

ImageRef chatCellPicture(const std::string& name, int scale) {
    const auto path = zpchat::testing::buildDir() / "Resources" / "images" /
                      (name + "@" + std::to_string(scale) + "x.png");
    return platform::Image::fromFile(path.string(), scale);
}

// The level badge's name as the cells form it: "grade_%@" for 10, else
// "grade_0%@".
std::string chatCellBadgeName(int level) {
    // Only 10 goes without the zero, so 11 would become "grade_011"; callers must stay within 1 to
    // 10.
    return level == 10 ? "grade_" + std::to_string(level) : "grade_0" + std::to_string(level);
}

struct NamedPicture {
    std::string name;
    // In points, so one entry serves both scales: 40 wide means 80 pixels at 2x and 120 at 3x.
    Size size;
};

// Builds the list the shipping test walks: a fixed table first, then the names that follow a
// pattern. A picture added to the cells or the panel is checked only once it has an entry here.
std::vector<NamedPicture> chatCellNamedPictures() {
    std::vector<NamedPicture> named = {
        {"chat_bg_blue", {40, 44}},        {"chat_bg_blue_press", {40, 44}},
        {"chat_bg_white", {40, 44}},       {"chat_bg_white_press", {40, 44}},
        {"im_send_fail_nor", {26, 26}},    {"send", {20, 10}},
        {"read", {20, 10}},                {"new_tips", {10, 10}},
        {"biaoqing_emjio", {24, 24}},      {"biaoqing_shoucang", {24, 24}},
        {"biaoqing_add", {24, 24}},        {"biaoqing_btnbg1", {44, 44}},
        {"biaoqing_btnbg_sel", {44, 44}},  {"biaoqing_btnbg2", {55, 44}},
        {"icon_emoji_deleteBtn", {32, 32}}, {"icon_emot_jian", {60, 60}},
        {"message_placeholder", {60, 60}}, {"biaoqing_setting", {22, 22}},
        {"chat_burn_mark", {15, 15}},      {"Default_Gray", {200, 125}},
        {"white", {10, 10}},
        {"chat_voice_left_1", {20, 20}},   {"chat_voice_left_2", {20, 20}},
        {"chat_voice_left_3", {20, 20}},   {"chat_voice_right_1", {20, 20}},
        {"chat_voice_right_2", {20, 20}},  {"chat_voice_right_3", {20, 20}},
        {"playvideo", {35, 35}},           {"icon_collectionVideoPlay", {68, 68}},
        {"QV_hongbao_background", {40, 60}}, {"QV_hongbao_top", {35, 41}},
        {"ic_transfer_money", {36, 36}},
        {"QV_file_dir", {40, 40}},         {"发送位置", {260, 100}},
    };
    // The role rings: the owner's and the administrator's names with "_1".
    for (const char* role : {"icon_certification_owner", "icon_certification"}) {
        named.push_back({std::string(role) + "_1", {39, 39}});
    }
    for (int level = 1; level <= 10; ++level) named.push_back({chatCellBadgeName(level), {16, 16}});
    // The read-once setting row's clock, the call-record icons and the
    // nudge's frames on both sides ("%@%d").
    named.push_back({"闹钟", {14, 14}});
    for (const char* icon : {"QV_phone_myself", "QV_phone_other", "QV_video_myself", "QV_video_other"})
        named.push_back({icon, {20, 20}});
    // Twelve names in all, "pj_right_1" to "pj_right_6" and the same for the left; frames count
    // from 1, not 0.
    for (const char* side : {"pj_right_", "pj_left_"})
        for (int frame = 1; frame <= 6; ++frame) named.push_back({side + std::to_string(frame), {105, 105}});
    return named;
}

// Compares channel by channel, alpha included, with room for rounding: a channel may be 2 steps of
// 255 off, while 3 steps fail.
bool chatCellNear(Color a, Color b) {
    const double d = 2.5 / 255;
    return std::abs(a.red - b.red) < d && std::abs(a.green - b.green) < d && std::abs(a.blue - b.blue) < d &&
           std::abs(a.alpha - b.alpha) < d;
}

// Formats a colour for failure messages, with red, green and blue on the 0 to 255 scale and alpha
// left at 0 to 1. Opaque 0xD4E6FC reads "(212, 230, 252, 1.00)".
std::string chatCellDescribe(Color c) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.0f, %.0f, %.0f, %.2f)", c.red * 255, c.green * 255, c.blue * 255, c.alpha);
    return text;
}

TEST(ChatCellPicturesTest, EveryNamedPictureShipsAtBothScales) {
    for (const auto& picture : chatCellNamedPictures()) {
        for (int scale : {2, 3}) {
            SCOPED_TRACE(picture.name + " @" + std::to_string(scale) + "x");
            const ImageRef image = chatCellPicture(picture.name, scale);
            // Has to be an ASSERT, as the next lines dereference the image. It also ends the whole
            // test, so the first missing picture hides later ones.
            ASSERT_TRUE(image) << "missing";
            EXPECT_EQ(image->size(), picture.size);
            // Catches a file whose pixels don't match the scale in its name; "send" must be 40
            // pixels wide at 2x and 60 at 3x.
            EXPECT_EQ(image->pixelWidth(), picture.size.width * scale);
        }
    }
    EXPECT_EQ(chatCellBadgeName(3), "grade_03");
    EXPECT_EQ(chatCellBadgeName(10), "grade_10");
}

// A bubble stretched the cells' way (caps top 30, left and right half the
// width, bottom 10) to a long two-line size keeps its fill everywhere in the
// body, its tail beside the top and clear corners; the pressed form is a
// little darker.
TEST(ChatCellPicturesTest, StretchedBubblesKeepFillTailAndCorners) {
    const Color blue = Color::fromRgb(0xD4E6FC), white = Color::fromRgb(0xFFFFFF);
    const Color clear = Color::clearColor();
    // Much larger than the 40 by 44 point source, so both directions really stretch.
    constexpr Size kStretched{200, 80};
    struct Case {
        const char* name;
        bool own; // tail on the right
        Color fill;
    };
    for (const Case& c : {Case{"chat_bg_blue", true, blue}, Case{"chat_bg_white", false, white}}) {
        for (int scale : {2, 3}) {
            SCOPED_TRACE(std::string(c.name) + " @" + std::to_string(scale) + "x");
            const ImageRef image = chatCellPicture(c.name, scale);
            ASSERT_TRUE(image);
            // The insets run top, left, bottom, right. Of the 44 points of height, 30 and 10 are
            // fixed, which leaves a band of 4 points to grow to 40 in the 80-point bubble. The
            // tail lies inside the top cap and so keeps its shape.
            const auto stretchable = image->stretchable({30, image->size().width / 2, 10, image->size().width / 2});
            platform::Canvas canvas(kStretched, scale);
            canvas.drawImage(*stretchable, Rect(0, 0, kStretched.width, kStretched.height));
            const auto drawn = canvas.makeImage();
            // Points in the stretched bubble; mirrored for a received one.
            auto at = [&](double x, double y) {
                // The probes are written for a bubble with its tail on the right. For a received
                // one, the tail's x of 196 becomes 4. Keep x above 0, because 0 would mirror to
                // 200, one pixel past the last column.
                const double px = c.own ? x : kStretched.width - x;
                return drawn->pixel(static_cast<int>(px * scale), static_cast<int>(y * scale));
            };
            struct Probe {
                double x, y;
                Color expected;
                const char* what;
            };
            // Fill and clear points come in neighbouring pairs to pin down the outline: at x 196
            // the tail is filled at y 13, yet just beside it at 197 the bubble is clear by y 40.
            // The half-point positions land within a pixel or two of the canvas edge.
            const Probe probes[] = {
                {100, 40, c.fill, "the middle"},
                {20, 70, c.fill, "low on the tail-free side"},
                {180, 6, c.fill, "beside the top, under the corner"},
                {180, 72, c.fill, "beside the bottom, over the corner"},
                {196, 13, c.fill, "the tail"},
                {197, 40, clear, "beside the body, under the tail"},
                {0.5, 0.5, clear, "the top corner"},
                {0.5, 79.5, clear, "the bottom corner"},
                {190, 79.5, clear, "the bottom corner on the tail's side"},
            };
            for (const Probe& p : probes) {
                const Color got = at(p.x, p.y);
                EXPECT_TRUE(chatCellNear(got, p.expected)) << p.what << ": " << chatCellDescribe(got);
            }
            if (!c.own) {
                // The received bubble's light rim along its edges.
                const Color rim = at(100, 0.4);
                // The row read is the very top one at 2x and the second at 3x, since 0.4 scales to
                // 0.8 and 1.2 before truncation. Red must fall between 204 and 229.5 of 255,
                // darker than the white fill but still light.
                EXPECT_LT(rim.red, 0.9) << chatCellDescribe(rim);
                EXPECT_GT(rim.red, 0.8) << chatCellDescribe(rim);
            }
            const ImageRef pressed = chatCellPicture(std::string(c.name) + "_press", scale);
            ASSERT_TRUE(pressed);
            // Read from the unstretched picture, at the point (20, 36) of its 40 by 44.
            const Color middle = pressed->pixel(20 * scale, 36 * scale);
            // Brightness is the sum of three channels. The blue fill adds up to about 2.72, so its
            // pressed form must lie between 2.0 and about 2.62; for white the range is 2.0 to 2.9.
            EXPECT_LT(middle.red + middle.green + middle.blue, c.fill.red + c.fill.green + c.fill.blue - 0.1)
                << chatCellDescribe(middle);
            EXPECT_GT(middle.red + middle.green + middle.blue, 2.0) << chatCellDescribe(middle);

            // One scale is enough for a picture to look at, which leaves a single file per bubble
            // in the test output.
            if (scale == 3) {
                const auto path = zpchat::testing::buildDir() / "test-output" / "ChatCellPicturesTest" /
                                  (std::string(c.name) + "-stretched.png");
                std::filesystem::create_directories(path.parent_path());
                EXPECT_TRUE(canvas.writePng(path.string()));
            }
        }
    }
}

// The marks and icons carry their colour where it belongs.
TEST(ChatCellPicturesTest, MarksAndIconsInTheirColours) {
    struct Probe {
        const char* name;
        double x, y; // points
        // A plain function pointer, so the lambdas assigned to it can't capture anything.
        bool (*hue)(Color);
        const char* what;
    };
    using Hue = bool (*)(Color);
    // These are ranges, not exact colours, so a picture may be redrawn in a nearby shade. Full
    // opacity is demanded only of red and white; the gold, green and orange checks ignore alpha.
    const Hue isRed = [](Color c) { return c.red > 0.85 && c.green < 0.35 && c.blue < 0.35 && c.alpha > 0.99; };
    const Hue isWhite = [](Color c) { return c.red > 0.97 && c.green > 0.97 && c.blue > 0.97 && c.alpha > 0.99; };
    const Hue isClear = [](Color c) { return c.alpha < 0.01; };
    // Low red is what separates this from the grey tick, whose red and blue must lie within 0.1 of
    // each other.
    const Hue isBlueTick = [](Color c) { return c.blue > 0.6 && c.red < 0.45 && c.alpha > 0.5; };
    const Hue isGreyTick = [](Color c) { return c.alpha > 0.5 && std::abs(c.red - c.blue) < 0.1 && c.red < 0.75; };
    const Hue isGold = [](Color c) { return c.red > 0.9 && c.green > 0.5 && c.green < 0.75 && c.blue < 0.2; };
    const Hue isGreen = [](Color c) { return c.green > 0.6 && c.red < 0.35 && c.blue < 0.5; };
    const Hue isOrange = [](Color c) { return c.red > 0.95 && c.green > 0.55 && c.green < 0.7 && c.blue < 0.3; };
    const Hue isGrey = [](Color c) { return c.alpha > 0.5 && std::abs(c.red - c.blue) < 0.1 && c.red < 0.7; };
    // Several pictures are probed twice, once on the mark and once where nothing may be drawn, so
    // a solid block of the right colour would fail. "send" must be empty at x 17, which tells its
    // single tick from the two of "read".
    const Probe probes[] = {
        {"im_send_fail_nor", 6, 13, isRed, "the disc"},
        {"im_send_fail_nor", 13, 10, isWhite, "the exclamation mark"},
        {"im_send_fail_nor", 0.5, 0.5, isClear, "the corner"},
        {"new_tips", 5, 5, isRed, "the dot"},
        {"read", 14.2, 5.2, isBlueTick, "the second tick"},
        {"send", 11.2, 5.2, isGreyTick, "the tick"},
        {"send", 17, 5, isClear, "no second tick"},
        {"icon_certification_owner_1", 19.5, 1, isGold, "the ring's top"},
        {"icon_certification_owner_1", 19.5, 19.5, isClear, "inside the ring"},
        {"grade_10", 3, 8, isGold, "the badge"},
        {"grade_03", 3, 8, isGreen, "the badge"},
        {"icon_emoji_deleteBtn", 18, 16, isGrey, "the cross"},
        {"icon_emoji_deleteBtn", 24, 16, isClear, "inside the key"},
        {"QV_hongbao_background", 20, 20, isOrange, "the packet's body"},
        {"QV_hongbao_background", 20, 50, isWhite, "the caption band"},
        {"QV_hongbao_top", 17, 34, isRed, "the envelope"},
        {"ic_transfer_money", 1.5, 18, isWhite, "the ring"},
        {"ic_transfer_money", 18, 18, isClear, "inside the ring"},
    };
    for (const Probe& p : probes) {
        for (int scale : {2, 3}) {
            SCOPED_TRACE(std::string(p.name) + " @" + std::to_string(scale) + "x: " + p.what);
            const ImageRef image = chatCellPicture(p.name, scale);
            ASSERT_TRUE(image);
            // Truncates to a whole pixel: x 14.2 reads column 28 at 2x and column 42 at 3x. Thin
            // strokes such as the ticks need their probe to hit at both scales.
            const Color got = image->pixel(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
            EXPECT_TRUE(p.hue(got)) << chatCellDescribe(got);
        }
    }
}

} // namespace
