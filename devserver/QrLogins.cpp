// Logins by QR code: a console or the desktop client shows a code, a
// signed-in user of the app scans it and confirms, and the other side is
// logged in as that user. The stack issues the codes itself
// (DevServer::issueQrLoginToken; the consoles are not part of it) and
// keeps them as digests, each for five minutes and one confirmation:
//  - "mp/loginPublicAcc": the public-account console's codes, 26
//    characters holding "pub&acc";
//  - "open/loginPublicOpenAcc": the open platform's, holding "pub&open&acc";
//  - "user/login/scan": the desktop or web client's, 30 characters holding
//    "user&login".
// Each endpoint takes "qcCodeToken" with the login token and confirms only
// a waiting code of its own kind.

#include "ApiCall.h"
#include "Model.h"
#include "Service.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace devserver {

namespace {

constexpr double kQrLoginLifetime = 5 * 60;

const char* qrLoginKindName(QrLoginKind kind) {
    switch (kind) {
    case QrLoginKind::PublicAccount: return "publicAccount";
    case QrLoginKind::OpenPlatform: return "openPlatform";
    case QrLoginKind::Client: return "client";
    }
    return "";
}

nlohmann::json confirmQrLogin(ApiCall& call, QrLoginKind kind) {
    const std::string digest = model::md5(call.text("qcCodeToken", 128));
    auto& db = call.db();
    auto rs = model::query(db, "SELECT kind, expireTime, confirmedBy FROM qr_logins WHERE tokenDigest = ?", digest);
    if (!rs.next() || rs.stringForColumn(0) != qrLoginKindName(kind))
        fail(code::kNotFound, "No login of this kind waits for this code");
    if (!rs.columnIsNull(2)) fail(code::kNotPermitted, "This code was confirmed already; show a new one");
    if (call.now >= rs.doubleForColumn(1)) fail(code::kNotPermitted, "This code has expired; show a new one");
    rs.close();
    model::exec(db, "UPDATE qr_logins SET confirmedBy = ?, confirmTime = ? WHERE tokenDigest = ?", call.userId,
                call.now, digest);
    return nullptr;
}

} // namespace

std::string Service::issueQrLoginToken(QrLoginKind kind) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!db_) return {};
    std::string token;
    switch (kind) {
    case QrLoginKind::PublicAccount: token = "pub&acc&" + model::randomHex(9); break;
    case QrLoginKind::OpenPlatform: token = "pub&open&acc&" + model::randomHex(12); break;
    case QrLoginKind::Client: token = "user&login&" + model::randomHex(10).substr(0, 19); break;
    }
    const double time = now();
    const bool stored =
        db_->executeUpdate("DELETE FROM qr_logins WHERE expireTime <= ?", time) &&
        db_->executeUpdate("INSERT INTO qr_logins (tokenDigest, kind, expireTime) VALUES (?, ?, ?)",
                           model::md5(token), qrLoginKindName(kind), time + kQrLoginLifetime);
    return stored ? token : std::string();
}

int64_t Service::qrLoginConfirmedBy(const std::string& token) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!db_) return 0;
    auto rs = db_->executeQuery("SELECT confirmedBy FROM qr_logins WHERE tokenDigest = ?", model::md5(token));
    return rs && rs.next() && !rs.columnIsNull(0) ? rs.int64ForColumn(0) : 0;
}

void addQrLoginEndpoints(EndpointTable& table) {
    table["mp/loginPublicAcc"] = {Access::Token,
                                  [](ApiCall& call) { return confirmQrLogin(call, QrLoginKind::PublicAccount); }};
    table["open/loginPublicOpenAcc"] = {Access::Token,
                                        [](ApiCall& call) { return confirmQrLogin(call, QrLoginKind::OpenPlatform); }};
    table["user/login/scan"] = {Access::Token, [](ApiCall& call) { return confirmQrLogin(call, QrLoginKind::Client); }};
}

} // namespace devserver
