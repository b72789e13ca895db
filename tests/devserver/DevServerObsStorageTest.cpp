// The object store's first kind: the configuration reply that names it, and
// the store taking only PUTs signed as platform::ObsClient signs them with
// the stack's key pair, dated near its time, recording their access control.

#include "DevServerTestSupport.h"

#include "ObsServices.h"
#include "QV_VersionManageTool.h"
#include "TextUtf8.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Checks the object store's signature rules from both ends. The first test starts a server with
// storage kind 1, takes the key pair from its configuration reply, has ObsClient sign PUTs and
// sends them with a plain HTTP client, which lets it alter a request after signing. It then turns
// on the store's refusal and failure switches in turn. The second test needs no server: it checks
// the addresses, dates and signatures ObsClient makes for fixed input.
class DevServerObsStorageTest : public DevServerTest {};

TEST_F(DevServerObsStorageTest, TheStoreTakesOnlyPutsSignedWithItsKeysNearItsTime) {
    auto options = serverOptions();
    options.objectStorage = true;
    options.objectStorageKind = 1;
    startServer(options);
    const auto config = send("config", {});
    EXPECT_EQ(config.dict.value("osType", std::string()), "1");
    EXPECT_EQ(config.dict.value("endPoint", std::string()), devserver::kObjectStorageEndpoint);
    EXPECT_EQ(config.dict.value("bucketName", std::string()), devserver::kObjectStorageBucket);
    // The reply carries both credentials wrapped. They have to be unwrapped before they can sign
    // anything, and either step may yield nothing, hence the check before they are read.
    const auto id = QV_VersionManageTool::unwrapStorageCredential(config.dict.value("accessKeyId", std::string()));
    const auto secret =
        QV_VersionManageTool::unwrapStorageCredential(config.dict.value("accessSecretKey", std::string()));
    ASSERT_TRUE(id && secret);
    EXPECT_EQ(std::make_pair(*id, *secret), dev->objectStorageCredential());

    struct Case {
        const char* what;
        std::string secret;
        // Seconds added to the server's time when signing. 16 minutes (960) either way is refused
        // and 10 minutes (600) ahead is taken, so the allowed gap ends somewhere between.
        double dateOffset;
        std::string bodyTail; // added after signing
        std::string dropHeader;
        int status;
    };
    // The accepted row comes last, so the object read after the loop is the one it stored. In the
    // rows that alter the body or drop a header the signature itself is right for what was signed,
    // and only the request sent differs from it.
    const std::vector<Case> cases = {
        {"another secret", "not the secret", 0, "", "", 403},
        {"dated too early", *secret, -16 * 60, "", "", 403},
        {"dated too late", *secret, 16 * 60, "", "", 403},
        {"a body other than signed", *secret, 0, "!", "", 403},
        {"the access control left out", *secret, 0, "", "x-obs-acl", 403},
        {"signed with the stack's keys", *secret, 10 * 60, "", "", 200},
    };
    auto c = rawClient();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const auto client = platform::ObsClient::make("https://" + std::string(devserver::kObjectStorageEndpoint),
                                                      {*id, test.secret}, dev->objectStorageUrl());
        ASSERT_TRUE(client);
        // Dated by the tests' server clock rather than the machine's, as the store compares the
        // date with that clock.
        const auto put = client->putRequest({devserver::kObjectStorageBucket, "chat/1/obs.bin", "object", "text/plain"},
                                            serverTime.load() + test.dateOffset);
        httplib::Headers headers;
        // Only the headers and the body of the signed request are used; the path is given by hand
        // below. Names are compared in lower case because dropHeader is written that way, and an
        // empty dropHeader lets every header through.
        for (const auto& [name, value] : put.headers.fields())
            if (platform::asciiLowercase(name) != test.dropHeader) headers.emplace(name, value);
        const auto reply = c.Put("/cos/chat/1/obs.bin", headers, put.body + test.bodyTail, "text/plain");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, test.status) << reply->body;
    }
    // Reading needs no signature: this GET carries no headers of its own.
    EXPECT_EQ(c.Get("/cos/chat/1/obs.bin")->body, "object");
    EXPECT_EQ(dev->objectAccessControl("chat/1/obs.bin"), std::optional<std::string>("public-read"));
    EXPECT_EQ(dev->objectAccessControl("chat/1/none.bin"), std::nullopt);

    // Refused on request: by key, or every object.
    dev->setObjectStorageRefusing("chat/");
    const auto client = platform::ObsClient::make("https://obs.local", {*id, *secret}, dev->objectStorageUrl());
    const auto put = client->putRequest({devserver::kObjectStorageBucket, "chat/1/obs.bin", "object", "text/plain"},
                                        serverTime.load());
    httplib::Headers headers;
    for (const auto& [name, value] : put.headers.fields()) headers.emplace(name, value);
    EXPECT_EQ(c.Put("/cos/chat/1/obs.bin", headers, put.body, "text/plain")->status, 403);
    dev->setObjectStorageRefusing("");
    // This switch answers 503 instead of 403, so a client can tell a store that is down from one
    // that refuses.
    dev->setObjectStorageFailing(true);
    EXPECT_EQ(c.Put("/cos/chat/1/obs.bin", headers, put.body, "text/plain")->status, 503);
    dev->setObjectStorageFailing(false);
    // The same signed headers have been sent twice before and still pass: a signature is not used
    // up by a request.
    EXPECT_EQ(c.Put("/cos/chat/1/obs.bin", headers, put.body, "text/plain")->status, 200);
}

TEST(DevServerObsClientTest, SignsWhatTheStoreChecksAndReadsItsOwnDates) {
    const auto client = platform::ObsClient::make("https://obs.example.com", {"AK", "SK"});
    ASSERT_TRUE(client);
    // The bucket becomes the first label of the host name, and the key becomes the path.
    EXPECT_EQ(client->objectUrl("bucket", "chat/1/a.jpg"), "https://bucket.obs.example.com/chat/1/a.jpg");
    // In turn: no scheme, a scheme that is not for the web, no host, and a path after the host.
    // make() returns nothing for these, as it does for the empty secret below.
    for (const char* bad : {"obs.example.com", "ftp://obs.example.com", "https://", "https://a/b"})
        EXPECT_FALSE(platform::ObsClient::make(bad, {"AK", "SK"})) << bad;
    EXPECT_FALSE(platform::ObsClient::make("https://obs.example.com", {"AK", ""}));

    // A fixed time makes the Date header predictable: 784111777 seconds is 08:49:37 on 6 November
    // 1994, and parsing the header gives the same number back.
    const auto put = client->putRequest({"bucket", "chat/1/a.jpg", "bytes", "image/jpeg"}, 784111777);
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.headers.value("Date"), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(put.headers.value("x-obs-acl"), "public-read");
    EXPECT_EQ(platform::ObsClient::parseHttpDate(put.headers.value("Date")), 784111777.0);
    // Without the closing "GMT" the text is not accepted as an HTTP date.
    EXPECT_FALSE(platform::ObsClient::parseHttpDate("Sun, 06 Nov 1994 08:49:37"));
    // Rebuilds the signature from its parts. The access control is named in capitals here and the
    // result still matches, so the case of a header name does not affect the signature.
    EXPECT_EQ(put.headers.value("Authorization"),
              platform::ObsClient::authorization(
                  {"AK", "SK"}, platform::ObsClient::stringToSign("PUT", put.headers.value("Content-MD5"), "image/jpeg",
                                                                   put.headers.value("Date"),
                                                                   {{"X-OBS-ACL", "public-read"}}, "bucket",
                                                                   "chat/1/a.jpg")));
    // The extra headers are given as b, a and come out as a, b: they are sorted before signing, so
    // the order a caller adds them in does not matter.
    EXPECT_EQ(platform::ObsClient::stringToSign("PUT", "m", "t", "d", {{"x-obs-b", "2"}, {"x-obs-a", "1"}}, "bk", "k"),
              "PUT\nm\nt\nd\nx-obs-a:1\nx-obs-b:2\n/bk/k");
}

} // namespace
