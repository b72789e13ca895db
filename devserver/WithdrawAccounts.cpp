// Withdrawal accounts on the stack. Each account is one row of
// withdraw_accounts: its owner, its type and its fields as a JSON
// dictionary of texts (the names the client posts: "alipayName",
// "bankCardNo", "otherNode1" ...). The replies give an account as that
// dictionary with "type" and the id under the key its type names.

#include "WithdrawAccounts.h"

#include "Database.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace devserver {

namespace {

constexpr const char* kWithdrawAccountsSchema = R"sql(
CREATE TABLE IF NOT EXISTS withdraw_accounts (
  accountId INTEGER PRIMARY KEY AUTOINCREMENT,
  userId INTEGER NOT NULL,
  type INTEGER NOT NULL,
  fields TEXT NOT NULL,
  createTime INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS withdraw_accounts_by_user ON withdraw_accounts (userId, type);
)sql";

constexpr int64_t kWithdrawAlipayType = 1;
constexpr int64_t kWithdrawBankCardType = 5;

const char* withdrawIdKey(int64_t type) {
    if (type == kWithdrawAlipayType) return "alipayId";
    if (type == kWithdrawBankCardType) return "bankId";
    return "otherId";
}

// An account id as the replies give it: decimal digits only.
std::optional<int64_t> withdrawAccountIdOf(std::string_view id) {
    if (id.empty() || id.size() > 18) return std::nullopt;
    int64_t value = 0;
    for (char c : id) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The reply form of a stored account.
nlohmann::json withdrawAccountJson(int64_t accountId, int64_t type, std::string_view fields) {
    nlohmann::json account = nlohmann::json::parse(fields, nullptr, false);
    if (!account.is_object()) account = nlohmann::json::object();
    account["type"] = std::to_string(type);
    account[withdrawIdKey(type)] = std::to_string(accountId);
    return account;
}

} // namespace

void withdrawaccounts::open(platform::Database& db) {
    if (!db.executeStatements(kWithdrawAccountsSchema))
        throw std::runtime_error("cannot create the withdrawal accounts' table: " + db.lastErrorMessage());
}

nlohmann::json withdrawaccounts::accountOf(platform::Database& db, int64_t userId, int64_t type, std::string_view id) {
    const auto accountId = withdrawAccountIdOf(id);
    if (!accountId) return nullptr;
    auto rs = db.executeQuery("SELECT fields FROM withdraw_accounts WHERE accountId = ? AND userId = ? AND type = ?",
                              *accountId, userId, type);
    if (!rs || !rs.next()) return nullptr;
    return withdrawAccountJson(*accountId, type, rs.stringForColumn(0));
}

} // namespace devserver
