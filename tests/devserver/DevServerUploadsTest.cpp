// Uploads through the client's multipart requests, served back at the
// addresses the client composes.

#include "DevServerTestSupport.h"
#include "CosSignature.h"
#include "HttpClient.h"
#include "Image.h"
#include "PercentEncoding.h"
#include "QV_VersionManageTool.h"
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

TEST_F(DevServerUploadsTest, PicturesGetAThumbnailSmallerThanThemselves) {
    const std::string picture =
        platform::Image::solidColor(platform::Color::rgba(0.2, 0.5, 0.8), platform::Size(120, 80))->jpegData(0.9);
    auto r = upload("upload/UploadServlet", "photo.jpg", picture, {{"userId", std::to_string(alice.userId)}});
    ASSERT_EQ(r.kind, "success");
    ASSERT_EQ(r.dict["images"].size(), 1u);
    const auto& entry = r.dict["images"][0];
    EXPECT_EQ(download(entry.value("oUrl", std::string())), picture);
    const std::string tUrl = entry.value("tUrl", std::string());
    EXPECT_NE(tUrl, entry.value("oUrl", std::string()));
    const auto thumbnail = download(tUrl);
    ASSERT_TRUE(thumbnail);
    const auto image = platform::Image::decode(*thumbnail);
    ASSERT_TRUE(image);
    EXPECT_LT(image->pixelWidth(), 120);
    EXPECT_LT(image->pixelHeight(), 80);
    EXPECT_EQ(image->pixelWidth() * 80, image->pixelHeight() * 120) << "the picture's aspect is kept";

    // What this server cannot read is its own thumbnail.
    auto odd = upload("upload/UploadServlet", "odd.jpg", jpeg, {{"userId", std::to_string(alice.userId)}});
    ASSERT_EQ(odd.kind, "success");
    EXPECT_EQ(odd.dict["images"][0].value("tUrl", std::string()), odd.dict["images"][0].value("oUrl", std::string()));
}

} // namespace

TEST_F(DevServerUploadsTest, TheObjectStorageStandInTakesOnlyValidlySignedPlainKeysAndCanBeMadeToFail) {
    enum class Signing { None, Valid, WrongSecret, WrongKeyId, Expired };
    std::optional<std::string> keyId, secret;
    const auto put = [&](const std::string& path, Signing signing) {
        auto c = rawClient();
        httplib::Headers headers;
        if (signing != Signing::None) {
            platform::CosCredential credential{keyId, secret};
            if (signing == Signing::WrongSecret) credential.secretKey = "not the secret";
            if (signing == Signing::WrongKeyId) credential.secretId = "AKIDunknown";
            auto start = static_cast<int64_t>(serverTime.load());
            if (signing == Signing::Expired) start -= 2 * platform::CosV5SignatureCreator::kDefaultValiditySeconds;
            platform::CosUrlRequest request{"PUT", platform::PercentEncoding::decode(path.substr(4)).value_or(""),
                                            {{"Content-Type", "application/octet-stream"}}, {}};
            const auto signature = platform::CosV5SignatureCreator(credential).signatureForRequest(
                request, start, start + platform::CosV5SignatureCreator::kDefaultValiditySeconds);
            if (signature) headers.emplace("Authorization", signature->authorization);
        }
        auto r = c.Put(path.c_str(), headers, "object bytes", "application/octet-stream");
        return r ? r->status : 0;
    };
    // Off unless the server is started with it.
    EXPECT_EQ(put("/cos/chat/1/a.bin", Signing::None), 404);
    auto options = serverOptions();
    options.objectStorage = true;
    startServer(options);
    const auto config = send("config", {});
    EXPECT_EQ(config.dict.value("isOpenOSStatus", 0), 1);
    EXPECT_EQ(config.dict.value("bucketName", std::string()), devserver::kObjectStorageBucket);
    // The key pair comes wrapped, as the client unwraps it.
    keyId = QV_VersionManageTool::unwrapStorageCredential(config.dict.value("accessKeyId", std::string()));
    secret = QV_VersionManageTool::unwrapStorageCredential(config.dict.value("accessSecretKey", std::string()));
    ASSERT_TRUE(keyId && secret);
    EXPECT_FALSE(keyId->empty() || secret->empty());

    for (const auto& [path, signing, status] : std::vector<std::tuple<std::string, Signing, int>>{
             {"/cos/chat/1/a.bin", Signing::None, 403},
             {"/cos/chat/1/a.bin", Signing::WrongSecret, 403},
             {"/cos/chat/1/a.bin", Signing::WrongKeyId, 403},
             {"/cos/chat/1/a.bin", Signing::Expired, 403},
             {"/cos/chat/1/.hidden", Signing::Valid, 400},
             {"/cos/chat//a.bin", Signing::Valid, 400},
             {"/cos/chat/%2E%2E/a.bin", Signing::Valid, 400},
             {"/cos/chat/1/a.bin", Signing::Valid, 200}}) {
        SCOPED_TRACE(path + " signing " + std::to_string(static_cast<int>(signing)));
        EXPECT_EQ(put(path, signing), status);
    }
    auto c = rawClient();
    auto got = c.Get("/cos/chat/1/a.bin");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, "object bytes");
    EXPECT_EQ(c.Get("/cos/chat/1/none.bin")->status, 404);

    dev->setObjectStorageFailing(true);
    EXPECT_EQ(put("/cos/chat/1/b.bin", Signing::Valid), 503);
    dev->setObjectStorageFailing(false);
    EXPECT_EQ(put("/cos/chat/1/b.bin", Signing::Valid), 200);
}
