#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

// A group's mute-all: the room's "talkTime" is the end of the mute (seconds
// since 1970; 0 or less: none). The mute is in force while that end lies
// ahead of the run loop's wall clock, so a mute whose end passed no longer
// holds anybody, whatever the stored value. Every screen that asks whether
// a plain member may speak in a group asks here; owners and administrators
// are never held.
class ZPGroupMuteAll {
public:
    // The mute's end from a stored or received value (a number or a
    // decimal text); 0 for anything else.
    static int64_t endOf(const nlohmann::json& talkTime);
    // Whether a mute ending then is in force now.
    static bool isInForce(int64_t end);
    static bool isInForce(const nlohmann::json& talkTime) { return isInForce(endOf(talkTime)); }
    // Whether it holds a member of that role (1 owner, 2 administrator).
    static bool holds(const nlohmann::json& talkTime, bool isAdmin) { return !isAdmin && isInForce(talkTime); }
    // Seconds until a mute in force ends; 0 when none is.
    static double secondsLeft(const nlohmann::json& talkTime);
};
