#pragma once

// Fixture of the chat screen's sending tests: a real XMPP session on
// Prosody to a raw peer client, and the development server in this process
// for uploads (its object store can be made to refuse every object, its own
// upload service is the fallback), with the signed-in user known to it.

#include "ChatUploadTestSupport.h"

#include "AppPaths.h"
#include "BuildSettings.h"
#include "CosServices.h"
#include "Database.h"
#include "DevServer.h"
#include "FileSystem.h"
#include "Md5.h"
#include "XMPPMessage+XEP_0184.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>


// A signer that signs at once, or holds every request until the test lets
// it go (an upload that is still running).
struct ChatUploadTestSigner : platform::CosSignatureProvider {
    bool hold = false;
    std::vector<platform::CosSignatureCompletion> held;
    void signatureWithFields(const platform::CosSignatureFields&, const platform::CosRequest&,
                             const platform::CosUrlRequest&, const platform::CosSignatureCompletion& done) override {
        if (hold) {
            held.push_back(done);
            return;
        }
        platform::CosSignature signature;
        signature.authorization = "q-sign-algorithm=sha1&q-ak=local";
        done(signature, std::nullopt);
    }
};

class ChatUploadTest : public ChatOnlineTest {
protected:
    // The development server's uploads; its object store refuses objects
    // when `storeFails`.
    void startUploads(bool storeFails) {
        dev = startChatUploadServer(kMe, kToken, signer, storeFails);
        devFolder = platform::AppPaths::home() + "/devserver";
    }

    std::string chatFile(const std::string& name, const std::string& bytes = "image bytes") {
        const std::string folder = platform::AppPaths::home() + "/tmp/" + kMe;
        EXPECT_TRUE(platform::FileSystem::createDirectories(folder));
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(platform::FileSystem::writeAtomically(path, bytes));
        return path;
    }

    bool waitForStanzas(const std::string& id, std::size_t n) {
        return runUntil([&] { return stanzasWithId(id).size() >= n; });
    }

    // The server's clock runs `seconds` ahead, as its time reply says; the
    // client has taken it in. Returns the wall time before the request.
    double serverClockAhead(double seconds) {
        const double now = platform::wallNow();
        http.reply("POST", "/getCurrentTime",
                   TestReply::json(
                       nlohmann::json{{"resultCode", 1}, {"currentTime", (now + seconds) * 1000}}.dump()));
        auto caller = makeCaller();
        server().getCurrentTimeToView(caller);
        EXPECT_TRUE(caller->waitForResults(1));
        return now;
    }

    // The API's upload service becomes the test server's: it refuses the
    // `failing`-th file it gets (counting from 1) and stores every other
    // one at "http://files.test/<prefix><n>.jpg". Returns the count of
    // files it got.
    std::shared_ptr<std::atomic<int>> fallbackFailingUpload(int failing, const std::string& prefix) {
        server().config->uploadUrl = http.url("/");
        auto seen = std::make_shared<std::atomic<int>>(0);
        http.on("POST", "/upload/UploadServlet", [seen, failing, prefix](const RecordedRequest&, TestReply& reply) {
            const int n = ++*seen;
            if (n == failing) {
                reply = TestReply::json(R"({"resultCode":0,"resultMsg":"no"})");
                return;
            }
            const nlohmann::json entry = {
                {"oUrl", "http://files.test/" + prefix + std::to_string(n) + ".jpg"}, {"oFileName", "x.jpg"}, {"status", 1}};
            reply = TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", {{"images", {entry}}}}}.dump());
        });
        return seen;
    }

    std::string devFolder;
    std::shared_ptr<ChatUploadTestSigner> signer = std::make_shared<ChatUploadTestSigner>();
};

