// Chat file uploads over loopback to the development server in this
// process: its object storage stand-in (signed PUTs kept and served back,
// switchable to refuse every object) and its own upload service as the
// fallback. The key a caller gives rides on the progress reports and comes
// back with the result on either road.

#include "devserver/DevServerTestSupport.h"
#include "OBSHanderToolTestSupport.h"

#include "AppPaths.h"
#include "BuildSettings.h"
#include "CosServices.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "HttpRequest.h"
#include "NotificationCenter.h"
#include "OBSHanderTool.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConnection.h"
#include "RunLoop.h"
#include "ZPReply.h"
#include "ZPServer.h"
#include "ZPServerNotifications.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <any>
#include <optional>
#include <string>
#include <vector>

namespace {

// A signer that signs every request, as the configured storage keys would.
struct OBSHanderToolTestSigner : platform::CosSignatureProvider {
    // Completes within the call, with one fixed text that does not depend on the request, and with
    // nothing in the second argument.
    void signatureWithFields(const platform::CosSignatureFields&, const platform::CosRequest&,
                             const platform::CosUrlRequest&, const platform::CosSignatureCompletion& done) override {
        platform::CosSignature signature;
        signature.authorization = "q-sign-algorithm=sha1&q-ak=local";
        done(signature, std::nullopt);
    }
};

// Covers the single-file form of handleUploadFile, which has two outlets: what the object store
// did goes to the callbacks that fill outcome, while a reply from the upload service goes to the
// RecordingCaller. A test waits on the outlet its road uses and checks the other one too. The
// store is not used until a test calls useObjectStorage().
class OBSHanderToolFileUploadTest : public DevServerTest {
protected:
    // Each callback becomes one line of text, so a single comparison covers how many came, in
    // which order and with what arguments.
    struct Outcome {
        std::vector<std::string> calls; // "success <status> <url> <name> <key>", "failed <why> <key>"
        std::vector<std::pair<std::string, double>> progress; // ("file", fractionCompleted)
    };

    void SetUp() override {
        DevServerTest::SetUp();
        auto options = serverOptions();
        options.objectStorage = true;
        startServer(options);
        account = signedInAccount("13700000341", "Uploader");
        // Progress comes as a notification, not through a callback. A report without
        // fractionCompleted is recorded as -1.0, which the check for a range of 0 to 1 then
        // catches.
        progressObserver = platform::observe(
            zpserver::kUploadFileProgressNotification, [this](const nlohmann::json& progress) {
                outcome.progress.emplace_back(progress.value("file", std::string()),
                                              progress["uploadProgress"].value("fractionCompleted", -1.0));
            });
    }
    void TearDown() override {
        // The observer's function holds this and writes to outcome, so it is dropped before the
        // rest of the fixture is taken down.
        progressObserver.reset();
        DevServerTest::TearDown();
    }

    // Object storage as a configuration that turns it on leaves it, with the
    // stand-in's address as the storage endpoint.
    void useObjectStorage() { obsHanderToolUseLocalObjectStorage(*dev, signer); }

    // Writes into the user's own folder under the app's tmp. The place matters: an existing file
    // that is not the app's is treated as missing, as the test on missing files shows.
    std::string chatFile(const std::string& name, const std::string& bytes) {
        const std::string folder = platform::AppPaths::home() + "/tmp/" + std::to_string(account.userId);
        EXPECT_TRUE(platform::FileSystem::createDirectories(folder));
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(platform::FileSystem::writeAtomically(path, bytes));
        return path;
    }

    // A name may hold blanks, so a recorded line can't simply be split at them. The tests read the
    // status and the address from the front, and the name and the key from the end.
    void upload(const std::string& path, const std::string& key, const std::shared_ptr<RecordingCaller>& caller) {
        OBSHanderTool::handleUploadFile(
            path, std::string("7"), key, caller,
            [this](int status, const std::string& url, const std::string& name, const std::string& k) {
                outcome.calls.push_back("success " + std::to_string(status) + " " + url + " " + name + " " + k);
            },
            [this](OBSHanderTool::FileFailure why, const std::string& k) {
                outcome.calls.push_back(std::string("failed ") +
                                        (why == OBSHanderTool::FileFailure::MissingFile ? "missing" : "storage") +
                                        " " + k);
            });
    }

    bool waitUntil(const std::function<bool()>& done) { return obsHanderToolWaitUntil(*clock, done, kPatienceSeconds); }

    // The body the server gives back at an address; nullopt without one.
    std::optional<std::string> fetched(const std::string& url) {
        return obsHanderToolFetched(url, *clock, kPatienceSeconds);
    }

    std::string prefixOf(const std::string& url) const { return url.substr(0, url.find_last_of('/')); }

    Account account;
    Outcome outcome;
    std::shared_ptr<OBSHanderToolTestSigner> signer = std::make_shared<OBSHanderToolTestSigner>();
    platform::ObserverToken progressObserver;
};

// The random folder of a file's key can't be guessed: 32 hexadecimal
// digits (128 bits), fresh for every key.
TEST(OBSHanderToolObjectKeyTest, AFilesKeyHoldsAFresh128BitRandomFolder) {
    const std::string prefix = "chat/10000001/";
    std::string last;
    for (int i = 0; i < 3; ++i) {
        const std::string key = OBSHanderTool::chatFileObjectKey("10000001", "photo.jpg");
        ASSERT_EQ(key.rfind(prefix, 0), 0u) << key;
        // The length is settled before substr() cuts by position. For this user and name it is 14
        // + 32 + 10 = 56 characters.
        ASSERT_EQ(key.size(), prefix.size() + 32 + std::string("/photo.jpg").size()) << key;
        const std::string random = key.substr(prefix.size(), 32);
        EXPECT_EQ(random.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
        EXPECT_EQ(key.substr(prefix.size() + 32), "/photo.jpg");
        // Each folder is compared with the one before it; last is empty in the first round, so
        // that round passes.
        EXPECT_NE(random, last);
        last = random;
    }
}

TEST_F(OBSHanderToolFileUploadTest, ObjectStorageStoresTheFileAndReportsProgressAndResultUnderTheKey) {
    useObjectStorage();
    const std::string bytes(120 * 1024, 'v');
    const std::string path = chatFile("3f2a9c.mp4", bytes);
    auto caller = makeCaller();
    upload(path, "5d41402abc4b2a76b9719d911017c592", caller);
    ASSERT_TRUE(waitUntil([&] { return !outcome.calls.empty(); }));

    ASSERT_EQ(outcome.calls.size(), 1u);
    const std::string& call = outcome.calls.front();
    const std::string prefix = "success 1 " + dev->objectStorageUrl() + "/chat/" + std::to_string(account.userId) + "/";
    ASSERT_EQ(call.compare(0, prefix.size(), prefix), 0) << call;
    EXPECT_NE(call.find("/3f2a9c.mp4 3f2a9c.mp4 5d41402abc4b2a76b9719d911017c592"), std::string::npos) << call;
    // "success 1 " is 10 characters long, so the search from 10 finds the blank after the address,
    // and its position less 10 is the address's length: with an address of 60 characters the blank
    // is at 70.
    const std::string url = call.substr(std::string("success 1 ").size(), call.find(' ', 10) - 10);
    EXPECT_EQ(fetched(url), bytes);
    // No fallback: the API's upload was never asked.
    EXPECT_TRUE(caller->results().empty());

    ASSERT_FALSE(outcome.progress.empty());
    for (const auto& [file, fraction] : outcome.progress) {
        EXPECT_EQ(file, "5d41402abc4b2a76b9719d911017c592");
        EXPECT_GE(fraction, 0.0);
        EXPECT_LE(fraction, 1.0);
    }
    EXPECT_DOUBLE_EQ(outcome.progress.back().second, 1.0);

    // Two files of one name never overwrite each other.
    outcome = {};
    upload(path, "second", caller);
    ASSERT_TRUE(waitUntil([&] { return !outcome.calls.empty(); }));
    const std::string second = outcome.calls.front().substr(std::string("success 1 ").size());
    // User and file are the same as before, so the random folder is the one part that can differ.
    // The prefixes are compared because they end with that folder.
    EXPECT_NE(prefixOf(second.substr(0, second.find(' '))), prefixOf(url));
}

TEST_F(OBSHanderToolFileUploadTest, ANameOfShellUrlAndMarkupCharactersIsStoredAtTheFirstTryUnderItself) {
    useObjectStorage();
    // There is no slash in it, so it is a single file name on disk. The "%2f" must survive as
    // three plain characters, and "#" and "?" would cut the address short if they were not
    // encoded.
    const std::string name = "$(touch x);..%2f..%2fetc%2fpasswd <script>alert(1)<script> `id` 你好 #?&+.txt";
    const std::string bytes = "not a script\n";
    const std::string path = chatFile(name, bytes);
    auto caller = makeCaller();
    upload(path, "k", caller);
    ASSERT_TRUE(waitUntil([&] { return !outcome.calls.empty(); }));

    const std::string& call = outcome.calls.front();
    ASSERT_EQ(call.rfind("success 1 ", 0), 0u) << call;
    // The address carries the name encoded; the result the name itself.
    const std::string url = call.substr(std::string("success 1 ").size(), call.find(' ', 10) - 10);
    // The + 2 stands for the blank and the one-letter key. size() counts bytes, so the Chinese
    // characters need no special care.
    EXPECT_EQ(call.substr(call.size() - name.size() - 2), name + " k") << call;
    EXPECT_EQ(fetched(url), bytes);
    EXPECT_TRUE(caller->results().empty());
}

TEST_F(OBSHanderToolFileUploadTest, AFailingObjectStorageFallsBackToTheApiUploadWhichCarriesTheKey) {
    useObjectStorage();
    dev->setObjectStorageFailing(true);
    const std::string path = chatFile("8c1e.jpg", "\xFF\xD8\xFF snapshot");
    // A key of the caller's own: a map snapshot made before its message.
    const std::string key = "snapshot-6b86b273ff34";
    auto caller = makeCaller();
    upload(path, key, caller);
    ASSERT_TRUE(caller->waitForResults(1, kPatienceSeconds));

    // Both outlets speak on this road: the callback reports the storage failure, and the caller
    // still gets the reply of the upload that follows.
    EXPECT_EQ(outcome.calls, (std::vector<std::string>{"failed storage " + key}));
    // A copy of the replies so far. Its size is compared again at the end, where an equal count
    // shows that the second upload brought no further reply.
    const auto results = caller->results();
    const auto& reply = results.back();
    ASSERT_EQ(reply.kind, "success") << reply.dict.dump();
    EXPECT_EQ(reply.path, "upload/UploadServlet");
    ASSERT_TRUE(reply.connection);
    // The connection carries the key as messageId and the file name as userData, so whoever gets
    // the reply can match it to the message just as the storage callbacks can.
    EXPECT_EQ(reply.connection->messageId, key);
    EXPECT_EQ(reply.connection->userData, "8c1e.jpg");
    const auto& images = reply.dict["images"];
    ASSERT_EQ(images.size(), 1u) << reply.dict.dump();
    EXPECT_EQ(images[0].value("oFileName", std::string()), "8c1e.jpg");
    EXPECT_EQ(fetched(images[0].value("oUrl", std::string())), "\xFF\xD8\xFF snapshot");
    ASSERT_FALSE(outcome.progress.empty());
    // Holds for the reports of both roads, so a listener that follows one key sees the fallback go
    // on under it.
    for (const auto& entry : outcome.progress) EXPECT_EQ(entry.first, key);

    // Taking objects again: the next upload is stored, no fallback.
    dev->setObjectStorageFailing(false);
    outcome = {};
    upload(path, key, caller);
    ASSERT_TRUE(waitUntil([&] { return !outcome.calls.empty(); }));
    EXPECT_EQ(outcome.calls.front().rfind("success 1 ", 0), 0u) << outcome.calls.front();
    EXPECT_EQ(caller->results().size(), results.size());
}

TEST_F(OBSHanderToolFileUploadTest, WithoutObjectStorageTheApiUploadRunsAloneAndAnEmptyKeyReportsNoProgress) {
    const std::string path = chatFile("notes.txt", std::string(64 * 1024, 'n'));
    auto caller = makeCaller();
    // Progress is reported under the key, so with an empty one there is nothing to report under
    // and no notification is sent.
    upload(path, "", caller);
    ASSERT_TRUE(caller->waitForResults(1, kPatienceSeconds));
    const auto reply = caller->results().back();
    ASSERT_EQ(reply.kind, "success") << reply.dict.dump();
    EXPECT_EQ(reply.dict["others"][0].value("oFileName", std::string()), "notes.txt");
    // Neither handler runs on this road: the result went to the receiver.
    EXPECT_TRUE(outcome.calls.empty());
    EXPECT_TRUE(outcome.progress.empty());
}

TEST_F(OBSHanderToolFileUploadTest, AMissingFileFailsAtOnceAndSendsNothing) {
    useObjectStorage();
    const std::string present = chatFile("present.jpg", "x");
    const std::string folder = present.substr(0, present.rfind('/'));
    const std::string outside = scratch.write("outside.jpg", "not the app's");
    // Four ways of having no file to send: a name that is not there, a folder, an existing file
    // that is not the app's own, and an empty path.
    for (const std::string& path : {folder + "/gone.jpg", folder, outside, std::string()}) {
        SCOPED_TRACE(path);
        outcome = {};
        auto caller = makeCaller();
        upload(path, "m1", caller);
        // Reported before the call returned.
        EXPECT_EQ(outcome.calls, (std::vector<std::string>{"failed missing m1"}));
        // One turn of the run loop, so that a request started by mistake would have a chance to
        // show.
        platform::RunLoop::main().runOnce(0.05);
        EXPECT_TRUE(caller->results().empty());
        EXPECT_TRUE(outcome.progress.empty());
    }
}

// The receiver here is a reply bound to an owner, and both callbacks are null, so the onOk handler
// is the only way to hear a result. It must run although the owner's requests are stopped, and
// must not run once the owner is gone.
TEST_F(OBSHanderToolFileUploadTest, AReplyIsKeptUntilItsResultHeardWhileItsOwnerLivesAndNotStoppedWithIt) {
    struct Case {
        const char* what;
        bool storageFails; // the API upload comes later, as the fallback
        bool ownerLeaves;  // its requests are stopped, as a screen's when it leaves
        // The last pointer to the owner is dropped right after the call, while the upload is still
        // on its way.
        bool ownerGone;
        bool heard;
    };
    // Object storage, once turned on, stays: its case comes last.
    const std::vector<Case> cases = {
        {"the API upload while its owner leaves", false, true, false, true},
        {"an owner that has gone", false, false, true, false},
        {"the fallback after a storage failure", true, false, false, true},
    };
    const std::string path = chatFile("kept.txt", "kept");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Switched on in the last round only; the rounds before it go straight to the upload
        // service.
        if (c.storageFails) {
            useObjectStorage();
            dev->setObjectStorageFailing(true);
        }
        // Any object will do as the owner, since only its lifetime counts.
        auto owner = std::make_shared<int>(0);
        // Shared with the handler, so that a reply arriving late writes to a list that still
        // exists.
        auto heard = std::make_shared<std::vector<std::string>>();
        OBSHanderTool::handleUploadFile(path, std::string("7"), "k", zpreply(owner).onOk([heard](const nlohmann::json& dict) {
            heard->push_back(dict["others"][0].value("oFileName", std::string()));
        }),
                                        nullptr, nullptr);
        // Comes straight after the call, before the run loop has turned, so the upload is stopped
        // at its earliest point and must still be heard.
        if (c.ownerLeaves) ZPServer::sharedServer().stopConnection(std::weak_ptr<const void>(owner));
        if (c.ownerGone) owner.reset();
        if (c.heard) {
            ASSERT_TRUE(waitUntil([&] { return !heard->empty(); }));
            EXPECT_EQ(*heard, std::vector<std::string>{"kept.txt"});
        } else {
            // Shows that the upload is really under way. Without this, the wait for an empty list
            // could succeed at once and prove nothing.
            ASSERT_FALSE(ZPServer::sharedServer().arrayConnections.empty());
            ASSERT_TRUE(waitUntil([] { return ZPServer::sharedServer().arrayConnections.empty(); }));
            platform::RunLoop::main().runOnce(0.05);
            EXPECT_TRUE(heard->empty());
        }
    }
}

} // namespace
