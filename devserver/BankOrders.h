#pragma once

// Top-ups by bank transfer on the stack's ledger (BankOrders.cpp): the
// operator's receiving accounts, the user's bound paying cards, the order
// a bank transfer pays and the operator's confirmation of it.

#include "ApiCall.h"

namespace platform {
class Database;
}

namespace devserver::bankorders {

// An order waits this long for the transfer: the top-up screen counts it
// down.
constexpr double kOrderLifetime = 10 * 60;

// The bank top-ups' tables. Throws std::runtime_error.
void open(platform::Database& db);

} // namespace devserver::bankorders
