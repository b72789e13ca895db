#pragma once

#include "ApiCall.h"

#include <cstdint>
#include <string>

namespace platform {
class Database;
}

namespace devserver {

// The organisation directory (Organisation.cpp): companies with their
// creator, departments in a tree under a root department named like the
// company, employees (one department per company) with a position and a
// role. Each department has a group room of its own, made on the XMPP
// server's room component by this server; the company's creator owns it
// and the department's employees are its members, following every move
// and removal. Only the creator renames, adds, deletes, moves, changes
// positions and removes (an employee may set their own position); every
// employee may invite.
void openOrganisation(platform::Database& db);
void addOrganisationEndpoints(EndpointTable& table);

// Fails the request unless `userId` may be in the room: any user for a
// room of no department, an employee of the company for a department's.
void requireOrganisationRoomAccess(platform::Database& db, const std::string& roomId, int64_t userId);
// Fails the request for a department's room, whose members and owner
// follow the directory: it is not deleted, handed over or left on its own.
void requireNoOrganisationRoom(platform::Database& db, const std::string& roomId);

} // namespace devserver
