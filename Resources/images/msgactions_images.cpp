// Build-time generator of the messages tab's header and menu pictures,
// drawn with Cairo:
//
//   zpchat_pictures msgactions_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the header's plus button
// "icon_home_add", the no-network bar's warning "QV_NoInternetPrompt_QVIcon"
// and arrow "icon_right_arrow", and the plus menu's icons
// "icon_group_chat_entry", "icon_add_friend", "icon_scan",
// "message_near_person_black", "icon_payment_received" and
// "message_search_publicNumber".
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace msgactions_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;

const Color kMsgActionsInk = Color::fromRgb(0x3A404C);

void msgActionsLine(Canvas& c, Point a, Point b, Color color, double width) {
    c.beginPath();
    c.moveTo(a);
    c.lineTo(b);
    c.setStrokeColor(color);
    c.setLineWidth(width);
    c.strokePath();
}

void msgActionsCircle(Canvas& c, Point center, double r, Color color, double width) {
    c.beginPath();
    c.arc(center, r, 0, 2 * M_PI);
    c.setStrokeColor(color);
    c.setLineWidth(width);
    c.strokePath();
}

// 28 points: a dark ring with a plus inside.
void homeAdd(Canvas& c) {
    msgActionsCircle(c, {14, 14}, 11.5, kMsgActionsInk, 1.8);
    msgActionsLine(c, {14, 8.5}, {14, 19.5}, kMsgActionsInk, 1.8);
    msgActionsLine(c, {8.5, 14}, {19.5, 14}, kMsgActionsInk, 1.8);
}

// 20 points: a red disc with a white exclamation mark.
void noInternet(Canvas& c) {
    c.fillEllipse(Rect(1, 1, 18, 18), Color::fromRgb(0xEF3C34));
    msgActionsLine(c, {10, 5}, {10, 11.5}, Color::whiteColor(), 2.2);
    c.fillEllipse(Rect(8.8, 13.3, 2.4, 2.4), Color::whiteColor());
}

// 8 x 14 points: a grey chevron pointing right.
void rightArrow(Canvas& c) {
    c.beginPath();
    c.moveTo({1.5, 1.5});
    c.lineTo({6.5, 7});
    c.lineTo({1.5, 12.5});
    c.setStrokeColor(Color::fromRgb(0xA3ABB8));
    c.setLineWidth(1.6);
    c.strokePath();
}

// 20 points each, dark line icons.
void person(Canvas& c, Point head, double r) {
    msgActionsCircle(c, head, r, kMsgActionsInk, 1.5);
    c.beginPath();
    c.arc({head.x, head.y + r * 3.2}, r * 1.9, M_PI, 2 * M_PI);
    c.setStrokeColor(kMsgActionsInk);
    c.setLineWidth(1.5);
    c.strokePath();
}

void groupChat(Canvas& c) {
    person(c, {7.5, 6.5}, 3);
    person(c, {13.5, 7.5}, 2.6);
}

void addFriend(Canvas& c) {
    person(c, {8, 6.5}, 3.2);
    msgActionsLine(c, {15.5, 9}, {15.5, 15}, kMsgActionsInk, 1.5);
    msgActionsLine(c, {12.5, 12}, {18.5, 12}, kMsgActionsInk, 1.5);
}

void scan(Canvas& c) {
    for (double x : {2.0, 18.0})
        for (double y : {2.0, 18.0}) {
            const double dx = x < 10 ? 5 : -5, dy = y < 10 ? 5 : -5;
            c.beginPath();
            c.moveTo({x, y + dy});
            c.lineTo({x, y});
            c.lineTo({x + dx, y});
            c.setStrokeColor(kMsgActionsInk);
            c.setLineWidth(1.5);
            c.strokePath();
        }
    msgActionsLine(c, {4, 10}, {16, 10}, kMsgActionsInk, 1.5);
}

void nearPerson(Canvas& c) {
    c.beginPath();
    c.arc({10, 8}, 5.5, M_PI * 0.85, M_PI * 2.15);
    c.lineTo({10, 18.5});
    c.closePath();
    c.setStrokeColor(kMsgActionsInk);
    c.setLineWidth(1.5);
    c.strokePath();
    msgActionsCircle(c, {10, 8}, 2, kMsgActionsInk, 1.5);
}

void paymentReceived(Canvas& c) {
    c.strokeRoundedRect(Rect(2, 4, 16, 12), 2, kMsgActionsInk, 1.5);
    msgActionsLine(c, {7, 7.5}, {10, 10.5}, kMsgActionsInk, 1.4);
    msgActionsLine(c, {13, 7.5}, {10, 10.5}, kMsgActionsInk, 1.4);
    msgActionsLine(c, {10, 10.5}, {10, 14}, kMsgActionsInk, 1.4);
    msgActionsLine(c, {7.5, 12}, {12.5, 12}, kMsgActionsInk, 1.4);
}

void searchPublic(Canvas& c) {
    msgActionsCircle(c, {8.5, 8.5}, 5.5, kMsgActionsInk, 1.5);
    msgActionsLine(c, {12.6, 12.6}, {17.5, 17.5}, kMsgActionsInk, 1.8);
}

std::vector<pictures::Picture> msgActionsPictures() {
    return {
        {"icon_home_add", homeAdd, {28, 28}},
        {"QV_NoInternetPrompt_QVIcon", noInternet, {20, 20}},
        {"icon_right_arrow", rightArrow, {8, 14}},
        {"icon_group_chat_entry", groupChat, {20, 20}},
        {"icon_add_friend", addFriend, {20, 20}},
        {"icon_scan", scan, {20, 20}},
        {"message_near_person_black", nearPerson, {20, 20}},
        {"icon_payment_received", paymentReceived, {20, 20}},
        {"message_search_publicNumber", searchPublic, {20, 20}},
    };
}

const pictures::Registration msgactionsImagesGroup("msgactions_images", [] { return msgActionsPictures(); });

} // namespace msgactions_images
} // namespace
