#pragma once

// The wallet's side of the stack (Wallet.cpp): the pay password, the
// transfers between users and the records of the ledger (Ledger.h).

#include "ApiCall.h"
#include "RoomMessages.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class Database;
}

namespace devserver::wallet {

// The payment account: the notices of transfers received and returned
// come from this user, one-to-one.
constexpr int64_t kPaymentAccount = 1100;
// A transfer nobody received goes back to the payer after this long.
constexpr double kTransferLifetime = 24 * 3600;

// The wallet's tables (and the ledger's). Throws std::runtime_error.
void openWallet(platform::Database& db);

// The user a stack command names: a user id, a phone number (with or
// without the area code 86) or an account name; fails the command when
// none has it.
int64_t namedUser(platform::Database& db, const std::string& name);

// Every request that proves the pay password (its check, a money digest,
// the old pay password of a change, the login password of a reset) shares
// one counter of wrong tries per account: after five within fifteen
// minutes each of them is refused (code::kTooManyAttempts) until the
// oldest is older than that.
void limitPayPasswordTries(ApiCall& call);
// One wrong try, kept although the request is refused.
void countWrongPayPassword(ApiCall& call);

// A money request's "secret": 32 hex digits, lower-cased.
std::string moneySecretField(const ApiCall& call);
// The "secret" of a request signed with the user-bound double digest
// M( M(K + time) + userId + token ) (a receipt, a red packet's open);
// fails the request when it is wrong.
std::string userBoundSecret(const ApiCall& call);
// Fails the request when its "time" is more than five minutes off the
// server's clock.
void requireRecentTime(const ApiCall& call, int64_t time);
// The digest M(pay password) the caller's account set, which the money
// digests are made with; fails the request when the account has none.
std::string payPasswordDigest(ApiCall& call);
// Takes a money request signed with the money digest
//   M( M(K + time + shortest(amount)) + userId + token + M(pay password) )
// when `time` is within five minutes of the server's clock, the digest is
// right (a wrong one counts against the shared limit) and the (user, time,
// secret) is new, which it then remembers; fails the request otherwise.
void checkMoneySecret(ApiCall& call, int64_t time, const std::string& secret, int64_t fen);

// Gives the user a pay password: its salted check (users.payPasswordCheck,
// what "user/checkPayPassword" compares) and the digest the money digests
// are made with (never logged, never answered).
void storePayPassword(platform::Database& db, int64_t userId, const std::string& digest);

// A notice from the payment account to `toUserId`, one-to-one: its
// "type", the sender's name it shows, "objectId" and the JSON object
// `content` as the body's text.
RoomMessage paymentNotice(platform::Database& db, int type, int64_t toUserId, const std::string& fromUserName,
                          const std::string& objectId, const nlohmann::json& content, double now);
// Sends the notices once the request is committed.
void sendNotices(ApiCall& call, std::vector<RoomMessage> notices);

// Whether a transfer waits longer than kTransferLifetime at `now`.
bool transfersOverdue(platform::Database& db, double now);
// Gives every such transfer back to its payer (status -1, the money
// booked back) and, once committed, tells the payer (89 from "1100").
void returnOverdueTransfers(ApiCall& call);

} // namespace devserver::wallet
