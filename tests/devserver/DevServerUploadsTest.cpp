// Uploads through the client's multipart requests, served back at the
// addresses the client composes.

#include "DevServerTestSupport.h"
#include "HttpClient.h"
#include "RunLoop.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

class DevServerUploadsTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        alice = signedInAccount("13700000060", "Alice");
    }

    RecordingCaller::Event upload(const std::string& path, const std::string& part, const std::string& bytes,
                                  const std::vector<std::pair<std::string, std::string>>& fields) {
        auto caller = makeCaller();
        auto c = server().addTask(path, std::nullopt, caller);
        for (const auto& [k, v] : fields) c->setPostValue(v, k);
        c->setData(bytes, part, "");
        c->go();
        return waitFor(caller);
    }

    // The bytes served at an address (a plain GET: the client's own media
    // saving is tested with the API client).
    std::optional<std::string> download(const std::string& url) {
        std::optional<platform::HttpResponse> reply;
        platform::HttpClient::shared().start(platform::HttpRequest::get(url),
                                             [&](const platform::HttpResponse& r) { reply = r; });
        if (!platform::RunLoop::main().runUntil([&] { return reply.has_value(); }, 30.0)) return std::nullopt;
        if (reply->status != 200) return std::nullopt;
        return reply->body;
    }

    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "picture bytes";
    Account alice;
};

TEST_F(DevServerUploadsTest, UploadedFilesAreServedBack) {
    auto r = upload("upload/UploadServlet", "photo 1.jpg", jpeg, {{"userId", std::to_string(alice.userId)}, {"validTime", "-1"}});
    ASSERT_EQ(r.kind, "success");
    ASSERT_EQ(r.dict["images"].size(), 1u);
    const auto& entry = r.dict["images"][0];
    EXPECT_EQ(entry.value("status", 0), 1);
    EXPECT_EQ(entry.value("oFileName", std::string()), "photo 1.jpg");
    const std::string url = entry.value("oUrl", std::string());
    EXPECT_EQ(url.rfind(dev->baseUrl() + "files/", 0), 0u) << url;
    EXPECT_EQ(download(url), jpeg);

    auto voice = upload("upload/UploadServlet", "note.amr", "#!AMR\n...", {{"userId", std::to_string(alice.userId)}});
    ASSERT_EQ(voice.kind, "success");
    EXPECT_EQ(voice.dict["audios"].size(), 1u);
    EXPECT_TRUE(voice.dict["images"].empty());

    auto stranger = upload("upload/UploadServlet", "x.jpg", jpeg, {{"userId", "99"}});
    EXPECT_EQ(resultCode(stranger.dict), 1040201) << "uploads name an existing user";
}

TEST_F(DevServerUploadsTest, AvatarsAreServedWhereTheClientLooksForThem) {
    auto r = upload("upload/UploadAvatarServlet", "file.jpg", jpeg, {{"userId", std::to_string(alice.userId)}});
    ASSERT_EQ(r.kind, "success");
    const std::string folder = std::to_string(alice.userId % 10000);
    for (const char* size : {"o", "t"}) {
        const auto got = rawClient().Get(
            ("/avatar/" + std::string(size) + "/" + folder + "/" + std::to_string(alice.userId) + ".jpg").c_str());
        ASSERT_TRUE(got) << size;
        EXPECT_EQ(got->status, 200) << size;
        EXPECT_EQ(got->body, jpeg) << size;
        EXPECT_EQ(got->get_header_value("Content-Type"), "image/jpeg");
    }
    EXPECT_EQ(resultCode(upload("upload/UploadAvatarServlet", "file.jpg", "not a picture",
                                {{"userId", std::to_string(alice.userId)}})
                             .dict),
              1010101);

    // A room's avatar lies under the folders of the room hash ("abc": 96354).
    ASSERT_EQ(send("room/add", {{"jid", "abc"}, {"name", "R"}, {"access_token", tokenField()}}).kind, "success");
    auto room = upload("upload/GroupAvatarServlet", "file.jpg", jpeg, {{"jid", "abc"}, {"access_token", *server().access_token}});
    ASSERT_EQ(room.kind, "success");
    const auto got = rawClient().Get("/avatar/o/6354/16354/abc.jpg");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, jpeg);
}

} // namespace

TEST_F(DevServerUploadsTest, TheObjectStorageStandInTakesOnlySignedPlainKeysAndCanBeMadeToFail) {
    const auto put = [&](const std::string& path, bool signed_) {
        auto c = rawClient();
        httplib::Headers headers;
        if (signed_) headers.emplace("Authorization", "q-sign-algorithm=sha1");
        auto r = c.Put(path.c_str(), headers, "object bytes", "application/octet-stream");
        return r ? r->status : 0;
    };
    // Off unless the server is started with it.
    EXPECT_EQ(put("/cos/chat/1/a.bin", true), 404);
    auto options = serverOptions();
    options.objectStorage = true;
    startServer(options);
    const auto config = send("config", {});
    EXPECT_EQ(config.dict.value("isOpenOSStatus", 0), 1);
    EXPECT_EQ(config.dict.value("bucketName", std::string()), devserver::kObjectStorageBucket);

    for (const auto& [path, signed_, status] : std::vector<std::tuple<std::string, bool, int>>{
             {"/cos/chat/1/a.bin", false, 403},
             {"/cos/chat/1/.hidden", true, 400},
             {"/cos/chat//a.bin", true, 400},
             {"/cos/chat/%2E%2E/a.bin", true, 400},
             {"/cos/chat/1/a.bin", true, 200}}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(put(path, signed_), status);
    }
    auto c = rawClient();
    auto got = c.Get("/cos/chat/1/a.bin");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, "object bytes");
    EXPECT_EQ(c.Get("/cos/chat/1/none.bin")->status, 404);

    dev->setObjectStorageFailing(true);
    EXPECT_EQ(put("/cos/chat/1/b.bin", true), 503);
    dev->setObjectStorageFailing(false);
    EXPECT_EQ(put("/cos/chat/1/b.bin", true), 200);
}
