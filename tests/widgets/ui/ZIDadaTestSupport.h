#pragma once

// Shared by the tests of the small image loader (cache, downloader, image
// views): a temporary app home, a signed-in user, the loopback HTTP server
// with pictures and held replies, and a look into the user's cache table.

#include "AppHome.h"
#include "Canvas.h"
#include "Database.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "TestPatience.h"
#include "UiTest.h"
#include "UIImageView+ZIDadaCache.h"
#include "WorkerPool.h"
#include "ZIDadaImageDownloader.h"
#include "ZIDadaRequest.h"
#include "ZIDadaRequestCache.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Replies that wait on the server's thread until the test opens them.
class HeldReplies {
public:
    ~HeldReplies() { openAll(); }

    // A handler that answers `reply` once `path` is opened.
    TestHandler holding(const std::string& path, TestReply reply) {
        return [this, path, reply](const RecordedRequest&, TestReply& out) {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::duration<double>(kPatienceSeconds),
                              [&] { return all_ || open_.count(path) > 0; });
            out = reply;
        };
    }
    void open(const std::string& path) {
        {
            std::lock_guard lock(mutex_);
            open_.insert(path);
        }
        changed_.notify_all();
    }
    void openAll() {
        {
            std::lock_guard lock(mutex_);
            all_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> open_;
    bool all_ = false;
};

// What one request of the loader reported.
struct LoaderResult {
    int completions = 0;
    platform::ImageRef image;
    std::string data;
    std::optional<ZIDadaError> error;
    bool finished = false;

    ZIDadaCompleteBlock block() {
        return [this](const platform::ImageRef& i, const std::string& d, const std::optional<ZIDadaError>& e, bool f) {
            ++completions;
            image = i;
            data = d;
            error = e;
            finished = f;
        };
    }
};

class ZIDadaLoaderTest : public UiTest {
protected:
    static constexpr const char* kFirstUser = "10000051";
    static constexpr const char* kSecondUser = "10000052";

    void SetUp() override {
        UiTest::SetUp();
        appHome_.emplace();
        resetLoader();
        signIn(kFirstUser);
    }
    void TearDown() override {
        held.openAll();
        resetLoader();
        platform::WorkerPool::shared().waitIdle();
        platform::RunLoop::main().runOnce(0);
        appHome_.reset();
        UiTest::TearDown();
    }

    static void resetLoader() {
        UIImageView_ZIDadaCache::resetForTesting();
        ZIDadaImageDownloader::resetForTesting();
        ZIDadaRequest::resetForTesting();
        ZIDadaRequestCache::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        ZPServer::resetForTesting();
        QV_ZPUserObject::resetForTesting();
        QV_ZPConstant::resetForTesting();
    }

    static void signIn(const std::string& userId) { ZPServer::sharedServer().myself->userId = userId; }
    static ZIDadaRequestCache& cache() { return ZIDadaRequestCache::shareCache(); }
    static ZIDadaImageDownloader& downloader() { return ZIDadaImageDownloader::shareDownlader(); }

    // What a new process would see: the memory cache gone, the files and
    // the table kept.
    static void restartCache() { ZIDadaRequestCache::resetForTesting(); }

    static bool waitFor(const std::function<bool()>& done) {
        return platform::RunLoop::main().runUntil(done, kPatienceSeconds);
    }
    // Shows that nothing more happens for a short while.
    static void idleBriefly() { platform::RunLoop::main().runUntil([] { return false; }, 0.3); }

    // ---- pictures ------------------------------------------------------------------------
    // Vertical stripes of the colours, each `stripe` pixels wide (scale 1).
    static platform::ImageRef stripes(const std::vector<platform::Color>& colors, double stripe, double height) {
        return platform::Image::fromDrawing({stripe * static_cast<double>(colors.size()), height}, 1.0,
                                            [&](platform::Canvas& canvas) {
                                                for (size_t i = 0; i < colors.size(); ++i)
                                                    canvas.fillRect({stripe * static_cast<double>(i), 0, stripe, height},
                                                                    colors[i]);
                                            });
    }
    static platform::ImageRef solid(platform::Color color, double width = 40, double height = 40) {
        return platform::Image::solidColor(color, {width, height}, 1.0);
    }
    static TestReply pngReply(const platform::ImageRef& image) {
        TestReply reply;
        reply.body = image->pngData();
        reply.contentType = "image/png";
        return reply;
    }
    // Serves the picture as PNG at the path; its address.
    std::string servePng(const std::string& path, const platform::ImageRef& image) {
        http.reply("GET", path, pngReply(image));
        return http.url(path);
    }

    static bool nearColor(const platform::Color& a, const platform::Color& b, double tolerance = 0.06) {
        return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
               std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
    }

    // ---- the cache's table ----------------------------------------------------------------
    // The record of the key in the user's cache table, read over a
    // connection of the test's own.
    static std::optional<ZIDadaCacheData> storedRecord(const std::string& userId, const std::string& key) {
        const auto path = ZIDadaRequestCache::databasePathForUser(userId);
        if (!path || !platform::FileSystem::exists(*path)) return std::nullopt;
        auto opened = platform::Database::open(*path, platform::OpenMode::ReadWrite);
        if (!opened) return std::nullopt;
        auto rs = opened.database->executeQuery("SELECT * FROM \"ZIDadaCacheData\" WHERE cacheUrl=?", key);
        if (!rs.next()) return std::nullopt;
        return ZIDadaCacheData::fromRs(rs);
    }

    // Stores through the cache and waits for the answer.
    static bool storeAndWait(const platform::ImageRef& image, const std::string& key, std::string data = {}) {
        std::optional<bool> stored;
        cache().storeBitmap(image, key, [&](bool ok) { stored = ok; }, std::move(data));
        return waitFor([&] { return stored.has_value(); }) && *stored;
    }

    HeldReplies held;
    HttpTestServer http;

private:
    std::optional<TemporaryAppHome> appHome_;
};
