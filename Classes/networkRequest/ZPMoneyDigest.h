#pragma once

#include "ZPMoneyAmount.h"

#include <cstdint>
#include <string>
#include <string_view>

// The "secret" of the money requests that carry their own signature: one
// function per form. M(x) is the lower-case hex MD5 of x's UTF-8 bytes, K the
// signing key ("apiKey" of the build settings), t the request's "time" in
// whole seconds (ZPServer::signingTime()); texts are joined with nothing
// between them. The pay password enters only as M(P). Neither the digits
// nor the results are ever logged.
namespace zpmoneydigest {

// Who signs: the key and the logged-in user.
struct Signer {
    std::string key;
    std::string userId;
    std::string accessToken;

    // K from the build settings, the user id and token of ZPServer (empty
    // when there is none).
    static Signer current();
};

// Red packet, transfer and withdrawal to a member account:
// M( M(K + t + amount.shortest()) + userId + token + M(P) ).
std::string spending(const Signer& signer, int64_t time, ZPMoneyAmount amount, std::string_view payPassword);
// Payment by someone else's code (no pay password):
// M( M(K + t + amount.shortest() + paymentCode) + userId + token ).
std::string codePayment(const Signer& signer, int64_t time, ZPMoneyAmount amount, std::string_view paymentCode);
// Payment to a receiving code, with the sheet's digest of the digits:
// M( M(K + t + amount.shortest() + payPasswordMd5) + userId + token ).
std::string codeReceipt(const Signer& signer, int64_t time, ZPMoneyAmount amount, std::string_view payPasswordMd5);
// Withdrawal to WeChat or Alipay, over the request's own amount text (fen
// for WeChat, the typed yuan for Alipay) and the payee's id there:
// M( K + payee + userId + M(token + amountText + t) + M(P) ).
std::string withdrawalToPayee(const Signer& signer, std::string_view payee, std::string_view amountText, int64_t time,
                              std::string_view payPassword);
// Withdrawal for review, over the request's own amount text:
// M( M(K + t + amountText) + userId + token + M(P) ).
std::string withdrawalForReview(const Signer& signer, int64_t time, std::string_view amountText,
                                std::string_view payPassword);

// An outside app's order (the link router's and the web page's), without
// the signing key: M( userId + token + M(t + M(P)) ).
std::string outsideOrder(const Signer& signer, int64_t time, std::string_view payPassword);

} // namespace zpmoneydigest
