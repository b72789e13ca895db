#pragma once

// Withdrawals the operator pays out by hand (ReviewWithdrawals.cpp):
// "user/transferToAdmin" books the request and holds its fen; the stack's
// commands "approve-withdrawal" and "refuse-withdrawal" decide the user's
// newest one still waiting.

#include "ApiCall.h"

namespace platform {
class Database;
}

namespace devserver::reviewwithdrawals {

// A request's review state, as the bill's type 15 rows carry it.
constexpr int kApproved = 1;
constexpr int kPending = 2;
constexpr int kRefused = 3;

// The requests' table. Throws std::runtime_error.
void open(platform::Database& db);

} // namespace devserver::reviewwithdrawals

namespace devserver {

void addReviewWithdrawalEndpoints(EndpointTable& table);
void addReviewWithdrawalCommands(EndpointTable& table);

} // namespace devserver
