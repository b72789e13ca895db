#pragma once

// The coin portal (CoinPortal.cpp): whole-coin balances per user, kept
// apart from the yuan ledger (one coin for one yuan); coin orders placed
// with an acceptor of the stack's settings (Options::coinAcceptors), paid
// outside the app and released by the stack's command "release-coins";
// coin withdrawals to an address, 5 % of them the fee. Every request under
// "portal/index/" takes the login token as "accessToken"; a user sees and
// moves only his own orders.

#include "ApiCall.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Database;
}

namespace devserver {
struct Options;
}

namespace devserver::coinportal {

// The order states, as the order list's "types" name them ("0" is all).
constexpr int kAwaitingPayment = 5;
constexpr int kAwaitingRelease = 1;
constexpr int kDone = 2;
constexpr int kCancelled = 3;

// The coins one order buys, at least 1.
constexpr int64_t kMaxOrderCoins = 10000;
// The orders of one list page.
constexpr int64_t kOrdersPerPage = 20;

// Where the acceptors' payment QR pictures are served over plain HTTP
// (GET <base>portal/picture/<zfid>.png, no signature).
inline constexpr std::string_view kPicturePath = "portal/picture/";

// The portal's tables. Throws std::runtime_error.
void open(platform::Database& db);

// A user's coins: 0 for a user who never had any.
int64_t coinsOf(platform::Database& db, int64_t userId);
// Makes a user's coins that many (not below zero: a negative count fails
// the request).
void setCoins(platform::Database& db, int64_t userId, int64_t coins);

// The PNG of the picture at kPicturePath + name ("2.png"): a QR code of the
// acceptor's qrText; nullopt for no acceptor of that name or none with a
// picture.
std::optional<std::string> picturePng(const Options& options, std::string_view name);

// What "money USER" adds: the coins, the newest coin orders and coin
// withdrawals, and their lines as the command prints them.
nlohmann::json moneyOf(platform::Database& db, int64_t userId);
std::string moneyLines(const nlohmann::json& money);

} // namespace devserver::coinportal

namespace devserver {

void addCoinPortalEndpoints(EndpointTable& table);
// "release-coins" and "set-coins".
void addCoinPortalCommands(EndpointTable& table);

} // namespace devserver
