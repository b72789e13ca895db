/*
 * Reads a mute's end from loosely typed JSON and measures it against the wall clock.
 */
#include "ZPGroupMuteAll.h"

#include "Clock.h"
#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

int64_t ZPGroupMuteAll::endOf(const nlohmann::json& talkTime) {
    if (talkTime.is_number() || talkTime.is_string()) return ZPInteger(talkTime);
    return 0;
}

// The end itself is already free: an end of 1000 holds at 999.5 but not at 1000.
bool ZPGroupMuteAll::isInForce(int64_t end) { return end > 0 && static_cast<double>(end) > platform::wallNow(); }

double ZPGroupMuteAll::secondsLeft(const nlohmann::json& talkTime) {
    const int64_t end = endOf(talkTime);
    return isInForce(end) ? static_cast<double>(end) - platform::wallNow() : 0;
}
