// Withdrawals to the vendor apps. The payee is whoever the vendor says the
// user is, bound on this server:
//   "user/bind/wxcode"            a WeChat code the stack's vendor part
//                                 issued for this app (Vendors.h), used up
//                                 once, binds its open id and answers it as
//                                 "openid";
//   "user/bind/aliPayUserId"      binds an Alipay user id ("2088" and
//                                 twelve digits), as the Alipay app's
//                                 authorisation would hand it over;
//   "user/bind/getAliPayAuthInfo" answers the bound "aliUserId" (null when
//                                 none) and an "authInfo" text for such an
//                                 authorisation.
// "transfer/wx/pay" ("amount" in fen) and "alipay/transfer" ("amount" in
// yuan as typed) sign themselves over the payee bound to the caller:
//   M( K + payee + userId + M(token + amount + time) + M(pay password) )
// with the request's own "amount" text and "time". A request is refused,
// each with its own message, when no payee is bound, the digest is wrong (a
// wrong one counts against the pay password's shared limit), its time is
// more than five minutes off, the amount is below the configuration's
// "minWithdrawToAdmin" or above the balance. Otherwise the amount is
// debited in one journal entry and paid out less the fee ("transferRate"
// percent of it, rounded up to the whole fen), both kept with the payout;
// a retry with the same time and secret is answered as the first and pays
// nothing.

#include "Withdrawals.h"

#include "ApiCall.h"
#include "Database.h"
#include "Ledger.h"
#include "Model.h"
#include "Vendors.h"
#include "Wallet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace devserver {

namespace {

constexpr const char* kWithdrawalSchema = R"sql(
CREATE TABLE IF NOT EXISTS vendor_payees (
  userId INTEGER NOT NULL,
  vendor TEXT NOT NULL,
  payee TEXT NOT NULL,
  boundTime INTEGER NOT NULL,
  PRIMARY KEY (userId, vendor)
);
CREATE TABLE IF NOT EXISTS vendor_payouts (
  id TEXT PRIMARY KEY,
  userId INTEGER NOT NULL,
  vendor TEXT NOT NULL,
  payee TEXT NOT NULL,
  fen INTEGER NOT NULL,
  feeFen INTEGER NOT NULL,
  createTime INTEGER NOT NULL,
  signedTime INTEGER NOT NULL,
  secretDigest TEXT NOT NULL,
  UNIQUE (userId, vendor, signedTime, secretDigest)
);
CREATE INDEX IF NOT EXISTS vendor_payouts_by_user ON vendor_payouts (userId, createTime);
)sql";

constexpr const char* kWithdrawalWeChat = "wechat";
constexpr const char* kWithdrawalAlipay = "alipay";
// Alipay's user ids: "2088" and twelve digits.
constexpr std::string_view kWithdrawalAlipayPrefix = "2088";
constexpr std::size_t kWithdrawalAlipayIdLength = 16;
// The most digits a WeChat amount in fen may have (the ledger's limit has
// 13).
constexpr std::size_t kWithdrawalMaxFenDigits = 13;

std::string withdrawalVendorName(std::string_view vendor) { return vendor == kWithdrawalWeChat ? "WeChat" : "Alipay"; }

std::optional<std::string> withdrawalPayeeOf(platform::Database& db, int64_t userId, const char* vendor) {
    auto rs = model::query(db, "SELECT payee FROM vendor_payees WHERE userId = ? AND vendor = ?", userId, vendor);
    if (!rs.next()) return std::nullopt;
    return rs.stringForColumn(0);
}

void withdrawalBind(ApiCall& call, const char* vendor, const std::string& payee) {
    model::exec(call.db(),
                "INSERT INTO vendor_payees (userId, vendor, payee, boundTime) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (userId, vendor) DO UPDATE SET payee = excluded.payee, boundTime = excluded.boundTime",
                call.userId, vendor, payee, call.nowSeconds());
}

bool withdrawalDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "user/bind/wxcode": {"code"} -> {"openid"}.
nlohmann::json withdrawalBindWeChatCode(ApiCall& call) {
    const std::string code = call.text("code", 64);
    const std::string openId = vendor::verifiedOpenId(call, vendor::kWeChat, code, std::nullopt);
    withdrawalBind(call, kWithdrawalWeChat, openId);
    return {{"openid", openId}};
}

// "user/bind/aliPayUserId": {"aliUserId"}.
nlohmann::json withdrawalBindAlipayId(ApiCall& call) {
    const std::string id = call.text("aliUserId", 64);
    if (id.size() != kWithdrawalAlipayIdLength || id.compare(0, kWithdrawalAlipayPrefix.size(), kWithdrawalAlipayPrefix) != 0 ||
        !withdrawalDigits(id))
        failBadField("aliUserId", "must be an Alipay user id (2088 and twelve digits)");
    withdrawalBind(call, kWithdrawalAlipay, id);
    return nullptr;
}

// "user/bind/getAliPayAuthInfo": {"aliUserId" (null when none), "authInfo"}.
nlohmann::json withdrawalAlipayAuthInfo(ApiCall& call) {
    const auto bound = withdrawalPayeeOf(call.db(), call.userId, kWithdrawalAlipay);
    const std::string authInfo =
        "apiname=com.alipay.account.auth&biz_type=openservice&scope=kuaijie&auth_type=AUTHACCOUNT&target_id=" +
        model::randomHex(16);
    return {{"aliUserId", bound ? nlohmann::json(*bound) : nlohmann::json()}, {"authInfo", authInfo}};
}

struct WithdrawalPayout {
    std::string id;
    int64_t fen = 0;
    int64_t feeFen = 0;
    int64_t createTime = 0;
};

nlohmann::json withdrawalPayoutInfo(const WithdrawalPayout& p) {
    return {{"id", p.id},
            {"amount", ledger::yuan(p.fen)},
            {"fee", ledger::yuan(p.feeFen)},
            {"paidOut", ledger::yuan(p.fen - p.feeFen)},
            {"time", p.createTime}};
}

std::optional<WithdrawalPayout> withdrawalMadeBy(ApiCall& call, const char* vendor, int64_t time,
                                                 const std::string& secret) {
    auto rs = model::query(call.db(),
                           "SELECT id, fen, feeFen, createTime FROM vendor_payouts "
                           "WHERE userId = ? AND vendor = ? AND signedTime = ? AND secretDigest = ?",
                           call.userId, vendor, time, model::md5(secret));
    if (!rs.next()) return std::nullopt;
    return WithdrawalPayout{rs.stringForColumn(0), rs.int64ForColumn(1), rs.int64ForColumn(2), rs.int64ForColumn(3)};
}

// The amount of a request: fen as digits (WeChat) or yuan as typed (Alipay).
int64_t withdrawalAmount(const std::string& text, bool inFen) {
    std::optional<int64_t> fen;
    if (!inFen)
        fen = ledger::fenOfYuan(text);
    else if (withdrawalDigits(text) && text.size() <= kWithdrawalMaxFenDigits && text[0] != '0')
        fen = std::stoll(text);
    if (!fen || *fen <= 0 || *fen > ledger::kMaxFen)
        failBadField("amount", inFen ? "must be a positive whole number of fen"
                                     : "must be a positive amount in yuan with at most two decimals");
    return *fen;
}

nlohmann::json withdrawalPay(ApiCall& call, const char* vendor) {
    auto& db = call.db();
    const bool weChat = std::string_view(vendor) == kWithdrawalWeChat;
    const std::string amount = call.text("amount", 32);
    const int64_t fen = withdrawalAmount(amount, weChat);
    const int64_t time = call.integer("time", 0);
    const std::string secret = wallet::moneySecretField(call);
    if (const auto first = withdrawalMadeBy(call, vendor, time, secret)) return withdrawalPayoutInfo(*first);

    const auto payee = withdrawalPayeeOf(db, call.userId, vendor);
    if (!payee)
        fail(code::kNotPermitted, weChat ? "No WeChat account is bound to this account for withdrawals"
                                         : "No Alipay account is bound to this account for withdrawals");
    const std::string payDigest = wallet::payPasswordDigest(call);
    wallet::limitPayPasswordTries(call);
    const std::string& k = call.options().apiKey;
    const std::string expected = model::md5(k + *payee + std::to_string(call.userId) +
                                            model::md5(call.token + amount + std::to_string(time)) + payDigest);
    if (!model::sameSecret(secret, expected)) {
        wallet::countWrongPayPassword(call);
        fail(code::kWrongLogin, "The withdrawal's digest is wrong: the pay password, or the payee it was made for");
    }
    wallet::requireRecentTime(call, time);

    const int64_t minimum = ledger::fenOfYuan(call.options().wallet.minWithdrawToAdmin).value_or(0);
    if (fen < minimum) fail(code::kBadParameter, "A withdrawal is at least " + ledger::twoDecimals(minimum) + " yuan");
    if (fen > ledger::balanceOf(db, call.userId)) fail(code::kBalanceLow, "The balance does not cover this withdrawal");

    WithdrawalPayout p;
    p.id = model::randomHex(12);
    p.fen = fen;
    p.feeFen = withdrawals::feeOf(fen, call.options().wallet.transferRatePercent);
    p.createTime = call.nowSeconds();
    ledger::book(call,
                 {call.userId, -fen, ledger::Kind::VendorWithdrawal, 0, p.id,
                  "Withdrawn to " + withdrawalVendorName(vendor) + " (fee " + ledger::twoDecimals(p.feeFen) + ")"},
                 "this withdrawal");
    model::exec(db,
                "INSERT INTO vendor_payouts (id, userId, vendor, payee, fen, feeFen, createTime, signedTime, "
                "secretDigest) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                p.id, call.userId, vendor, *payee, p.fen, p.feeFen, p.createTime, time, model::md5(secret));
    return withdrawalPayoutInfo(p);
}

nlohmann::json withdrawalWeChatPay(ApiCall& call) { return withdrawalPay(call, kWithdrawalWeChat); }
nlohmann::json withdrawalAlipayTransfer(ApiCall& call) { return withdrawalPay(call, kWithdrawalAlipay); }

} // namespace

int64_t withdrawals::feeOf(int64_t fen, double ratePercent) {
    if (fen <= 0 || !(ratePercent > 0)) return 0;
    // The rate as the configuration reply writes it (its shortest form):
    // digits, maybe a point and more digits.
    const std::string text = nlohmann::json(ratePercent).dump();
    unsigned __int128 numerator = 0;
    unsigned __int128 denominator = 100;
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9' && numerator < (static_cast<unsigned __int128>(1) << 80)) {
            numerator = numerator * 10 + static_cast<unsigned>(c - '0');
            if (point) denominator *= 10;
        } else {
            return 0; // an exponent form ("1e-07"): no rate a person configures
        }
    }
    const unsigned __int128 fee = (static_cast<unsigned __int128>(fen) * numerator + denominator - 1) / denominator;
    return fee > static_cast<unsigned __int128>(fen) ? fen : static_cast<int64_t>(fee);
}

nlohmann::json withdrawals::payoutsOf(platform::Database& db, int64_t userId, int64_t limit) {
    auto rs = model::query(db,
                           "SELECT vendor, payee, fen, feeFen, createTime FROM vendor_payouts WHERE userId = ? "
                           "ORDER BY createTime DESC, rowid DESC LIMIT ?",
                           userId, limit);
    nlohmann::json list = nlohmann::json::array();
    while (rs.next()) {
        const int64_t fen = rs.int64ForColumn(2);
        const int64_t fee = rs.int64ForColumn(3);
        list.push_back({{"vendor", withdrawalVendorName(rs.stringForColumn(0))},
                        {"payee", rs.stringForColumn(1)},
                        {"amount", ledger::twoDecimals(fen)},
                        {"fee", ledger::twoDecimals(fee)},
                        {"paidOut", ledger::twoDecimals(fen - fee)},
                        {"time", rs.int64ForColumn(4)}});
    }
    return list;
}

std::string withdrawals::payoutLines(const nlohmann::json& payouts) {
    std::string lines;
    if (!payouts.is_array()) return lines;
    for (const auto& p : payouts) {
        if (!p.is_object()) continue;
        lines += model::textIn(p, "vendor") + " payout " + model::textIn(p, "amount") + " to " +
                 model::textIn(p, "payee") + ": fee " + model::textIn(p, "fee") + ", paid out " +
                 model::textIn(p, "paidOut") + "\n";
    }
    return lines;
}

void withdrawals::open(platform::Database& db) {
    if (!db.executeStatements(kWithdrawalSchema))
        throw std::runtime_error("cannot create the withdrawals' tables: " + db.lastErrorMessage());
}

void addWithdrawalEndpoints(EndpointTable& table) {
    table["user/bind/wxcode"] = {Access::Token, withdrawalBindWeChatCode};
    table["user/bind/aliPayUserId"] = {Access::Token, withdrawalBindAlipayId};
    table["user/bind/getAliPayAuthInfo"] = {Access::Token, withdrawalAlipayAuthInfo};
    table["transfer/wx/pay"] = {Access::Token, withdrawalWeChatPay, false, true};
    table["alipay/transfer"] = {Access::Token, withdrawalAlipayTransfer, false, true};
}

} // namespace devserver
