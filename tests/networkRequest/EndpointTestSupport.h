#pragma once

// Tables of endpoint calls checked against the loopback test server. Each
// row makes one call and names what the server must receive: the path and
// query, every form field but "time" and "secret" (in wire order for the
// endpoint table's rows, as a whole set elsewhere), the file parts in wire
// order, and how "time" and "secret" are signed, recomputed with OpenSSL's
// MD5. A row without a path expects no request and no callback at all.
//
// The rows of every endpoint family run as one parameterised test,
// EndpointCallTest.SendsItsForm (EndpointCallTest.cpp); each family's file
// builds its rows and instantiates the test with them, before any fixture
// exists: a row's call and arrange step get the running fixture, and
// field values known only then are named by placeholders.

#include "ApiTestSupport.h"
#include "DeviceInfo.h"
#include "HttpTestServer.h"
#include "ZPEndpoints.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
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

// Who the endpoint tables are signed in as, and where.
namespace endpoint_login {
inline constexpr const char* kKey = "endpoint-key";
inline constexpr const char* kUser = "10042";
inline constexpr const char* kToken = "tok-7d1e";
inline constexpr double kLatitude = 22.5;
inline constexpr double kLongitude = 113.25;
} // namespace endpoint_login

// Expected field values known only once the test runs: the install
// identifier, the same without its dashes, and the device clock's whole
// seconds.
inline const std::string kEndpointInstallId = "<install identifier>";
inline const std::string kEndpointSerial = "<install serial>";
inline const std::string kEndpointDeviceSeconds = "<device seconds>";

// The secret the server must see, with K the API key, T the time, U my
// user id and A the token: MD5(K + T); MD5(K + T + U + A);
// MD5(MD5(K + T) + U + A); or what the row's `secret` gives (the operation
// or its caller signs).
// None: the request carries no "time" and no "secret" at all.
enum class Signing { Plain, User, Double, Own, None };

using Caller = std::shared_ptr<RecordingCaller>;

class EndpointTest;

// The call of a row: `t` is the running fixture, `s` the client, `c` the
// caller to pass as toView. What the row names is copied in.
#define ENDPOINT(...)                                                                                        \
    [=]([[maybe_unused]] EndpointTest& t, [[maybe_unused]] ZPServer& s, [[maybe_unused]] const Caller& c) {  \
        __VA_ARGS__;                                                                                         \
    }

struct EndpointCase {
    using Call = std::function<void(EndpointTest&, ZPServer&, const Caller&)>;
    using Secret = std::function<std::string(const std::string& time)>;
    using Arrange = std::function<void(EndpointTest&)>;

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
    // What the family's rows need before the call (see `arranged`).
    Arrange arrange;
};

// A row in test output: its label.
inline void PrintTo(const EndpointCase& row, std::ostream* out) { *out << row.label; }

// The rows of a family, each arranged by `arrange` before its call.
inline std::vector<EndpointCase> arranged(const EndpointCase::Arrange& arrange,
                                          std::vector<EndpointCase> rows) {
    for (auto& row : rows) row.arrange = arrange;
    return rows;
}

// Signed in as kUser with kToken, at a known position; the API, upload and
// payment-gateway addresses all on the test server.
class EndpointTest : public ApiTest {
public:
    static constexpr const char* kKey = endpoint_login::kKey;
    static constexpr const char* kUser = endpoint_login::kUser;
    static constexpr const char* kToken = endpoint_login::kToken;
    static constexpr double kLatitude = endpoint_login::kLatitude;
    static constexpr double kLongitude = endpoint_login::kLongitude;

    using ApiTest::clock;
    using ApiTest::server;

    // Runs when the test ends.
    void atTearDown(std::function<void()> tidy) { tidyUps.push_back(std::move(tidy)); }

    HttpTestServer http;

protected:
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

    void TearDown() override {
        for (const auto& tidy : tidyUps) tidy();
        ApiTest::TearDown();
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
        case Signing::None:
            return {};
        }
        return {};
    }

    void run(const std::vector<EndpointCase>& cases) {
        for (const auto& row : cases) check(row);
    }

    // The fields as the row expects them, placeholders filled in.
    TestFields expectedFields(const EndpointCase& row) {
        TestFields fields = row.fields;
        for (auto& field : fields) {
            if (field.second == kEndpointInstallId) {
                field.second = platform::DeviceInfo::installIdentifier();
            } else if (field.second == kEndpointSerial) {
                field.second = platform::DeviceInfo::installIdentifier();
                std::erase(field.second, '-');
            } else if (field.second == kEndpointDeviceSeconds) {
                field.second = std::to_string(static_cast<int64_t>(std::floor(clock->wallNow())));
            }
        }
        return fields;
    }

    // `inWireOrder`: the fields must come in the row's order, not only
    // with its values.
    void check(const EndpointCase& row, bool inWireOrder = false) {
        SCOPED_TRACE(row.label);
        if (row.arrange) row.arrange(*this);
        http.clearRequests();
        auto caller = makeCaller();
        const auto pending = server().arrayConnections.size();
        const std::string route = "/" + row.path;
        const TestFields expected = expectedFields(row);
        if (!row.path.empty()) http.reply("POST", route, TestReply::json(R"({"resultCode":1})"));
        row.call(*this, server(), caller);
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

        TestFields sent;
        std::vector<RecordedPart> files;
        if (r.parts.empty()) {
            sent = r.form;
        } else {
            for (const auto& p : r.parts) {
                if (p.fileName.empty())
                    sent.emplace_back(p.name, p.data);
                else
                    files.push_back(p);
            }
        }
        const auto take = [&sent](const std::string& name) {
            std::string value;
            const auto at =
                std::find_if(sent.begin(), sent.end(), [&](const auto& f) { return f.first == name; });
            if (at != sent.end()) {
                value = at->second;
                sent.erase(at);
            }
            return value;
        };
        const auto carries = [&sent](const std::string& name) {
            return std::any_of(sent.begin(), sent.end(), [&](const auto& f) { return f.first == name; });
        };
        const bool carriesSignature = carries("time") || carries("secret");
        const std::string time = take("time");
        const std::string secret = take("secret");
        if (inWireOrder)
            EXPECT_EQ(sent, expected);
        else
            EXPECT_EQ((std::map<std::string, std::string>(sent.begin(), sent.end())),
                      (std::map<std::string, std::string>(expected.begin(), expected.end())));

        ASSERT_EQ(files.size(), row.files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i].name, row.files[i].name);
            EXPECT_EQ(files[i].fileName, row.files[i].fileName);
            EXPECT_EQ(files[i].contentType, row.files[i].contentType) << files[i].name;
            EXPECT_TRUE(files[i].data == row.files[i].data) << files[i].name;
        }

        if (row.signing == Signing::None) {
            EXPECT_FALSE(carriesSignature);
            return;
        }
        EXPECT_EQ(time, row.time.empty() ? signingTime() : row.time);
        EXPECT_EQ(secret, expectedSecret(row, time));
    }

private:
    std::vector<std::function<void()>> tidyUps;
};

// One row of the endpoint table's test: its path has a row in the client's
// table, and the request carries the row's fields in order.
class EndpointCallTest : public EndpointTest, public ::testing::WithParamInterface<EndpointCase> {};

// A row's label as a test name: letters and digits, the rest one "_".
inline std::string endpointCaseName(const ::testing::TestParamInfo<EndpointCase>& info) {
    std::string name;
    for (const char ch : info.param.label) {
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}
