#pragma once

// Payments by QR code on the stack's ledger (CodePayments.cpp): a payee
// charging the payer's payment code ("pay/codePayment") and a payer paying
// a receiving code's owner ("pay/codeReceipt").

#include "ApiCall.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {
class Database;
}

namespace devserver::codepayments {

// A payment code is fresh while the server's clock minus the time it
// names lies within [-kCodeClockSkew, 2 * kCodeRefreshPeriod + divisor]:
// the code screen draws a new one every period, and the time it names is
// the device's clock cut down to a multiple of the divisor (100 or 101).
constexpr double kCodeRefreshPeriod = 60;
// How far a device's clock may run ahead of the server's.
constexpr double kCodeClockSkew = 30;

// What a payment code says: L (the length of S), S = owner + divisor + 9,
// the divisor (100 or 101, three digits), T = the device's clock divided
// by the divisor; drawnAt = T * divisor.
struct PaymentCode {
    int64_t owner = 0;
    int64_t divisor = 0;
    int64_t drawnAt = 0;
};
// nullopt for anything else than such a text of digits.
std::optional<PaymentCode> readPaymentCode(std::string_view code);

// The code payments' tables. Throws std::runtime_error.
void open(platform::Database& db);

} // namespace devserver::codepayments
