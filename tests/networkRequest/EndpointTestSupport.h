#pragma once

// Tables of endpoint calls checked against the loopback test server. Each
// row makes one call and names what the server must receive: the path and
// query, every form field but "time" and "secret" (compared as a whole
// set), the file parts in wire order, and how "time" and "secret" are
// signed, recomputed with OpenSSL's MD5. A row without a path expects no
// request and no callback at all.

#include "ApiTestSupport.h"
#include "HttpTestServer.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <string>
#include <vector>

inline std::string md5Of(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
    std::string hex;
    char buf[3];
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", digest[i]);
        hex += buf;
    }
    return hex;
}

// The secret the server must see, with K the API key, T the time, U my
// user id and A the token: MD5(K + T); MD5(K + T + U + A);
// MD5(MD5(K + T) + U + A); or what the row's `secret` gives (the operation
// or its caller signs).
enum class Signing { Plain, User, Double, Own };

using Caller = std::shared_ptr<RecordingCaller>;

// The call of a row: `s` is the client, `c` the caller to pass as toView.
#define ENDPOINT(...) [&]([[maybe_unused]] ZPServer& s, [[maybe_unused]] const Caller& c) { __VA_ARGS__; }

struct EndpointCase {
    using Call = std::function<void(ZPServer&, const Caller&)>;
    using Secret = std::function<std::string(const std::string& time)>;

    EndpointCase(std::string label, Call call, std::string path = {}, TestFields fields = {},
                 Signing signing = Signing::User, std::string query = {}, Secret secret = {},
                 std::string time = {}, std::vector<RecordedPart> files = {})
        : label(std::move(label)), call(std::move(call)), path(std::move(path)), fields(std::move(fields)),
          signing(signing), query(std::move(query)), secret(std::move(secret)), time(std::move(time)),
          files(std::move(files)) {}

    std::string label;
    Call call;
    // Empty: no request, and the caller hears nothing.
    std::string path;
    TestFields fields;
    Signing signing;
    // What follows the path in the address.
    std::string query;
    // Signing::Own: the secret for the request's time, and that time when
    // the caller gives it (empty: the client's signing time).
    Secret secret;
    std::string time;
    // File parts in wire order.
    std::vector<RecordedPart> files;
};

// Signed in as kUser with kToken, at a known position; the API, upload and
// payment-gateway addresses all on the test server.
class EndpointTest : public ApiTest {
protected:
    static constexpr const char* kKey = "endpoint-key";
    static constexpr const char* kUser = "10042";
    static constexpr const char* kToken = "tok-7d1e";
    static constexpr double kLatitude = 22.5;
    static constexpr double kLongitude = 113.25;

    void SetUp() override {
        ApiTest::SetUp();
        BuildSettings::shared().set("apiKey", kKey);
        BuildSettings::shared().set("h5PayGatewayBase", http.url("/"));
        server().config->apiUrl = http.url("/config");
        server().config->uploadUrl = http.url("/");
        server().myself->userId = kUser;
        server().isLogin = true;
        server().access_token = kToken;
        server().latitude = kLatitude;
        server().longitude = kLongitude;
    }

    // The time text the client signs with now.
    std::string signingTime() {
        return std::to_string(static_cast<int64_t>(
            std::trunc(std::floor(clock->wallNow()) + server().timeDifference / 1000.0)));
    }

    static std::string expectedSecret(const EndpointCase& row, const std::string& t) {
        const std::string k = kKey, u = kUser, a = kToken;
        switch (row.signing) {
        case Signing::Plain:
            return md5Of(k + t);
        case Signing::User:
            return md5Of(k + t + u + a);
        case Signing::Double:
            return md5Of(md5Of(k + t) + u + a);
        case Signing::Own:
            return row.secret ? row.secret(t) : std::string();
        }
        return {};
    }

    void run(const std::vector<EndpointCase>& cases) {
        for (const auto& row : cases) check(row);
    }

    void check(const EndpointCase& row) {
        SCOPED_TRACE(row.label);
        http.clearRequests();
        auto caller = makeCaller();
        const auto pending = server().arrayConnections.size();
        const std::string route = "/" + row.path;
        if (!row.path.empty()) http.reply("POST", route, TestReply::json(R"({"resultCode":1})"));
        row.call(server(), caller);
        if (row.path.empty()) {
            EXPECT_TRUE(caller->events.empty());
            EXPECT_EQ(server().arrayConnections.size(), pending);
            EXPECT_EQ(http.requestCount(), 0u);
            return;
        }
        // A call without a receiver is told nothing; the others hear the
        // start at once and the reply later.
        const bool told = !caller->events.empty();
        if (told) {
            EXPECT_EQ(caller->events.front().kind, "start");
            EXPECT_EQ(caller->events.front().path, row.path);
        }
        ASSERT_TRUE(platform::RunLoop::main().runUntil(
            [&] { return !http.requestsTo(route).empty() && (!told || !caller->results().empty()); },
            kPatienceSeconds));
        const RecordedRequest r = http.requestsTo(route).back();
        EXPECT_EQ(r.target, route + row.query);

        std::map<std::string, std::string> sent;
        std::vector<RecordedPart> files;
        if (r.parts.empty()) {
            for (const auto& [k, v] : r.form) sent[k] = v;
        } else {
            for (const auto& p : r.parts) {
                if (p.fileName.empty())
                    sent[p.name] = p.data;
                else
                    files.push_back(p);
            }
        }
        const std::string time = sent["time"];
        const std::string secret = sent["secret"];
        sent.erase("time");
        sent.erase("secret");
        EXPECT_EQ(sent, (std::map<std::string, std::string>(row.fields.begin(), row.fields.end())));

        ASSERT_EQ(files.size(), row.files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i].name, row.files[i].name);
            EXPECT_EQ(files[i].fileName, row.files[i].fileName);
            EXPECT_EQ(files[i].contentType, row.files[i].contentType) << files[i].name;
            EXPECT_TRUE(files[i].data == row.files[i].data) << files[i].name;
        }

        EXPECT_EQ(time, row.time.empty() ? signingTime() : row.time);
        EXPECT_EQ(secret, expectedSecret(row, time));
    }

    HttpTestServer http;
};
