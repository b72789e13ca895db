// Uploads through the client's multipart requests, served back at the
// addresses the client composes.

#include "DevServerTestSupport.h"
#include "CosSignature.h"
#include "HttpClient.h"
#include "Image.h"
#include "PercentEncoding.h"
#include "QV_VersionManageTool.h"
#include "RunLoop.h"
#include "XmlElement.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// Sends files to the server by two routes and reads them back to compare the bytes. The upload
// servlets are reached through the client's multipart task, and their JSON reply or a path worked
// out from an id says where the file lies. The object store takes PUT requests from a raw HTTP
// client, which objectPut signs correctly or wrongly as a test asks. That route needs an order:
// restart the server with objectStorage on, read the key pair from its configuration, then sign.
class DevServerUploadsTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        alice = signedInAccount("13700000060", "Alice");
    }

    // Posts one file with its form fields. The second text, part, is the file name, which the
    // server gives back as "oFileName".
    RecordingCaller::Event upload(const std::string& path, const std::string& part, const std::string& bytes,
                                  const std::vector<std::pair<std::string, std::string>>& fields) {
        auto caller = makeCaller();
        auto c = server().addTask(path, std::nullopt, caller);
        // setPostValue takes the value first and the name second, the reverse of the pairs' order.
        for (const auto& [k, v] : fields) c->setPostValue(v, k);
        c->setData(bytes, part, "");
        // Sends the request, so the fields and the bytes have to be on the task by now.
        c->go();
        return waitFor(caller);
    }

    // The bytes served at an address (a plain GET: the client's own media
    // saving is tested with the API client).
    std::optional<std::string> download(const std::string& url) {
        std::optional<platform::HttpResponse> reply;
        platform::HttpClient::shared().start(platform::HttpRequest::get(url),
                                             [&](const platform::HttpResponse& r) { reply = r; });
        // A time-out or a status other than 200 becomes nullopt, so a comparison with the expected
        // bytes fails and no error page is mistaken for the file.
        if (!platform::RunLoop::main().runUntil([&] { return reply.has_value(); }, 30.0)) return std::nullopt;
        if (reply->status != 200) return std::nullopt;
        return reply->body;
    }

    // Passes for a picture when uploaded as an avatar, but can't be decoded. Tests use it where
    // only the bytes matter, and where the server has to do without a thumbnail.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "picture bytes";
    Account alice;

    // ---- the object store stand-in
    enum class Signing { None, Valid, WrongSecret, WrongKeyId, Expired };
    // A status of 0 means that no HTTP reply arrived, for instance because the connection was
    // dropped.
    struct ObjectReply {
        int status = 0;
        std::string body;
    };
    // The key pair of the configuration reply, unwrapped as the client does.
    void readStorageCredential(const nlohmann::json& config) {
        // Fills keyId and secret, which objectPut needs for every signing but None. A fatal
        // failure leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
        // the test as well.
        keyId = QV_VersionManageTool::unwrapStorageCredential(config.value("accessKeyId", std::string()));
        secret = QV_VersionManageTool::unwrapStorageCredential(config.value("accessSecretKey", std::string()));
        ASSERT_TRUE(keyId && secret);
        EXPECT_FALSE(keyId->empty() || secret->empty());
    }
    // A PUT of `bytes` to `path` ("/cos/<key>"), signed as asked, with its
    // content type and the extra headers signed too.
    ObjectReply objectPut(const std::string& path, Signing signing, const std::string& bytes = "object bytes",
                          const std::vector<std::pair<std::string, std::string>>& extra = {}) {
        auto c = rawClient();
        // The extra headers are sent here and also added to the signed request below; both sets
        // have to agree for the signature to match.
        httplib::Headers headers(extra.begin(), extra.end());
        if (signing != Signing::None) {
            // A copy, so spoiling one half for WrongSecret or WrongKeyId leaves the real pair
            // intact for the next call.
            platform::CosCredential credential{keyId, secret};
            if (signing == Signing::WrongSecret) credential.secretKey = "not the secret";
            if (signing == Signing::WrongKeyId) credential.secretId = "AKIDunknown";
            // Taken from the clock the test gives the server, not from real time, because that is
            // the time the server goes by.
            auto start = static_cast<int64_t>(serverTime.load());
            // With a validity of V seconds the window becomes now - 2V to now - V, so it closed V
            // seconds ago.
            if (signing == Signing::Expired) start -= 2 * platform::CosV5SignatureCreator::kDefaultValiditySeconds;
            // Drops "/cos" and decodes the rest, since the signature covers the plain key:
            // "/cos/chat/%2E%2E/a.bin" is signed as "/chat/../a.bin". The path must therefore
            // begin with "/cos".
            platform::CosUrlRequest request{"PUT", platform::PercentEncoding::decode(path.substr(4)).value_or(""),
                                            {{"Content-Type", "application/octet-stream"}}, {}};
            request.headers.insert(request.headers.end(), extra.begin(), extra.end());
            const auto signature = platform::CosV5SignatureCreator(credential).signatureForRequest(
                request, start, start + platform::CosV5SignatureCreator::kDefaultValiditySeconds);
            // If no signature could be made the request goes out without one, just as with
            // Signing::None.
            if (signature) headers.emplace("Authorization", signature->authorization);
        }
        // The content type has to be the one signed above.
        auto r = c.Put(path.c_str(), headers, bytes, "application/octet-stream");
        return r ? ObjectReply{r->status, r->body} : ObjectReply{};
    }
    // Empty until readStorageCredential has run.
    std::optional<std::string> keyId, secret;
};

TEST_F(DevServerUploadsTest, UploadedFilesAreServedBack) {
    auto r = upload("upload/UploadServlet", "photo 1.jpg", jpeg, {{"userId", std::to_string(alice.userId)}, {"validTime", "-1"}});
    ASSERT_EQ(r.kind, "success");
    // Fatal, because the first entry is read right after.
    ASSERT_EQ(r.dict["images"].size(), 1u);
    const auto& entry = r.dict["images"][0];
    EXPECT_EQ(entry.value("status", 0), 1);
    EXPECT_EQ(entry.value("oFileName", std::string()), "photo 1.jpg");
    const std::string url = entry.value("oUrl", std::string());
    EXPECT_EQ(url.rfind(dev->baseUrl() + "files/", 0), 0u) << url;
    // The same bytes come back, unaltered; a failed download is nullopt and doesn't equal them.
    EXPECT_EQ(download(url), jpeg);

    // The reply sorts files by kind: the .amr file is listed under "audios" and leaves "images"
    // empty.
    auto voice = upload("upload/UploadServlet", "note.amr", "#!AMR\n...", {{"userId", std::to_string(alice.userId)}});
    ASSERT_EQ(voice.kind, "success");
    EXPECT_EQ(voice.dict["audios"].size(), 1u);
    EXPECT_TRUE(voice.dict["images"].empty());

    // Alice is signed in, but the form names user 99, and it is that field the server checks.
    auto stranger = upload("upload/UploadServlet", "x.jpg", jpeg, {{"userId", "99"}});
    EXPECT_EQ(resultCode(stranger.dict), 1040201) << "uploads name an existing user";
}

TEST_F(DevServerUploadsTest, AvatarsAreServedWhereTheClientLooksForThem) {
    auto r = upload("upload/UploadAvatarServlet", "file.jpg", jpeg, {{"userId", std::to_string(alice.userId)}});
    ASSERT_EQ(r.kind, "success");
    // The folder is the id's remainder by 10000 without padding: 1234567 lies in "4567" and
    // 10000005 in "5".
    const std::string folder = std::to_string(alice.userId % 10000);
    // Both sizes return the very same bytes, since no smaller picture can be made from one that
    // doesn't decode.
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
    // The room was created just above, so the avatar is for a jid the server already knows. The
    // token goes along as an ordinary form field.
    auto room = upload("upload/GroupAvatarServlet", "file.jpg", jpeg, {{"jid", "abc"}, {"access_token", *server().access_token}});
    ASSERT_EQ(room.kind, "success");
    // The two folders agree with the hash's remainders: 96354 % 10000 = 6354 and 96354 % 20000 =
    // 16354.
    const auto got = rawClient().Get("/avatar/o/6354/16354/abc.jpg");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, jpeg);
}

TEST_F(DevServerUploadsTest, PicturesGetAThumbnailSmallerThanThemselves) {
    // A real 120 by 80 JPEG, because this test needs a picture that the server can decode and
    // shrink.
    const std::string picture =
        platform::Image::solidColor(platform::Color::rgba(0.2, 0.5, 0.8), platform::Size(120, 80))->jpegData(0.9);
    auto r = upload("upload/UploadServlet", "photo.jpg", picture, {{"userId", std::to_string(alice.userId)}});
    ASSERT_EQ(r.kind, "success");
    ASSERT_EQ(r.dict["images"].size(), 1u);
    const auto& entry = r.dict["images"][0];
    // The original is kept byte for byte and isn't encoded again when the thumbnail is made.
    EXPECT_EQ(download(entry.value("oUrl", std::string())), picture);
    const std::string tUrl = entry.value("tUrl", std::string());
    EXPECT_NE(tUrl, entry.value("oUrl", std::string()));
    const auto thumbnail = download(tUrl);
    ASSERT_TRUE(thumbnail);
    const auto image = platform::Image::decode(*thumbnail);
    ASSERT_TRUE(image);
    EXPECT_LT(image->pixelWidth(), 120);
    EXPECT_LT(image->pixelHeight(), 80);
    // Cross-multiplied to stay in whole numbers: 60 by 40 gives 60 * 80 = 4800 = 40 * 120, while a
    // division could hide a difference by rounding.
    EXPECT_EQ(image->pixelWidth() * 80, image->pixelHeight() * 120) << "the picture's aspect is kept";

    // What this server cannot read is its own thumbnail.
    auto odd = upload("upload/UploadServlet", "odd.jpg", jpeg, {{"userId", std::to_string(alice.userId)}});
    ASSERT_EQ(odd.kind, "success");
    EXPECT_EQ(odd.dict["images"][0].value("tUrl", std::string()), odd.dict["images"][0].value("oUrl", std::string()));
}

} // namespace

TEST_F(DevServerUploadsTest, TheObjectStorageStandInTakesOnlyValidlySignedPlainKeysAndCanBeMadeToFail) {
    const auto put = [&](const std::string& path, Signing signing) { return objectPut(path, signing).status; };
    // Off unless the server is started with it.
    EXPECT_EQ(put("/cos/chat/1/a.bin", Signing::None), 404);
    auto options = serverOptions();
    options.objectStorage = true;
    // Replaces the running server with one on the same data folder. The configuration has to be
    // read after this, from the server that has the store switched on.
    startServer(options);
    const auto config = send("config", {});
    EXPECT_EQ(config.dict.value("isOpenOSStatus", 0), 1);
    EXPECT_EQ(config.dict.value("bucketName", std::string()), devserver::kObjectStorageBucket);
    // The key pair comes wrapped, as the client unwraps it.
    ASSERT_NO_FATAL_FAILURE(readStorageCredential(config.dict));

    for (const auto& [path, signing, status] : std::vector<std::tuple<std::string, Signing, int>>{
             {"/cos/chat/1/a.bin", Signing::None, 403},
             {"/cos/chat/1/a.bin", Signing::WrongSecret, 403},
             {"/cos/chat/1/a.bin", Signing::WrongKeyId, 403},
             {"/cos/chat/1/a.bin", Signing::Expired, 403},
             {"/cos/chat/1/.hidden", Signing::Valid, 400},
             {"/cos/chat//a.bin", Signing::Valid, 400},
             {"/cos/chat/%2E%2E/a.bin", Signing::Valid, 400},
             {"/cos/chat/1/a.bin", Signing::Valid, 200}}) {
        // Names the failing row. The signing is printed as its number in the enum: None 0, Valid
        // 1, WrongSecret 2, WrongKeyId 3, Expired 4.
        SCOPED_TRACE(path + " signing " + std::to_string(static_cast<int>(signing)));
        // The rows with status 400 are validly signed, so what refuses them is the key: a hidden
        // name, an empty folder, or ".." behind percent signs. The accepted PUT comes last and is
        // the one read back below.
        EXPECT_EQ(put(path, signing), status);
    }
    auto c = rawClient();
    // Reading takes no signature; only the PUT above needed one.
    auto got = c.Get("/cos/chat/1/a.bin");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, "object bytes");
    EXPECT_EQ(c.Get("/cos/chat/1/none.bin")->status, 404);

    // While this is on even a valid PUT gets 503, and the same PUT succeeds once it's off, so the
    // switch can be turned both ways without a restart.
    dev->setObjectStorageFailing(true);
    EXPECT_EQ(put("/cos/chat/1/b.bin", Signing::Valid), 503);
    dev->setObjectStorageFailing(false);
    EXPECT_EQ(put("/cos/chat/1/b.bin", Signing::Valid), 200);
}

TEST_F(DevServerUploadsTest, TheObjectStoreMakesTheThumbnailsAnUploadAsksForAndRefusesMalformedAsks) {
    auto options = serverOptions();
    options.objectStorage = true;
    startServer(options);
    ASSERT_NO_FATAL_FAILURE(readStorageCredential(send("config", {}).dict));
    const std::string picture =
        platform::Image::solidColor(platform::Color::rgba(0.3, 0.6, 0.2), platform::Size(300, 150))->pngData();
    // Builds the Pic-Operations header: a JSON object whose "rules" is a list with a single rule,
    // the key for the thumbnail and the command that makes it.
    const auto ask = [](const std::string& fileId, const std::string& rule) {
        return nlohmann::json{{"is_pic_info", 0}, {"rules", {{{"fileid", fileId}, {"rule", rule}}}}}.dump();
    };
    auto c = rawClient();

    // Next to the picture, or at a key of the bucket; named in the reply.
    for (const auto& [fileId, rule, key, width] : std::vector<std::tuple<std::string, std::string, std::string, int>>{
             {"t_p.jpg", "imageMogr2/thumbnail/100x", "circle/1/t_p.jpg", 100},
             {"/thumbs/p.jpg", "imageMogr2/thumbnail/200x200", "thumbs/p.jpg", 150}}) {
        // The picture is 300 by 150. "100x" sets the width alone and gives 100, while "200x200"
        // would allow 200 but is held to half the picture, 150. A file id without a leading slash
        // lies next to the upload; one with a slash starts at the bucket's root.
        SCOPED_TRACE(fileId);
        const auto reply = objectPut("/cos/circle/1/p.png", Signing::Valid, picture, {{"Pic-Operations", ask(fileId, rule)}});
        ASSERT_EQ(reply.status, 200);
        const auto xml = platform::XmlElement::parse(reply.body);
        ASSERT_TRUE(xml) << reply.body;
        const auto object = xml->child("ProcessResults")->child("Object");
        ASSERT_TRUE(object) << reply.body;
        EXPECT_EQ(object->child("Key")->text(), key);
        // The address in the reply is the store's own address, a slash and the key, the same key
        // that is fetched through "/cos/" below.
        EXPECT_EQ(object->child("Location")->text(), dev->objectStorageUrl() + "/" + key);
        const auto thumbnail = c.Get(("/cos/" + key).c_str());
        ASSERT_TRUE(thumbnail);
        const auto image = platform::Image::decode(thumbnail->body);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), width) << "within the size asked and half the picture";
        // Making the thumbnail leaves the uploaded picture itself as it was.
        EXPECT_EQ(c.Get("/cos/circle/1/p.png")->body, picture);
    }
    // No picture: stored, and no thumbnail named.
    const auto plain = objectPut("/cos/circle/1/v.mp4", Signing::Valid, "not a picture",
                                 {{"Pic-Operations", ask("t_v.jpg", "imageMogr2/thumbnail/200x200")}});
    // A thumbnail that can't be made doesn't fail the upload; the reply just names no object.
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(plain.body.find("<Object>"), std::string::npos) << plain.body;
    EXPECT_EQ(c.Get("/cos/circle/1/t_v.jpg")->status, 404);

    // A malformed ask is refused and nothing is stored.
    for (const std::string& header : {std::string("not json"), std::string(R"({"rules": []})"),
                                      ask("t_q.jpg", "imageMogr2/crop/10x10"), ask("t_q.jpg", "imageMogr2/thumbnail/x"),
                                      ask("t_q.jpg", "imageMogr2/thumbnail/0x0"), ask("q.png", "imageMogr2/thumbnail/9x9"),
                                      ask(".t_q.jpg", "imageMogr2/thumbnail/9x9")}) {
        // In turn: no JSON, no rule, a command other than a thumbnail, a size without numbers, a
        // size of zero, the upload's own name as the thumbnail's, and a hidden name.
        SCOPED_TRACE(header);
        EXPECT_EQ(objectPut("/cos/circle/1/q.png", Signing::Valid, picture, {{"Pic-Operations", header}}).status, 400);
        // The PUT was validly signed and its picture is good, so the 404 shows that the ask is
        // checked before anything is kept.
        EXPECT_EQ(c.Get("/cos/circle/1/q.png")->status, 404);
    }
}

TEST_F(DevServerUploadsTest, TheObjectStoreCanDropItsConnectionsOrHoldUploadsUntilToldToAnswer) {
    auto options = serverOptions();
    options.objectStorage = true;
    startServer(options);
    ASSERT_NO_FATAL_FAILURE(readStorageCredential(send("config", {}).dict));

    dev->setObjectStorageDropping(true);
    // The request is signed correctly, so the missing reply is due to the dropping alone.
    EXPECT_EQ(objectPut("/cos/chat/1/d.bin", Signing::Valid).status, 0) << "no whole reply";
    dev->setObjectStorageDropping(false);

    dev->setObjectStorageSilent(true);
    std::promise<int> answered;
    // The PUT blocks until it is answered, so it gets a thread of its own and leaves this one free
    // to turn the switch.
    std::thread held([&] { answered.set_value(objectPut("/cos/chat/1/h.bin", Signing::Valid).status); });
    auto status = answered.get_future();
    // Waits until the server really holds the PUT. If the silence were lifted sooner, the request
    // could arrive during the second silence, and the join below would not return.
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return dev->objectStorageHeld() == 1; }, kPatienceSeconds));
    // A wait of zero only looks: timeout means the PUT hasn't been answered yet.
    EXPECT_EQ(status.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    // Told to answer, it answers what it held, even when a new silence
    // begins at once.
    dev->setObjectStorageSilent(false);
    // Silence returns before the held PUT need have noticed that it was lifted; it must be
    // answered all the same.
    dev->setObjectStorageSilent(true);
    // Returns only once the PUT has its answer, so this line is where a request caught by the
    // second silence would hang.
    held.join();
    dev->setObjectStorageSilent(false);
    EXPECT_EQ(status.get(), 200);
    EXPECT_EQ(dev->objectStorageHeld(), 0);
    // The upload that was held back is stored in full, not merely answered.
    EXPECT_EQ(rawClient().Get("/cos/chat/1/h.bin")->body, "object bytes");
}
