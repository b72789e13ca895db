// Withdrawals for review. "user/transferToAdmin" signs itself with the
// money digest M( M(K + time + amount) + userId + token + M(pay password) )
// over the amount as sent, which must be its shortest form ("12.5"). The
// request names where the money goes: with a "type", the id of one of the
// caller's withdrawal accounts of that type (WithdrawAccounts.h); with an
// empty type, a member account as "account:amount", whose amount must be
// the request's. The caller is the token's user, whatever "userId" says.
// The amount, at least the configured "minWithdrawToAdmin", leaves the
// balance at once (bill type 15) and the request waits (review state 2).
// A retry with the same time and secret is answered as the first.
//
// The operator decides the user's newest waiting request with the stack's
// commands (scripts/run-server approve-withdrawal USER, refuse-withdrawal
// USER): approved it is paid out (state 1); refused (state 3) its fen are
// booked back to the user (bill type 17), once.

#include "ReviewWithdrawals.h"

#include "ApiCall.h"
#include "Database.h"
#include "Ledger.h"
#include "Model.h"
#include "Wallet.h"
#include "WithdrawAccounts.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace devserver {

namespace {

constexpr const char* kReviewWithdrawalSchema = R"sql(
CREATE TABLE IF NOT EXISTS review_withdrawals (
  id TEXT PRIMARY KEY,
  userId INTEGER NOT NULL,
  fen INTEGER NOT NULL,
  type TEXT NOT NULL,
  context TEXT NOT NULL,
  status INTEGER NOT NULL,
  createTime INTEGER NOT NULL,
  decideTime INTEGER NOT NULL DEFAULT 0,
  signedTime INTEGER NOT NULL,
  secretDigest TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS review_withdrawals_by_user ON review_withdrawals (userId, status, createTime);
CREATE UNIQUE INDEX IF NOT EXISTS review_withdrawals_by_signature
  ON review_withdrawals (userId, signedTime, secretDigest);
)sql";

constexpr std::size_t kReviewContextMax = 128;

nlohmann::json reviewWithdrawalReply(const std::string& id, int64_t fen, int64_t status) {
    return {{"id", id}, {"amount", ledger::yuan(fen)}, {"status", status}};
}

// A member account's context: "account:amount", the account not empty and
// the amount the request's.
void reviewCheckMemberContext(std::string_view context, int64_t fen) {
    const auto colon = context.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        failBadField("context", "must be \"account:amount\" for a member account (an empty type)");
    const auto amount = ledger::fenOfYuan(context.substr(colon + 1));
    if (!amount || *amount != fen) failBadField("context", "must end with the request's amount");
}

// "user/transferToAdmin".
nlohmann::json reviewRequestWithdrawal(ApiCall& call) {
    auto& db = call.db();
    const int64_t time = call.integer("time", 0);
    const std::string secret = wallet::moneySecretField(call);
    // Only a digest of the secret is kept, to know a retry.
    const std::string secretDigest = model::md5(secret);
    auto seen = model::query(db,
                             "SELECT id, fen, status FROM review_withdrawals "
                             "WHERE userId = ? AND signedTime = ? AND secretDigest = ?",
                             call.userId, time, secretDigest);
    if (seen.next()) return reviewWithdrawalReply(seen.stringForColumn(0), seen.int64ForColumn(1), seen.int64ForColumn(2));
    seen.close();

    const std::string amountText = call.text("amount", 32);
    const auto fen = ledger::fenOfYuan(amountText);
    if (!fen || *fen <= 0 || ledger::shortestYuan(*fen) != amountText)
        failBadField("amount", "must be a positive amount in yuan in its shortest form (\"12.5\", not \"12.50\")");
    const int64_t minimum = ledger::fenOfYuan(call.options().wallet.minWithdrawToAdmin).value_or(0);
    if (*fen < minimum) fail(code::kNotPermitted, "A withdrawal is at least ¥" + ledger::twoDecimals(minimum));
    const std::string type = call.field("type").value_or("");
    const std::string context = call.text("context", kReviewContextMax);
    if (type.empty()) {
        reviewCheckMemberContext(context, *fen);
    } else {
        const int64_t accountType = call.integer("type", 1);
        if (withdrawaccounts::accountOf(db, call.userId, accountType, context).is_null())
            fail(code::kNotFound, "No withdrawal account of yours has this type and id");
    }
    wallet::checkMoneySecret(call, time, secret, *fen);

    const std::string id = model::randomHex(10);
    ledger::book(call, {call.userId, -*fen, ledger::Kind::WithdrawnForReview, 0, id, "Withdrawal for review"},
                 "the withdrawal");
    model::exec(db,
                "INSERT INTO review_withdrawals (id, userId, fen, type, context, status, createTime, signedTime, "
                "secretDigest) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                id, call.userId, *fen, type, context, static_cast<int64_t>(reviewwithdrawals::kPending),
                call.nowSeconds(), time, secretDigest);
    return reviewWithdrawalReply(id, *fen, reviewwithdrawals::kPending);
}

// "approve-withdrawal" / "refuse-withdrawal": {"user"}: the user's newest
// request still waiting is decided.
nlohmann::json reviewDecideWithdrawal(ApiCall& call, int decision) {
    auto& db = call.db();
    const int64_t userId = wallet::namedUser(db, call.text("user", 64));
    auto rs = model::query(db,
                           "SELECT id, fen FROM review_withdrawals WHERE userId = ? AND status = ? "
                           "ORDER BY createTime DESC, rowid DESC LIMIT 1",
                           userId, static_cast<int64_t>(reviewwithdrawals::kPending));
    if (!rs.next()) fail(code::kNotFound, "This user has no withdrawal waiting for review");
    const std::string id = rs.stringForColumn(0);
    const int64_t fen = rs.int64ForColumn(1);
    rs.close();
    model::exec(db, "UPDATE review_withdrawals SET status = ?, decideTime = ? WHERE id = ?",
                static_cast<int64_t>(decision), call.nowSeconds(), id);
    int64_t balance = ledger::balanceOf(db, userId);
    if (decision == reviewwithdrawals::kRefused)
        balance = ledger::book(
            call, {userId, fen, ledger::Kind::WithdrawalReturned, 0, id, "Withdrawal refused: returned"},
            "the return");
    return {{"userId", userId},
            {"id", id},
            {"amount", ledger::twoDecimals(fen)},
            {"status", decision},
            {"balance", ledger::twoDecimals(balance)}};
}

} // namespace

void reviewwithdrawals::open(platform::Database& db) {
    if (!db.executeStatements(kReviewWithdrawalSchema))
        throw std::runtime_error("cannot create the withdrawals' table: " + db.lastErrorMessage());
}

void addReviewWithdrawalEndpoints(EndpointTable& table) {
    table["user/transferToAdmin"] = {Access::Token, reviewRequestWithdrawal, false, true};
}

void addReviewWithdrawalCommands(EndpointTable& table) {
    table["approve-withdrawal"] = {Access::Open,
                                   [](ApiCall& call) { return reviewDecideWithdrawal(call, reviewwithdrawals::kApproved); }};
    table["refuse-withdrawal"] = {Access::Open,
                                  [](ApiCall& call) { return reviewDecideWithdrawal(call, reviewwithdrawals::kRefused); }};
}

} // namespace devserver
