#pragma once

// The joined group rooms of the session, by room JID. For now it only has
// the operations the connection calls; the rooms themselves come later.
class QV_ZPRoomPool {
public:
    // Joins every stored room.
    void createAll() {}
    // Leaves every joined room.
    void deleteAll() {}
};
