/*
 * Keeps one balance in fen per user beside a journal of every movement, both in SQLite tables.
 * open() has to run first, since it creates the two tables and folds an older balances table into
 * them. book() reads the balance through balanceOf(), checks it against both limits, then writes
 * the journal row and the new balance; the two agree only while both statements share the caller's
 * transaction. The remaining functions turn fen into JSON numbers or text, and typed yuan back
 * into fen, without touching the database.
 */
#include "Ledger.h"

#include "Database.h"
#include "Model.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace devserver::ledger {

namespace {

constexpr const char* kLedgerSchema = R"sql(
CREATE TABLE IF NOT EXISTS ledger_balances (
  userId INTEGER PRIMARY KEY,
  fen INTEGER NOT NULL CHECK (fen >= 0)
);
CREATE TABLE IF NOT EXISTS ledger_journal (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  userId INTEGER NOT NULL,
  fen INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  counterpart INTEGER NOT NULL DEFAULT 0,
  reference TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL,
  time INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ledger_journal_by_user ON ledger_journal (userId, counterpart, seq);
)sql";

// An empty text passes, which is what lets fenOfYuan accept "8." with nothing after the point.
bool ledgerDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

void open(platform::Database& db) {
    if (!db.executeStatements(kLedgerSchema))
        throw std::runtime_error("cannot create the ledger's tables: " + db.lastErrorMessage());
    // The batch below ends by dropping this table, so on the next start the function returns here.
    if (!db.tableExists("balances")) return;
    // The live rooms' balances of an older data folder, carried over once.
    const bool moved =
        db.executeStatements(
            "BEGIN IMMEDIATE;"
            "INSERT INTO ledger_journal (userId, fen, kind, description, time) "
            "  SELECT userId, cents, 1, 'Balance carried over', CAST(strftime('%s', 'now') AS INTEGER) "
            "  FROM balances WHERE cents > 0 AND userId NOT IN (SELECT userId FROM ledger_balances);"
            "INSERT INTO ledger_balances (userId, fen) "
            "  SELECT userId, cents FROM balances WHERE cents > 0 AND userId NOT IN (SELECT userId FROM ledger_balances);"
            "DROP TABLE balances;"
            "COMMIT;");
    // A statement failing inside the batch can leave the transaction open, hence the ROLLBACK. The
    // message is copied first, because running another statement may replace it.
    if (!moved) {
        const std::string error = db.lastErrorMessage();
        db.executeStatements("ROLLBACK;");
        throw std::runtime_error("cannot carry the balances into the ledger: " + error);
    }
}

int64_t balanceOf(platform::Database& db, int64_t userId) {
    auto rs = model::query(db, "SELECT fen FROM ledger_balances WHERE userId = ?", userId);
    return rs.next() ? rs.int64ForColumn(0) : 0;
}

int64_t book(ApiCall& call, const Entry& entry, std::string_view what) {
    auto& db = call.db();
    const int64_t balance = balanceOf(db, entry.userId);
    if (entry.fen < 0 && balance < -entry.fen)
        fail(code::kBalanceLow, "The balance is too low for " + std::string(what) + " (¥" + twoDecimals(-entry.fen) +
                                    ", the balance ¥" + twoDecimals(balance) + ")");
    // Written as a subtraction so that the sum is not formed before it is known to fit.
    if (entry.fen > 0 && balance > kMaxFen - entry.fen)
        fail(code::kNotPermitted, "A balance holds at most ¥" + twoDecimals(kMaxFen));
    const int64_t left = balance + entry.fen;
    model::exec(db,
                "INSERT INTO ledger_journal (userId, fen, kind, counterpart, reference, description, time) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                entry.userId, entry.fen, static_cast<int64_t>(entry.kind), entry.counterpart, entry.reference,
                entry.description, call.nowSeconds());
    // The row takes the finished total, not the difference, and a user's first movement creates
    // it.
    model::exec(db,
                "INSERT INTO ledger_balances (userId, fen) VALUES (?, ?) "
                "ON CONFLICT (userId) DO UPDATE SET fen = excluded.fen",
                entry.userId, left);
    return left;
}

nlohmann::json yuan(int64_t fen) {
    if (fen % 100 == 0) return fen / 100;
    return static_cast<double>(fen) / 100.0;
}

std::string twoDecimals(int64_t fen) {
    const bool negative = fen < 0;
    // Negating as unsigned is defined even for the smallest int64_t. Here -150 becomes 150, split
    // into 1 and 50 for "-1.50".
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(fen) : static_cast<uint64_t>(fen);
    std::string cents = std::to_string(magnitude % 100);
    if (cents.size() == 1) cents.insert(0, "0");
    return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + cents;
}

std::string shortestYuan(int64_t fen) {
    // The point stops the loop, so zeros before it survive: 10000 goes from "100.00" to "100." and
    // then "100".
    std::string text = twoDecimals(fen);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::optional<int64_t> fenOfYuan(std::string_view text) {
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Eleven digits at most keep stoll and the multiplication by 100 well inside int64_t; the
    // exact limit is tested on the result.
    if (whole.empty() || whole.size() > 11 || !ledgerDigits(whole) || fraction.size() > 2 || !ledgerDigits(fraction))
        return std::nullopt;
    int64_t fen = std::stoll(std::string(whole)) * 100;
    // A single decimal counts tenths: "12.5" gives 1200 + 5 * 10 = 1250, while "0.29" gives 0 +
    // 29.
    if (!fraction.empty()) fen += std::stoll(std::string(fraction)) * (fraction.size() == 1 ? 10 : 1);
    if (fen > kMaxFen) return std::nullopt;
    return fen;
}

} // namespace devserver::ledger
