// The transport of API requests: which transfer a path gets, multipart
// uploads, downloads, time-outs and cancelling, over real HTTP.

#include "ApiTestSupport.h"
#include "HttpTestServer.h"
#include "NotificationCenter.h"
#include "TestCertificate.h"
#include "ZPServerNotifications.h"

#include <gtest/gtest.h>

using nlohmann::json;

// Tests here drive the server object through call or addTask and then check both ends: the
// caller's recorded results and the requests that the loopback server received. Replies must be
// registered before the request is started, and waiting for a result count comes before looking at
// either side.
class QV_ZPConnectionTest : public ApiTest {
protected:
    // The base class goes first so that the addresses set here are the ones that stand when the
    // test body starts.
    void SetUp() override {
        ApiTest::SetUp();
        server().config->apiUrl = http.url("/config");
        // The upload address is the server's root, so the action "upload/UploadServlet" arrives at
        // "/upload/UploadServlet".
        server().config->uploadUrl = http.url("/");
    }
    // The framework makes a new fixture object for each test, so every test has a server of its
    // own and sees no requests from another one.
    HttpTestServer http;
};

// Three kinds of path are told apart: exactly "config" is fetched with GET, "configX" is posted
// although it begins the same way, and an address ending in a picture name is fetched with GET and
// left unsigned.
TEST_F(QV_ZPConnectionTest, PathsChooseTheirTransfer) {
    http.reply("GET", "/config", TestReply::json(R"({"resultCode":1})"));
    http.reply("POST", "/configX", TestReply::json(R"({"resultCode":1})"));
    http.reply("GET", "/a/b.png", TestReply::text("PNGDATA"));

    auto caller = makeCaller();
    // A post value is set on purpose: the checks below want a target of plain "/config" and an
    // empty body, so the GET must drop it and not turn it into a query.
    auto config = server().addTask("config", std::nullopt, caller);
    config->setPostValue("x", "field");
    config->go();
    server().call("configX", {{"f", 1}}, caller);
    server().addTask(http.url("/a/b.png?size=2"), std::nullopt, caller); // starts by itself
    // The image goes to the image saving, which reports to no result
    // callback: the two API calls report, the picture is only fetched.
    ASSERT_TRUE(caller->waitForResults(2));
    // No result callback tells when the picture has been fetched, so the run loop is turned until
    // the request shows up in the server's log or the patience runs out.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !http.requestsTo("/a/b.png").empty(); },
                                                   kPatienceSeconds));

    const auto get = http.requestsTo("/config");
    ASSERT_EQ(get.size(), 1u);
    EXPECT_EQ(get[0].method, "GET");
    EXPECT_EQ(get[0].target, "/config");
    EXPECT_TRUE(get[0].body.empty());

    const auto post = http.requestsTo("/configX");
    ASSERT_EQ(post.size(), 1u);
    EXPECT_EQ(post[0].method, "POST");
    EXPECT_EQ(post[0].formValue("f"), "1");
    EXPECT_FALSE(post[0].formValue("secret").empty());

    const auto png = http.requestsTo("/a/b.png");
    ASSERT_EQ(png.size(), 1u);
    EXPECT_EQ(png[0].method, "GET");
    // The address must go out without the time and secret that signing adds, and its own query
    // must not hide the .png ending.
    EXPECT_EQ(png[0].queryValue("time"), "");
    EXPECT_EQ(png[0].queryValue("secret"), "");
    for (const auto& e : caller->results()) EXPECT_EQ(e.path.find(".png"), std::string::npos);
}

TEST_F(QV_ZPConnectionTest, MediaTests) {
    struct Case {
        const char* action;
        bool image, video, audio;
    };
    // The query is cut off before the ending is compared, so "x.jpg?w=1" is an image. Letter case
    // matters for images, where "x.JPG" is none, but not for video and audio, where "x.MP4" and
    // "x.Amr" match.
    const Case cases[] = {
        {"http://h/x.jpg?w=1", true, false, false}, {"x.JPG", false, false, false},
        {"x.MP4", false, true, false},              {"x.Amr", false, false, true},
        {"x.mov", false, true, false},              {"user/get", false, false, false},
    };
    for (const auto& c : cases) {
        QV_ZPConnection conn;
        conn.action = c.action;
        EXPECT_EQ(conn.isImage(), c.image) << c.action;
        EXPECT_EQ(conn.isVideo(), c.video) << c.action;
        EXPECT_EQ(conn.isAudio(), c.audio) << c.action;
    }
}

TEST_F(QV_ZPConnectionTest, WholeUrlsAreRequestedAsGivenOverVerifiedTls) {
    HttpTestServer https(HttpTestServer::Scheme::Https);
    https.reply("POST", "/api/user/get", TestReply::json(R"({"resultCode":1})"));
    auto caller = makeCaller();

    // Not trusted yet: refused.
    server().call(https.url("/api/user/get"), {}, caller);
    // The failure must come from the handshake: the caller gets an error and the server has not
    // recorded a request at all.
    ASSERT_TRUE(caller->waitForResults(1));
    EXPECT_EQ(caller->results().back().kind, "error");
    EXPECT_TRUE(https.requestsTo("/api/user/get").empty());

    // Only the extra CA file changes between the two calls, so the success that follows is due to
    // it. Results add up over the test, which is why the second wait asks for 2.
    platform::HttpClient::setExtraCaFile(https.caFile());
    server().call(https.url("/api/user/get"), {}, caller);
    ASSERT_TRUE(caller->waitForResults(2));
    EXPECT_EQ(caller->results().back().kind, "success");
    EXPECT_EQ(https.requestsTo("/api/user/get").size(), 1u);
}

TEST_F(QV_ZPConnectionTest, MultipartPartsInNumberOrderWithTheirTypes) {
    http.reply("POST", "/upload/UploadServlet", TestReply::json(R"({"resultCode":1})"));

    auto caller = makeCaller();
    // The files are added as 10, 2, 1, 3 and must leave as 1, 2, 3, 10. Sorting the names as text
    // would put file10.jpg before file2.png, so the order has to come from the number in the name.
    auto c = server().addTask("upload/UploadServlet", std::nullopt, caller);
    c->setPostValue("7", "userId");
    c->setData("ten", "file10.jpg", "");
    c->setData("two", "file2.png", "");
    c->setData("one", "file1.jpg", "");
    c->setData("voice", "file3.amr", "");
    c->go();
    ASSERT_TRUE(caller->waitForResults(1));
    EXPECT_EQ(caller->results().back().kind, "success");
    const auto r = http.requestsTo("/upload/UploadServlet");
    ASSERT_EQ(r.size(), 1u);
    std::vector<std::string> files;
    // Ordinary fields such as userId have no file name, which is what separates them from the file
    // parts here.
    for (const auto& p : r[0].parts)
        if (!p.fileName.empty()) files.push_back(p.name + " " + p.fileName + " " + p.contentType);
    EXPECT_EQ(files, (std::vector<std::string>{"file1.jpg file1.jpg image/jpeg",
                                               "file2.png file2.png image/png",
                                               "file3.amr file3.amr audio/amr",
                                               "file10.jpg file10.jpg image/jpeg"}));
    ASSERT_FALSE(r[0].parts.empty());
    EXPECT_EQ(r[0].parts.front().name, "userId"); // fields first
}

TEST_F(QV_ZPConnectionTest, AnUploadReplyOfAnotherTypeIsATransportError) {
    // The body is the same JSON that counts as success in the test above; only the content type
    // differs. The type is thus checked before the resultCode can matter.
    http.reply("POST", "/upload/UploadServlet", TestReply::text(R"({"resultCode":1})"));
    auto caller = makeCaller();
    auto c = server().addTask("upload/UploadServlet", std::nullopt, caller);
    c->setData("one", "file1.jpg", "");
    c->go();
    ASSERT_TRUE(caller->waitForResults(1));
    EXPECT_EQ(caller->results().back().kind, "error");
}

TEST_F(QV_ZPConnectionTest, ContentTypesOfParts) {
    // The whole name "image.png" is a case of its own and gives image/jpeg, while other .png names
    // give image/png in either letter case. An ending that is not known, .jpeg among them, gives
    // an empty type and not a default one.
    const std::pair<const char*, const char*> cases[] = {
        {"a.jpg", "image/jpeg"},  {"image.png", "image/jpeg"}, {"a.PNG", "image/png"},
        {"a.jpeg", ""},           {"a.mp3", "audio/mpeg"},     {"a.qt", "video/quicktime"},
        {"a.mp4", "video/mp4"},   {"a.gif", "image/gif"},      {"a.mov", "video/quicktime"},
        {"a.wav", "audio/wav"},   {"a.txt", ""},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(QV_ZPConnection::getUploadDataMimeType(name), type) << name;
}

TEST_F(QV_ZPConnectionTest, UploadTimeOutGrowsWithTheSize) {
    // The rows fit one second for each full 20480 bytes with a floor of 60. 1249280 / 20480 is
    // exactly 61, one byte less still rounds down to 60, and 2048000 / 20480 is 100.
    const std::pair<uint64_t, int> cases[] = {
        {0, 60}, {1249279, 60}, {1249280, 61}, {2048000, 100}};
    for (const auto& [bytes, seconds] : cases)
        EXPECT_EQ(QV_ZPConnection::uploadTimeoutForSize(bytes), seconds) << bytes;
}

TEST_F(QV_ZPConnectionTest, ProgressIsAnnouncedOnlyForAMessage) {
    http.reply("POST", "/upload/UploadServlet", TestReply::json(R"({"resultCode":1})"));
    std::vector<json> notices;
    auto token = platform::observe(
        zpserver::kUploadFileProgressNotification, [&](const json& notice) { notices.push_back(notice); });
    auto caller = makeCaller();
    const std::string big(300000, 'x');
    // The third argument of setData ties the data to a message. It is empty here, so the same
    // upload that announces progress below must stay silent.
    auto quiet = server().addTask("upload/UploadServlet", std::nullopt, caller);
    quiet->setData(big, "file1.jpg", "");
    quiet->go();
    ASSERT_TRUE(caller->waitForResults(1));
    EXPECT_TRUE(notices.empty());

    auto loud = server().addTask("upload/UploadServlet", std::nullopt, caller);
    loud->setData(big, "file1.jpg", "msg-42");
    loud->go();
    ASSERT_TRUE(caller->waitForResults(2));
    ASSERT_FALSE(notices.empty());
    // The notice names the message id and not the file name, and the last notice must report the
    // upload as complete.
    EXPECT_EQ(notices.back()["file"], "msg-42");
    EXPECT_EQ(notices.back()["uploadProgress"]["completedUnitCount"],
              notices.back()["uploadProgress"]["totalUnitCount"]);
}

TEST_F(QV_ZPConnectionTest, AStalledRequestExpiresWithItsOwnTimeOut) {
    http.reply("POST", "/user/get", TestReply::delayed(5.0, R"({"resultCode":1})"));
    auto caller = makeCaller();
    auto c = server().addTask("user/get", std::nullopt, caller);
    // One second is far below the reply's delay of five, so an error can only mean that this
    // request's own limit was used. It is set before go() starts the transfer.
    c->timeout = 1;
    c->go();
    ASSERT_TRUE(caller->waitForResults(1));
    EXPECT_EQ(caller->results().back().kind, "error");
}

TEST_F(QV_ZPConnectionTest, StopConnectionCancelsOnlyThatCallersRequests) {
    http.reply("POST", "/slow", TestReply::delayed(0.5, R"({"resultCode":1})"));
    auto mine = makeCaller();
    auto other = makeCaller();
    for (int i = 0; i < 3; ++i) server().call("slow", {}, mine);
    server().call("slow", {}, other);
    // The other caller's request was added last, so it is the back of the list. It is remembered
    // here to prove by identity that the one left over is the right one.
    auto kept = server().arrayConnections.back();
    // Requests are matched by the caller they report to. The three of the stopped caller must
    // leave the list at once, within this call, which takes it from 4 entries to 1.
    server().stopConnection(std::weak_ptr<ZPServerResult>(mine));
    ASSERT_EQ(server().arrayConnections.size(), 1u);
    EXPECT_EQ(server().arrayConnections.front(), kept);
    // The stopped requests were sent first with the same delay: had they
    // not been stopped, their replies would be in by now.
    ASSERT_TRUE(other->waitForResults(1));
    EXPECT_TRUE(mine->results().empty());
    EXPECT_EQ(other->results().back().kind, "success");
}
