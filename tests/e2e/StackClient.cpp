/*
 * Turns the callback-driven API client and XMPP session of this process into blocking calls that
 * return a result or a bool. An API call goes through request, which hands a one-shot listener to
 * the shared server and pumps the main run loop until the listener is filled or time runs out.
 * Waits on the session go through runUntil, which also moves the manual clock. The calls share
 * state in the ZPServer and ZPXMPP singletons, so order matters: fetchConfig sets the API address,
 * signIn sets the user, and loginXmpp, sendText and the database path build on that.
 */
#include "StackClient.h"

#include "AppPaths.h"
#include "BuildSettings.h"
#include "Clock.h"
#include "Database.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConnection.h"
#include "QV_ZPLocation.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "UserDefaults.h"
#include "ZPServer+Account.h"
#include "ZPServer+Friend.h"
#include "ZPXMPP.h"

namespace {

// Hears the one result of one request.
class OneResult : public ZPServerResult {
public:
    // Empty until one of the callbacks below has run; request waits for it to be filled.
    std::optional<StackClient::Result> result;

    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json& dict,
                                     const nlohmann::json& array) override {
        result = StackClient::Result{"success", dict, array, {}};
    }
    int QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json& dict) override {
        result = StackClient::Result{"failed", dict, nullptr, {}};
        return 0;
    }
    // No reply exists here, so dict is null and code() gives -1; only the description tells what
    // happened.
    int QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>&, const ZPConnectionError& e) override {
        result = StackClient::Result{"error", nullptr, nullptr, e.localizedDescription};
        return 0;
    }
};

std::string md5(const std::string& text) { return ZPServer::QV_getMD5StringWithStr(text).value_or(""); }

// The indexes follow the order of the variant's alternatives: 1 integer, 2 real, 3 text. Whatever
// is none of these, such as SQL NULL, becomes JSON null.
nlohmann::json sqlToJson(const platform::SqlValue& v) {
    if (v.isInteger()) return std::get<1>(v);
    if (v.isReal()) return std::get<2>(v);
    if (v.isText()) return std::get<3>(v);
    return nullptr;
}

} // namespace

// Gives -1 for a null dict, a missing key or a value that is not an integer, so the text "1" also
// yields -1.
int64_t StackClient::Result::code() const {
    return dict.is_object() && dict.contains("resultCode") && dict["resultCode"].is_number_integer()
               ? dict["resultCode"].get<int64_t>()
               : -1;
}

StackClient::StackClient(std::shared_ptr<platform::ManualClock> clock, double step)
    : clock_(std::move(clock)), step_(step) {}

bool StackClient::runUntil(const std::function<bool()>& done, double seconds) {
    return platform::RunLoop::main().runUntil(
        [&] {
            // The clock moves before the check, once per evaluation: with a step of 0.2, ten
            // rounds add two seconds of session time, however little real time they took. Without
            // a clock only the condition is checked.
            if (clock_) clock_->advance(step_);
            return done();
        },
        seconds);
}

void StackClient::settle(double seconds) {
    // The condition never holds, so the loop runs for the whole of `seconds` while the clock keeps
    // moving.
    runUntil([] { return false; }, seconds);
}

StackClient::Result StackClient::request(
    const std::function<void(ZPServer&, const std::weak_ptr<ZPServerResult>&)>& start, double seconds) {
    // The server is handed this listener as a weak pointer, so this local must stay alive through
    // the wait.
    auto caller = std::make_shared<OneResult>();
    start(ZPServer::sharedServer(), caller);
    // Replies come from the HTTP client's own sockets: no clock needed.
    platform::RunLoop::main().runUntil([&] { return caller->result.has_value(); }, seconds);
    // With no answer in time the default Result is returned: kind "none", for which ok() is false.
    return caller->result.value_or(Result{});
}

StackClient::Result StackClient::fetchConfig(const std::string& configUrl) {
    auto& server = ZPServer::sharedServer();
    // Set before the request starts, and kept even when it fails; the reply itself is applied only
    // on success.
    server.config->apiUrl = configUrl;
    Result r = request([](ZPServer& s, const auto& to) { s.getSetting(to); });
    if (r.ok()) server.config->getDataWithDict(r.dict);
    return r;
}

StackClient::Result StackClient::signUp(const std::string& phone, const std::string& password,
                                        const std::string& nickname) {
    QV_ZPUserObject user;
    user.profile().telephone = phone;
    user.profile().password = md5(password);
    user.profile().areaCode = "86";
    user.userNickname = nickname;
    user.profile().sex = 1;
    ZPServer::sharedServer().isLogin = false;
    // Capturing by reference works because request calls the lambda before it returns, while
    // `user` still exists.
    return request([&](ZPServer& s, const auto& to) {
        s.accounts().registerUser(user, std::nullopt, false, 0, std::nullopt, std::nullopt, to);
    });
}

StackClient::Result StackClient::signIn(const std::string& phone, const std::string& password) {
    auto user = std::make_shared<QV_ZPUserObject>();
    user->profile().phone = phone;
    user->profile().telephone = phone;
    user->profile().areaCode = "86";
    user->profile().password = md5(password);
    // The login screen signs in signed out.
    ZPServer::sharedServer().isLogin = false;
    Result r = request([&](ZPServer& s, const auto& to) { s.login(*user, 0, to); });
    if (r.ok()) {
        // The id may come as a number or as text: 10005 is dumped as 10005, while dumping the text
        // would add quotation marks. It is filled in before doLoginOK receives the user.
        if (auto id = r.dict.find("userId"); id != r.dict.end())
            user->userId = id->is_string() ? id->get<std::string>() : id->dump();
        ZPServer::sharedServer().doLoginOK(r.dict, user);
    }
    return r;
}

StackClient::Result StackClient::addFriend(const std::string& userId, int fromAddType) {
    return request(
        [&](ZPServer& s, const auto& to) { s.friends().QV_addAttentionWithUserId(userId, fromAddType, to); });
}

bool StackClient::loginXmpp(double seconds) {
    ZPXMPP::sharedInstance().login();
    // A timeout returns false but does not cancel the login that was started.
    return runUntil([] { return ZPXMPP::sharedInstance().isLogined == 1; }, seconds);
}

// Returns once the message is handed over, without waiting for a receipt; a caller follows isSend
// through storedValue.
std::shared_ptr<QV_ZPMessageObject> StackClient::sendText(const std::string& to, const std::string& text,
                                                          bool toRoom, const std::string& mentions) {
    auto m = std::make_shared<QV_ZPMessageObject>();
    m->type = QV_ZPMessageObject::kTypeText;
    m->fromUserId = myUserId();
    m->fromUserName = ZPServer::sharedServer().myself ? ZPServer::sharedServer().myself->userNickname : "";
    m->toUserId = to;
    m->content = text;
    if (!mentions.empty()) m->objectId = mentions;
    m->isSend = 0;
    m->isRead = 0;
    m->setTimeSend(platform::wallNow());
    m->setMsgId();
    if (toRoom) {
        m->isGroup = true;
        // Stored with isSend 0 before sending, so the row is already there when a receipt comes to
        // mark it.
        m->insert(to);
        ZPXMPP::sharedInstance().sendMessage(m, to);
    } else {
        m->insert();
        ZPXMPP::sharedInstance().sendMessage(m, std::nullopt);
    }
    return m;
}

bool StackClient::enterRoom(const std::string& roomJid, const std::string& title, bool create, double seconds) {
    auto& pool = ZPXMPP::sharedInstance().roomPool();
    auto room = create ? pool.createRoom(roomJid, title) : pool.joinRoom(roomJid, title, true);
    if (!room) return false;
    // The contact row is written before the wait, so it remains even if the room is not entered in
    // time.
    room->insertRoom();
    return runUntil([&] { return room->isConnected; }, seconds);
}

std::optional<nlohmann::json> StackClient::storedValue(const std::string& dbFile, const std::string& peer,
                                                       const std::string& messageId, const std::string& column) {
    auto opened = platform::Database::open(dbFile, platform::OpenMode::ReadOnly);
    if (!opened) return std::nullopt;
    const std::string table = QV_ZPMessageObject::quotedMsgTableName(peer);
    if (table.empty()) return std::nullopt;
    // The catalogue holds the bare table name, so it is bound unquoted here, while the query below
    // needs the quoted form. A peer without a table ends as nullopt instead of a failed query.
    auto exists = opened.database->executeQuery("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?",
                                                "msg_" + peer);
    if (!exists.next()) return std::nullopt;
    exists.close();
    // Identifiers cannot be bound as parameters, so the column is quoted into the text and only
    // the message id is bound.
    auto rs = opened.database->executeQuery("SELECT " + platform::Database::quoteIdentifier(column) + " FROM " +
                                                table + " WHERE messageId = ?",
                                            messageId);
    if (!rs || !rs.next()) return std::nullopt;
    // A NULL column gives an optional holding JSON null, which differs from the nullopt of a
    // missing row.
    return sqlToJson(rs.valueForColumn(0));
}

std::string StackClient::myUserId() { return ZPXMPP::myUserId(); }

// The path is derived from the current user id, so it is meaningful only after signIn.
std::string StackClient::myDbFile() { return platform::AppPaths::documents() + "/" + myUserId() + ".db"; }

namespace {

// Takes the place found into the API client, as the login screen does.
class StackLocationDelegate : public ZPLocationDelegate {
public:
    // Raised after both coordinates are stored, since locate stops waiting on it.
    bool found = false;
    void location(QV_ZPLocation&, const std::optional<std::string>&, const std::optional<std::string>&,
                  const std::optional<std::string>&, const std::optional<std::string>&, double latitude,
                  double longitude) override {
        auto& server = ZPServer::sharedServer();
        server.latitude = latitude;
        server.longitude = longitude;
        found = true;
    }
};

} // namespace

bool StackClient::locate(double latitude, double longitude, const std::string& geocoderBaseUrl, double seconds) {
    // The settings are in place before the lookup starts, and they stay set after this call
    // returns.
    auto& settings = BuildSettings::shared();
    settings.set("locationServicesEnabled", true);
    settings.set("locationAuthorizationStatus",
                 static_cast<int>(platform::LocationAuthorizationStatus::AuthorizedWhenInUse));
    settings.set("locationPosition", {{"latitude", latitude}, {"longitude", longitude}});
    settings.set("geocoderBaseUrl", geocoderBaseUrl);
    auto delegate = std::make_shared<StackLocationDelegate>();
    auto location = std::make_shared<QV_ZPLocation>();
    location->delegate = delegate;
    auto& server = ZPServer::sharedServer();
    server.location = location;
    server.locate();
    const bool found = runUntil([&] { return delegate->found; }, seconds);
    // Dropped whether or not a place was found; without one, the delegate has left the server's
    // coordinates as they were.
    server.location.reset();
    return found;
}
