// The coin portal. "portal/index/GetZhxx" lists the pay types of the
// stack's acceptors; "PostCz" places an order for 1 to 10000 coins with the
// acceptor of the chosen pay type, awaiting the buyer's payment (5);
// "GetCancelOrder" cancels it (3), "GetPayOrder" reports it paid (1, awaiting
// release); the operator sees the money arrive and releases the coins with
// the stack command "release-coins" (2, done), which credits them once.
// "GetOrder" is the buyer's newest open order, "GetOrderDetail" one order
// by id, "GetOrderList" a page of them by state. "PostTb" withdraws whole
// coins to an address: the amount asked is debited, 5 % of it (in
// hundredths of a coin) is the fee. The portal's own answers carry
// "resultCode" (1 done, 0 refused) and "resultMsg" in the reply's data.

#include "CoinPortal.h"

#include "ApiCall.h"
#include "Database.h"
#include "DevServer.h"
#include "Ledger.h"
#include "Model.h"
#include "Service.h"
#include "Wallet.h"

#include <cairo.h>
#include <nlohmann/json.hpp>
#include <qrencode.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace devserver {

namespace {

// Each statement uses IF NOT EXISTS, so running the schema again keeps the rows; it also means
// that a column added here does not reach a table that exists already. AUTOINCREMENT never hands
// out an id twice, so sorting orders by id gives the order in which they were placed. The index on
// (userId, state, id) serves the searches for a user's newest order in a given state.
constexpr const char* kCoinPortalSchema = R"sql(
CREATE TABLE IF NOT EXISTS coin_balances (
  userId INTEGER PRIMARY KEY,
  coins INTEGER NOT NULL CHECK (coins >= 0)
);
CREATE TABLE IF NOT EXISTS coin_orders (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ordernum TEXT NOT NULL UNIQUE,
  userId INTEGER NOT NULL,
  coins INTEGER NOT NULL,
  state INTEGER NOT NULL,
  zfid TEXT NOT NULL,
  buyerAccount TEXT NOT NULL,
  types TEXT NOT NULL,
  zhmc TEXT NOT NULL,
  zhanghao TEXT NOT NULL,
  khyh TEXT NOT NULL,
  khdz TEXT NOT NULL,
  mobile TEXT NOT NULL,
  nickname TEXT NOT NULL,
  des TEXT NOT NULL,
  picture TEXT NOT NULL,
  createTime INTEGER NOT NULL,
  changeTime INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS coin_orders_by_user ON coin_orders (userId, state, id);
CREATE TABLE IF NOT EXISTS coin_withdrawals (
  orderid TEXT PRIMARY KEY,
  userId INTEGER NOT NULL,
  nums INTEGER NOT NULL,
  feeHundredths INTEGER NOT NULL,
  address TEXT NOT NULL,
  createTime INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS coin_withdrawals_by_user ON coin_withdrawals (userId, createTime);
)sql";

// The fee of a withdrawal, in hundredths of a coin per coin (5 %).
constexpr int64_t kCoinPortalFeePerCoin = 5;
// More coins than anyone holds: bounds the numbers read, so that no sum
// overflows.
constexpr int64_t kCoinPortalMaxCoins = 1000000000000;
// The newest orders and withdrawals "money USER" lists.
constexpr int64_t kCoinPortalMoneyRows = 10;

// The order of these names is a contract with coinPortalOrderObject, which reads the columns by
// position: id is 0, coins 2, picture 12. Insert or move a name here and the numbers there must
// change with it.
constexpr const char* kCoinPortalOrderColumns =
    "id, ordernum, coins, state, types, zhmc, zhanghao, khyh, khdz, mobile, nickname, des, picture";

// The portal's own answer.
nlohmann::json coinPortalAnswer(bool done, const std::string& message) {
    // resultCode is a JSON number. A refusal made this way is an ordinary return value, unlike
    // fail(), which leaves the handler; handlers may add further keys to the object before they
    // return it.
    return {{"resultCode", done ? 1 : 0}, {"resultMsg", message}};
}

// A whole number of decimal digits only ("12"; not "+1", "0.5", " 3"),
// within [1, max]; nullopt otherwise.
std::optional<int64_t> coinPortalWholeCoins(const std::optional<std::string>& text, int64_t max) {
    // The limit kCoinPortalMaxCoins has 13 digits, so a longer text is refused before it is
    // converted. Leading zeros count towards the length: "0012" gives 12, while 14 characters are
    // refused even if most are zeros.
    if (!text || text->empty() || text->size() > 13) return std::nullopt;
    // std::stoll by itself would skip leading blanks, take a sign and stop quietly at the first
    // other character, reading "3x" as 3. The digit check has to come first to rule these out.
    if (!std::all_of(text->begin(), text->end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // At most 13 digits arrive here, no more than 9999999999999, which a 64-bit integer holds, so
    // the conversion cannot throw for range.
    const int64_t n = std::stoll(*text);
    if (n < 1 || n > max) return std::nullopt;
    return n;
}

// A text field for the portal's own answers: empty when it is missing,
// empty, longer than maxLength or no valid UTF-8.
std::string coinPortalText(const ApiCall& call, std::string_view name, std::size_t maxLength) {
    // A field that breaks the rules raises ApiFailure, which would end the request with a general
    // error. Turning it into an empty text lets the caller refuse with resultCode 0 and its own
    // message, so callers must test for empty.
    try {
        return call.optionalText(name, maxLength).value_or(std::string());
    } catch (const ApiFailure&) {
        return {};
    }
}

// The pointer returned points into options.coinAcceptors and stays valid while that list is
// unchanged. With two acceptors of the same zfid the first one wins; an id not in the list gives
// nullptr.
const CoinAcceptor* coinPortalAcceptor(const Options& options, std::string_view zfid) {
    for (const auto& a : options.coinAcceptors)
        if (a.zfid == zfid) return &a;
    return nullptr;
}

// One order row (kCoinPortalOrderColumns) as the detail reads it.
nlohmann::json coinPortalOrderObject(const ApiCall& call, platform::ResultSet& rs) {
    // The coins go out twice, as "money" and as "zfje", both as decimal text; the id is text too,
    // while the state stays a number.
    const std::string coins = std::to_string(rs.int64ForColumn(2));
    // The row holds the picture's path without the server's base URL, which is put in front at
    // reading time, so stored orders do not depend on the address the server had when they were
    // placed. An order without a picture gives an empty text, not the bare base URL.
    const std::string picture = rs.stringForColumn(12);
    return {{"id", std::to_string(rs.int64ForColumn(0))},
            {"ordernum", rs.stringForColumn(1)},
            {"money", coins},
            {"zfje", coins},
            {"state", rs.int64ForColumn(3)},
            {"types", rs.stringForColumn(4)},
            {"zhmc", rs.stringForColumn(5)},
            {"zhanghao", rs.stringForColumn(6)},
            {"khyh", rs.stringForColumn(7)},
            {"khdz", rs.stringForColumn(8)},
            {"mobile", rs.stringForColumn(9)},
            {"nickname", rs.stringForColumn(10)},
            {"des", rs.stringForColumn(11)},
            {"zfpic", picture.empty() ? std::string() : call.service.baseUrl() + picture}};
}

// Adds to the balance by reading it and writing the sum through setCoins, which has no upper limit
// of its own; the limit is kept here.
void coinPortalCredit(platform::Database& db, int64_t userId, int64_t coins) {
    const int64_t now = coinportal::coinsOf(db, userId);
    // Comparing with the room left avoids forming a sum that is too large. With 999999999990 coins
    // held the room is 10, so a credit of 20 fails and the balance stays as it was.
    if (coins > kCoinPortalMaxCoins - now) fail(code::kConflict, "That many coins are more than a balance holds");
    coinportal::setCoins(db, userId, now + coins);
}

// ---- the portal's requests -------------------------------------------------------------------

nlohmann::json coinPortalPayTypes(ApiCall& call) {
    // Just the id and the name of a pay type are listed; the acceptor's account details reach the
    // buyer with the order placed.
    nlohmann::json types = nlohmann::json::array();
    for (const auto& a : call.options().coinAcceptors) types.push_back({{"zfid", a.zfid}, {"zfmc", a.zfmc}});
    return types;
}

// "PostCz": {"money", "zfid", "zfzh"}.
nlohmann::json coinPortalPlaceOrder(ApiCall& call) {
    // The checks run in the order coins, pay type, account, and the first that fails decides the
    // message. Nothing is written before all three have passed.
    const auto coins = coinPortalWholeCoins(call.field("money"), coinportal::kMaxOrderCoins);
    if (!coins) return coinPortalAnswer(false, "Give a whole number of coins from 1 to 10000");
    const CoinAcceptor* acceptor = coinPortalAcceptor(call.options(), coinPortalText(call, "zfid", 16));
    if (!acceptor) return coinPortalAnswer(false, "Choose one of the pay types offered");
    const std::string account = coinPortalText(call, "zfzh", 128);
    if (account.empty()) return coinPortalAnswer(false, "Give the account you pay from");
    const int64_t created = call.nowSeconds();
    // The second of placing plus a random part makes the number; the UNIQUE constraint on ordernum
    // would reject a repeated one. Later requests to cancel or report the payment find the order
    // by this text, not by its id.
    const std::string ordernum = "CZ" + std::to_string(created) + model::randomHex(4);
    // For zfid "1" the path ends in "1.png", the name that coinportal::picturePng takes apart
    // again to find the acceptor. An acceptor without a QR text gets an empty path, since there
    // would be no picture to serve.
    const std::string picture =
        acceptor->qrText.empty() ? std::string() : std::string(coinportal::kPicturePath) + acceptor->zfid + ".png";
    auto& db = call.db();
    // The acceptor's details are copied into the row, so an order keeps the account the buyer was
    // told to pay even if the acceptors in the options change later. The QR picture is different:
    // the row keeps its path, and the image is drawn from the current options.
    model::exec(db,
                "INSERT INTO coin_orders (ordernum, userId, coins, state, zfid, buyerAccount, types, zhmc, zhanghao, "
                "khyh, khdz, mobile, nickname, des, picture, createTime, changeTime) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                ordernum, call.userId, *coins, static_cast<int64_t>(coinportal::kAwaitingPayment), acceptor->zfid,
                account, acceptor->zfmc, acceptor->zhmc, acceptor->zhanghao, acceptor->khyh, acceptor->khdz,
                acceptor->mobile, acceptor->nickname, acceptor->des, picture, created, created);
    auto answer = coinPortalAnswer(true, "Order placed: pay the acceptor, then report the payment");
    // The row id belongs to the latest insert on this connection, so it must be read before
    // anything else is inserted. It is sent as text, as in the order objects.
    answer["id"] = std::to_string(db.lastInsertRowId());
    answer["ordernum"] = ordernum;
    return answer;
}

// "GetOrder": the buyer's newest order awaiting his payment or the release.
nlohmann::json coinPortalOpenOrder(ApiCall& call) {
    // Paid orders count as open until they are released. Sorting by id and taking one row means an
    // older open order shows up again once the newer one is done or cancelled.
    auto rs = model::query(call.db(),
                           std::string("SELECT ") + kCoinPortalOrderColumns +
                               " FROM coin_orders WHERE userId = ? AND state IN (?, ?) ORDER BY id DESC LIMIT 1",
                           call.userId, static_cast<int64_t>(coinportal::kAwaitingPayment),
                           static_cast<int64_t>(coinportal::kAwaitingRelease));
    if (!rs.next()) fail(code::kNotFound, "You have no open coin order");
    return coinPortalOrderObject(call, rs);
}

// "GetOrderDetail": {"id"}, one of the caller's orders.
nlohmann::json coinPortalOrderDetail(ApiCall& call) {
    const auto id = call.optionalInteger("id", 1);
    if (!id) fail(code::kNotFound, "No such order");
    // The userId in the condition keeps buyers to their own orders: another user's id gets the
    // same "No such order" as an id that does not exist.
    auto rs = model::query(call.db(),
                           std::string("SELECT ") + kCoinPortalOrderColumns +
                               " FROM coin_orders WHERE id = ? AND userId = ?",
                           *id, call.userId);
    if (!rs.next()) fail(code::kNotFound, "No such order");
    return coinPortalOrderObject(call, rs);
}

// "GetOrderList": {"types" ("0" all, or a state), "pagenum" from 1}, newest
// first.
nlohmann::json coinPortalOrderList(ApiCall& call) {
    const int64_t types = call.integer("types", 0, 5);
    // The range 0 to 5 read above still lets 4 through, which is no order state; this check
    // refuses it rather than answering with an empty list.
    if (types != 0 && types != coinportal::kAwaitingPayment && types != coinportal::kAwaitingRelease &&
        types != coinportal::kDone && types != coinportal::kCancelled)
        failBadField("types", "must be 0 (all) or an order state (5, 1, 2, 3)");
    const int64_t page = call.integer("pagenum", 1, 1000000);
    // The filter is bound twice: with 0 the first half of the condition holds for every row,
    // otherwise the state must match. Page 1 skips nothing and page 3 skips two pages' worth; a
    // page past the end gives an empty array, not an error.
    auto rs = model::query(call.db(),
                           "SELECT id, coins, zhanghao, ordernum, types, state FROM coin_orders "
                           "WHERE userId = ? AND (? = 0 OR state = ?) ORDER BY id DESC LIMIT ? OFFSET ?",
                           call.userId, types, types, coinportal::kOrdersPerPage,
                           (page - 1) * coinportal::kOrdersPerPage);
    nlohmann::json orders = nlohmann::json::array();
    while (rs.next())
        orders.push_back({{"id", std::to_string(rs.int64ForColumn(0))},
                          {"zfje", std::to_string(rs.int64ForColumn(1))},
                          {"skzh", rs.stringForColumn(2)},
                          {"ordernum", rs.stringForColumn(3)},
                          {"zhifu", rs.stringForColumn(4)},
                          {"state", rs.int64ForColumn(5)}});
    return orders;
}

// One move of the buyer's order "ordernum" from state `from` to `to`, once:
// an order that went that way already (it is in one of `reached`) answers
// done with its state; one in any other state is refused.
nlohmann::json coinPortalMove(ApiCall& call, int from, int to, std::initializer_list<int> reached,
                              const char* doneMessage) {
    const std::string ordernum = coinPortalText(call, "ordernum", 64);
    auto& db = call.db();
    auto rs = model::query(db, "SELECT id, state FROM coin_orders WHERE ordernum = ? AND userId = ?", ordernum,
                           call.userId);
    // The empty test comes first because coinPortalText turns a missing or malformed number into
    // an empty text. An order of another user is not found either, as the query asks for both
    // number and user.
    if (ordernum.empty() || !rs.next()) fail(code::kNotFound, "No such order");
    const int64_t id = rs.int64ForColumn(0);
    const int64_t state = rs.int64ForColumn(1);
    // Both values are copied out before the result set is closed, so the read is finished when the
    // same table is updated below.
    rs.close();
    nlohmann::json answer;
    if (state == from) {
        model::exec(db, "UPDATE coin_orders SET state = ?, changeTime = ? WHERE id = ?", static_cast<int64_t>(to),
                    call.nowSeconds(), id);
        answer = coinPortalAnswer(true, doneMessage);
        answer["state"] = to;
    } else if (std::find(reached.begin(), reached.end(), state) != reached.end()) {
        // A repeated request gets the same success message, but the row and its changeTime stay
        // untouched and the state reported is the present one. Reporting payment of an order
        // already released therefore answers done with state 2, not 1.
        answer = coinPortalAnswer(true, doneMessage);
        answer["state"] = state;
    } else {
        answer = coinPortalAnswer(false, state == coinportal::kCancelled ? "This order is cancelled"
                                         : state == coinportal::kDone    ? "This order is done"
                                         : state == coinportal::kAwaitingRelease
                                             ? "This order is paid and awaits the release"
                                             : "This order awaits your payment");
        answer["state"] = state;
    }
    return answer;
}

// Cancelling starts from state 5 alone: once the buyer has reported the payment, the order is
// refused here. Cancelling a second time answers done again.
nlohmann::json coinPortalCancelOrder(ApiCall& call) {
    return coinPortalMove(call, coinportal::kAwaitingPayment, coinportal::kCancelled, {coinportal::kCancelled},
                          "Order cancelled");
}

// This records the buyer's word and credits nothing; the coins move in coinPortalReleaseCommand.
// Done is among the reached states so that a report repeated after the release is not taken for an
// error.
nlohmann::json coinPortalReportPaid(ApiCall& call) {
    return coinPortalMove(call, coinportal::kAwaitingPayment, coinportal::kAwaitingRelease,
                          {coinportal::kAwaitingRelease, coinportal::kDone},
                          "Payment reported: the coins follow when the acceptor sees it");
}

// "PostTb": {"nums", "address"}.
nlohmann::json coinPortalWithdraw(ApiCall& call) {
    const auto nums = coinPortalWholeCoins(call.field("nums"), kCoinPortalMaxCoins);
    if (!nums) return coinPortalAnswer(false, "Give a whole number of coins above 0");
    const std::string address = coinPortalText(call, "address", 256);
    if (address.empty()) return coinPortalAnswer(false, "Give the address the coins go to");
    auto& db = call.db();
    const int64_t held = coinportal::coinsOf(db, call.userId);
    // This comparison keeps the subtraction in the next step from going below zero. Withdrawing
    // the whole balance is allowed and leaves 0.
    if (*nums > held) return coinPortalAnswer(false, "You hold " + std::to_string(held) + " coins only");
    coinportal::setCoins(db, call.userId, held - *nums);
    // The fee is recorded and reported but not debited on top of the amount. For 250 coins the
    // balance drops by 250 and the fee is 250 * 5 = 1250 hundredths, that is 12.50 coins. Even the
    // largest amount, 10^12 coins, gives 5 * 10^12, far within 64 bits.
    const int64_t fee = *nums * kCoinPortalFeePerCoin;
    const std::string orderid = "TB" + std::to_string(call.nowSeconds()) + model::randomHex(4);
    model::exec(db,
                "INSERT INTO coin_withdrawals (orderid, userId, nums, feeHundredths, address, createTime) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                orderid, call.userId, *nums, fee, address, call.nowSeconds());
    auto answer = coinPortalAnswer(true, "Withdrawal accepted: the coins reach the address within a working day");
    answer["orderid"] = orderid;
    answer["nums"] = std::to_string(*nums);
    answer["fee"] = ledger::twoDecimals(fee);
    answer["address"] = address;
    return answer;
}

// ---- the stack's commands --------------------------------------------------------------------

// "release-coins": {"user", "ordernum" (optional)}: the user's newest order
// awaiting release, or that one, is done and its coins credited, once.
nlohmann::json coinPortalReleaseCommand(ApiCall& call) {
    auto& db = call.db();
    const int64_t userId = wallet::namedUser(db, call.text("user", 64));
    const auto ordernum = call.optionalText("ordernum", 64);
    // With a number given, the order is found in whatever state it is, so the code below can tell
    // released, cancelled and unpaid apart. Without one, the query itself asks for orders awaiting
    // release, and a user who has none gets the not-found failure.
    auto rs = ordernum ? model::query(db, "SELECT id, ordernum, coins, state FROM coin_orders WHERE userId = ? AND "
                                          "ordernum = ?",
                                      userId, *ordernum)
                       : model::query(db, "SELECT id, ordernum, coins, state FROM coin_orders WHERE userId = ? AND "
                                          "state = ? ORDER BY id DESC LIMIT 1",
                                      userId, static_cast<int64_t>(coinportal::kAwaitingRelease));
    if (!rs.next())
        fail(code::kNotFound, ordernum ? "This user has no coin order with that number"
                                       : "This user has no coin order awaiting release: none reported paid, "
                                         "or each released already");
    const int64_t id = rs.int64ForColumn(0);
    const std::string number = rs.stringForColumn(1);
    const int64_t coins = rs.int64ForColumn(2);
    const int64_t state = rs.int64ForColumn(3);
    rs.close();
    nlohmann::json answer = {{"userId", userId}, {"ordernum", number}, {"coins", coins}};
    // Asking again for a released order is no error: it answers with released false and the
    // balance unchanged, so repeating the command does not credit twice.
    if (state == coinportal::kDone) {
        answer["released"] = false;
        answer["message"] = "Released already: nothing changed";
    } else if (state != coinportal::kAwaitingRelease) {
        fail(code::kConflict, state == coinportal::kCancelled ? "This order is cancelled"
                                                              : "This order awaits the buyer's payment");
    } else {
        // The state leaves "awaiting release" in the same step that credits the coins; a later
        // call for this order then takes the branch for done orders above.
        model::exec(db, "UPDATE coin_orders SET state = ?, changeTime = ? WHERE id = ?",
                    static_cast<int64_t>(coinportal::kDone), call.nowSeconds(), id);
        coinPortalCredit(db, userId, coins);
        answer["released"] = true;
        answer["message"] = "Released: the coins are credited";
    }
    // Read after the credit, so the answer shows the new balance; for an order released earlier it
    // is simply the present one.
    answer["balance"] = coinportal::coinsOf(db, userId);
    return answer;
}

// "set-coins": {"user", "coins"}.
nlohmann::json coinPortalSetCoinsCommand(ApiCall& call) {
    auto& db = call.db();
    const int64_t userId = wallet::namedUser(db, call.text("user", 64));
    // Replaces the balance rather than adding to it: a user with 40 coins set to 100 holds 100,
    // not 140. Orders and withdrawals are left as they are.
    coinportal::setCoins(db, userId, call.integer("coins", 0, kCoinPortalMaxCoins));
    return {{"userId", userId}, {"coins", coinportal::coinsOf(db, userId)}};
}

// ---- the QR pictures -------------------------------------------------------------------------

constexpr int kCoinPortalModulePixels = 8;
// The QR standard asks for a light margin of four modules on each side, by which scanners tell the
// code from its surroundings.
constexpr int kCoinPortalQuietModules = 4;

// cairo hands over the PNG in pieces through this callback, so each piece is appended. The closure
// must be the std::string given to cairo_surface_write_to_png_stream.
cairo_status_t coinPortalAppendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::optional<std::string> coinPortalQrPng(const std::string& text) {
    // Version 0 lets libqrencode pick the smallest symbol that holds the text at error correction
    // level M. It returns null when it cannot encode, for instance for a text too long for any
    // symbol, and then there is no picture.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) return std::nullopt;
    // The margin counts twice, once per side. The smallest symbol is 21 modules wide, giving 21 +
    // 8 = 29 modules and a picture of 29 * 8 = 232 pixels a side.
    const int modules = code->width + 2 * kCoinPortalQuietModules;
    const int side = modules * kCoinPortalModulePixels;
    // cairo returns an object in an error state instead of a null pointer. Drawing on it does
    // nothing, and a surface that could not be created shows up in the status of the PNG writing
    // at the end.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side), &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), &cairo_destroy);
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    // libqrencode stores one byte per module, row by row, with dark or light in the lowest bit;
    // the other bits carry details of the symbol's layout and must be masked off. Module (0, 0)
    // lands at pixel (32, 32), just inside the margin.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                cairo_rectangle(cr.get(), (x + kCoinPortalQuietModules) * kCoinPortalModulePixels,
                                (y + kCoinPortalQuietModules) * kCoinPortalModulePixels, kCoinPortalModulePixels,
                                kCoinPortalModulePixels);
    // The loops only collect squares in the current path; this one call paints them all black.
    cairo_fill(cr.get());
    cr.reset();
    std::string png;
    if (cairo_surface_write_to_png_stream(surface.get(), coinPortalAppendPng, &png) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    return png;
}

} // namespace

// The first text of each entry is the id that buyers send as "zfid" and that names the QR picture,
// so the ids must differ. The third entry has no QR text: its orders carry no picture, and
// picturePng finds none for "3.png".
std::vector<CoinAcceptor> defaultCoinAcceptors() {
    // Test accounts: nothing here reaches a vendor or a bank.
    return {
        {"1", "支付宝", "Zin Test Acceptor", "acceptor@example.com", "", "", "13800000001", "Alipay acceptor",
         "Pays out within the hour", "https://qr.alipay.example/devserver-acceptor-1"},
        {"2", "微信支付", "Zin Test Acceptor", "zin_test_acceptor", "", "", "+8613800000002", "WeChat acceptor",
         "Pays out within the hour", "wxp://devserver.example/acceptor-2"},
        {"3", "银行卡", "Zin Test Operator", "6222000000000000031", "Test Bank", "Test Bank, Main Street branch",
         "13800000003", "Card acceptor", "Transfers within a working day", ""},
    };
}

// Must run before the other functions that use the database, since they expect the three tables to
// exist.
void coinportal::open(platform::Database& db) {
    if (!db.executeStatements(kCoinPortalSchema))
        throw std::runtime_error("cannot create the coin portal's tables: " + db.lastErrorMessage());
}

// A user without a row holds 0 coins, so no row has to be created before the first credit.
int64_t coinportal::coinsOf(platform::Database& db, int64_t userId) {
    auto rs = model::query(db, "SELECT coins FROM coin_balances WHERE userId = ?", userId);
    return rs.next() ? rs.int64ForColumn(0) : 0;
}

// Writes the balance as given, making the user's row if there is none. Callers work out the new
// total first. The check below turns a negative number into a proper failure before the table's
// own CHECK would refuse it.
void coinportal::setCoins(platform::Database& db, int64_t userId, int64_t coins) {
    if (coins < 0) fail(code::kBadParameter, "A coin balance is never below zero");
    model::exec(db,
                "INSERT INTO coin_balances (userId, coins) VALUES (?, ?) "
                "ON CONFLICT (userId) DO UPDATE SET coins = excluded.coins",
                userId, coins);
}

std::optional<std::string> coinportal::picturePng(const Options& options, std::string_view name) {
    constexpr std::string_view kSuffix = ".png";
    // The length test refuses a bare ".png", whose id would be empty. "2.png" leaves "2", which
    // must be the id of an acceptor with a QR text; the picture is drawn anew at each call.
    if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) return std::nullopt;
    const CoinAcceptor* acceptor = coinPortalAcceptor(options, name.substr(0, name.size() - kSuffix.size()));
    if (!acceptor || acceptor->qrText.empty()) return std::nullopt;
    return coinPortalQrPng(acceptor->qrText);
}

// Collects what moneyLines prints, so the keys here and there must match. Coins and states are
// numbers here, unlike the texts in the portal's answers.
nlohmann::json coinportal::moneyOf(platform::Database& db, int64_t userId) {
    nlohmann::json orders = nlohmann::json::array();
    auto rs = model::query(db, "SELECT ordernum, coins, state, types FROM coin_orders WHERE userId = ? "
                               "ORDER BY id DESC LIMIT ?",
                           userId, kCoinPortalMoneyRows);
    while (rs.next())
        orders.push_back({{"ordernum", rs.stringForColumn(0)},
                          {"coins", rs.int64ForColumn(1)},
                          {"state", rs.int64ForColumn(2)},
                          {"types", rs.stringForColumn(3)}});
    rs.close();
    nlohmann::json withdrawals = nlohmann::json::array();
    // createTime counts whole seconds, so two withdrawals may share one; the rowid then puts the
    // later insert first.
    rs = model::query(db, "SELECT orderid, nums, feeHundredths, address FROM coin_withdrawals WHERE userId = ? "
                          "ORDER BY createTime DESC, rowid DESC LIMIT ?",
                      userId, kCoinPortalMoneyRows);
    while (rs.next())
        withdrawals.push_back({{"orderid", rs.stringForColumn(0)},
                               {"nums", rs.int64ForColumn(1)},
                               {"fee", ledger::twoDecimals(rs.int64ForColumn(2))},
                               {"address", rs.stringForColumn(3)}});
    return {{"coins", coinsOf(db, userId)}, {"coinOrders", std::move(orders)},
            {"coinWithdrawals", std::move(withdrawals)}};
}

std::string coinportal::moneyLines(const nlohmann::json& money) {
    // Anything without a whole number under "coins" gives an empty text, so this can be called on
    // an object that lacks the coin part. Missing lists below count as empty and merely leave out
    // their lines.
    if (!money.is_object() || !money.contains("coins") || !money["coins"].is_number_integer()) return {};
    const auto stateName = [](int64_t state) {
        switch (state) {
        case kAwaitingPayment: return "awaiting payment";
        case kAwaitingRelease: return "awaiting release";
        case kDone: return "done";
        case kCancelled: return "cancelled";
        default: return "unknown";
        }
    };
    // The text is one line for the balance, then one per order and one per withdrawal, in the
    // order moneyOf collected them, each ending in a line break.
    std::string lines = "coins " + std::to_string(money["coins"].get<int64_t>()) + "\n";
    for (const auto& o : money.value("coinOrders", nlohmann::json::array()))
        if (o.is_object())
            lines += "coin order " + model::textIn(o, "ordernum") + ": " + std::to_string(o.value("coins", int64_t{0})) +
                     " coins by " + model::textIn(o, "types") + ", " + stateName(o.value("state", int64_t{0})) + "\n";
    for (const auto& w : money.value("coinWithdrawals", nlohmann::json::array()))
        if (w.is_object())
            lines += "coin withdrawal " + model::textIn(w, "orderid") + ": " +
                     std::to_string(w.value("nums", int64_t{0})) + " coins to " + model::textIn(w, "address") +
                     ", fee " + model::textIn(w, "fee") + "\n";
    return lines;
}

void addCoinPortalEndpoints(EndpointTable& table) {
    // Gives the portal's paths their common settings in one place, so a new request needs just a
    // name and a handler. The handlers rely on call.userId, hence the token access, with the
    // token's field named "accessToken".
    const auto portal = [&](const char* name, Handler handler) {
        Endpoint endpoint{Access::Token, std::move(handler)};
        endpoint.messageInData = true;
        endpoint.tokenField = "accessToken";
        table[std::string("portal/index/") + name] = std::move(endpoint);
    };
    portal("GetZhxx", coinPortalPayTypes);
    portal("PostCz", coinPortalPlaceOrder);
    portal("GetOrder", coinPortalOpenOrder);
    portal("GetOrderDetail", coinPortalOrderDetail);
    portal("GetOrderList", coinPortalOrderList);
    portal("GetCancelOrder", coinPortalCancelOrder);
    portal("GetPayOrder", coinPortalReportPaid);
    portal("PostTb", coinPortalWithdraw);
}

// These handlers do not use call.userId; they act on the user named in the "user" field, which
// wallet::namedUser turns into an id.
void addCoinPortalCommands(EndpointTable& table) {
    table["release-coins"] = {Access::Open, coinPortalReleaseCommand};
    table["set-coins"] = {Access::Open, coinPortalSetCoinsCommand};
}

} // namespace devserver
