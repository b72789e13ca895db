// The live streams of the stack's RTMP server as the API server keeps them:
// their addresses and the check nginx asks for before a publish goes on
// (the stack's publishes themselves: tests/e2e/StackLiveStreamTest.cpp;
// nginx's configuration: DevServerCommandLineTest.cpp).

#include "DevServer.h"
#include "PercentEncoding.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// Checks the addresses a live stream gets and the HTTP status the server gives when a publish is
// checked. One test reads the addresses straight from createLiveStream without starting the
// server, then does the same on a LiveStreams registry standing alone. The other starts the
// server, takes keys out of publish addresses with keyOf, builds form bodies with nginxBody and
// posts them through publishCheck. The options and the test cases share the secret and the RTMP
// address below, so a change to either constant reaches both sides.
constexpr const char* kSecret = "rtmp-callback-secret-of-the-tests";
constexpr const char* kRtmpUrl = "rtmp://127.0.0.1:19350/live";

class DevServerLiveStreamsTest : public ::testing::Test {
protected:
    // Port 0 has the system pick a free port, which is why publishCheck asks the server for the
    // real one. An empty rtmpUrl stands for a stack without live streams.
    devserver::Options options(const std::string& rtmpUrl = kRtmpUrl) const {
        devserver::Options o;
        o.dataFolder = folder.path();
        o.port = 0;
        o.apiKey = "k";
        o.logRequests = false;
        o.archiveFeedSecret = kSecret;
        o.printSmsCodes = false;
        o.rtmpUrl = rtmpUrl;
        return o;
    }

    // The status of the check posted with `body` and `secret` in the
    // callback's query (none when empty).
    int publishCheck(devserver::DevServer& server, const std::string& secret, const std::string& body) const {
        httplib::Client client("127.0.0.1", server.port());
        // The secret is percent-encoded because it goes into a query. An empty one leaves the
        // query out altogether, so the "no secret" case sends no such parameter rather than an
        // empty one.
        const std::string path = std::string("/") + devserver::kRtmpPublishCheckPath +
                                 (secret.empty() ? "" : "?secret=" + platform::PercentEncoding::encode(secret));
        const auto res = client.Post(path, body, "application/x-www-form-urlencoded");
        // -1 is no HTTP status, so a failed connection cannot pass for the 403 that the refusals
        // expect.
        return res ? res->status : -1;
    }

    // What nginx posts for a publish of `name` with the publisher's query
    // items `query`.
    static std::string nginxBody(const std::string& name, const std::string& query, const std::string& call = "publish") {
        // The publisher's items go in unescaped after nginx's own fields. An item such as "name=x"
        // therefore becomes a second "name" field of the body, which the duplicate cases rely on.
        return "app=live&flashver=FMLE/3.0&swfurl=&tcurl=rtmp://127.0.0.1:19350/live&pageurl=&addr=127.0.0.1"
               "&clientid=1&call=" + call + "&name=" + name + "&type=live" + (query.empty() ? "" : "&" + query);
    }

    // Takes what follows "?key=", a marker of 5 characters, up to the end. The address must
    // contain the marker.
    static std::string keyOf(const devserver::LiveStream& stream) {
        return stream.publishUrl.substr(stream.publishUrl.find("?key=") + 5);
    }

    // Servers made from options() in one test share this data folder. As a fixture member it
    // outlives them, since they are locals of the test body.
    zpchat::testing::ScratchFolder folder{"zpchat-live-streams"};
};

TEST_F(DevServerLiveStreamsTest, PlayAddressCannotPublishAndThePublishAddressAddsARandomKey) {
    devserver::DevServer server(options());
    // Both streams belong to the same user, so the differences checked below cannot come from the
    // owner's id.
    const devserver::LiveStream a = server.createLiveStream(7);
    const devserver::LiveStream b = server.createLiveStream(7);
    for (const auto& stream : {a, b}) {
        EXPECT_TRUE(std::regex_match(stream.name, std::regex("[0-9a-f]{16}"))) << stream.name;
        EXPECT_EQ(stream.playUrl, std::string(kRtmpUrl) + "/" + stream.name);
        EXPECT_EQ(stream.playUrl.find('?'), std::string::npos);
        // Searching backwards from position 0 can only match at the very start: 0 means the
        // publish address begins with the play address and the marker.
        EXPECT_EQ(stream.publishUrl.rfind(stream.playUrl + "?key=", 0), 0u) << stream.publishUrl;
        EXPECT_TRUE(std::regex_match(keyOf(stream), std::regex("[0-9a-f]{32}")));
    }
    EXPECT_NE(a.name, b.name);
    EXPECT_NE(keyOf(a), keyOf(b));

    devserver::LiveStreams streams(kRtmpUrl);
    EXPECT_EQ(streams.owner(streams.create(9).name), 9);
    // The server made this name, not this registry, so the owner is 0, the answer for an unknown
    // stream.
    EXPECT_EQ(streams.owner(a.name), 0);

    devserver::DevServer without(options(""));
    EXPECT_THROW(without.createLiveStream(7), std::logic_error);
}

TEST_F(DevServerLiveStreamsTest, PublishCheckPassesOnlyTheStacksCallbackForAKnownStreamWithItsKey) {
    devserver::DevServer server(options());
    server.start();
    const devserver::LiveStream stream = server.createLiveStream(7);
    const devserver::LiveStream other = server.createLiveStream(8);
    const std::string key = keyOf(stream);
    // The first two rows pass. "A wrong secret" keeps the length and changes the last letter only.
    // "A second name" brings the other stream's own key, so that pair would match if the later
    // name counted. "A second key" repeats the right key, so the repetition alone is refused.
    const struct {
        const char* what;
        std::string secret;
        std::string body;
        int status;
    } cases[] = {
        {"the stream with its key", kSecret, nginxBody(stream.name, "key=" + key), 200},
        {"its key among other query items", kSecret, nginxBody(stream.name, "a=1&key=" + key + "&b=2"), 200},
        {"no secret", "", nginxBody(stream.name, "key=" + key), 403},
        {"a wrong secret", "rtmp-callback-secret-of-the-testZ", nginxBody(stream.name, "key=" + key), 403},
        {"no key", kSecret, nginxBody(stream.name, ""), 403},
        {"a wrong key", kSecret, nginxBody(stream.name, "key=" + std::string(32, '0')), 403},
        {"the key cut short", kSecret, nginxBody(stream.name, "key=" + key.substr(0, 31)), 403},
        {"another stream's key", kSecret, nginxBody(stream.name, "key=" + keyOf(other)), 403},
        {"an unknown name", kSecret, nginxBody("0123456789abcdef", "key=" + key), 403},
        {"a second name", kSecret, nginxBody(stream.name, "name=" + other.name + "&key=" + keyOf(other)), 403},
        {"a second key", kSecret, nginxBody(stream.name, "key=" + key + "&key=" + key), 403},
        {"not a publish", kSecret, nginxBody(stream.name, "key=" + key, "play"), 403},
        {"a body that is no form", kSecret, "name=%zz", 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(publishCheck(server, c.secret, c.body), c.status);
    }

    // The streams outlive a restart of the API server; the RTMP server
    // keeps running through it.
    server.stop();
    // With port 0 the restarted server may listen elsewhere; publishCheck reads the port anew on
    // each call, so the check below still reaches it.
    server.start();
    EXPECT_EQ(publishCheck(server, kSecret, nginxBody(stream.name, "key=" + key)), 200);
}

} // namespace
