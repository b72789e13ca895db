#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::HttpError;
using platform::HttpHandlers;
using platform::HttpRequest;
using platform::HttpResponse;

using HttpDownload = NetTest;

TEST_F(HttpDownload, IntoMemoryOrAFileWithProgress) {
    const std::string content = patternBytes(300 * 1024, 5);
    server.on("GET", "/media/a.bin", [&](const RecordedRequest&, TestReply& reply) {
        reply = TestReply::text(content);
        reply.contentType = "application/octet-stream";
    });
    zpchat::testing::ScratchFolder folder("zpchat-net");
    for (bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "file" : "memory");
        std::string path = folder.pathOf(toFile ? "a.bin" : "unused");
        HttpRequest request = toFile ? HttpRequest::download(server.url("/media/a.bin"), path)
                                     : HttpRequest::get(server.url("/media/a.bin"));
        std::vector<std::pair<int64_t, int64_t>> progress;
        HttpHandlers h;
        h.onDownloadProgress = [&](int64_t got, int64_t total) { progress.emplace_back(got, total); };

        HttpResponse reply = fetch(request, std::move(h));

        ASSERT_TRUE(reply.isSuccess()) << reply.errorMessage;
        ASSERT_FALSE(progress.empty());
        for (size_t i = 1; i < progress.size(); ++i) {
            EXPECT_GT(progress[i].first, progress[i - 1].first);
        }
        const auto size = static_cast<int64_t>(content.size());
        EXPECT_EQ(progress.back().first, size);
        EXPECT_EQ(progress.back().second, size);
        if (toFile) {
            EXPECT_TRUE(reply.body.empty());
            EXPECT_EQ(reply.downloadedFile, path);
            EXPECT_TRUE(readFileBytes(path) == content);
            EXPECT_FALSE(std::filesystem::exists(path + ".part"));
        } else {
            EXPECT_TRUE(reply.body == content);
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
}

TEST_F(HttpDownload, FailedDownloadsLeaveNoFile) {
    RawReplyServer truncated("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\npartial");
    zpchat::testing::ScratchFolder folder("zpchat-net");
    struct Case {
        const char* what;
        std::string url;
        long status;
        HttpError error;
        std::string body;
    };
    const Case cases[] = {
        {"not found", server.url("/missing.bin"), 404, HttpError::None, "not found"},
        {"cut off", truncated.url("/a.bin"), 200, HttpError::ConnectionFailed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = folder.pathOf("out.bin");
        HttpResponse reply = fetch(HttpRequest::download(c.url, path));
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.error, c.error);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_TRUE(reply.downloadedFile.empty());
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    }
    // A folder that cannot be written to is an error too, not a crash.
    server.reply("GET", "/ok.bin", TestReply::text("data"));
    HttpResponse reply = fetch(HttpRequest::download(server.url("/ok.bin"), "/nonexistent/dir/ok.bin"));
    EXPECT_EQ(reply.error, HttpError::Other);
    EXPECT_NE(reply.errorMessage.find("/nonexistent/dir"), std::string::npos) << reply.errorMessage;
}
