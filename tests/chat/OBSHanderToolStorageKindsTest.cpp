// Where uploads land for each storage setting of the configuration, over
// loopback to the development server in this process: its object store
// (both kinds of signed PUT checked against the stack's key pair, each
// object's access control recorded, refusing on request) and its own upload
// service as the fallback.

#include "devserver/DevServerTestSupport.h"
#include "OBSHanderToolTestSupport.h"

#include "AppPaths.h"
#include "BuildSettings.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "HttpRequest.h"
#include "Image.h"
#include "Log.h"
#include "OBSHanderTool.h"
#include "ObjectStorage.h"
#include "QV_ZPConnection.h"
#include "RunLoop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Signs every request of the second kind; the local signer puts the
// stack's key pair in its place.
struct OBSHanderToolKindsSigner : platform::CosSignatureProvider {
    // Completes within the call with an empty signature, so the signing step does not hold an
    // upload back.
    void signatureWithFields(const platform::CosSignatureFields&, const platform::CosRequest&,
                             const platform::CosUrlRequest&, const platform::CosSignatureCompletion& done) override {
        done(platform::CosSignature{}, std::nullopt);
    }
};

// A fresh RSA key pair as PEM texts (private, public).
std::pair<std::string, std::string> obsHanderToolKindsFreshKeys() {
    // Null on failure, in which case both texts stay empty; that is what a caller has to check
    // for. The key belongs to this function and is freed at its end.
    EVP_PKEY* key = EVP_RSA_gen(1024);
    std::pair<std::string, std::string> pems;
    if (!key) return pems;
    // One key is written out twice: with the whole pair selected as PrivateKeyInfo, then with the
    // public part alone as SubjectPublicKeyInfo.
    for (const bool isPrivate : {true, false}) {
        OSSL_ENCODER_CTX* ctx = OSSL_ENCODER_CTX_new_for_pkey(
            key, isPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, "PEM",
            isPrivate ? "PrivateKeyInfo" : "SubjectPublicKeyInfo", nullptr);
        unsigned char* data = nullptr;
        size_t length = 0;
        // With data null, the encoder allocates the buffer itself and sets the length. The text is
        // copied by that length, as no closing zero byte is promised.
        if (ctx && OSSL_ENCODER_to_data(ctx, &data, &length) == 1)
            (isPrivate ? pems.first : pems.second).assign(reinterpret_cast<char*>(data), length);
        // Both calls accept null, so a context or an encoding that failed needs no branch of its
        // own.
        OPENSSL_free(data);
        OSSL_ENCODER_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
    return pems;
}

// Follows single files, a post's batch and an avatar to the place each storage setting gives them.
// The settings come either from the server's configuration reply or by hand from useFirstKind(),
// and both ways then point the endpoint at the test server. The single-file tests check two
// outlets, FileOutcome for the store and the RecordingCaller for the upload service.
class OBSHanderToolStorageKindsTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        auto options = serverOptions();
        options.objectStorage = true;
        // Decides which kind the server's configuration reply names; useConfigurationReply()
        // expects osType "1" from it.
        options.objectStorageKind = 1;
        startServer(options);
        account = signedInAccount("13700000391", "Kinds");
        // One test puts a fresh public key in its place, and BuildSettings is shared by the whole
        // process, so the old value is kept for TearDown().
        savedPublicKey = BuildSettings::shared().string("storageKeyPublicKey");
    }
    void TearDown() override {
        // Put back here and not at the end of a test, because a failed ASSERT leaves the test
        // early while TearDown() still runs.
        BuildSettings::shared().set("storageKeyPublicKey", savedPublicKey);
        platform::setLogCapture(false);
        platform::CosServices::shared().resetForTesting();
        DevServerTest::TearDown();
    }

    // The storage settings as the stack's configuration reply gives them.
    void useConfigurationReply() {
        // The ASSERTs in here end this helper alone, not the test that called it, which is why the
        // tests wrap the call in ASSERT_NO_FATAL_FAILURE.
        const auto reply = send("config", {});
        ASSERT_EQ(reply.kind, "success") << reply.dict.dump();
        EXPECT_EQ(reply.dict.value("osType", std::string()), "1");
        EXPECT_EQ(reply.dict.value("endPoint", std::string()), devserver::kObjectStorageEndpoint);
        server().config->getDataWithDict(reply.dict);
        // The reply's endPoint is a fixed name, not the address this process listens on, so the
        // override is needed to bring the uploads to the test server.
        BuildSettings::shared().set("objectStorageEndpoint", dev->objectStorageUrl());
        ASSERT_EQ(OBSHanderTool::storageKind(), 1);
    }
    // The first kind with the stack's key pair wrapped with that private key.
    void useFirstKind(const std::string& privateKeyPem) {
        auto& config = *server().config;
        // The very pair the store checks signatures with. It is wrapped with the private key given
        // and unwrapped with the public key in storageKeyPublicKey, so the two keys must belong
        // together for an upload to be accepted.
        const auto [id, secret] = dev->objectStorageCredential();
        config.isOpenOSStatus = 1;
        config.osType = "1";
        config.bucketName = devserver::kObjectStorageBucket;
        config.endPoint = devserver::kObjectStorageEndpoint;
        config.accessKeyId = devserver::ObjectStorageKeys::wrapWith(id, privateKeyPem);
        config.accessSecretKey = devserver::ObjectStorageKeys::wrapWith(secret, privateKeyPem);
        BuildSettings::shared().set("objectStorageEndpoint", dev->objectStorageUrl());
    }

    // The folder is a parameter so that two files can share one name, such as a/photo.jpg and
    // b/photo.jpg.
    std::string mediaFile(const std::string& folder, const std::string& name, const std::string& bytes) {
        const std::string dir = platform::AppPaths::home() + "/tmp/" + folder;
        EXPECT_TRUE(platform::FileSystem::createDirectories(dir));
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(platform::FileSystem::writeAtomically(path, bytes));
        return path;
    }

    // The callbacks of uploadFile() hold a reference to this, so it has to live until the uploads
    // using it have ended.
    struct FileOutcome {
        std::vector<std::string> urls;
        std::vector<std::string> failures;
    };
    // One chat file with validity "-1", as callers other than the chat give it.
    void uploadFile(const std::string& path, const std::shared_ptr<RecordingCaller>& caller, FileOutcome& outcome) {
        OBSHanderTool::handleUploadFile(
            path, std::string("-1"), "k", caller,
            [&outcome, path](int status, const std::string& url, const std::string& name, const std::string&) {
                // Checked inside the callback, so that each success is held to status 1 and the
                // bare file name, whichever test started it.
                EXPECT_EQ(status, 1);
                EXPECT_EQ(name, path.substr(path.find_last_of('/') + 1));
                outcome.urls.push_back(url);
            },
            [&outcome](OBSHanderTool::FileFailure why, const std::string&) {
                outcome.failures.push_back(why == OBSHanderTool::FileFailure::ObjectStorage ? "storage" : "missing");
            });
    }

    bool waitUntil(const std::function<bool()>& done) { return obsHanderToolWaitUntil(*clock, done, kPatienceSeconds); }
    // A few more turns of the run loop, for anything that should not come.
    void settle() {
        for (int i = 0; i < 10; ++i) platform::RunLoop::main().runOnce(0.01);
    }

    std::optional<std::string> fetched(const std::string& url) {
        return obsHanderToolFetched(url, *clock, kPatienceSeconds);
    }
    // The + 1 drops the slash after the store's address: from "<store>/chat/5/ab/p.pdf" it leaves
    // "chat/5/ab/p.pdf", the form that objectAccessControl() takes.
    std::string keyOf(const std::string& url) const { return url.substr(dev->objectStorageUrl().size() + 1); }

    Account account;
    std::string savedPublicKey;
    std::shared_ptr<OBSHanderToolKindsSigner> signer = std::make_shared<OBSHanderToolKindsSigner>();
};

TEST_F(OBSHanderToolStorageKindsTest, EachSettingPutsTheFileInItsPlace) {
    struct Case {
        const char* what;
        int isOpenOSStatus;
        const char* osType;
        bool stored; // in the object store; else at the upload service
    };
    // The first case keeps osType "1", so the switch alone sends its file to the upload service.
    // The last case has the switch on but a kind that is neither "1" nor "2", and goes there too.
    const std::vector<Case> cases = {
        {"storage switched off", 0, "1", false},
        {"the first kind", 1, "1", true},
        {"the second kind", 1, "2", true},
        {"another kind", 1, "3", false},
    };
    // The reply brings the first kind's settings and the next line the second kind's signer. With
    // both in place, the loop has just isOpenOSStatus and osType to change.
    ASSERT_NO_FATAL_FAILURE(useConfigurationReply());
    obsHanderToolUseLocalObjectStorage(*dev, signer);
    const std::string bytes(40 * 1024, 'p');
    const std::string path = mediaFile(std::to_string(account.userId), "report.pdf", bytes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& config = *server().config;
        config.isOpenOSStatus = c.isOpenOSStatus;
        config.osType = c.osType;
        auto caller = makeCaller();
        FileOutcome outcome;
        uploadFile(path, caller, outcome);
        if (c.stored) {
            // Waits for either end, so a failure is reported at once with its reason instead of
            // after the full patience.
            ASSERT_TRUE(waitUntil([&] { return !outcome.urls.empty() || !outcome.failures.empty(); }));
            ASSERT_EQ(outcome.urls.size(), 1u) << (outcome.failures.empty() ? "" : outcome.failures.front());
            EXPECT_EQ(fetched(outcome.urls.front()), bytes);
            // The server keeps this for each object, so a PUT that left out its access control
            // shows here even when the body comes back right.
            EXPECT_EQ(dev->objectAccessControl(keyOf(outcome.urls.front())), std::optional<std::string>("public-read"));
            settle();
            EXPECT_TRUE(caller->results().empty());
        } else {
            ASSERT_TRUE(caller->waitForResults(1, kPatienceSeconds));
            const auto reply = caller->results().front();
            EXPECT_EQ(reply.path, "upload/UploadServlet");
            ASSERT_EQ(reply.kind, "success") << reply.dict.dump();
            EXPECT_EQ(fetched(reply.dict["others"][0].value("oUrl", std::string())), bytes);
            // With the store out of play nothing was tried there, so neither a success nor a
            // storage failure may be reported; the caller alone hears of the file.
            EXPECT_TRUE(outcome.urls.empty());
            EXPECT_TRUE(outcome.failures.empty());
        }
    }
}

TEST_F(OBSHanderToolStorageKindsTest, TheFirstKindFromTheConfigurationKeepsFilesOfOneNameApartAndLogsNoKey) {
    // Capture begins before the configuration is read and starts from an empty log, so it takes in
    // the arrival of the wrapped pair, its unwrapping and the signing, and nothing from earlier
    // tests.
    platform::setLogCapture(true);
    platform::clearCapturedLog();
    ASSERT_NO_FATAL_FAILURE(useConfigurationReply());
    const std::string first = mediaFile("a", "photo.jpg", "first photo");
    const std::string second = mediaFile("b", "photo.jpg", "second photo");
    auto caller = makeCaller();
    FileOutcome outcome;
    uploadFile(first, caller, outcome);
    // Started without waiting for the first, so which of the two ends first is open. That is why
    // the bodies are sorted before they are compared.
    uploadFile(second, caller, outcome);
    ASSERT_TRUE(waitUntil([&] { return outcome.urls.size() + outcome.failures.size() == 2; }));
    ASSERT_EQ(outcome.urls.size(), 2u);
    EXPECT_NE(outcome.urls[0], outcome.urls[1]);
    // A fetch that fails counts as an empty body, which then fails the comparison below.
    std::vector<std::string> bodies = {fetched(outcome.urls[0]).value_or(""), fetched(outcome.urls[1]).value_or("")};
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies, (std::vector<std::string>{"first photo", "second photo"}));
    for (const auto& url : outcome.urls) {
        const std::string prefix = dev->objectStorageUrl() + "/chat/" + std::to_string(account.userId) + "/";
        EXPECT_EQ(url.rfind(prefix, 0), 0u) << url;
        // The last 10 characters are the slash and the name, so whatever keeps the two addresses
        // apart lies in front of the name.
        EXPECT_EQ(url.substr(url.size() - 10), "/photo.jpg") << url;
    }
    const auto [id, secret] = dev->objectStorageCredential();
    const std::string log = platform::capturedLog();
    // These are the plain id and secret, as they are after unwrapping; the wrapped texts are not
    // searched for.
    EXPECT_EQ(log.find(id), std::string::npos);
    EXPECT_EQ(log.find(secret), std::string::npos);
}

TEST_F(OBSHanderToolStorageKindsTest, KeysWrappedWithAFreshPrivateKeyUnwrapAndSignPutsTheStoreTakes) {
    const auto [privatePem, publicPem] = obsHanderToolKindsFreshKeys();
    ASSERT_FALSE(privatePem.empty());
    ASSERT_FALSE(publicPem.empty());
    // Must match the private key passed to useFirstKind() on the next line, since unwrapping reads
    // the public key from this setting.
    BuildSettings::shared().set("storageKeyPublicKey", publicPem);
    useFirstKind(privatePem);
    const auto [id, secret] = dev->objectStorageCredential();
    // Tested apart from the upload, so that a failed unwrapping can be told from a signature the
    // store refuses.
    EXPECT_EQ(QV_VersionManageTool::unwrapStorageCredential(
                  QV_VersionManageTool::textOf(server().config->accessKeyId)),
              id);
    const std::string path = mediaFile("fresh", "clip.mp4", std::string(5000, 'c'));
    auto caller = makeCaller();
    FileOutcome outcome;
    uploadFile(path, caller, outcome);
    ASSERT_TRUE(waitUntil([&] { return !outcome.urls.empty() || !outcome.failures.empty(); }));
    ASSERT_EQ(outcome.urls.size(), 1u);
    EXPECT_EQ(fetched(outcome.urls.front()), std::string(5000, 'c'));

    // Wrapped with another key, the pair does not sign what the store takes.
    useFirstKind(obsHanderToolKindsFreshKeys().first);
    // storageKeyPublicKey still holds the public half of the earlier pair, so it no longer fits
    // the key that the credentials are now wrapped with.
    outcome = {};
    uploadFile(path, caller, outcome);
    ASSERT_TRUE(caller->waitForResults(1, kPatienceSeconds));
    // A pair that can't be unwrapped properly ends like a store that refuses: one storage failure,
    // and the file goes to the upload service, whose reply was waited for above.
    EXPECT_EQ(outcome.failures, std::vector<std::string>{"storage"});
    EXPECT_TRUE(outcome.urls.empty());
}

TEST_F(OBSHanderToolStorageKindsTest, ARefusedPutFallsBackToTheUploadServiceAndCallsTheFailureCallback) {
    ASSERT_NO_FATAL_FAILURE(useConfigurationReply());
    obsHanderToolUseLocalObjectStorage(*dev, signer);
    dev->setObjectStorageFailing(true);
    const std::string path = mediaFile("refused", "voice.amr", "#!AMR\n voice");
    // Just osType changes between the rounds. The two kinds sign their PUTs differently but must
    // fall back in the same way.
    for (const char* kind : {"1", "2"}) {
        SCOPED_TRACE(kind);
        server().config->osType = kind;
        auto caller = makeCaller();
        FileOutcome outcome;
        uploadFile(path, caller, outcome);
        ASSERT_TRUE(caller->waitForResults(1, kPatienceSeconds));
        // The fallback starts after the storage failure, so by the time its reply is here the
        // callback must have run, and exactly once.
        EXPECT_EQ(outcome.failures, std::vector<std::string>{"storage"});
        EXPECT_TRUE(outcome.urls.empty());
        const auto reply = caller->results().front();
        EXPECT_EQ(reply.path, "upload/UploadServlet");
        ASSERT_EQ(reply.kind, "success") << reply.dict.dump();
        ASSERT_TRUE(reply.connection);
        // The fallback has to send the same user and validity as the upload it replaces; the "-1"
        // given in uploadFile() arrives unchanged as validTime.
        EXPECT_EQ(ZPServer::integerValue(reply.connection->postValue("userId")), account.userId);
        EXPECT_EQ(QV_VersionManageTool::textOf(reply.connection->postValue("validTime")), "-1");
    }
}

TEST_F(OBSHanderToolStorageKindsTest, APostsImagesAndVoiceEndInOneSuccessWithTheImagesInInputOrder) {
    ASSERT_NO_FATAL_FAILURE(useConfigurationReply());
    std::vector<std::string> images;
    // The names are out of alphabetical order and each file's content is its own name, so a sorted
    // result and addresses swapped between entries would both show.
    for (const char* name : {"c.jpg", "a.jpg", "b.jpg"}) images.push_back(mediaFile("post", name, name));
    const std::string voice = mediaFile("post", "note.amr", "#!AMR\n note");
    int successes = 0;
    int failures = 0;
    nlohmann::json result;
    // This call leaves out the progress callback at the end, which is optional.
    OBSHanderTool::handleUploadFile(
        images, voice, std::nullopt, std::nullopt, 1, std::string("-1"), 3, makeCaller(),
        [&](int code, const nlohmann::json& r) {
            ++successes;
            EXPECT_EQ(code, 1);
            result = r;
        },
        [&] { ++failures; });
    ASSERT_TRUE(waitUntil([&] { return successes + failures > 0; }));
    // The wait above ends with the first callback; these further turns would bring out a second
    // one, such as a success for each file.
    settle();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(result["images"].size(), 3u) << result.dump();
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto& entry = result["images"][i];
        const std::string name = images[i].substr(images[i].find_last_of('/') + 1);
        EXPECT_EQ(entry.value("oFileName", std::string()), name);
        EXPECT_EQ(entry.value("status", std::string()), "1");
        // With this kind the thumbnail address is the picture's own address, but the field is
        // still filled, so a reader of tUrl needs no special case.
        EXPECT_EQ(entry.value("tUrl", std::string()), entry.value("oUrl", std::string()));
        EXPECT_EQ(fetched(entry.value("oUrl", std::string())), name);
    }
    ASSERT_EQ(result["audios"].size(), 1u);
    // A voice has no thumbnail field at all, and the videos list below is absent, not empty,
    // because no video was given.
    EXPECT_FALSE(result["audios"][0].contains("tUrl"));
    EXPECT_EQ(fetched(result["audios"][0].value("oUrl", std::string())), "#!AMR\n note");
    EXPECT_FALSE(result.contains("videos"));
}

TEST_F(OBSHanderToolStorageKindsTest, AnAvatarGoesToItsPairOfKeysAndARefusedSecondPutReportsFailure) {
    // The middle folder agrees with the user id modulo 10000, written without leading zeros: 20005
    // gives 5, and 9999 stays 9999. The letter t or o is all that separates the two keys of one
    // user.
    EXPECT_EQ(OBSHanderTool::avatarThumbnailObjectKey("20005"), "avatar/t/5/20005.jpg");
    EXPECT_EQ(OBSHanderTool::avatarObjectKey("20005"), "avatar/o/5/20005.jpg");
    EXPECT_EQ(OBSHanderTool::avatarObjectKey("9999"), "avatar/o/9999/9999.jpg");
    ASSERT_NO_FATAL_FAILURE(useConfigurationReply());
    const auto image = platform::Image::solidColor(platform::Color::rgba(0.2, 0.5, 0.8), platform::Size(64, 64));
    // 0 stands for no success yet, as the status expected from a success is 1.
    int stored = 0;
    int failures = 0;
    auto caller = makeCaller();
    OBSHanderTool::QV_handleUploadOBSHeadImage("20005", image, caller, [&](int status) { stored = status; },
                                               [&] { ++failures; });
    // Both puts lie behind this single success, so the loop below can fetch the two objects
    // without waiting again.
    ASSERT_TRUE(waitUntil([&] { return stored != 0 || failures != 0; }));
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(failures, 0);
    for (const char* key : {"avatar/t/5/20005.jpg", "avatar/o/5/20005.jpg"}) {
        SCOPED_TRACE(key);
        const auto bytes = fetched(OBSHanderTool::objectUrl(key));
        ASSERT_TRUE(bytes);
        // FF D8 is the marker that opens a JPEG, so the image was encoded to match the .jpg in its
        // key.
        EXPECT_EQ(bytes->substr(0, 2), "\xFF\xD8");
        EXPECT_EQ(dev->objectAccessControl(key), std::optional<std::string>("public-read"));
    }
    settle();
    EXPECT_TRUE(caller->results().empty());

    // The second put refused: failure once, no success, and nothing for
    // the upload service: the failure is the outcome.
    dev->setObjectStorageRefusing("avatar/o/");
    // The first upload left stored at 1, so it is cleared; failures is still 0. Only keys under
    // avatar/o/ are refused, so the put under avatar/t/ can still go through.
    stored = 0;
    OBSHanderTool::QV_handleUploadOBSHeadImage("20005", image, caller, [&](int status) { stored = status; },
                                               [&] { ++failures; });
    ASSERT_TRUE(waitUntil([&] { return failures != 0; }));
    settle();
    // A false is the wanted answer here: a whole second is allowed for a reply from the upload
    // service, and none may come.
    EXPECT_FALSE(caller->waitForResults(1, 1));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(stored, 0);
    EXPECT_TRUE(caller->results().empty());
}

} // namespace
