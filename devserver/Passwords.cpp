// Login passwords changed and reset, and the pay password checked.
//
// "user/password/update" changes the signed-in account's password when
// the old digest matches. "user/password/reset" sets a new one for a
// phone proved by the SMS code last sent to it, or, for an account name,
// after a successful "question/check" of that account in the last ten
// minutes (Verification.h; one check serves one reset). Either way the new
// digest is kept only as its salted check, the account's XMPP password
// follows it (what the client derives from the new digest and the salt of
// its next login reply), and every login token of the account is dropped:
// each of its clients signs in again.
//
// "user/checkPayPassword" compares the pay password digest with the one
// the account set (the wallet's "user/update/payPassword" and
// "user/forget/password", or DevServer::setPayPassword for tests); wrong
// ones count against the limit every money request shares (five in
// fifteen minutes, Wallet.h).

#include "ApiCall.h"
#include "Model.h"
#include "Service.h"
#include "Verification.h"
#include "Wallet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace devserver {

namespace {

bool passwordsDigitsOnly(const std::string& text, std::size_t min, std::size_t max) {
    return text.size() >= min && text.size() <= max &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The account a login key (the MD5 of a number or name) names; 0 for none.
int64_t passwordsUserOfKey(platform::Database& db, const std::string& key) {
    auto rs = model::query(db, "SELECT userId FROM login_keys WHERE keyDigest = ?", model::md5(key));
    return rs.next() ? rs.int64ForColumn(0) : 0;
}

// The new password of an account: its check, then every login token
// dropped, and last its XMPP password, so that a refusal of the XMPP
// server leaves the old password in place.
void replacePassword(ApiCall& call, int64_t userId, const std::string& digest) {
    auto& db = call.db();
    auto rs = model::query(db, "SELECT salt FROM users WHERE userId = ?", userId);
    if (!rs.next()) fail(code::kNotFound, "No such user: " + std::to_string(userId));
    const std::string salt = rs.stringForColumn(0);
    rs.close();
    model::exec(db, "UPDATE users SET passwordCheck = ?, modifyTime = ? WHERE userId = ?",
                model::passwordCheck(salt, digest), call.nowSeconds(), userId);
    model::exec(db, "DELETE FROM tokens WHERE userId = ?", userId);
    call.service.changeXmppPassword(userId, model::xmppPassword(digest, salt));
}

// "user/password/update": "telephone" names the signed-in account as the
// client shows it (the number as typed, the area code and number, or the
// account name), "oldPassword" is its digest, "newPassword" the new one.
nlohmann::json updatePassword(ApiCall& call) {
    const std::string telephone = call.text("telephone", 64);
    const std::string areaCode = call.optionalText("areaCode", 8).value_or("");
    const std::string oldDigest = model::digestField(call, "oldPassword");
    const std::string newDigest = model::digestField(call, "newPassword");
    auto& db = call.db();
    const bool mine =
        passwordsUserOfKey(db, telephone) == call.userId ||
        (passwordsDigitsOnly(areaCode, 1, 8) && passwordsUserOfKey(db, areaCode + telephone) == call.userId);
    if (!mine) fail(code::kNotPermitted, "This number or account name is not the signed-in account's");
    auto rs = model::query(db, "SELECT salt, passwordCheck FROM users WHERE userId = ?", call.userId);
    if (!rs.next()) fail(code::kNotFound, "No such user: " + std::to_string(call.userId));
    const bool match = model::sameSecret(model::passwordCheck(rs.stringForColumn(0), oldDigest), rs.stringForColumn(1));
    rs.close();
    if (!match) fail(code::kWrongLogin, "The old password is wrong");
    replacePassword(call, call.userId, newDigest);
    return nullptr;
}

// "user/password/reset": with "randcode", the SMS code last sent to
// "areaCode" + "telephone" (a number some account holds); without one and
// with "registerType" 1, "telephone" is an account name whose security
// question was answered moments ago. The reply carries nothing.
nlohmann::json resetPassword(ApiCall& call) {
    const std::string telephone = call.text("telephone", 64);
    const auto randcode = call.optionalText("randcode", 16);
    const int64_t registerType = call.optionalInteger("registerType", 0, 1).value_or(0);
    const std::string newDigest = model::digestField(call, "newPassword");
    auto& db = call.db();
    int64_t userId = 0;
    if (randcode) {
        const std::string areaCode = call.optionalText("areaCode", 8).value_or("86");
        if (!passwordsDigitsOnly(areaCode, 1, 8)) failBadField("areaCode", "must be the digits of a calling code");
        if (!passwordsDigitsOnly(telephone, 5, 20))
            failBadField("telephone", "must be a phone number (5 to 20 digits)");
        // The code first: without it nothing tells whether the number has an account.
        verification::checkSmsCode(call, areaCode + telephone, *randcode, true, code::kNotPermitted);
        userId = passwordsUserOfKey(db, areaCode + telephone);
        if (userId == 0) fail(code::kNoAccount, "No account has this phone number");
    } else {
        if (registerType != 1) failBadField("randcode", "is missing");
        userId = verification::userOfAccountName(db, telephone);
        // An unknown name is refused as one without a check.
        verification::useQuestionPass(call, userId);
    }
    replacePassword(call, userId, newDigest);
    return nullptr;
}

// "user/checkPayPassword": whether "payPassword" is the digest of the
// signed-in account's pay password; a refusal when it is not or when none
// is set.
nlohmann::json checkPayPassword(ApiCall& call) {
    const std::string digest = model::digestField(call, "payPassword");
    auto rs = model::query(call.db(), "SELECT salt, payPasswordCheck FROM users WHERE userId = ?", call.userId);
    if (!rs.next()) fail(code::kNotFound, "No such user: " + std::to_string(call.userId));
    if (rs.columnIsNull(1)) fail(code::kNotPermitted, "This account has no pay password yet; set one first");
    const std::string salt = rs.stringForColumn(0);
    const std::string check = rs.stringForColumn(1);
    rs.close();
    wallet::limitPayPasswordTries(call);
    if (!model::sameSecret(model::payPasswordCheck(salt, digest), check)) {
        wallet::countWrongPayPassword(call);
        fail(code::kWrongLogin, "The pay password is wrong");
    }
    return nullptr;
}

} // namespace

bool Service::setPayPassword(int64_t userId, const std::string& payPasswordDigest) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!db_) return false;
    auto transaction = db_->beginTransaction(platform::TransactionMode::Immediate);
    if (!transaction) return false;
    try {
        wallet::storePayPassword(*db_, userId, payPasswordDigest);
    } catch (const ApiFailure&) {
        transaction.rollback();
        return false;
    }
    return transaction.commit();
}

void addPasswordEndpoints(EndpointTable& table) {
    table["user/password/update"] = {Access::Token, updatePassword, true};
    table["user/password/reset"] = {Access::Open, resetPassword, true};
    table["user/checkPayPassword"] = {Access::Token, checkPayPassword};
}

} // namespace devserver
