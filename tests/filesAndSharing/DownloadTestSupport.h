#pragma once

// Fixture of the file screens' tests: the app launched to its main screen
// for a signed-in user (ShellHttpTest), the user's download manager fresh,
// and files served by the session's loopback server, some held part-way
// until the test lets them go on.

#include "ShellTestSupport.h"

#include "DownloadManager.h"
#include "HttpTestServer.h"
#include "TestGate.h"
#include "TestPatience.h"
#include "ZPDownloads.h"

#include <memory>
#include <string>

class DownloadUiTest : public ShellHttpTest {
protected:
    void SetUp() override {
        ShellHttpTest::SetUp();
        platform::DownloadManager::shared().resetForTesting();
        launchToMainScreen();
    }
    void TearDown() override {
        gate->open();
        platform::DownloadManager::shared().resetForTesting();
        ShellHttpTest::TearDown();
    }

    // `size` bytes at `path`: the first `firstPart` sent at once, the rest
    // when the gate opens (all at once with firstPart 0).
    void serveFile(const std::string& path, size_t size, size_t firstPart = 0) {
        std::string content(size, 'z');
        auto held = gate;
        http.on("GET", path, [content, firstPart, held](const RecordedRequest&, TestReply& reply) {
            reply.contentType = "application/octet-stream";
            if (firstPart == 0) {
                reply.body = content;
                return;
            }
            reply.chunks = {content.substr(0, firstPart), content.substr(firstPart)};
            reply.chunksWithLength = true;
            reply.beforeChunk = [held](size_t) { held->wait(); };
        });
    }

    // Pumps the loop on real time without moving the manual clock.
    bool waitFor(const std::function<bool()>& done) { return runUntil(done, kPatienceSeconds, 0); }
    void settleScreens(double seconds = 0.6) {
        clock->advance(seconds);
        driver->settle();
    }
    platform::DownloadReceipt receipt(const std::string& url) { return ZPDownloads::manager().receipt(url); }

    std::shared_ptr<TestGate> gate = std::make_shared<TestGate>();
};
