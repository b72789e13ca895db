#pragma once

// The withdrawal ways the operator offers and each user's withdrawal
// accounts on the stack (WithdrawAccounts.cpp): Alipay accounts (type 1),
// bank cards (type 5) and accounts of the operator-defined ways (the way's
// sort number as type, its fields as "otherNode1" to "otherNode5").

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

namespace platform {
class Database;
}

namespace devserver::withdrawaccounts {

// The accounts' table; idempotent. Throws std::runtime_error.
void open(platform::Database& db);

// The user's account of that type with that id (the id as the replies give
// it: "alipayId", "bankId" or "otherId"), in the replies' format; null when
// the user has none such.
nlohmann::json accountOf(platform::Database& db, int64_t userId, int64_t type, std::string_view id);

} // namespace devserver::withdrawaccounts
