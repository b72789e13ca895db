// Withdrawal ways and accounts on the stack. The ways come from the
// stack's options (Options::withdrawWays): "user/getWithdrawWay" lists
// them. Each account is one row of withdraw_accounts: its owner, its type
// and its fields as a JSON dictionary of texts (the names the client
// posts: "alipayName", "bankCardNo", "otherNode1" ...). The replies give
// an account as that dictionary with "type" and the id under the key its
// type names. "user/withdrawMethodSet" takes an account of an offered way
// with its required fields filled (a nil text such as "(null)" counts as
// empty); "user/withdrawMethodDelete" deletes only the caller's own.

#include "WithdrawAccounts.h"

#include "ApiCall.h"
#include "Database.h"
#include "DevServer.h"
#include "Model.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>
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

constexpr std::size_t kWithdrawFieldLength = 128;
// The operator-defined ways' accounts hold at most this many fields.
constexpr std::size_t kWithdrawOtherNodes = 5;
// The ways' time stamp (milliseconds): when the stack's operator set them up.
constexpr const char* kWithdrawWayTime = "1767225600000";

struct WithdrawAccountField {
    const char* key;
    bool required;
};

constexpr WithdrawAccountField kWithdrawAlipayFields[] = {{"alipayName", true}, {"alipayNumber", true}};
constexpr WithdrawAccountField kWithdrawBankCardFields[] = {{"bankUserName", true},
                                                            {"bankCardNo", true},
                                                            {"bankName", true},
                                                            {"subBankName", false},
                                                            {"remarks", false}};

nlohmann::json withdrawWays(ApiCall& call) {
    nlohmann::json ways = nlohmann::json::array();
    for (const auto& way : call.options().withdrawWays) {
        nlohmann::json details = nlohmann::json::array();
        for (const auto& field : way.fields)
            details.push_back({{"withdrawName", field.name}, {"withdrawStatus", field.required ? 1 : 0}});
        ways.push_back({{"withdrawWayKeyId", way.keyId},
                        {"withdrawWayName", way.name},
                        {"withdrawWaySort", std::to_string(way.sort)},
                        {"withdrawWayStatus", way.offered ? "1" : "0"},
                        {"withdrawWayTime", kWithdrawWayTime},
                        {"withdrawKeyDetails", std::move(details)}});
    }
    return ways;
}

nlohmann::json withdrawAccountList(ApiCall& call) {
    nlohmann::json alipay = nlohmann::json::array();
    nlohmann::json bankCards = nlohmann::json::array();
    nlohmann::json others = nlohmann::json::array();
    auto rs = model::query(call.db(),
                           "SELECT accountId, type, fields FROM withdraw_accounts WHERE userId = ? ORDER BY accountId",
                           call.userId);
    while (rs.next()) {
        const int64_t type = rs.int64ForColumn(1);
        auto account = withdrawAccountJson(rs.int64ForColumn(0), type, rs.stringForColumn(2));
        (type == kWithdrawAlipayType ? alipay : type == kWithdrawBankCardType ? bankCards : others)
            .push_back(std::move(account));
    }
    return {{"alipayMethod", std::move(alipay)},
            {"bankCardMethod", std::move(bankCards)},
            {"otherMethod", std::move(others)}};
}

// A posted field's text; empty when it is missing, empty or a nil text.
std::string withdrawFieldText(ApiCall& call, const std::string& key) {
    auto text = call.optionalText(key, kWithdrawFieldLength);
    if (!text || *text == "NULL" || *text == "<null>" || *text == "(null)") return {};
    return *text;
}

// Takes the field into `fields`; a required one must be filled.
void withdrawTakeField(ApiCall& call, nlohmann::json& fields, const std::string& key, const std::string& label,
                       bool required) {
    std::string text = withdrawFieldText(call, key);
    if (required && text.empty()) fail(code::kBadParameter, "Fill in " + label);
    fields[key] = std::move(text);
}

nlohmann::json withdrawAccountAdd(ApiCall& call) {
    const int64_t type = call.integer("type", 1, 1000000);
    const auto& ways = call.options().withdrawWays;
    const auto way = std::find_if(ways.begin(), ways.end(),
                                  [type](const WithdrawWay& w) { return w.offered && w.sort == type; });
    if (way == ways.end()) fail(code::kNotPermitted, "No withdrawal way of this type is offered");
    nlohmann::json fields = nlohmann::json::object();
    if (type == kWithdrawAlipayType || type == kWithdrawBankCardType) {
        const auto table = type == kWithdrawAlipayType ? std::span<const WithdrawAccountField>(kWithdrawAlipayFields)
                                                       : std::span<const WithdrawAccountField>(kWithdrawBankCardFields);
        for (const auto& field : table) withdrawTakeField(call, fields, field.key, field.key, field.required);
    } else {
        for (std::size_t i = 0; i < way->fields.size() && i < kWithdrawOtherNodes; ++i)
            withdrawTakeField(call, fields, "otherNode" + std::to_string(i + 1), way->fields[i].name,
                              way->fields[i].required);
    }
    model::exec(call.db(), "INSERT INTO withdraw_accounts (userId, type, fields, createTime) VALUES (?, ?, ?, ?)",
                call.userId, type, fields.dump(), call.nowSeconds());
    return nullptr;
}

nlohmann::json withdrawAccountDelete(ApiCall& call) {
    const int64_t type = call.integer("type", 1, 1000000);
    const std::string id = call.text("id", 32);
    auto& db = call.db();
    if (withdrawaccounts::accountOf(db, call.userId, type, id).is_null())
        fail(code::kNotFound, "No such withdrawal account among yours");
    model::exec(db, "DELETE FROM withdraw_accounts WHERE accountId = ? AND userId = ?", *withdrawAccountIdOf(id),
                call.userId);
    return nullptr;
}

} // namespace

std::vector<WithdrawWay> defaultWithdrawWays() {
    return {
        {"1", "支付宝", 1, true, {}},
        {"2", "银行卡", 5, true, {}},
        {"3",
         "数字钱包",
         7,
         true,
         {{"姓名", true}, {"钱包地址", true}, {"网络", false}, {"手机号", true}, {"邮箱", false}, {"备注", true}}},
    };
}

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

void addWithdrawAccountEndpoints(EndpointTable& table) {
    table["user/getWithdrawWay"] = {Access::Token, withdrawWays};
    table["user/withdrawMethodGet"] = {Access::Token, withdrawAccountList};
    table["user/withdrawMethodSet"] = {Access::Token, withdrawAccountAdd};
    table["user/withdrawMethodDelete"] = {Access::Token, withdrawAccountDelete};
}

} // namespace devserver
