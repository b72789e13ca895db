// Request signing against the loopback test server, which recomputes every
// digest with its own MD5 and refuses a wrong one.

#include "ApiTestSupport.h"
#include "HttpTestServer.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// Computes the digest apart from the client's own helper, so that an error in the helper can't
// cancel itself out in the expected values.
std::string opensslMd5(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
    std::string hex;
    // Two hex digits and the closing zero. The format keeps a leading zero, so a byte of 10 gives
    // "0a" and the 16 bytes of an MD5 always give 32 characters.
    char buf[3];
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", digest[i]);
        hex += buf;
    }
    return hex;
}

constexpr const char* kKey = "test-api-key";
constexpr const char* kUser = "10042";
constexpr const char* kToken = "tok-5f2c9a";

} // namespace

class ZPServerSigningTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        // The key and the user id are inputs of the digests, so they must be in place before a
        // request is signed.
        BuildSettings::shared().set("apiKey", kKey);
        server().config->apiUrl = http.url("/config");
        server().myself->userId = kUser;
    }

    // Sends one request and returns what the server received.
    RecordedRequest send(const std::string& path, bool upload = false,
                         const std::vector<std::pair<std::string, std::string>>& fields = {}) {
        http.reply("POST", "/" + path, TestReply::json(R"({"resultCode":1})"));
        auto caller = makeCaller();
        // addTask only prepares the connection. Fields and upload data have to be added before
        // go() sends it, and setPostValue takes the value first and the name second.
        auto c = server().addTask(path, std::nullopt, caller);
        for (const auto& [k, v] : fields) c->setPostValue(v, k);
        if (upload) c->setData("bytes", "file1.jpg", "");
        c->go();
        EXPECT_TRUE(caller->waitForResults(1)) << path;
        auto r = http.requestsTo("/" + path);
        EXPECT_FALSE(r.empty()) << path;
        // The last request to the path is returned, because a test may send to the same path more
        // than once.
        return r.empty() ? RecordedRequest{} : r.back();
    }

    // An upload arrives as separate parts and other requests as form fields, so one lookup serves
    // both. A missing part reads as an empty text.
    static std::string value(const RecordedRequest& r, const std::string& name) {
        if (!r.parts.empty()) {
            const auto* p = r.part(name);
            return p ? p->data : std::string();
        }
        return r.formValue(name);
    }

    // The clock is cut to whole seconds before the offset is added, and the sum is cut again. With
    // a clock of 1000.4 and an offset of 999 ms this gives 1000 + 0.999, so 1000.
    std::string expectedTime() const {
        return std::to_string(static_cast<int64_t>(
            std::trunc(std::floor(clock->wallNow()) + server().timeDifference / 1000.0)));
    }

    // Const, so that expectedTime can call it.
    ZPServer& server() const { return ZPServer::sharedServer(); }

    HttpTestServer http;
};

// Which inputs go into the secret depends on the path, the login state, the token and whether the
// request is an upload. Each row gives the expected formula.
TEST_F(ZPServerSigningTest, EachPathGetsItsDigestForm) {
    const std::string k = kKey, u = kUser, a = kToken;
    struct Case {
        const char* label;
        std::string path;
        bool loggedIn;
        std::optional<std::string> token;
        bool upload;
        // Given the time text: the secret the server expects.
        std::function<std::string(const std::string&)> secret;
    };
    // The plain form is the digest of key and time, with user id and token appended when they
    // apply. A token of "(null)" drops the user id as well. The double form digests key and time
    // first and then appends the rest, and it keeps the user id even without a token.
    const std::vector<Case> cases = {
        {"ordinary, logged in", "friends/attention/list", true, a, false,
         [&](const std::string& t) { return opensslMd5(k + t + u + a); }},
        {"ordinary, not logged in", "friends/attention/list", false, a, false,
         [&](const std::string& t) { return opensslMd5(k + t); }},
        {"token (null)", "friends/attention/list", true, std::string("(null)"), false,
         [&](const std::string& t) { return opensslMd5(k + t); }},
        {"password login", "user/login", true, a, false,
         [&](const std::string& t) { return opensslMd5(k + t); }},
        {"auto login before login", "user/login/auto", false, a, false,
         [&](const std::string& t) { return opensslMd5(k + t + u + a); }},
        {"upload while logged in", "upload/UploadServlet", true, a, true,
         [&](const std::string& t) { return opensslMd5(k + t); }},
        {"money path: double digest", "redPacket/openRedPacket", true, a, false,
         [&](const std::string& t) { return opensslMd5(opensslMd5(k + t) + u + a); }},
        {"double digest without token", "user/recharge/getSign", false, std::nullopt, false,
         [&](const std::string& t) { return opensslMd5(opensslMd5(k + t) + u); }},
    };
    // Uploads go to an address of their own, which must also lead to the loopback server.
    server().config->uploadUrl = http.url("/");
    for (const auto& c : cases) {
        server().isLogin = c.loggedIn;
        server().access_token = c.token;
        const RecordedRequest r = send(c.path, c.upload);
        // The secret is worked out from the time the server received, so a wrong time and a wrong
        // digest show up as separate failures.
        const std::string t = value(r, "time");
        EXPECT_EQ(t, expectedTime()) << c.label;
        EXPECT_EQ(value(r, "secret"), c.secret(t)) << c.label;
    }
}

// On pay/codePayment the operation has already signed its fields, and a second signing would
// overwrite them. On user/otherLogin the same two fields must give way to the client's own.
TEST_F(ZPServerSigningTest, OperationSignedPathsKeepTheirOwnFieldsOthersAreReplaced) {
    server().isLogin = true;
    server().access_token = kToken;
    const auto kept = send("pay/codePayment", false, {{"time", "123"}, {"secret", "mine"}});
    EXPECT_EQ(kept.formValue("time"), "123");
    EXPECT_EQ(kept.formValue("secret"), "mine");

    const auto replaced = send("user/otherLogin", false, {{"time", "123"}, {"secret", "mine"}});
    EXPECT_EQ(replaced.formValue("time"), expectedTime());
    EXPECT_EQ(replaced.formValue("secret"),
              opensslMd5(std::string(kKey) + expectedTime() + kUser + kToken));
}

TEST_F(ZPServerSigningTest, TimeTextFollowsTheServerClockOffset) {
    struct Case {
        double fraction; // the device clock stands at S + fraction
        double offsetMs;
        int64_t expected; // T - S
    };
    // The fraction of the clock is dropped before the offset counts. For 0.9 and -2500 ms the sum
    // is S - 2.5, which is cut to S - 3; with the fraction kept it would be S - 1.6 and give S -
    // 2.
    const Case cases[] = {
        {0.4, 0, 0}, {0.4, 999, 0}, {0.4, 1000, 1}, {0.9, -2500, -3}, {0.0, -1, -1},
    };
    for (const auto& c : cases) {
        // The next whole second lies after the present time, so the clock is only ever moved
        // forward.
        const double s = std::floor(clock->wallNow()) + 1.0;
        clock->advance(s + c.fraction - clock->wallNow());
        server().timeDifference = c.offsetMs;
        EXPECT_EQ(server().signingTime(), static_cast<int64_t>(s) + c.expected)
            << c.fraction << " " << c.offsetMs;
    }
}

TEST_F(ZPServerSigningTest, ServerTimeFromConfigAndGetCurrentTimeIsApplied) {
    // A server clock 100 seconds ahead of the device, in milliseconds as currentTime is sent.
    const double serverMs = (clock->wallNow() + 100.0) * 1000.0;
    http.reply("GET", "/config",
               TestReply::json(R"({"resultCode":1,"currentTime":)" +
                               std::to_string(static_cast<int64_t>(serverMs)) + "}"));
    auto caller = makeCaller();
    server().getSetting(caller);
    ASSERT_TRUE(caller->waitForResults(1));
    // The offset is kept in milliseconds. The tolerance of 1 covers the fraction lost when the
    // time was cast to an integer.
    EXPECT_NEAR(server().timeDifference, 100000.0, 1.0);

    const RecordedRequest r = send("friends/attention/list");
    // The learned offset of 100000 ms must show up as 100 seconds in the next signed request.
    EXPECT_EQ(r.formValue("time"),
              std::to_string(static_cast<int64_t>(std::floor(clock->wallNow())) + 100));

    // A reply with currentTime 0 leaves the offset alone.
    http.reply("POST", "/getCurrentTime", TestReply::json(R"({"resultCode":1,"currentTime":0})"));
    auto again = makeCaller();
    server().getCurrentTimeToView(again);
    ASSERT_TRUE(again->waitForResults(1));
    EXPECT_NEAR(server().timeDifference, 100000.0, 1.0);
}

// The text "(null)" counts as missing and gives no digest, while an empty text is a real value and
// gets one.
TEST(ZPServerDigestTest, Md5HelperTreatsMissingTextsAsMissing) {
    EXPECT_FALSE(ZPServer::QV_getMD5StringWithStr(std::string("(null)")));
    EXPECT_FALSE(ZPServer::QV_getMD5StringWithStr(std::nullopt));
    EXPECT_EQ(ZPServer::QV_getMD5StringWithStr(std::string("")), opensslMd5(""));
    // Only the part before the zero byte is digested. The length of 5 is needed, because without
    // it the literal would already end at "ab" and the check would prove nothing.
    EXPECT_EQ(ZPServer::QV_getMD5StringWithStr(std::string("ab\0cd", 5)), opensslMd5("ab"));
}
