#pragma once

#include <cstdint>
#include <string>

namespace platform {
class Database;
}

namespace devserver {

class ApiCall;

// The stack's public (service) account, made when the server opens its
// data: a user of "userType" 2 that nobody signs in as, whose chat shows
// its menu ("public/menu/list"). Make it a contact of an account with
// `create-user --friend-of 100100`. Six digits: the client's friend list
// leaves out ids of five or fewer (the system accounts), and it stays
// below the first registered user id.
inline constexpr int64_t kPublicAccountId = 100100;
inline constexpr const char* kPublicAccountName = "zpchat Service";
// The sub-item path its menu lets the client call (with the login token).
inline constexpr const char* kPublicCheckInPath = "public/menu/checkIn";

// Its row, its check-in table and its pages under
// <uploadFolder>/files/public/<id>/ (served like uploads), each added once.
// Throws std::runtime_error.
void openPublicAccounts(platform::Database& db, const std::string& uploadFolder);

// Whether the user is a public account ("userType" 2).
bool isPublicAccount(platform::Database& db, int64_t userId);

// A public account is followed without a request: the follower's row says
// 2 at once, and the account keeps no row for the follower (it follows
// nobody back). "friends/attention/list" then lists it with "toUserType" 2,
// and "friends/attention/delete" ends the follow. Answers the reply type 2.
int followPublicAccount(ApiCall& call, int64_t account, int64_t fromAddType);

} // namespace devserver
