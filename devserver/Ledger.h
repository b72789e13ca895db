#pragma once

// The stack's money: one balance per user in whole fen (1/100 yuan) and a
// journal row for every movement. Each balance is the sum of its user's
// journal and never below zero: the only writer, book(), adds the row and
// moves the balance in the same statement pair, inside the request's
// transaction, and refuses a debit the balance does not cover (the
// balance column's own CHECK backs that up).

#include "ApiCall.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Database;
}

namespace devserver::ledger {

// What a journal row records: the "type" of the bill's records. Money
// coming in has an odd number, money going out an even one (7 and 15
// excepted), as the bill colours them.
enum class Kind : int {
    OperatorCredit = 1,   // the stack's money command, set-balance
    OperatorDebit = 2,
    RedPacketReceived = 3, // a share of a red packet, to its receiver
    RedPacketSent = 4,     // "redPacket/sendRedPacket/v1", the sender
    RedPacketReturned = 5, // the shares nobody took within a day
    TransferSent = 7,     // "zinTransfer/sendTransfer", the payer
    TransferReceived = 8, // "zinTransfer/receiveTransfer", the payee
    TransferReturned = 9, // a day without receipt: back to the payer
    LivePaid = 10,        // a live room's bullet comment or gift
    LiveEarned = 11,      // a gift, to the anchor
    CodePaid = 12,        // "pay/codePayment" / "pay/codeReceipt", the payer
    CodeReceived = 13,    // the same, the payee
    BankTopUp = 14,       // a bank transfer the operator confirmed
    WithdrawnForReview = 15, // "user/transferToAdmin": held until the operator decides
    VendorWithdrawal = 16, // "transfer/wx/pay" / "alipay/transfer" (Withdrawals.h)
    WithdrawalReturned = 17, // a withdrawal for review the operator refused
    OutsideOrderPaid = 18, // "pay/passwordPayment": a partner app's order
    SignInAward = 19,     // "extend/signIn", once a day
    Recharged = 21,       // a top-up paid from outside (Recharges.h)
};

// The most a balance may hold: 10^10 yuan.
constexpr int64_t kMaxFen = 1000000000000LL;

// The ledger's tables. A data folder made before the ledger kept the live
// rooms' balances in a table of their own ("balances", whole cents): each
// is carried into the journal once, as an operator credit, and that table
// dropped. Throws std::runtime_error.
void open(platform::Database& db);

int64_t balanceOf(platform::Database& db, int64_t userId);

struct Entry {
    int64_t userId = 0;
    // The change: positive in, negative out.
    int64_t fen = 0;
    Kind kind = Kind::OperatorCredit;
    // The other user of the movement (0: none).
    int64_t counterpart = 0;
    // What it belongs to (a transfer's id, a live room's id).
    std::string reference;
    // The record's text in the bill.
    std::string description;
};

// Books one movement at the request's time: its journal row and the new
// balance, which it returns. A debit the balance does not cover fails the
// request (code::kBalanceLow) naming `what` it was for, as does a balance
// that would pass kMaxFen.
int64_t book(ApiCall& call, const Entry& entry, std::string_view what);

// Yuan as the replies give them: a whole number when the fen make one,
// else the number with its two decimals ("balance", "money").
nlohmann::json yuan(int64_t fen);
// "100.00", "-1.50".
std::string twoDecimals(int64_t fen);
// The shortest text of the amount: "8", "12.5", "0.29" (the form the money
// digests write an amount in).
std::string shortestYuan(int64_t fen);
// An amount in yuan as typed: digits, then optionally "." and at most two
// digits ("8.", "8.00", "12.5", "0.29"), at most kMaxFen; nullopt for
// anything else (a sign, a leading ".", a third decimal, spaces).
std::optional<int64_t> fenOfYuan(std::string_view text);

} // namespace devserver::ledger
