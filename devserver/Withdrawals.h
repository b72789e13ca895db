#pragma once

// Withdrawals from the stack's ledger to the vendor apps (Withdrawals.cpp):
// the payee each user bound at WeChat ("user/bind/wxcode") and at Alipay
// ("user/bind/aliPayUserId"), and the payouts to them ("transfer/wx/pay",
// "alipay/transfer"), which the stack's money command lists.


#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace platform {
class Database;
}

namespace devserver::withdrawals {

// The withdrawals' tables. Throws std::runtime_error.
void open(platform::Database& db);

// The fee of a withdrawal of `fen`: fen x rate / 100 rounded up to the
// whole fen, the rate (percent) taken as the decimal the configuration
// reply writes it in ("transferRate": 0.6 is exactly 6/10); 0 for a rate
// that is not a number of 0 or more.
int64_t feeOf(int64_t fen, double ratePercent);

// The user's newest payouts, newest first: {"vendor", "payee", "amount",
// "fee", "paidOut" (yuan with two decimals), "time"}.
nlohmann::json payoutsOf(platform::Database& db, int64_t userId, int64_t limit = 10);
// Those payouts as the money command prints them, a line each:
// "WeChat payout 2.00 to <payee>: fee 0.02, paid out 1.98".
std::string payoutLines(const nlohmann::json& payouts);

} // namespace devserver::withdrawals
