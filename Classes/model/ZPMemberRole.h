#pragma once

// A room member's role, by name. The numbers are the ones stored in the
// "role" column of a room's member table and sent by the server (a member
// object's "role"); code names them.

namespace zpmember {

// memberData::role.
enum Role : int {
    kNoRole = 0,     // not a member of the room (none stored); every rule reads a plain member
    kOwner = 1,      // the room's owner
    kAdmin = 2,      // an administrator
    kMember = 3,     // an ordinary member; a role of 0 is stored as this
    kInvisible = 4,  // an invisible member, who may not speak
    kMonitor = 5,    // a monitor (guardian)
    kEveryone = 10,  // the pickers' all-members entry, never stored
};

// The owner and the administrators manage the room.
constexpr bool isManager(int role) { return role == kOwner || role == kAdmin; }

} // namespace zpmember
