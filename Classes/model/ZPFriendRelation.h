#pragma once

// What a friend-table row says about its partner, by name. The numbers are
// the ones stored in the columns and sent by the server ("status" of a
// user's "friends" object, "userType"); code and SQL name them.

namespace zpfriend {

// Column "status": the partner's relation to the signed-in user.
enum Relation : int {
    kBlockedByThem = -2, // the partner has put me on their black list
    kBlockedByMe = -1,   // the partner is on my black list
    kNoRelation = 0,     // a stranger with whom a conversation exists
    kOneWay = 1,         // a follow or greeting, not (or no longer) mutual
    kFriend = 2,         // a friend; also every room row
    kSystemRow = 8,      // a fixed system row, or a system account
    kBusinessRow = 9,    // the business-message row
    kOwnDevice = 10,     // one of my own other devices
};

// Column "userType": the server's user type of a public (system) account.
inline constexpr int kPublicAccountType = 2;

} // namespace zpfriend
