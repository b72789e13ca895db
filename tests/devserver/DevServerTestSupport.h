#pragma once

// Fixture of the development server's tests: the client's API test fixture
// (temporary app home, manual clock on the client's run loop, recorded app
// shell) with a development server in this process on a free loopback port,
// its data in a temporary folder and its clock in the test's hand.

#include "ApiTestSupport.h"
#include "ApiCall.h"
#include "Database.h"
#include "DevServer.h"
#include "HttpTestServer.h"
#include "Md5.h"
#include "TestPaths.h"
#include "ZPEndpoints.h"
#include "ZPServer+Account.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DevServerTest : public ApiTest {
protected:
    static constexpr const char* kApiKey = "devserver-test-key";
    // The secret the XMPP server's archive feed sends.
    static constexpr const char* kFeedSecret = "archive-feed-secret-of-the-tests";
    static constexpr double kStartTime = 1700000000.0;

    struct Account {
        Account(std::string p = {}, std::string pw = {}) : phone(std::move(p)), password(std::move(pw)) {}
        std::string phone;
        std::string password; // as typed; the client sends its MD5
        int64_t userId = 0;
        std::string token;
        std::string salt;
    };

    void SetUp() override {
        ApiTest::SetUp();
        startServer();
    }

    void TearDown() override {
        stopServer();
        ApiTest::TearDown();
    }

    devserver::Options serverOptions() {
        devserver::Options o;
        o.dataFolder = dataFolder;
        o.port = 0;
        o.apiKey = kApiKey;
        o.tokenLifetime = tokenLifetime;
        o.maxBodyBytes = maxBodyBytes;
        o.clock = [this] { return serverTime.load(); };
        o.logRequests = false;
        o.archiveFeedSecret = kFeedSecret;
        o.printSmsCodes = false;
        return o;
    }

    // The client's pooled connections go first: the server's workers would
    // otherwise wait for them until their keep-alive time-out.
    void stopServer() {
        platform::HttpClient::shared().resetForTesting();
        dev.reset();
    }

    // A new server on the same data folder (the old one is stopped first).
    void startServer(std::optional<devserver::Options> options = std::nullopt) {
        stopServer();
        dev = std::make_unique<devserver::DevServer>(options ? *options : serverOptions());
        dev->start();
        server().config->apiUrl = dev->configUrl();
        server().config->uploadUrl = dev->baseUrl();
        BuildSettings::shared().set("apiKey", kApiKey);
    }

    // One request through the client's own pipeline; its one result.
    RecordingCaller::Event send(const std::string& path, ZPServer::Fields fields,
                                const std::optional<std::string>& param = std::nullopt) {
        auto caller = makeCaller();
        // The fields as the test gives them, the token included or not.
        server().call(path, zpendpoints::Token::None, fields, caller, param);
        return waitFor(caller);
    }

    RecordingCaller::Event waitFor(const std::shared_ptr<RecordingCaller>& caller) {
        // A bound for a stuck server only: loaded machines can be slow.
        EXPECT_TRUE(caller->waitForResults(1, 30.0)) << "no reply in time";
        auto results = caller->results();
        if (results.empty()) return {"none", {}, nullptr, nullptr, {}, nullptr};
        // These tests read what the server said; the client hands a person
        // its own text for a refusal that speaks to developers, and keeps
        // the server's beside it.
        auto event = results.front();
        if (event.dict.is_object())
            if (auto said = event.dict.find("serverResultMsg"); said != event.dict.end())
                event.dict["resultMsg"] = *said;
        return event;
    }

    static std::string md5(const std::string& text) { return platform::md5Hex(text); }

    nlohmann::json tokenField() const {
        return server().access_token ? nlohmann::json(*server().access_token) : nlohmann::json();
    }
    ZPServer& server() const { return ZPServer::sharedServer(); }

    // Registration happens signed out: signed in, the client would add its
    // user id and token to the signature of a request that carries no token.
    RecordingCaller::Event registerAccount(const Account& a, const std::string& nickname = "Tester") {
        server().isLogin = false;
        return send("user/register", {{"smsCode", ""},
                                      {"registerType", 0},
                                      {"telephone", a.phone},
                                      {"password", md5(a.password)},
                                      {"areaCode", "86"},
                                      {"nickname", nickname},
                                      {"sex", 1},
                                      {"birthday", 0},
                                      {"xmppVersion", 1},
                                      {"isSmsRegister", 0}});
    }

    RecordingCaller::Event login(const std::string& phone, const std::string& password) {
        return send("user/login", {{"telephone", md5(phone)},
                                   {"registerType", 0},
                                   {"areaCode", "86"},
                                   {"password", md5(password)},
                                   {"verificationCode", ""},
                                   {"grant_type", "client_credentials"},
                                   {"model", "test-model"},
                                   {"serial", "0123456789"},
                                   {"xmppVersion", 1},
                                   {"loginType", 0}});
    }

    // What a successful login leaves in the client for signing.
    void signIn(const RecordingCaller::Event& reply) {
        server().isLogin = true;
        server().access_token = reply.dict.value("access_token", std::string());
        server().myself->userId = std::to_string(reply.dict.value("userId", int64_t{0}));
    }

    // Registers and signs in a new account with the phone number given.
    Account signedInAccount(const std::string& phone, const std::string& nickname = "Tester") {
        Account a{phone, "pw-" + phone};
        auto r = registerAccount(a, nickname);
        EXPECT_EQ(r.kind, "success") << r.path << " " << r.dict.dump();
        r = login(a.phone, a.password);
        EXPECT_EQ(r.kind, "success");
        a.userId = r.dict.value("userId", int64_t{0});
        a.token = r.dict.value("access_token", std::string());
        a.salt = r.dict.value("salt", std::string());
        signIn(r);
        return a;
    }

    // Switches the client to another signed-in account.
    void actAs(const Account& a) {
        server().isLogin = true;
        server().access_token = a.token;
        server().myself->userId = std::to_string(a.userId);
    }

    // One request of `who` as the client sends it, the token placed by the
    // endpoint table.
    using Form = std::vector<ZPServer::Field>;
    RecordingCaller::Event as(const Account& who, const std::string& path, const Form& fields,
                              const std::optional<std::string>& query = std::nullopt) {
        actAs(who);
        auto caller = makeCaller();
        server().call(path, fields, caller, query);
        return waitFor(caller);
    }

    // A registration as the profile step sends it (ZPServer::Accounts::registerUser),
    // signed out, with the password "pw-" and the number or name; to
    // "user/registerSDK" while the client keeps an open id.
    struct Registration {
        int registerType = 0;
        bool isSmsRegister = false;
        std::optional<std::string> smsCode = std::nullopt;
        std::optional<std::string> inviteCode = std::nullopt;
        std::optional<std::string> questions = std::nullopt;
    };
    RecordingCaller::Event registerThroughClient(const std::string& telephone) {
        return registerThroughClient(telephone, Registration());
    }
    RecordingCaller::Event registerThroughClient(const std::string& telephone, const Registration& r) {
        server().isLogin = false;
        QV_ZPUserObject user;
        user.profile().telephone = telephone;
        user.profile().password = md5("pw-" + telephone);
        if (r.registerType == 0) user.profile().areaCode = "86";
        user.userNickname = "Tester";
        auto caller = makeCaller();
        server().accounts().registerUser(user, r.inviteCode, r.isSmsRegister, r.registerType, r.questions,
                                         r.smsCode, caller);
        return waitFor(caller);
    }

    // ---- captchas and the stand-in SMS gateway ---------------------------------

    // One text of the server's database (read on a connection of its own);
    // "" when the query finds no row.
    std::string storedText(const std::string& sql, const std::string& key) const {
        auto opened = platform::Database::open(dataFolder + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        if (!opened) return {};
        auto rs = opened.database->executeQuery(sql, key);
        return rs.next() ? rs.stringForColumn(0) : std::string();
    }

    // Loads the number's captcha image where the client loads it (the
    // address ZPServer::Accounts::getImgCode makes); the text the server keeps for it.
    std::string loadCaptcha(const std::string& phone, const std::string& areaCode = "86") {
        const auto url = server().accounts().getImgCode(phone, areaCode);
        EXPECT_TRUE(url);
        auto c = rawClient();
        auto r = c.Get(url ? url->substr(dev->baseUrl().size() - 1).c_str() : "/");
        EXPECT_TRUE(r && r->status == 200 && r->get_header_value("Content-Type") == "image/png");
        return storedText("SELECT text FROM captchas WHERE telephone = ?", areaCode + phone);
    }

    RecordingCaller::Event sendSmsCode(const std::string& phone, const std::string& imgCode,
                                       const std::string& areaCode = "86") {
        auto caller = makeCaller();
        server().accounts().QV_sendSMSCodeWithTel(phone, areaCode, true, imgCode, caller);
        return waitFor(caller);
    }

    // The last code the gateway sent to the number (area code and number).
    std::string smsSentTo(const std::string& telephone) const {
        return storedText("SELECT code FROM sms_outbox WHERE telephone = ? ORDER BY seq DESC LIMIT 1", telephone);
    }

    // A code sent to the number the way a person gets one: captcha, typed
    // text, the code read off the phone.
    std::string smsCodeFor(const std::string& phone, const std::string& areaCode = "86") {
        auto r = sendSmsCode(phone, loadCaptcha(phone, areaCode), areaCode);
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        return smsSentTo(areaCode + phone);
    }

    // ---- raw HTTP, for what the client never sends -----------------------------

    httplib::Client rawClient() const {
        httplib::Client c("127.0.0.1", dev->port());
        c.set_read_timeout(30);
        return c;
    }

    // The signing fields as the client makes them before login.
    static httplib::Params signedFields(httplib::Params fields, const std::string& key = kApiKey) {
        const std::string time = "1700000000";
        fields.emplace("time", time);
        fields.emplace("secret", platform::md5Hex(key + time));
        return fields;
    }

    // The JSON reply (null when there is none) and the HTTP status.
    struct Raw {
        int status = 0;
        nlohmann::json reply;
    };
    Raw rawPost(const std::string& path, const httplib::Params& fields) const {
        auto c = rawClient();
        auto r = c.Post(("/" + path).c_str(), fields);
        if (!r) return {};
        return {r->status, nlohmann::json::parse(r->body, nullptr, false)};
    }
    // One batch of the archive feed, as the XMPP server posts it.
    Raw postFeed(const std::string& batch, const std::string& secret = kFeedSecret) const {
        auto c = rawClient();
        httplib::Headers headers;
        if (!secret.empty()) headers.emplace("X-Zin-Feed-Secret", secret);
        auto r = c.Post("/internal/archive", headers, batch, "application/json");
        if (!r) return {};
        return {r->status, nlohmann::json::parse(r->body, nullptr, false)};
    }
    Raw rawGet(const std::string& target) const {
        auto c = rawClient();
        auto r = c.Get(target.c_str());
        if (!r) return {};
        return {r->status, nlohmann::json::parse(r->body, nullptr, false)};
    }

    // Each balance is the sum of its user's journal and none is below zero.
    void expectLedgerWhole() const {
        auto opened = platform::Database::open(dataFolder + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        ASSERT_TRUE(opened);
        auto rs = opened.database->executeQuery(
            "SELECT u.userId, COALESCE(b.fen, 0), COALESCE((SELECT SUM(j.fen) FROM ledger_journal j "
            "WHERE j.userId = u.userId), 0) FROM (SELECT userId FROM ledger_balances UNION "
            "SELECT userId FROM ledger_journal) u LEFT JOIN ledger_balances b ON b.userId = u.userId");
        ASSERT_TRUE(rs);
        while (rs.next()) {
            SCOPED_TRACE("user " + std::to_string(rs.int64ForColumn(0)));
            EXPECT_EQ(rs.int64ForColumn(1), rs.int64ForColumn(2)) << "the balance is its journal's sum";
            EXPECT_GE(rs.int64ForColumn(1), 0);
        }
    }

    // A stack command as scripts/run-server posts it: the whole reply.
    nlohmann::json stackCommand(const nlohmann::json& body) const {
        auto c = rawClient();
        auto r = c.Post("/internal/command", {{"X-Zin-Feed-Secret", kFeedSecret}}, body.dump(), "application/json");
        return r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
    }

    const zpchat::testing::ScratchFolder scratch{"zpchat-devserver-test"};
    const std::string dataFolder = scratch.path();
    std::atomic<double> serverTime{kStartTime};
    double tokenLifetime = 3600;
    std::size_t maxBodyBytes = 256 * 1024;
    std::unique_ptr<devserver::DevServer> dev;
};

// The server's result codes (devserver::code), for the tests to name.
namespace resultCodes = devserver::code;

inline int64_t resultCode(const nlohmann::json& reply) {
    return reply.is_object() ? reply.value("resultCode", int64_t{-1}) : -1;
}

// 1 for a success, else the reply's result code.
inline int64_t codeOf(const RecordingCaller::Event& r) { return r.kind == "success" ? 1 : resultCode(r.dict); }

// The room messages posted since the last call to `xmpp`, an HTTP server
// standing in for the XMPP server's side that takes them at `path`: each
// entry with its body parsed; every batch carries the stack's secret.
inline std::vector<nlohmann::json> postedRoomMessages(HttpTestServer& xmpp, const std::string& path,
                                                      const std::string& secret) {
    std::vector<nlohmann::json> entries;
    for (const auto& request : xmpp.requestsTo(path)) {
        EXPECT_EQ(request.header("X-Zin-Feed-Secret"), secret);
        auto batch = nlohmann::json::parse(request.body, nullptr, false);
        EXPECT_TRUE(batch.is_array()) << request.body;
        if (!batch.is_array()) continue;
        for (auto& entry : batch) {
            entry["body"] = nlohmann::json::parse(entry.value("body", std::string()), nullptr, false);
            entries.push_back(entry);
        }
    }
    xmpp.clearRequests();
    return entries;
}

// The same for the wallet's notices: each body's "content" (the JSON text
// of the payment) parsed too.
inline std::vector<nlohmann::json> postedNotices(HttpTestServer& xmpp, const std::string& path,
                                                 const std::string& secret) {
    auto entries = postedRoomMessages(xmpp, path, secret);
    for (auto& entry : entries)
        if (entry["body"].is_object())
            entry["body"]["content"] = nlohmann::json::parse(entry["body"].value("content", std::string()), nullptr, false);
    return entries;
}

// A payment code as the code screen draws it for `owner` at the device
// time `deviceTime` with the divisor `a` (100 or 101): the length of S,
// S = owner + a + 9, a, and deviceTime / a.
inline std::string paymentCodeOf(int64_t owner, int64_t a, int64_t deviceTime) {
    const std::string s = std::to_string(owner + a + 9);
    return std::to_string(s.size()) + s + std::to_string(a) + std::to_string(deviceTime / a);
}
