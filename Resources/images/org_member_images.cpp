// Build-time generator of the organisation member screens' pictures, drawn
// with Cairo:
//
//   zpchat_pictures org_member_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the member list's invitation
// entry ("邀请", a person with a plus on a red disc, 36 x 36; the avatar
// placeholder "comlogo" is the company list's logo), and
// the member detail's action buttons (46 x 46): in red for the department's
// creator ("发消息" a speech bubble, "添加好友" a person with a plus,
// "修改部门" three linked boxes, "修改职位" a badge, "移出团队" a door
// with an arrow) and in dark grey for everybody else ("修改部门黑色",
// "修改职位黑色", "移除团队黑色").
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cstdint>
#include <string>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace org_member_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;

constexpr uint32_t kOrgRed = 0xEF3C34;
constexpr uint32_t kOrgGrey = 0x4A4F5A;

void orgDisc(Canvas& c, double side, uint32_t colour) {
    c.fillEllipse(Rect(0, 0, side, side), Color::fromRgb(colour));
}

// A person at (x, y) of height h.
void orgPerson(Canvas& c, double x, double y, double h, Color colour) {
    c.fillEllipse(Rect(x + 0.28 * h, y, 0.44 * h, 0.44 * h), colour);
    c.fillRoundedRect(Rect(x, y + 0.52 * h, h, 0.48 * h), 0.22 * h, colour);
}

void orgPlus(Canvas& c, Point centre, double arm, double width, Color colour) {
    c.fillRect(Rect(centre.x - arm, centre.y - width / 2, 2 * arm, width), colour);
    c.fillRect(Rect(centre.x - width / 2, centre.y - arm, width, 2 * arm), colour);
}

void orgStroke(Canvas& c, const std::vector<Point>& points, Color colour, double width) {
    c.beginPath();
    c.moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i) c.lineTo(points[i]);
    c.setStrokeColor(colour);
    c.setLineWidth(width);
    c.strokePath();
}

void orgMessage(Canvas& c, uint32_t colour) {
    orgDisc(c, 46, colour);
    const Color white = Color::whiteColor();
    c.fillRoundedRect(Rect(11, 13, 24, 16), 5, white);
    c.beginPath();
    c.moveTo({16, 28});
    c.lineTo({15, 35});
    c.lineTo({23, 28});
    c.closePath();
    c.setFillColor(white);
    c.fillPath();
}

void orgAddFriend(Canvas& c, double side, uint32_t colour) {
    orgDisc(c, side, colour);
    const double k = side / 46;
    orgPerson(c, 10 * k, 11 * k, 22 * k, Color::whiteColor());
    orgPlus(c, {33 * k, 16 * k}, 5 * k, 2.5 * k, Color::whiteColor());
}

void orgDepartment(Canvas& c, uint32_t colour) {
    orgDisc(c, 46, colour);
    const Color white = Color::whiteColor();
    c.fillRoundedRect(Rect(18, 10, 10, 8), 2, white);
    c.fillRoundedRect(Rect(9, 28, 10, 8), 2, white);
    c.fillRoundedRect(Rect(27, 28, 10, 8), 2, white);
    orgStroke(c, {{23, 18}, {23, 23}, {14, 23}, {14, 28}}, white, 2);
    orgStroke(c, {{23, 23}, {32, 23}, {32, 28}}, white, 2);
}

void orgPosition(Canvas& c, uint32_t colour) {
    orgDisc(c, 46, colour);
    const Color white = Color::whiteColor();
    c.fillRoundedRect(Rect(12, 14, 22, 18), 3, white);
    const Color ink = Color::fromRgb(colour);
    c.fillEllipse(Rect(15, 18, 7, 7), ink);
    c.fillRect(Rect(24, 19, 7, 2), ink);
    c.fillRect(Rect(24, 24, 7, 2), ink);
    c.fillRect(Rect(15, 27, 16, 2), ink);
}

void orgRemove(Canvas& c, uint32_t colour) {
    orgDisc(c, 46, colour);
    const Color white = Color::whiteColor();
    orgStroke(c, {{24, 12}, {13, 12}, {13, 34}, {24, 34}}, white, 2.5);
    orgStroke(c, {{19, 23}, {34, 23}}, white, 2.5);
    orgStroke(c, {{29, 18}, {34, 23}, {29, 28}}, white, 2.5);
}

std::vector<pictures::Picture> orgMemberPictureTable() {
    return {
        {"邀请", [](Canvas& c) { orgAddFriend(c, 36, kOrgRed); }, {36, 36}},
        {"发消息", [](Canvas& c) { orgMessage(c, kOrgRed); }, {46, 46}},
        {"添加好友", [](Canvas& c) { orgAddFriend(c, 46, kOrgRed); }, {46, 46}},
        {"修改部门", [](Canvas& c) { orgDepartment(c, kOrgRed); }, {46, 46}},
        {"修改职位", [](Canvas& c) { orgPosition(c, kOrgRed); }, {46, 46}},
        {"移出团队", [](Canvas& c) { orgRemove(c, kOrgRed); }, {46, 46}},
        {"修改部门黑色", [](Canvas& c) { orgDepartment(c, kOrgGrey); }, {46, 46}},
        {"修改职位黑色", [](Canvas& c) { orgPosition(c, kOrgGrey); }, {46, 46}},
        {"移除团队黑色", [](Canvas& c) { orgRemove(c, kOrgGrey); }, {46, 46}},
    };
}

const pictures::Registration orgMemberImagesGroup("org_member_images", [] { return orgMemberPictureTable(); });

} // namespace org_member_images
} // namespace
