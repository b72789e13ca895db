// Orders of partner apps (Options::openApps) that the app's users pay from
// their balance here.
//
// The stack command "make-order" ({"appId", "fen", "desc"}) stands for the
// partner app's own server: it makes an order and answers the "qxPay" link
// the app would open in this client, in the client's own URL scheme (its
// setting "appUrlSchemes"):
//   zpchat://qxPay?appId=<id>&prepayId=<order>&sign=<sign>
// with sign = M(appId + prepayId + M(appSecret)), which proves the order
// came from the app.
//  - "pay/getOrderInfo" ("appId", "prepayId"): the order, for the sheet.
//  - "pay/passwordPayment" ("appId", "prepayId", "sign", "time", "secret"):
//    pays it. The secret is M(userId + token + M(time + M(pay password))):
//    it binds neither the order nor its amount, so all it is held to is a
//    "time" within five minutes of the server clock and being used once (a
//    secret seen before is refused, whatever order it names). The amount
//    is the order's own; each order is paid once, debited from the payer's
//    balance in the ledger.

#include "ApiCall.h"
#include "Database.h"
#include "DevServer.h"
#include "Ledger.h"
#include "Model.h"
#include "Wallet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace devserver {

namespace {

constexpr const char* kOutsideOrderSchema = R"sql(
CREATE TABLE IF NOT EXISTS outside_orders (
  appId TEXT NOT NULL,
  prepayId TEXT NOT NULL,
  fen INTEGER NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  createTime INTEGER NOT NULL,
  paidBy INTEGER NOT NULL DEFAULT 0,
  paidTime INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (appId, prepayId)
);
CREATE TABLE IF NOT EXISTS outside_order_secrets (
  userId INTEGER NOT NULL,
  signedTime INTEGER NOT NULL,
  secretDigest TEXT NOT NULL,
  PRIMARY KEY (userId, signedTime, secretDigest)
);
)sql";

constexpr std::size_t kOutsideOrderDescriptionBytes = 128;
constexpr const char* kOutsideOrderClientScheme = "zpchat";

struct OutsideOrder {
    std::string appId;
    std::string prepayId;
    int64_t fen = 0;
    std::string description;
    int64_t paidBy = 0;
};

const OpenApp* outsideOrderApp(const ApiCall& call, const std::string& appId) {
    const auto& apps = call.options().openApps;
    const auto it = std::find_if(apps.begin(), apps.end(), [&](const OpenApp& a) { return a.appId == appId; });
    if (it == apps.end()) fail(code::kNotPermitted, "No partner app is registered with this app id");
    return &*it;
}

std::string outsideOrderSign(const OpenApp& app, const std::string& prepayId) {
    return model::md5(app.appId + prepayId + model::md5(app.appSecret));
}

OutsideOrder outsideOrderOf(ApiCall& call, const std::string& appId, const std::string& prepayId) {
    auto rs = model::query(call.db(),
                           "SELECT fen, description, paidBy FROM outside_orders WHERE appId = ? AND prepayId = ?",
                           appId, prepayId);
    if (!rs.next()) fail(code::kNotFound, "The app has no such order");
    OutsideOrder order{appId, prepayId, rs.int64ForColumn(0), rs.stringForColumn(1), rs.int64ForColumn(2)};
    return order;
}

nlohmann::json outsideOrderInfo(const OpenApp& app, const OutsideOrder& order) {
    return {{"appId", app.appId},
            {"appName", app.name},
            {"prepayId", order.prepayId},
            {"money", ledger::twoDecimals(order.fen)},
            {"desc", order.description},
            {"status", order.paidBy != 0 ? 1 : 0}};
}

nlohmann::json outsideOrderGetInfo(ApiCall& call) {
    const OpenApp* app = outsideOrderApp(call, call.text("appId", 128));
    return outsideOrderInfo(*app, outsideOrderOf(call, app->appId, call.text("prepayId", 64)));
}

nlohmann::json outsideOrderPay(ApiCall& call) {
    const OpenApp* app = outsideOrderApp(call, call.text("appId", 128));
    const std::string prepayId = call.text("prepayId", 64);
    const std::string sign = call.text("sign", 64);
    const int64_t time = call.integer("time", 0);
    const std::string secret = wallet::moneySecretField(call);
    OutsideOrder order = outsideOrderOf(call, app->appId, prepayId);
    if (!model::sameSecret(sign, outsideOrderSign(*app, prepayId)))
        fail(code::kBadSignature, "The order's sign is not the app's");

    const std::string payDigest = wallet::payPasswordDigest(call);
    wallet::limitPayPasswordTries(call);
    const std::string expected =
        model::md5(std::to_string(call.userId) + call.token + model::md5(std::to_string(time) + payDigest));
    if (!model::sameSecret(secret, expected)) {
        wallet::countWrongPayPassword(call);
        fail(code::kWrongLogin, "The pay password is wrong");
    }
    wallet::requireRecentTime(call, time);
    auto& db = call.db();
    auto seen = model::query(db,
                             "SELECT 1 FROM outside_order_secrets WHERE userId = ? AND signedTime = ? AND "
                             "secretDigest = ?",
                             call.userId, time, model::md5(secret));
    if (seen.next()) fail(code::kConflict, "This payment's secret was used already");
    seen.close();
    if (order.paidBy != 0) fail(code::kConflict, "This order is paid already");

    model::exec(db, "DELETE FROM outside_order_secrets WHERE signedTime < ?",
                static_cast<int64_t>(call.now) - 3600);
    model::exec(db, "INSERT INTO outside_order_secrets (userId, signedTime, secretDigest) VALUES (?, ?, ?)",
                call.userId, time, model::md5(secret));
    ledger::book(call,
                 {call.userId, -order.fen, ledger::Kind::OutsideOrderPaid, 0, app->appId + "/" + prepayId,
                  "Paid to " + app->name},
                 "this order");
    model::exec(db, "UPDATE outside_orders SET paidBy = ?, paidTime = ? WHERE appId = ? AND prepayId = ?",
                call.userId, static_cast<int64_t>(call.now), app->appId, prepayId);
    order.paidBy = call.userId;
    return outsideOrderInfo(*app, order);
}

// "make-order": {"appId", "fen", "desc"}.
nlohmann::json outsideOrderMakeCommand(ApiCall& call) {
    const OpenApp* app = outsideOrderApp(call, call.text("appId", 128));
    // The link is read by its "," and "&": an id holding them would not
    // come back whole.
    if (app->appId.find_first_of(",&=%") != std::string::npos)
        fail(code::kNotPermitted, "This app id cannot go into a link as it stands");
    const int64_t fen = call.integer("fen", 1, ledger::kMaxFen);
    const std::string description =
        call.optionalText("desc", kOutsideOrderDescriptionBytes).value_or(std::string("Order of ") + app->name);
    const std::string prepayId = model::randomHex(12);
    model::exec(call.db(),
                "INSERT INTO outside_orders (appId, prepayId, fen, description, createTime) VALUES (?, ?, ?, ?, ?)",
                app->appId, prepayId, fen, description, static_cast<int64_t>(call.now));
    const std::string link =
        std::string(kOutsideOrderClientScheme) + "://qxPay?appId=" + app->appId + "&prepayId=" + prepayId + "&sign=" + outsideOrderSign(*app, prepayId);
    return {{"appId", app->appId}, {"prepayId", prepayId}, {"money", ledger::twoDecimals(fen)}, {"link", link}};
}

} // namespace

void outsideorders::open(platform::Database& db) {
    if (!db.executeStatements(kOutsideOrderSchema))
        throw std::runtime_error("cannot create the outside orders' tables: " + db.lastErrorMessage());
}

void addOutsideOrderEndpoints(EndpointTable& table) {
    table["pay/getOrderInfo"] = {Access::Token, outsideOrderGetInfo};
    table["pay/passwordPayment"] = {Access::Token, outsideOrderPay, false, true};
}

void addOutsideOrderCommands(EndpointTable& table) { table["make-order"] = {Access::Open, outsideOrderMakeCommand}; }

} // namespace devserver
