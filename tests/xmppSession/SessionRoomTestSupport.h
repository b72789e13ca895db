/*
 * Records each room callback as a short word in arrival order, so a test can compare the whole
 * sequence with an expected Events list; the room argument is ignored.
 */
#pragma once

#include "QV_ZPRoomObject.h"

#include <string>
#include <vector>

// What a room told its delegate, in order.
class RoomEvents : public QV_ZPRoomObjectDelegate {
public:
    void roomDidCreate(QV_ZPRoomObject&) override { events.push_back("create"); }
    void roomDidJoin(QV_ZPRoomObject&) override { events.push_back("join"); }
    void roomDidLeave(QV_ZPRoomObject&) override { events.push_back("leave"); }
    void roomDidDestroy(QV_ZPRoomObject&) override { events.push_back("destroy"); }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;
