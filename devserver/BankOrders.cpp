// Top-ups by bank transfer. "pay/getPayMethod" lists the operator's
// receiving accounts (fixed test accounts: nothing here reaches a bank);
// "bank/getBankInfoByUserId", "bank/userBindBandInfo" and
// "bank/delBankInfoById" list, bind and delete the caller's paying cards,
// each signed with the user-bound double digest M( M(K + time) + userId +
// token ); "pay/getOrderDetails" places an order for "serialAmount" that
// waits ten minutes for the transfer. The operator sees the transfer
// arrive and confirms the order with the stack command
// "confirm-bank-order" (scripts/run-server confirm-bank-order USER): the
// user's newest waiting order is credited, once, and the payment account
// "1100" tells the user (98, "payStatus" 1).

#include "BankOrders.h"

#include "ApiCall.h"
#include "Database.h"
#include "Ledger.h"
#include "Model.h"
#include "Wallet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace devserver {

namespace {

// Amounts are whole fen. The UNIQUE pair lets two users bind the same card number, but one user
// only once. The index matches the search in bankConfirmCommand, and creditTime stays 0 until an
// order is credited.
constexpr const char* kBankSchema = R"sql(
CREATE TABLE IF NOT EXISTS bank_cards (
  bankId INTEGER PRIMARY KEY AUTOINCREMENT,
  userId INTEGER NOT NULL,
  bankName TEXT NOT NULL,
  bankNumber TEXT NOT NULL,
  bankUserName TEXT NOT NULL,
  UNIQUE (userId, bankNumber)
);
CREATE TABLE IF NOT EXISTS bank_orders (
  orderNo TEXT PRIMARY KEY,
  userId INTEGER NOT NULL,
  fen INTEGER NOT NULL,
  status INTEGER NOT NULL,
  createTime INTEGER NOT NULL,
  expireTime INTEGER NOT NULL,
  creditTime INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS bank_orders_by_user ON bank_orders (userId, status, createTime);
)sql";

// The orders' states, as the top-up notice's "payStatus" names them.
constexpr int kBankOrderWaiting = 0;
// Stored in the status column and also sent as "payStatus", so a new value would change both the
// rows and the notice.
constexpr int kBankOrderCredited = 1;

constexpr int kNoticeBankTopUp = 98;

// The refusal text in bankBindCard repeats these two bounds in words; change them together.
constexpr std::size_t kBankShortestCard = 12;
constexpr std::size_t kBankLongestCard = 19;

// The members point at string literals, so the table below is constexpr and owns nothing.
struct BankReceivingAccount {
    const char* id;
    const char* bankName;
    const char* accountName;
    const char* bankNumber;
    const char* accountAddr;
};

// The operator's receiving accounts: test values, no real bank's.
constexpr BankReceivingAccount kBankReceivingAccounts[] = {
    {"1", "Test Bank", "Zin Test Operator", "6222000000000000001", "Test Bank, Main Street branch"},
    {"2", "Sample Savings", "Zin Test Operator", "6217000000000000002", "Sample Savings, Harbour branch"},
    {"3", "Example Credit Union", "Zin Test Operations", "6230000000000000003", "Example Credit Union, Station Road"},
    {"4", "Demo Commercial Bank", "Zin Test Operator", "6228000000000000004", "Demo Commercial Bank, Old Town"},
};

// The answer is the same for each caller and needs no table. "name" repeats the bank's name, and
// the ids and flags are texts, not numbers.
nlohmann::json bankPayMethods(ApiCall&) {
    nlohmann::json accounts = nlohmann::json::array();
    for (const auto& a : kBankReceivingAccounts)
        accounts.push_back({{"id", a.id},
                            {"bankName", a.bankName},
                            {"accountName", a.accountName},
                            {"bankNumber", a.bankNumber},
                            {"accountAddr", a.accountAddr},
                            {"payType", "1"},
                            {"name", a.bankName},
                            {"status", "1"}});
    return accounts;
}

nlohmann::json bankCards(ApiCall& call) {
    // The result is dropped: the call stands here for the signature described at the top, ahead of
    // any access to the cards.
    wallet::userBoundSecret(call);
    nlohmann::json cards = nlohmann::json::array();
    auto rs = model::query(call.db(),
                           "SELECT bankId, bankName, bankNumber, bankUserName FROM bank_cards WHERE userId = ? "
                           "ORDER BY bankId",
                           call.userId);
    while (rs.next())
        cards.push_back({{"bankId", std::to_string(rs.int64ForColumn(0))},
                         {"bankName", rs.stringForColumn(1)},
                         {"bankNumber", rs.stringForColumn(2)},
                         {"bankUserName", rs.stringForColumn(3)}});
    // A user without cards gets an empty "pageData" array, not a failure.
    return {{"pageData", std::move(cards)}};
}

// The answer of a binding: "code" 1 when bound, else 0, and the message
// the pop-up shows.
nlohmann::json bankBindAnswer(bool bound, const std::string& message) {
    return {{"code", bound ? 1 : 0}, {"msg", message}};
}

// A bad name, a bad number or a repeated card is answered with "code" 0 and a message for the
// pop-up, not through fail() as in bankDeleteCard.
nlohmann::json bankBindCard(ApiCall& call) {
    wallet::userBoundSecret(call);
    const std::string name = call.text("realName", 64);
    const std::string number = call.text("cardNum", 32);
    // std::all_of is true for an empty range, so an empty name is refused along with one made of
    // spaces.
    if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return c == ' '; }))
        return bankBindAnswer(false, "Give the name of the card's account holder");
    // Separators are not stripped: "6222 0000 0000 0001" has 19 characters and passes the length
    // test, but fails on its spaces.
    if (number.size() < kBankShortestCard || number.size() > kBankLongestCard ||
        !std::all_of(number.begin(), number.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
        return bankBindAnswer(false, "A card number has 12 to 19 digits");
    auto& db = call.db();
    // Asked before the insert so that a repeated card gets its own message instead of breaking the
    // UNIQUE constraint.
    auto bound = model::query(db, "SELECT 1 FROM bank_cards WHERE userId = ? AND bankNumber = ?", call.userId, number);
    if (bound.next()) return bankBindAnswer(false, "This card is bound already");
    bound.close();
    // The request carries no bank name, so each bound card is stored under the same fixed one.
    model::exec(db, "INSERT INTO bank_cards (userId, bankName, bankNumber, bankUserName) VALUES (?, ?, ?, ?)",
                call.userId, std::string("Bank card"), number, name);
    return bankBindAnswer(true, "Card bound");
}

nlohmann::json bankDeleteCard(ApiCall& call) {
    wallet::userBoundSecret(call);
    const int64_t bankId = call.id("bankId");
    auto& db = call.db();
    // The owner is part of the search, so another user's card gets the same answer as one that
    // does not exist. The delete below relies on this check and names the id alone.
    auto rs = model::query(db, "SELECT 1 FROM bank_cards WHERE bankId = ? AND userId = ?", bankId, call.userId);
    if (!rs.next()) fail(code::kNotFound, "No such card among yours");
    rs.close();
    model::exec(db, "DELETE FROM bank_cards WHERE bankId = ?", bankId);
    return nullptr;
}

// "pay/getOrderDetails": an order for the amount, waiting for the
// transfer. The client reads "resultCode" from the data.
nlohmann::json bankPlaceOrder(ApiCall& call) {
    // The amount is turned into whole fen at once, 100 to the yuan, so "12.50" is kept as 1250 and
    // no later sum is rounded. Zero is refused as well as negative amounts.
    const auto fen = ledger::fenOfYuan(call.text("serialAmount", 32));
    if (!fen || *fen <= 0) failBadField("serialAmount", "must be a positive amount in yuan with at most two decimals");
    const std::string orderNo = model::randomHex(10);
    const int64_t created = call.nowSeconds();
    // An order placed at second 1000 expires at 1600. Nothing is booked here; the money moves in
    // bankConfirmCommand.
    const int64_t expires = created + static_cast<int64_t>(bankorders::kOrderLifetime);
    model::exec(call.db(),
                "INSERT INTO bank_orders (orderNo, userId, fen, status, createTime, expireTime) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                orderNo, call.userId, *fen, static_cast<int64_t>(kBankOrderWaiting), created, expires);
    return {{"resultCode", code::kSuccess},
            {"orderNo", orderNo},
            {"serialAmount", ledger::twoDecimals(*fen)},
            {"createTime", created},
            {"expireTime", expires}};
}

// "confirm-bank-order": {"user"}: the user's newest order still waiting
// within its ten minutes is credited and told.
nlohmann::json bankConfirmCommand(ApiCall& call) {
    auto& db = call.db();
    const int64_t userId = wallet::namedUser(db, call.text("user", 64));
    // An order expiring at 1600 still matches during second 1599 and no longer at 1600. Expired
    // orders keep the waiting status and are left out by time alone. The rowid decides between
    // orders placed within the same second.
    auto rs = model::query(db,
                           "SELECT orderNo, fen FROM bank_orders WHERE userId = ? AND status = ? AND expireTime > ? "
                           "ORDER BY createTime DESC, rowid DESC LIMIT 1",
                           userId, static_cast<int64_t>(kBankOrderWaiting),
                           static_cast<int64_t>(std::floor(call.now)));
    if (!rs.next())
        fail(code::kNotFound, "This user has no bank order waiting: none placed within the last ten minutes, "
                              "or each credited already");
    // Both values are copied out before the result set is closed for the update.
    const std::string orderNo = rs.stringForColumn(0);
    const int64_t fen = rs.int64ForColumn(1);
    rs.close();
    // Leaving the waiting status is what keeps an order from being credited twice. Running the
    // command again skips this one and takes the user's next newest waiting order, if there is
    // one.
    model::exec(db, "UPDATE bank_orders SET status = ?, creditTime = ? WHERE orderNo = ?",
                static_cast<int64_t>(kBankOrderCredited), call.nowSeconds(), orderNo);
    // The order number goes into the ledger entry too, which ties the booking to its order. The
    // returned balance is reported to the operator below.
    const int64_t balance =
        ledger::book(call, {userId, fen, ledger::Kind::BankTopUp, 0, orderNo, "Top-up by bank transfer"}, "the top-up");
    const nlohmann::json content = {{"amount", ledger::yuan(fen)},
                                    {"statusMsg", "Your bank transfer of ¥" + ledger::twoDecimals(fen) + " is credited"},
                                    {"title", "Top-up"},
                                    {"payStatus", kBankOrderCredited},
                                    {"drawee", model::nicknameOf(db, userId)}};
    // The notice goes to the user of the order, not to whoever runs the command.
    wallet::sendNotices(call, {wallet::paymentNotice(db, kNoticeBankTopUp, userId, "Payments", orderNo, content,
                                                     call.now)});
    return {{"userId", userId},
            {"orderNo", orderNo},
            {"amount", ledger::twoDecimals(fen)},
            {"balance", ledger::twoDecimals(balance)}};
}

} // namespace

// Has to run before the first bank request, since the handlers expect both tables. IF NOT EXISTS
// keeps the rows of an earlier run.
void bankorders::open(platform::Database& db) {
    if (!db.executeStatements(kBankSchema))
        throw std::runtime_error("cannot create the bank top-ups' tables: " + db.lastErrorMessage());
}

// The three card endpoints, whose handlers call wallet::userBoundSecret, set two more flags than
// the "pay/" ones, which leave them at their defaults.
void addBankEndpoints(EndpointTable& table) {
    table["pay/getPayMethod"] = {Access::Token, bankPayMethods};
    table["pay/getOrderDetails"] = {Access::Token, bankPlaceOrder};
    table["bank/getBankInfoByUserId"] = {Access::Token, bankCards, false, true};
    table["bank/userBindBandInfo"] = {Access::Token, bankBindCard, false, true};
    table["bank/delBankInfoById"] = {Access::Token, bankDeleteCard, false, true};
}

// Kept apart from the endpoints because the command takes its user from the "user" field, not from
// the caller's token.
void addBankCommands(EndpointTable& table) { table["confirm-bank-order"] = {Access::Open, bankConfirmCommand}; }

} // namespace devserver
