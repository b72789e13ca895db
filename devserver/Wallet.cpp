// The wallet: the balance ("user/getUserMoeny", from the ledger), the pay
// password ("user/update/payPassword", "user/forget/password"), transfers
// between users ("zinTransfer/...") and the records of the ledger
// ("friend/consumeRecordList", "user/consumeRecord/list"); and the stack's
// money command.
//
// A transfer's request signs itself: its "secret" is the money digest
//   M( M(K + time + amount) + userId + token + M(pay password) )
// with K the API key, the amount in its shortest form ("8." and "8.00" are
// "8", "12.50" is "12.5") and M(pay password) the digest the account set,
// kept for this only. The server makes the digest itself and takes it when
// "time" is within five minutes of its clock and the (user, time, secret)
// is new. A receipt signs with the user-bound double digest
// M( M(K + time) + userId + token ), its "time" within five minutes of the
// server's clock too, and a retry of a receipt (the same time and secret)
// is answered as the first. A transfer nobody received
// within a day goes back to the payer; receipt and return are told to the
// payer one-to-one by the payment account "1100" (88 and 89, the transfer
// as JSON content).

#include "Wallet.h"

#include "ApiCall.h"
#include "CoinPortal.h"
#include "Database.h"
#include "Ledger.h"
#include "Model.h"
#include "RoomMessages.h"
#include "Service.h"
#include "Verification.h"
#include "Withdrawals.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace devserver {

namespace {

constexpr const char* kWalletSchema = R"sql(
CREATE TABLE IF NOT EXISTS pay_password_digests (
  userId INTEGER PRIMARY KEY,
  digest TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS transfers (
  id TEXT PRIMARY KEY,
  userId INTEGER NOT NULL,
  toUserId INTEGER NOT NULL,
  fen INTEGER NOT NULL,
  remark TEXT NOT NULL DEFAULT '',
  status INTEGER NOT NULL,
  createTime INTEGER NOT NULL,
  receiptTime INTEGER NOT NULL DEFAULT 0,
  outTime INTEGER NOT NULL DEFAULT 0,
  receiptSignedTime TEXT NOT NULL DEFAULT '',
  receiptSecret TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS transfers_waiting ON transfers (status, createTime);
CREATE TABLE IF NOT EXISTS money_signatures (
  userId INTEGER NOT NULL,
  time INTEGER NOT NULL,
  secret TEXT NOT NULL,
  PRIMARY KEY (userId, time, secret)
);
)sql";

constexpr int kWalletWrongTries = 5;
constexpr double kWalletTryWindow = 15 * 60;
// How far a money request's "time" may be from the server's clock.
constexpr double kWalletClockSkew = 5 * 60;
constexpr int64_t kWalletRecordPage = 20;

constexpr int kTransferWaiting = 1;
constexpr int kTransferReceived = 2;
constexpr int kTransferReturned = -1;

constexpr int kNoticeTransferReceived = 88;
constexpr int kNoticeTransferReturned = 89;

// The records' trade states.
constexpr int kRecordPaid = 1;
constexpr int kRecordCompleted = 2;
constexpr int kRecordClosed = -1;
// The bill's own states: a row done, one still under way (a transfer not
// yet received); the bill colours a done row by its type.
constexpr int kBillDone = 1;
constexpr int kBillUnderWay = 2;

struct WalletTransfer {
    std::string id;
    int64_t userId = 0;
    int64_t toUserId = 0;
    int64_t fen = 0;
    std::string remark;
    int status = 0;
    int64_t createTime = 0;
    int64_t receiptTime = 0;
    int64_t outTime = 0;
    std::string receiptSignedTime;
    std::string receiptSecret;
};

std::optional<WalletTransfer> walletTransferOf(platform::Database& db, const std::string& id) {
    auto rs = model::query(db, "SELECT * FROM transfers WHERE id = ?", id);
    if (!rs.next()) return std::nullopt;
    WalletTransfer t;
    t.id = rs.stringForColumn("id");
    t.userId = rs.int64ForColumn("userId");
    t.toUserId = rs.int64ForColumn("toUserId");
    t.fen = rs.int64ForColumn("fen");
    t.remark = rs.stringForColumn("remark");
    t.status = static_cast<int>(rs.int64ForColumn("status"));
    t.createTime = rs.int64ForColumn("createTime");
    t.receiptTime = rs.int64ForColumn("receiptTime");
    t.outTime = rs.int64ForColumn("outTime");
    t.receiptSignedTime = rs.stringForColumn("receiptSignedTime");
    t.receiptSecret = rs.stringForColumn("receiptSecret");
    return t;
}

// The transfer as the detail reads it. "userName" is the payee's name,
// which the payer's waiting line names; a time that has not come is left
// out.
nlohmann::json walletTransferInfo(platform::Database& db, const WalletTransfer& t) {
    nlohmann::json info = {{"id", t.id},
                           {"userId", t.userId},
                           {"toUserId", t.toUserId},
                           {"userName", model::nicknameOf(db, t.toUserId)},
                           {"reamrk", t.remark},
                           {"money", ledger::yuan(t.fen)},
                           {"status", t.status},
                           {"createTime", t.createTime}};
    if (t.receiptTime != 0) info["receiptTime"] = t.receiptTime;
    if (t.outTime != 0) info["outTime"] = t.outTime;
    return info;
}

// The payer's notice of a receipt or return, from the payment account.
RoomMessage walletNotice(platform::Database& db, int type, const WalletTransfer& t, double now) {
    // The payer's client shows a receipt as "<name> has received your
    // transfer" under the sender's name: the payee's.
    return wallet::paymentNotice(db, type, t.userId,
                                 type == kNoticeTransferReceived ? model::nicknameOf(db, t.toUserId) : "Payments",
                                 t.id, walletTransferInfo(db, t), now);
}

// ---- balance and pay password ------------------------------------------------------------

// The digest of `field` must match the account's salted check of it (the
// old pay password, the login password): a wrong one counts against the
// shared limit and fails the request with `wrong`.
void walletRequireProof(ApiCall& call, std::string_view field, const std::string& salt, const std::string& check,
                        std::string (*checkOf)(const std::string&, const std::string&), const char* wrong) {
    wallet::limitPayPasswordTries(call);
    const std::string digest = model::digestField(call, field);
    if (!model::sameSecret(checkOf(salt, digest), check)) {
        wallet::countWrongPayPassword(call);
        fail(code::kWrongLogin, wrong);
    }
}

nlohmann::json walletUserMoney(ApiCall& call) {
    return {{"userId", call.userId}, {"balance", ledger::yuan(ledger::balanceOf(call.db(), call.userId))}};
}

// "user/update/payPassword": the first pay password with an empty
// "oldPayPassword" while the account has none; a change with the digest
// of the one it has.
nlohmann::json walletUpdatePayPassword(ApiCall& call) {
    const std::string digest = model::digestField(call, "payPassword");
    const bool oldGiven = !call.field("oldPayPassword").value_or(std::string()).empty();
    auto& db = call.db();
    auto rs = model::query(db, "SELECT salt, payPasswordCheck FROM users WHERE userId = ?", call.userId);
    if (!rs.next()) fail(code::kNotFound, "No such user: " + std::to_string(call.userId));
    const bool isSet = !rs.columnIsNull(1);
    const std::string salt = rs.stringForColumn(0);
    const std::string check = isSet ? rs.stringForColumn(1) : std::string();
    rs.close();
    if (!isSet && oldGiven)
        fail(code::kNotPermitted, "This account has no pay password yet: the first one goes without an old one");
    if (isSet) {
        if (!oldGiven) fail(code::kNotPermitted, "A pay password is set: changing it needs the old one");
        walletRequireProof(call, "oldPayPassword", salt, check, model::payPasswordCheck,
                           "The old pay password is wrong");
    }
    wallet::storePayPassword(db, call.userId, digest);
    return {{"payPassword", 1}};
}

// "user/forget/password" with "modifyType" 1: a new pay password proved
// by the login password's digest ("oldPassword"), which may be left out
// only while no pay password is set.
nlohmann::json walletForgetPayPassword(ApiCall& call) {
    if (call.text("modifyType", 8) != "1")
        failBadField("modifyType", "must be 1 (the login password proves the account)");
    const std::string digest = model::digestField(call, "newPassword");
    const bool oldGiven = !call.field("oldPassword").value_or(std::string()).empty();
    auto& db = call.db();
    auto rs = model::query(db, "SELECT salt, passwordCheck, payPasswordCheck FROM users WHERE userId = ?",
                           call.userId);
    if (!rs.next()) fail(code::kNotFound, "No such user: " + std::to_string(call.userId));
    const std::string salt = rs.stringForColumn(0);
    const std::string loginCheck = rs.stringForColumn(1);
    const bool isSet = !rs.columnIsNull(2);
    rs.close();
    if (!oldGiven && isSet) fail(code::kNotPermitted, "Resetting the pay password needs the login password");
    if (oldGiven)
        walletRequireProof(call, "oldPassword", salt, loginCheck, model::passwordCheck, "The login password is wrong");
    wallet::storePayPassword(db, call.userId, digest);
    return {{"payPassword", 1}};
}

// ---- transfers -------------------------------------------------------------------------------

nlohmann::json walletSendTransfer(ApiCall& call) {
    auto& db = call.db();
    const int64_t toUserId = call.id("toUserId");
    const std::string moneyText = call.text("money", 32);
    const auto fen = ledger::fenOfYuan(moneyText);
    if (!fen || *fen <= 0) failBadField("money", "must be a positive amount in yuan with at most two decimals");
    const std::string remark = call.optionalText("remark", 64).value_or(std::string());
    const int64_t time = call.integer("time", 0);
    const std::string secret = wallet::moneySecretField(call);
    if (toUserId == call.userId) fail(code::kNotPermitted, "A transfer goes to someone else than the payer");
    if (!model::userExists(db, toUserId)) fail(code::kNotFound, "The payee is no user of this server");
    wallet::checkMoneySecret(call, time, secret, *fen);

    WalletTransfer t;
    t.id = model::randomHex(12);
    t.userId = call.userId;
    t.toUserId = toUserId;
    t.fen = *fen;
    t.remark = remark;
    t.status = kTransferWaiting;
    t.createTime = call.nowSeconds();
    ledger::book(call,
                 {call.userId, -*fen, ledger::Kind::TransferSent, toUserId, t.id,
                  "Transfer to " + model::nicknameOf(db, toUserId)},
                 "this transfer");
    model::exec(db,
                "INSERT INTO transfers (id, userId, toUserId, fen, remark, status, createTime) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                t.id, t.userId, t.toUserId, t.fen, t.remark, static_cast<int64_t>(t.status), t.createTime);
    nlohmann::json reply = walletTransferInfo(db, t);
    reply["remark"] = t.remark;
    return reply;
}

nlohmann::json walletTransferInfoEndpoint(ApiCall& call) {
    const auto t = walletTransferOf(call.db(), call.text("id", 64));
    if (!t) fail(code::kNotFound, "No such transfer");
    if (t->userId != call.userId && t->toUserId != call.userId)
        fail(code::kNotPermitted, "This transfer is between other users");
    return walletTransferInfo(call.db(), *t);
}

nlohmann::json walletReceiptReply(platform::Database& db, const WalletTransfer& t) {
    nlohmann::json reply = walletTransferInfo(db, t);
    reply["time"] = t.receiptTime;
    return reply;
}

nlohmann::json walletReceiveTransfer(ApiCall& call) {
    auto& db = call.db();
    const std::string time = std::to_string(call.integer("time", 0));
    const std::string secret = wallet::userBoundSecret(call);
    auto t = walletTransferOf(db, call.text("id", 64));
    if (!t) fail(code::kNotFound, "No such transfer");
    if (t->toUserId != call.userId) fail(code::kNotPermitted, "Only the payee can receive this transfer");
    if (t->status == kTransferReceived) {
        // The same request again (its reply was lost): answered as the first.
        if (t->receiptSignedTime == time && model::sameSecret(secret, t->receiptSecret))
            return walletReceiptReply(db, *t);
        fail(code::kConflict, "This transfer was received already");
    }
    if (t->status == kTransferReturned)
        fail(code::kConflict, "This transfer went back to the payer: it was not received within a day");
    // The digest names no transfer: only one of now may receive it.
    wallet::requireRecentTime(call, call.integer("time", 0));
    t->status = kTransferReceived;
    t->receiptTime = call.nowSeconds();
    model::exec(db,
                "UPDATE transfers SET status = ?, receiptTime = ?, receiptSignedTime = ?, receiptSecret = ? "
                "WHERE id = ?",
                static_cast<int64_t>(t->status), t->receiptTime, time, secret, t->id);
    ledger::book(call,
                 {call.userId, t->fen, ledger::Kind::TransferReceived, t->userId, t->id,
                  "Transfer from " + model::nicknameOf(db, t->userId)},
                 "this transfer");
    wallet::sendNotices(call, {walletNotice(db, kNoticeTransferReceived, *t, call.now)});
    return walletReceiptReply(db, *t);
}

// ---- records ---------------------------------------------------------------------------------

// The journal rows of the caller (with one other user, when given), newest
// first, a page of them: {"pageIndex", "pageSize", "pageCount", "total",
// "pageData"}. With a friend, a transfer's rows carry its trade state:
// paid while it waits, completed once received, closed once returned. In
// the caller's own bill a row is done (1), a transfer still waiting under
// way (2), a returned one closed; a withdrawal for review carries its
// review state (ReviewWithdrawals.h).
nlohmann::json walletRecords(ApiCall& call, int64_t with) {
    auto& db = call.db();
    const int64_t index = call.pageIndex();
    const int64_t size = call.pageSize(kWalletRecordPage, 100);
    const char* where = with != 0 ? "j.userId = ? AND j.counterpart = ? AND j.kind IN (7, 8, 9)"
                                  : "j.userId = ? AND ? = 0";
    auto count = model::query(db, std::string("SELECT COUNT(*) FROM ledger_journal j WHERE ") + where,
                              call.userId, with);
    const int64_t total = count.next() ? count.int64ForColumn(0) : 0;
    count.close();
    auto rs = model::query(db,
                           std::string("SELECT j.seq, j.fen, j.kind, j.reference, j.description, j.time, t.status, "
                                       "w.status FROM ledger_journal j LEFT JOIN transfers t ON t.id = j.reference "
                                       "AND j.kind IN (7, 8) LEFT JOIN review_withdrawals w ON w.id = j.reference "
                                       "AND j.kind = 15 WHERE ") +
                               where + " ORDER BY j.seq DESC LIMIT ? OFFSET ?",
                           call.userId, with, size, index * size);
    nlohmann::json page = nlohmann::json::array();
    // The records with a friend carry the trade states, the bill its own.
    const bool bill = with == 0;
    while (rs.next()) {
        int status = bill ? kBillDone : kRecordCompleted;
        if (!rs.columnIsNull(6)) {
            const int64_t transfer = rs.int64ForColumn(6);
            if (transfer == kTransferReturned) status = kRecordClosed;
            else if (transfer == kTransferWaiting) status = bill ? kBillUnderWay : kRecordPaid;
        }
        // A withdrawal for review carries its review state.
        if (!rs.columnIsNull(7)) status = static_cast<int>(rs.int64ForColumn(7));
        page.push_back({{"id", std::to_string(rs.int64ForColumn(0))},
                        {"money", ledger::yuan(rs.int64ForColumn(1))},
                        {"type", rs.int64ForColumn(2)},
                        // Every movement is paid from or into the balance.
                        {"payType", 0},
                        {"tradeNo", rs.stringForColumn(3)},
                        {"desc", rs.stringForColumn(4)},
                        {"time", rs.int64ForColumn(5)},
                        {"status", status}});
    }
    return {{"pageIndex", index},
            {"pageSize", size},
            {"pageCount", (total + size - 1) / size},
            {"total", total},
            {"pageData", std::move(page)}};
}

nlohmann::json walletFriendRecords(ApiCall& call) { return walletRecords(call, call.id("toUserId")); }
nlohmann::json walletOwnRecords(ApiCall& call) { return walletRecords(call, 0); }

// ---- the stack's commands --------------------------------------------------------------------

// Books a change the operator made: in or out.
int64_t walletOperatorChange(ApiCall& call, int64_t userId, int64_t fen) {
    if (fen == 0) return ledger::balanceOf(call.db(), userId);
    return ledger::book(call,
                        {userId, fen, fen > 0 ? ledger::Kind::OperatorCredit : ledger::Kind::OperatorDebit, 0, "",
                         fen > 0 ? "Credited by the operator" : "Debited by the operator"},
                        "the debit");
}

// "money": {"user", "fen" (optional, signed)}: the balance, after the
// change when one is given, in yuan with two decimals, and the user's
// newest payouts to the vendor apps (Withdrawals.h); then the coin
// portal's coins, orders and withdrawals (CoinPortal.h).
nlohmann::json walletMoneyCommand(ApiCall& call) {
    const int64_t userId = wallet::namedUser(call.db(), call.text("user", 64));
    const int64_t change = call.optionalInteger("fen", -ledger::kMaxFen, ledger::kMaxFen).value_or(0);
    const int64_t balance = walletOperatorChange(call, userId, change);
    return {{"userId", userId},
            {"balance", ledger::twoDecimals(balance)},
            {"payouts", withdrawals::payoutsOf(call.db(), userId)},
            {"coinPortal", coinportal::moneyOf(call.db(), userId)}};
}

// "set-balance": {"userId", "cents"}: the balance made that, by booking the
// difference.
nlohmann::json walletSetBalanceCommand(ApiCall& call) {
    const int64_t userId = call.id("userId");
    model::requireUser(call.db(), userId);
    const int64_t fen = call.integer("cents", 0, ledger::kMaxFen);
    walletOperatorChange(call, userId, fen - ledger::balanceOf(call.db(), userId));
    return {{"userId", userId}, {"balance", ledger::yuan(fen)}};
}

} // namespace

void wallet::openWallet(platform::Database& db) {
    ledger::open(db);
    if (!db.executeStatements(kWalletSchema))
        throw std::runtime_error("cannot create the wallet's tables: " + db.lastErrorMessage());
}

int64_t wallet::namedUser(platform::Database& db, const std::string& name) {
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c) != 0; }) &&
        name.size() < 16 && model::userExists(db, std::stoll(name)))
        return std::stoll(name);
    for (const std::string& key : {name, "86" + name}) {
        auto rs = model::query(db, "SELECT userId FROM login_keys WHERE keyDigest = ?", model::md5(key));
        if (rs.next()) return rs.int64ForColumn(0);
    }
    fail(code::kNotFound, "No user has that id, number or account name");
}

void wallet::limitPayPasswordTries(ApiCall& call) {
    verification::limitAttempts(call, "payPassword", call.userId, kWalletWrongTries, kWalletTryWindow);
}

void wallet::countWrongPayPassword(ApiCall& call) { verification::recordAttempt(call, "payPassword", call.userId); }

void wallet::storePayPassword(platform::Database& db, int64_t userId, const std::string& digest) {
    auto rs = model::query(db, "SELECT salt FROM users WHERE userId = ?", userId);
    if (!rs.next()) fail(code::kNotFound, "No such user: " + std::to_string(userId));
    const std::string salt = rs.stringForColumn(0);
    rs.close();
    model::exec(db, "UPDATE users SET payPasswordCheck = ? WHERE userId = ?", model::payPasswordCheck(salt, digest),
                userId);
    model::exec(db,
                "INSERT INTO pay_password_digests (userId, digest) VALUES (?, ?) "
                "ON CONFLICT (userId) DO UPDATE SET digest = excluded.digest",
                userId, digest);
}

// A "secret" field: 32 hex digits, lower-cased.
std::string wallet::moneySecretField(const ApiCall& call) {
    std::string secret = call.text("secret", 64);
    std::transform(secret.begin(), secret.end(), secret.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (secret.size() != 32 ||
        !std::all_of(secret.begin(), secret.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
        failBadField("secret", "must be the request's digest (32 hex digits)");
    return secret;
}

std::string wallet::userBoundSecret(const ApiCall& call) {
    const std::string time = std::to_string(call.integer("time", 0));
    const std::string secret = wallet::moneySecretField(call);
    const std::string& k = call.options().apiKey;
    if (!model::sameSecret(secret, model::md5(model::md5(k + time) + std::to_string(call.userId) + call.token)))
        fail(code::kBadSignature, "The request signature is wrong");
    return secret;
}

void wallet::requireRecentTime(const ApiCall& call, int64_t time) {
    if (std::fabs(static_cast<double>(time) - call.now) > kWalletClockSkew)
        fail(code::kStaleTime, "The request's time is more than five minutes off the server's clock");
}

std::string wallet::payPasswordDigest(ApiCall& call) {
    auto rs = model::query(call.db(),
                           "SELECT d.digest, u.payPasswordCheck IS NOT NULL FROM users u "
                           "LEFT JOIN pay_password_digests d ON d.userId = u.userId WHERE u.userId = ?",
                           call.userId);
    if (!rs.next()) fail(code::kNotFound, "No such user: " + std::to_string(call.userId));
    if (rs.columnIsNull(0))
        fail(code::kNotPermitted, rs.int64ForColumn(1) != 0
                                      ? "Change the pay password once more: it was set before payments could check it"
                                      : "This account has no pay password yet; set one first");
    return rs.stringForColumn(0);
}

void wallet::checkMoneySecret(ApiCall& call, int64_t time, const std::string& secret, int64_t fen) {
    auto& db = call.db();
    wallet::requireRecentTime(call, time);
    const std::string payDigest = wallet::payPasswordDigest(call);
    wallet::limitPayPasswordTries(call);
    const std::string& k = call.options().apiKey;
    const std::string expected = model::md5(model::md5(k + std::to_string(time) + ledger::shortestYuan(fen)) +
                                            std::to_string(call.userId) + call.token + payDigest);
    if (!model::sameSecret(secret, expected)) {
        wallet::countWrongPayPassword(call);
        fail(code::kWrongLogin, "The pay password is wrong");
    }
    // What lies outside the time window cannot pass again anyway.
    model::exec(db, "DELETE FROM money_signatures WHERE time < ?",
                static_cast<int64_t>(std::floor(call.now - 2 * kWalletClockSkew)));
    auto seen = model::query(db, "SELECT 1 FROM money_signatures WHERE userId = ? AND time = ? AND secret = ?",
                             call.userId, time, secret);
    if (seen.next()) fail(code::kReplayed, "This payment was made already: the same request came again");
    seen.close();
    model::exec(db, "INSERT INTO money_signatures (userId, time, secret) VALUES (?, ?, ?)", call.userId, time,
                secret);
}

RoomMessage wallet::paymentNotice(platform::Database& db, int type, int64_t toUserId, const std::string& fromUserName,
                                  const std::string& objectId, const nlohmann::json& content, double now) {
    RoomMessage notice;
    notice.fromUserId = wallet::kPaymentAccount;
    notice.alsoTo = {toUserId};
    notice.body = {{"messageId", model::randomHex(16)},
                   {"type", type},
                   {"fromUserId", std::to_string(wallet::kPaymentAccount)},
                   {"fromUserName", fromUserName},
                   {"toUserId", std::to_string(toUserId)},
                   {"toUserName", model::nicknameOf(db, toUserId)},
                   {"objectId", objectId},
                   {"content", content.dump()},
                   {"timeSend", now},
                   {"deleteTime", 0}};
    return notice;
}

void wallet::sendNotices(ApiCall& call, std::vector<RoomMessage> notices) {
    if (notices.empty()) return;
    const Options& options = call.options();
    call.afterCommit([&options, notices = std::move(notices)] { sendRoomMessages(options, notices); });
}

bool wallet::transfersOverdue(platform::Database& db, double now) {
    auto rs = db.executeQuery("SELECT 1 FROM transfers WHERE status = ? AND createTime <= ? LIMIT 1",
                              static_cast<int64_t>(kTransferWaiting),
                              static_cast<int64_t>(std::floor(now - kTransferLifetime)));
    return rs && rs.next();
}

void wallet::returnOverdueTransfers(ApiCall& call) {
    auto& db = call.db();
    std::vector<std::string> due;
    auto rs = model::query(db, "SELECT id FROM transfers WHERE status = ? AND createTime <= ? ORDER BY createTime",
                           static_cast<int64_t>(kTransferWaiting),
                           static_cast<int64_t>(std::floor(call.now - kTransferLifetime)));
    while (rs.next()) due.push_back(rs.stringForColumn(0));
    rs.close();
    std::vector<RoomMessage> notices;
    for (const auto& id : due) {
        auto t = walletTransferOf(db, id);
        if (!t) continue;
        t->status = kTransferReturned;
        t->outTime = call.nowSeconds();
        model::exec(db, "UPDATE transfers SET status = ?, outTime = ? WHERE id = ?", static_cast<int64_t>(t->status),
                    t->outTime, t->id);
        ledger::book(call,
                     {t->userId, t->fen, ledger::Kind::TransferReturned, t->toUserId, t->id,
                      "Transfer to " + model::nicknameOf(db, t->toUserId) + " returned"},
                     "the return");
        notices.push_back(walletNotice(db, kNoticeTransferReturned, *t, call.now));
    }
    wallet::sendNotices(call, std::move(notices));
}

void addWalletEndpoints(EndpointTable& table) {
    table["user/getUserMoeny"] = {Access::Token, walletUserMoney};
    table["user/update/payPassword"] = {Access::Token, walletUpdatePayPassword};
    table["user/forget/password"] = {Access::Token, walletForgetPayPassword};
    table["zinTransfer/sendTransfer"] = {Access::Token, walletSendTransfer, false, true};
    table["zinTransfer/getTransferInfo"] = {Access::Token, walletTransferInfoEndpoint};
    table["zinTransfer/receiveTransfer"] = {Access::Token, walletReceiveTransfer, false, true};
    table["friend/consumeRecordList"] = {Access::Token, walletFriendRecords};
    table["user/consumeRecord/list"] = {Access::Token, walletOwnRecords};
}

void addWalletCommands(EndpointTable& table) {
    table["money"] = {Access::Open, walletMoneyCommand};
    table["set-balance"] = {Access::Open, walletSetBalanceCommand};
}

} // namespace devserver
