#pragma once

#include "HttpClient.h"
#include "HttpTestServer.h"
#include "NetworkReachability.h"
#include "RunLoop.h"
#include "TestPatience.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

// A test against the loopback test server, with the shared client and the
// reachability state reset around it.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }

    static void resetAll() {
        platform::HttpClient::shared().resetForTesting();
        platform::NetworkReachability::resetForTesting();
    }

    platform::HttpClient& client() { return platform::HttpClient::shared(); }

    // Pumps the main loop until `done` holds (at most `seconds` real time).
    static bool pumpUntil(const std::function<bool()>& done, double seconds = kPatienceSeconds) {
        return platform::RunLoop::main().runUntil(done, seconds);
    }

    // Runs one request to its end and returns its reply.
    platform::HttpResponse fetch(platform::HttpRequest request, platform::HttpHandlers handlers = {}) {
        std::optional<platform::HttpResponse> result;
        handlers.onComplete = [&](const platform::HttpResponse& r) { result = r; };
        client().start(std::move(request), std::move(handlers));
        EXPECT_TRUE(pumpUntil([&] { return result.has_value(); })) << "no reply in time";
        if (!result) {
            platform::HttpResponse none;
            none.error = platform::HttpError::Other;
            none.errorMessage = "no reply in time";
            return none;
        }
        return *result;
    }

    HttpTestServer server;
};

std::string readFileBytes(const std::string& path);

// `n` bytes of a repeatable pattern that covers every byte value.
std::string patternBytes(size_t n, unsigned seed);

// A port on 127.0.0.1 where nothing listens: bound, never listening, so
// connections to it are refused while this object lives.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A one-connection server on 127.0.0.1 that reads the request head and
// answers with exactly the given bytes, then closes: for replies that no
// HTTP server library would send.
class RawReplyServer {
public:
    explicit RawReplyServer(std::string bytes);
    ~RawReplyServer();
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
