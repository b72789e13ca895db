// Payments by QR code. "pay/codePayment": the payee posts the payer's
// payment code (the 20 digits the payer's code screen draws) and charges
// it; "pay/codeReceipt": the payer pays the owner of a receiving code (its
// "toUserId").
//
// Each request signs itself, with K the API key, t its "time" and the
// amount in its shortest form ("12.50" is "12.5"):
//   a payment code  M( M(K + t + amount + paymentCode) + userId + token )
//   a receipt       M( M(K + t + amount + M(pay password)) + userId + token )
// The payment code holds no secret of its owner: whoever knows a user id
// can make one. All this server can hold it to is being fresh and used
// once; a real server must bind codes to a secret it issues.
//
// The money moves in one journal entry per side, within the request; a
// retry of a request (the same time and secret, its reply lost) is
// answered as the first and moves nothing. The payment account "1100"
// tells both sides: 90 to the payment code's owner and 91 to its charger;
// 92 to the payer of a receiving code and 93 to its owner. The notice's
// content is the payment: "userId" / "userName" the code's owner,
// "toUserId" / "toUserName" who scanned it, "type" 1 for a payment code
// and 2 for a receiving code.

#include "CodePayments.h"

#include "ApiCall.h"
#include "Database.h"
#include "Ledger.h"
#include "Model.h"
#include "Wallet.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

namespace devserver {

namespace {

constexpr const char* kCodePaymentSchema = R"sql(
CREATE TABLE IF NOT EXISTS code_payments (
  id TEXT PRIMARY KEY,
  kind INTEGER NOT NULL,
  owner INTEGER NOT NULL,
  scanner INTEGER NOT NULL,
  fen INTEGER NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  createTime INTEGER NOT NULL,
  signedTime INTEGER NOT NULL,
  secretDigest TEXT NOT NULL,
  UNIQUE (kind, scanner, signedTime, secretDigest)
);
CREATE TABLE IF NOT EXISTS used_payment_codes (
  code TEXT PRIMARY KEY,
  drawnAt INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS used_payment_codes_by_time ON used_payment_codes (drawnAt);
)sql";

// The record's "type": what was scanned.
constexpr int kCodeKindPaymentCode = 1;
constexpr int kCodeKindReceivingCode = 2;

constexpr int kNoticeCodePaid = 90;         // to the payment code's owner
constexpr int kNoticeCodeCharged = 91;      // to its charger
constexpr int kNoticeReceiptPaid = 92;      // to the payer of a receiving code
constexpr int kNoticeReceiptReceived = 93;  // to its owner

constexpr std::size_t kCodeDescriptionBytes = 128;

struct CodePayment {
    std::string id;
    int kind = 0;
    int64_t owner = 0;   // the code's owner
    int64_t scanner = 0; // who scanned it and sent the request
    int64_t fen = 0;
    std::string description;
    int64_t createTime = 0;

    int64_t payer() const { return kind == kCodeKindPaymentCode ? owner : scanner; }
    int64_t payee() const { return kind == kCodeKindPaymentCode ? scanner : owner; }
};

// The payment as the reply and the notices carry it.
nlohmann::json codePaymentInfo(platform::Database& db, const CodePayment& p) {
    return {{"id", p.id},
            {"userId", p.owner},
            {"userName", model::nicknameOf(db, p.owner)},
            {"toUserId", p.scanner},
            {"toUserName", model::nicknameOf(db, p.scanner)},
            {"money", ledger::yuan(p.fen)},
            {"type", p.kind},
            {"desc", p.description},
            {"createTime", p.createTime}};
}

// The payment an earlier request with this time and secret made.
std::optional<CodePayment> codePaymentMadeBy(ApiCall& call, int kind, int64_t time, const std::string& secret) {
    auto rs = model::query(call.db(),
                           "SELECT id, owner, fen, description, createTime FROM code_payments "
                           "WHERE kind = ? AND scanner = ? AND signedTime = ? AND secretDigest = ?",
                           static_cast<int64_t>(kind), call.userId, time, model::md5(secret));
    if (!rs.next()) return std::nullopt;
    CodePayment p;
    p.id = rs.stringForColumn(0);
    p.kind = kind;
    p.owner = rs.int64ForColumn(1);
    p.scanner = call.userId;
    p.fen = rs.int64ForColumn(2);
    p.description = rs.stringForColumn(3);
    p.createTime = rs.int64ForColumn(4);
    return p;
}

// The amount and description every code request carries.
CodePayment codePaymentRequested(ApiCall& call, int kind) {
    CodePayment p;
    p.kind = kind;
    p.scanner = call.userId;
    const auto fen = ledger::fenOfYuan(call.text("money", 32));
    if (!fen || *fen <= 0) failBadField("money", "must be a positive amount in yuan with at most two decimals");
    p.fen = *fen;
    p.description = call.optionalText("desc", kCodeDescriptionBytes).value_or(std::string());
    return p;
}

// The owner of the code must be another user of this server.
void codePaymentRequireOwner(ApiCall& call, int64_t owner, const char* what) {
    if (!model::userExists(call.db(), owner))
        fail(code::kNotFound, std::string("The ") + what + " belongs to no user of this server");
    if (owner == call.userId) fail(code::kNotPermitted, std::string("A ") + what + " is not paid by its own owner");
}

// Moves the money (the payer's debit first, so a balance too low refuses
// before anything is credited), keeps the payment and tells both sides.
nlohmann::json codePaymentMove(ApiCall& call, CodePayment p, int64_t time, const std::string& secret) {
    auto& db = call.db();
    p.id = model::randomHex(12);
    p.createTime = call.nowSeconds();
    const int64_t payer = p.payer();
    const int64_t payee = p.payee();
    ledger::book(call,
                 {payer, -p.fen, ledger::Kind::CodePaid, payee, p.id, "Paid to " + model::nicknameOf(db, payee) + " by code"},
                 "this payment");
    ledger::book(call,
                 {payee, p.fen, ledger::Kind::CodeReceived, payer, p.id,
                  "Received from " + model::nicknameOf(db, payer) + " by code"},
                 "this payment");
    model::exec(db,
                "INSERT INTO code_payments (id, kind, owner, scanner, fen, description, createTime, signedTime, "
                "secretDigest) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                p.id, static_cast<int64_t>(p.kind), p.owner, p.scanner, p.fen, p.description, p.createTime, time,
                model::md5(secret));
    const nlohmann::json info = codePaymentInfo(db, p);
    const bool paymentCode = p.kind == kCodeKindPaymentCode;
    wallet::sendNotices(
        call, {wallet::paymentNotice(db, paymentCode ? kNoticeCodePaid : kNoticeReceiptPaid, payer, "Payments", p.id,
                                     info, call.now),
               wallet::paymentNotice(db, paymentCode ? kNoticeCodeCharged : kNoticeReceiptReceived, payee, "Payments",
                                     p.id, info, call.now)});
    return info;
}

// "pay/codePayment": the caller charges the owner of "paymentCode".
nlohmann::json codePaymentCharge(ApiCall& call) {
    auto& db = call.db();
    const std::string paymentCode = call.text("paymentCode", 64);
    CodePayment p = codePaymentRequested(call, kCodeKindPaymentCode);
    const int64_t time = call.integer("time", 0);
    const std::string secret = wallet::moneySecretField(call);
    const std::string& k = call.options().apiKey;
    const std::string expected = model::md5(model::md5(k + std::to_string(time) + ledger::shortestYuan(p.fen) + paymentCode) +
                                            std::to_string(call.userId) + call.token);
    if (!model::sameSecret(secret, expected)) fail(code::kBadSignature, "The payment's digest is wrong");
    if (const auto first = codePaymentMadeBy(call, p.kind, time, secret)) return codePaymentInfo(db, *first);
    wallet::requireRecentTime(call, time);

    const auto read = codepayments::readPaymentCode(paymentCode);
    if (!read) failBadField("paymentCode", "is not a payment code (length, id, divisor and time in digits)");
    codePaymentRequireOwner(call, read->owner, "payment code");
    const double age = call.now - static_cast<double>(read->drawnAt);
    if (age < -codepayments::kCodeClockSkew)
        fail(code::kStaleTime, "The payment code's time is ahead of the server's clock");
    const double lifetime = 2 * codepayments::kCodeRefreshPeriod + static_cast<double>(read->divisor);
    if (age > lifetime) fail(code::kStaleTime, "The payment code has expired: the payer's screen shows a newer one");
    // A code older than any fresh one cannot pass again anyway.
    model::exec(db, "DELETE FROM used_payment_codes WHERE drawnAt < ?",
                static_cast<int64_t>(std::floor(call.now - 2 * lifetime)));
    auto used = model::query(db, "SELECT 1 FROM used_payment_codes WHERE code = ?", paymentCode);
    if (used.next()) fail(code::kConflict, "This payment code was used already: the payer's screen shows a new one");
    used.close();
    model::exec(db, "INSERT INTO used_payment_codes (code, drawnAt) VALUES (?, ?)", paymentCode, read->drawnAt);
    p.owner = read->owner;
    return codePaymentMove(call, std::move(p), time, secret);
}

// "pay/codeReceipt": the caller pays the owner of a receiving code.
nlohmann::json codePaymentReceipt(ApiCall& call) {
    const int64_t owner = call.id("toUserId");
    CodePayment p = codePaymentRequested(call, kCodeKindReceivingCode);
    const int64_t time = call.integer("time", 0);
    const std::string secret = wallet::moneySecretField(call);
    const std::string payDigest = wallet::payPasswordDigest(call);
    wallet::limitPayPasswordTries(call);
    const std::string& k = call.options().apiKey;
    const std::string expected =
        model::md5(model::md5(k + std::to_string(time) + ledger::shortestYuan(p.fen) + payDigest) +
                   std::to_string(call.userId) + call.token);
    if (!model::sameSecret(secret, expected)) {
        wallet::countWrongPayPassword(call);
        fail(code::kWrongLogin, "The pay password is wrong");
    }
    if (const auto first = codePaymentMadeBy(call, p.kind, time, secret)) return codePaymentInfo(call.db(), *first);
    wallet::requireRecentTime(call, time);
    codePaymentRequireOwner(call, owner, "receiving code");
    p.owner = owner;
    return codePaymentMove(call, std::move(p), time, secret);
}

bool codePaymentDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

std::optional<codepayments::PaymentCode> codepayments::readPaymentCode(std::string_view text) {
    if (text.size() > 40 || !codePaymentDigits(text)) return std::nullopt;
    // S is at least 110 (an id of 1, the divisor 100, 9): L is 3 to 9, or
    // 10 to 18 written with two digits.
    const std::size_t lengthDigits = text[0] == '1' ? 2 : 1;
    if (text.size() <= lengthDigits) return std::nullopt;
    const int64_t length = std::stoll(std::string(text.substr(0, lengthDigits)));
    if (length < 3 || length > 18) return std::nullopt;
    const std::size_t sAt = lengthDigits;
    const std::size_t divisorAt = sAt + static_cast<std::size_t>(length);
    const std::size_t timeAt = divisorAt + 3;
    if (text.size() <= timeAt || text.size() - timeAt > 12 || text[sAt] == '0' || text[timeAt] == '0')
        return std::nullopt;
    PaymentCode read;
    read.divisor = std::stoll(std::string(text.substr(divisorAt, 3)));
    if (read.divisor != 100 && read.divisor != 101) return std::nullopt;
    read.owner = std::stoll(std::string(text.substr(sAt, static_cast<std::size_t>(length)))) - read.divisor - 9;
    if (read.owner < 1) return std::nullopt;
    read.drawnAt = std::stoll(std::string(text.substr(timeAt))) * read.divisor;
    return read;
}

void codepayments::open(platform::Database& db) {
    if (!db.executeStatements(kCodePaymentSchema))
        throw std::runtime_error("cannot create the code payments' tables: " + db.lastErrorMessage());
}

void addCodePaymentEndpoints(EndpointTable& table) {
    table["pay/codePayment"] = {Access::Token, codePaymentCharge, false, true};
    table["pay/codeReceipt"] = {Access::Token, codePaymentReceipt, false, true};
}

} // namespace devserver
