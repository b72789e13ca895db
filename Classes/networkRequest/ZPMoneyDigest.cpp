/*
 * Builds request signatures by nesting MD5 digests over joined text. Signer::current() gathers the
 * key and login from shared state; the form functions then depend on their arguments alone. The
 * order of the parts belongs to each form, so swapping two of them changes the result. The time
 * passed in must be the one the request sends.
 */
#include "ZPMoneyDigest.h"

#include "BuildSettings.h"
#include "Md5.h"
#include "QV_ZPUserObject.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

namespace zpmoneydigest {

namespace {

std::string zpMoneyDigestMd5(std::string_view text) { return platform::md5Hex(text); }

// M(inner) + userId + token, the user-bound tail every spending form shares.
std::string zpMoneyDigestBound(const Signer& signer, const std::string& inner) {
    // Callers pass the inner text unhashed; a digest passed here would be hashed a second time.
    return zpMoneyDigestMd5(zpMoneyDigestMd5(inner) + signer.userId + signer.accessToken);
}

} // namespace

Signer Signer::current() {
    const ZPServer& server = ZPServer::sharedServer();
    Signer signer;
    signer.key = BuildSettings::shared().string("apiKey");
    // A missing user id or token leaves an empty string, and the digests are still computed.
    if (server.myself && !ZPIsMissing(nlohmann::json(server.myself->userId))) signer.userId = server.myself->userId;
    if (!ZPIsMissing(server.access_token)) signer.accessToken = *server.access_token;
    return signer;
}

std::string spending(const Signer& signer, int64_t time, ZPMoneyAmount amount, std::string_view payPassword) {
    const std::string inner = zpMoneyDigestMd5(signer.key + std::to_string(time) + amount.shortest());
    return zpMoneyDigestMd5(inner + signer.userId + signer.accessToken + zpMoneyDigestMd5(payPassword));
}

std::string codePayment(const Signer& signer, int64_t time, ZPMoneyAmount amount, std::string_view paymentCode) {
    return zpMoneyDigestBound(signer, signer.key + std::to_string(time) + amount.shortest() + std::string(paymentCode));
}

// The password arrives already hashed and joins the inner text, whereas spending() hashes the
// digits itself and adds them to the outer text.
std::string codeReceipt(const Signer& signer, int64_t time, ZPMoneyAmount amount, std::string_view payPasswordMd5) {
    return zpMoneyDigestBound(signer,
                              signer.key + std::to_string(time) + amount.shortest() + std::string(payPasswordMd5));
}

std::string withdrawalToPayee(const Signer& signer, std::string_view payee, std::string_view amountText, int64_t time,
                              std::string_view payPassword) {
    // The amount is joined as written: "10" and "10.00" give different digests, so pass exactly
    // the request's text.
    const std::string tokenPart =
        zpMoneyDigestMd5(signer.accessToken + std::string(amountText) + std::to_string(time));
    return zpMoneyDigestMd5(signer.key + std::string(payee) + signer.userId + tokenPart +
                            zpMoneyDigestMd5(payPassword));
}

std::string withdrawalForReview(const Signer& signer, int64_t time, std::string_view amountText,
                                std::string_view payPassword) {
    const std::string inner = zpMoneyDigestMd5(signer.key + std::to_string(time) + std::string(amountText));
    return zpMoneyDigestMd5(inner + signer.userId + signer.accessToken + zpMoneyDigestMd5(payPassword));
}

std::string outsideOrder(const Signer& signer, int64_t time, std::string_view payPassword) {
    // signer.key is not read here and may be empty.
    const std::string inner = zpMoneyDigestMd5(std::to_string(time) + zpMoneyDigestMd5(payPassword));
    return zpMoneyDigestMd5(signer.userId + signer.accessToken + inner);
}

} // namespace zpmoneydigest
